// sndplay: plays one patch of a bank, a sequence on a bank, sound stream
// files or the crowd through the sound library and the sound driver
// (libvzrsnd.so beside the program), then shuts the sound down.  The
// driver's sink comes from KESTO_AUDIO (null, wav:FILE or sdl).
//
//   sndplay [--key K] [--vel V] [--pan P] [--length MS] BANK PATCH
//   sndplay --seq SEQUENCE [--drums BANK] BANK
//   sndplay --stream FILE...
//   sndplay --crowd CROWDFILE [--vol V] [--length MS] [--event MS:N]...
//           [--control MS:LEVEL]... [--pause MS:TICKS] [--resume MS:TICKS] BANK
//   common: [--reverb] [--tail MS] [--max MS]
//
// A patch is held for --length (1000 ms), then released; a sequence plays
// to its end; stream files play back to back, one request each, to the
// end of the last; the crowd plays for --length (5000 ms) with its events,
// controller levels, pause and resume at the times given.  Then --tail
// (100 ms) more is played.  --reverb sets the effect bus up with the
// built-in reverb.  With a WAV sink the file is cut to what the play
// covered, from the tick it started to the end of the tail: the driver
// mixes whole 100 Hz ticks, and streams are served on those ticks, so two
// runs give the same file.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "mix/mixer.h"
#include "mix/playopts.h"
#include "mix/sndbank.h"
#include "mix/sndchan.h"
#include "mix/sndcrowd.h"
#include "mix/sndfx.h"
#include "mix/sndpatch.h"
#include "mix/sndseq.h"
#include "mix/sndstrm.h"
#include "mix/sndsys.h"

