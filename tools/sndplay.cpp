// sndplay: plays one patch of a bank, or a sequence on a bank, through the
// sound library and the sound driver (libvzrsnd.so beside the program),
// then shuts the sound down.  The driver's sink comes from KESTO_AUDIO
// (null, wav:FILE or sdl).
//
//   sndplay [--key K] [--vel V] [--pan P] [--length MS] BANK PATCH
//   sndplay --seq SEQUENCE [--drums BANK] BANK
//   common: [--tail MS] [--max MS]
//
// A patch is held for --length (1000 ms), then released; a sequence plays
// to its end.  Then --tail (100 ms) more is played.  With a WAV sink the
// file is cut to what the play covered, from the tick it started to the
// end of the tail: the driver mixes whole 100 Hz ticks, so two runs give
// the same file.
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
#include "mix/sndpatch.h"
#include "mix/sndseq.h"
#include "mix/sndsys.h"

namespace {

struct Args {
    std::string bank, seq, drums;
    int patch = -1;
    int key = 60, vel = 127, pan = 64;
    int lengthms = 1000, tailms = 100, maxms = 120000;
};

struct Script {
    bool sequence = false;
    PLAYOPTS opts;
    int seqhandle = -1;
    int32_t handle = -1;
    int ticks = 0, lengthticks = 0, tailticks = 0, maxticks = 0;
    int phase = 0;   // 0 start, 1 playing, 2 tail
    int64_t startframe = 0, endframe = 0;
    int result = 0;
    std::atomic<int> done{0};
} script;

// The play, run on the sound service's 100 Hz tick so that it starts, and
// its end is measured, on whole ticks of the mix.
void scripttick()
{
    Script& s = script;
    if (s.done)
        return;
    if (s.phase == 0) {
        s.startframe = mixstate.mixed;
        s.handle = s.sequence ? SNDseqplayPVB(s.seqhandle, 64, 127, 64) : SNDplay(&s.opts);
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
        if (!s.sequence && s.ticks == s.lengthticks)
            iSNDreleasechan(s.handle);
        bool ended = s.sequence ? SNDseqstatus(s.handle) < 0 : SNDdone(s.handle) == 1;
        if (s.ticks >= s.maxticks) {
            if (s.sequence)
                SNDseqstop(s.handle);
            else
                SNDstop(s.handle);
            ended = true;
        }
        if (ended) {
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
            "usage: sndplay [--key K] [--vel V] [--pan P] [--length MS] [--tail MS] [--max MS] BANK PATCH\n"
            "       sndplay --seq SEQUENCE [--drums BANK] [--tail MS] [--max MS] BANK\n");
    return 2;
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
        else if (s == "--seq" && i + 1 < argc)
            a->seq = argv[++i];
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
    a->bank = pos[0];
    if (a->seq.empty()) {
        if (pos.size() != 2)
            return false;
        a->patch = atoi(pos[1].c_str());
    } else if (pos.size() != 1) {
        return false;
    }
    return a->key >= 0 && a->key <= 127 && a->vel >= 0 && a->vel <= 127 && a->pan >= 0 && a->pan <= 127;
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
    std::vector<uint8_t> bankimage, drumimage, seqimage;
    if (!readfile(a.bank, &bankimage) || (!a.seq.empty() && !readfile(a.seq, &seqimage)) ||
        (!a.drums.empty() && !readfile(a.drums, &drumimage))) {
        fprintf(stderr, "sndplay: cannot read the files named\n");
        return 1;
    }
    if (int r = SNDinit(-1); r < 0) {
        fprintf(stderr, "sndplay: the sound system did not start (%d)\n", r);
        return 1;
    }
    int bank = addbank(bankimage, a.bank);
    int drums = bank;
    if (bank >= 0 && !a.drums.empty())
        drums = addbank(drumimage, a.drums);
    if (bank < 0 || drums < 0) {
        SNDrestore();
        return 1;
    }
    Script& s = script;
    s.sequence = !a.seq.empty();
    if (s.sequence) {
        SNDmidiinit();
        s.seqhandle = SNDseqadd(bank, drums, seqimage.data(), int32_t(seqimage.size()));
    } else {
        SNDplaysetdef(&s.opts);
        s.opts.bank = int8_t(bank);
        s.opts.patch = a.patch;
        s.opts.keynum = uint8_t(a.key);
        s.opts.velocity = uint8_t(a.vel);
        s.opts.pan = uint8_t(a.pan);
    }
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