namespace {

enum Mode { PATCH, SEQUENCE, STREAM, CROWD };

// A crowd call at a time: an event, a controller level, pause or resume.
struct Timed {
    int tick;
    char what;   // 'e', 'c', 'p', 'r'
    int value;
};

struct Args {
    Mode mode = PATCH;
    std::string bank, seq, drums, crowd;
    std::vector<std::string> streams;
    int patch = -1;
    int key = 60, vel = 127, pan = 64, vol = 127;
    int lengthms = -1, tailms = 100, maxms = 120000;
    bool reverb = false;
    std::vector<Timed> timed;
};

struct Script {
    Mode mode = PATCH;
    PLAYOPTS opts;
    int seqhandle = -1;
    int32_t handle = -1;
    int stream = -1;
    std::vector<std::vector<uint8_t>>* files = nullptr;
    int crowdvol = 127;
    std::vector<Timed> timed;
    int ticks = 0, lengthticks = 0, tailticks = 0, maxticks = 0;
    int phase = 0;   // 0 start, 1 playing, 2 tail
    int64_t startframe = 0, endframe = 0;
    int result = 0;
    std::atomic<int> done{0};
} script;

int start(Script& s)
{
    switch (s.mode) {
    case SEQUENCE:
        return SNDseqplayPVB(s.seqhandle, 64, 127, 64);
    case STREAM:
        for (const std::vector<uint8_t>& f : *s.files) {
            int32_t r = SNDSTRM_queuemem(s.stream, 0, f.data(), 0, uint32_t(f.size()));
            if (r < 0)
                return r;
        }
        SNDSTRMI_service();
        return 0;
    case CROWD:
        return SNDcrowdstart(s.crowdvol);
    default:
        return SNDplay(&s.opts);
    }
}

void crowdcalls(Script& s)
{
    for (const Timed& t : s.timed) {
        if (t.tick != s.ticks)
            continue;
        switch (t.what) {
        case 'e': SNDcrowdevent(t.value); break;
        case 'c': SNDcrowdcontrol(t.value); break;
        case 'p': SNDcrowdpause(t.value); break;
        default: SNDcrowdresume(t.value); break;
        }
    }
}

// Whether the play has ended this tick (stopping it at its length or the
// longest allowed).
bool ended(Script& s)
{
    bool last = s.ticks >= s.maxticks;
    switch (s.mode) {
    case SEQUENCE:
        if (last)
            SNDseqstop(s.handle);
        return last || SNDseqstatus(s.handle) < 0;
    case STREAM: {
        // Served on the ticks, so the stream runs in step with the mix.
        SNDSTRMI_service();
        int32_t status[3];
        SNDSTRM_status(s.stream, status);
        if (last)
            SNDSTRM_stop(s.stream);
        return last || status[0] == 0;
    }
    case CROWD:
        crowdcalls(s);
        if (last || s.ticks >= s.lengthticks) {
            SNDcrowdstop();
            return true;
        }
        return false;
    default:
        if (s.ticks == s.lengthticks)
            iSNDreleasechan(s.handle);
        if (last)
            SNDstop(s.handle);
        return last || SNDdone(s.handle) == 1;
    }
}

// The play, run on the sound service's 100 Hz tick so that it starts, and
// its end is measured, on whole ticks of the mix.
void scripttick()
{
    Script& s = script;
    if (s.done)
        return;
    if (s.phase == 0) {
        s.startframe = mixstate.mixed;
        s.handle = start(s);
        if (s.handle < 0) {
            s.result = s.handle;
            s.done = 1;
            return;
        }
        s.phase = 1;
        return;
    }
    ++s.ticks;
    if (s.phase == 1) {
        if (ended(s)) {
            s.phase = 2;
            s.ticks = 0;
        }
        return;
    }
    if (s.ticks >= s.tailticks) {
        s.endframe = mixstate.mixed;
        s.done = 1;
    }
}

bool readfile(const std::string& path, std::vector<uint8_t>* out)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return false;
    out->assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// Cuts the driver's WAV file to frames [from, to).
bool cutwav(const std::string& path, int64_t from, int64_t to)
{
    std::vector<uint8_t> wav;
    if (!readfile(path, &wav) || wav.size() < 44 || memcmp(wav.data(), "RIFF", 4) != 0)
        return false;
    int channels = wav[22] | wav[23] << 8;
    size_t frame = size_t(channels) * 2;
    int64_t have = int64_t((wav.size() - 44) / frame);
    if (channels < 1 || from < 0 || to > have || from > to)
        return false;
    std::vector<uint8_t> out(wav.begin(), wav.begin() + 44);
    out.insert(out.end(), wav.begin() + 44 + from * int64_t(frame), wav.begin() + 44 + to * int64_t(frame));
    put32(out, 4, uint32_t(out.size() - 8));
    put32(out, 40, uint32_t(out.size() - 44));
    std::string tmp = path + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
        if (!f.good())
            return false;
    }
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

int usage()
{
    fprintf(stderr,
            "usage: sndplay [--key K] [--vel V] [--pan P] [--length MS] [common] BANK PATCH\n"
            "       sndplay --seq SEQUENCE [--drums BANK] [common] BANK\n"
            "       sndplay --stream [common] FILE...\n"
            "       sndplay --crowd CROWDFILE [--vol V] [--length MS] [--event MS:N]... [--control MS:LEVEL]...\n"
            "               [--pause MS:TICKS] [--resume MS:TICKS] [common] BANK\n"
            "common: [--reverb] [--tail MS] [--max MS]\n");
    return 2;
}

// "MS:VALUE" for a crowd call.
bool timed(const char* text, char what, std::vector<Timed>* out)
{
    int ms, value;
    char end;
    if (sscanf(text, "%d:%d%c", &ms, &value, &end) != 2 || ms < 0)
        return false;
    out->push_back(Timed{ms / 10, what, value});
    return true;
}

bool parse(int argc, char** argv, Args* a)
{
    std::vector<std::string> pos;
    for (int i = 1; i < argc; ++i) {
        std::string s = argv[i];
        auto next = [&](int* v) {
            if (i + 1 >= argc)
                return false;
            *v = atoi(argv[++i]);
            return true;
        };
        bool ok = true;
        auto call = [&](char what) { return i + 1 < argc && timed(argv[++i], what, &a->timed); };
        if (s == "--key")
            ok = next(&a->key);
        else if (s == "--vel")
            ok = next(&a->vel);
        else if (s == "--pan")
            ok = next(&a->pan);
        else if (s == "--length")
            ok = next(&a->lengthms);
        else if (s == "--tail")
            ok = next(&a->tailms);
        else if (s == "--max")
            ok = next(&a->maxms);
        else if (s == "--vol")
            ok = next(&a->vol);
        else if (s == "--reverb")
            a->reverb = true;
        else if (s == "--stream")
            a->mode = STREAM;
        else if (s == "--crowd" && i + 1 < argc)
            a->crowd = argv[++i], a->mode = CROWD;
        else if (s == "--event")
            ok = call('e');
        else if (s == "--control")
            ok = call('c');
        else if (s == "--pause")
            ok = call('p');
        else if (s == "--resume")
            ok = call('r');
        else if (s == "--seq" && i + 1 < argc)
            a->seq = argv[++i], a->mode = SEQUENCE;
        else if (s == "--drums" && i + 1 < argc)
            a->drums = argv[++i];
        else if (s.size() > 1 && s[0] == '-')
            return false;
        else
            pos.push_back(s);
        if (!ok)
            return false;
    }
    if (pos.empty())
        return false;
    if (a->mode == STREAM) {
        a->streams = pos;
    } else {
        a->bank = pos[0];
        if (pos.size() != (a->mode == PATCH ? 2u : 1u))
            return false;
        if (a->mode == PATCH)
            a->patch = atoi(pos[1].c_str());
    }
    if (a->lengthms < 0)
        a->lengthms = a->mode == CROWD ? 5000 : 1000;
    for (const Timed& t : a->timed) {
        bool fits = t.what == 'e'   ? t.value >= 0 && t.value < SNDCROWD_EVENTS
                    : t.what == 'c' ? t.value >= 0 && t.value < SNDCROWD_LEVELS
                                    : t.value >= 0;
        if (!fits)
            return false;
    }
    return a->key >= 0 && a->key <= 127 && a->vel >= 0 && a->vel <= 127 && a->pan >= 0 && a->pan <= 127 &&
           a->vol >= 0 && a->vol <= 127;
}

int addbank(std::vector<uint8_t>& image, const std::string& name)
{
    int bank = -1;
    int r = SNDbankadd(&bank, image.data(), int32_t(image.size()));
    if (r < 0) {
        fprintf(stderr, "sndplay: %s refused (%d)\n", name.c_str(), r);
        return -1;
    }
    return bank;
}

} // namespace

int main(int argc, char** argv)
{
    Args a;
    if (!parse(argc, argv, &a))
        return usage();
    std::vector<uint8_t> bankimage, drumimage, seqimage, crowdfile;
    std::vector<std::vector<uint8_t>> streams(a.streams.size());
    bool read = true;
    for (size_t i = 0; i < a.streams.size(); ++i)
        read = read && readfile(a.streams[i], &streams[i]);
    if (a.mode != STREAM)
        read = read && readfile(a.bank, &bankimage);
    if (!a.seq.empty())
        read = read && readfile(a.seq, &seqimage);
    if (!a.drums.empty())
        read = read && readfile(a.drums, &drumimage);
    if (!a.crowd.empty())
        read = read && readfile(a.crowd, &crowdfile);
    if (!read) {
        fprintf(stderr, "sndplay: cannot read the files named\n");
        return 1;
    }
    if (a.reverb)
        SNDfxinitbus(0, 127, SNDFX_BUILTIN, nullptr, 0);
    if (int r = SNDinit(-1); r < 0) {
        fprintf(stderr, "sndplay: the sound system did not start (%d)\n", r);
        return 1;
    }
    Script& s = script;
    s.mode = a.mode;
    int bank = -1;
    if (a.mode != STREAM) {
        bank = addbank(bankimage, a.bank);
        int drums = bank;
        if (bank >= 0 && !a.drums.empty())
            drums = addbank(drumimage, a.drums);
        if (bank < 0 || drums < 0) {
            SNDrestore();
            return 1;
        }
        if (a.mode == SEQUENCE) {
            SNDmidiinit();
            s.seqhandle = SNDseqadd(bank, drums, seqimage.data(), int32_t(seqimage.size()));
        }
    }
    std::vector<uint64_t> streammemory;
    if (a.mode == STREAM) {
        int requests = int(streams.size());
        int32_t size = SNDSTRM_calcmem(requests, 30) + 262144;
        streammemory.resize(size_t(size) / 8 + 1);
        s.stream = SNDSTRM_create(nullptr, requests, 30, streammemory.data(), size);
        s.files = &streams;
    }
    if (a.mode == CROWD && SNDcrowdinit(bank, crowdfile.data(), int32_t(crowdfile.size())) < 0) {
        fprintf(stderr, "sndplay: %s refused\n", a.crowd.c_str());
        SNDrestore();
        return 1;
    }
    if (a.mode == PATCH) {
        SNDplaysetdef(&s.opts);
        s.opts.bank = int8_t(bank);
        s.opts.patch = a.patch;
        s.opts.keynum = uint8_t(a.key);
        s.opts.velocity = uint8_t(a.vel);
        s.opts.pan = uint8_t(a.pan);
    }
    s.crowdvol = a.vol;
    s.timed = a.timed;
    s.lengthticks = a.lengthms / 10 > 0 ? a.lengthms / 10 : 1;
    s.tailticks = a.tailms / 10;
    s.maxticks = a.maxms / 10 > 0 ? a.maxms / 10 : 1;
    SNDSYS_add100hzclient(scripttick);
    // The sound runs in real time: wait for the script, with room for a
    // slow machine.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(a.maxms + a.tailms + 10000);
    while (!s.done && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    SNDSYS_remove100hzclient(scripttick);
    SNDrestore();
    if (!s.done) {
        fprintf(stderr, "sndplay: the sound service did not run\n");
        return 1;
    }
    if (s.result < 0) {
        fprintf(stderr, "sndplay: the play failed (%d)\n", s.result);
        return 1;
    }
    const char* sink = getenv("KESTO_AUDIO");
    if (sink && strncmp(sink, "wav:", 4) == 0 && !cutwav(sink + 4, s.startframe, s.endframe)) {
        fprintf(stderr, "sndplay: cannot cut %s to the play\n", sink + 4);
        return 1;
    }
    printf("sndplay: %lld frames at %d Hz\n", static_cast<long long>(s.endframe - s.startframe), sndsys.opts.rate);
    return 0;
}
