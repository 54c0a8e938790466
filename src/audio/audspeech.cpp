/*
 * Speaks the commentary by turning events and player names into clips queued on one sound stream.
 * AUD_speechinit must succeed first; then AUD_loadteamnames and AUD_loadplayernames read the
 * match's names into memory or note their places in a file. Requests put elements from a fixed
 * pool on the pending list and start no sound themselves. AUD_speechservice, called regularly,
 * moves them to the playing list as the stream takes them, returns finished ones to the pool, and
 * lowers the other sound while speech runs. The lists, buffers and timers are held in audspeech.
 */
#include "audio/audspeech.h"

#include <cstdio>
#include <cstring>

#include "audio/aev.h"
#include "audio/aevcomm.h"
#include "audio/aud.h"
#include "audio/audparts.h"
#include "cmn/ticks.h"
#include "database/matchside.h"
#include "mix/playopts.h"
#include "mix/sndchan.h"
#include "mix/sndcheck.h"
#include "mix/sndstrm.h"
#include "mix/sndsys.h"
#include "system/arena.h"
#include "system/cmdfile.h"
#include "system/gamefile.h"
#include "system/matchset.h"
#include "win/abort.h"

SpeechPlayer audspeech;
// Set when a clip starts and left set when it ends, until AUD_clearspeechflag; it lies outside
// SpeechPlayer, so the resets in AUD_speechinit and AUD_speechfree do not touch it.
uint32_t audspeechflag;

namespace {

int speechlog = 1;
constexpr int32_t kRing = 262144;          // the stream's chunk buffer
constexpr uint32_t kTickRate = 100;        // library ticks a second
constexpr uint32_t kClipMax = 65536;       // a file clip is checked within this span

uint32_t rd32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint32_t rd16(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

void speechpath(char* out, const char* name)
{
    const char* prefix = installflags.speech ? "" : cddataprefix;
    if (snprintf(out, FILE_PATHMAX, "%sdata\\audio\\speech\\%s", prefix, name) >= FILE_PATHMAX)
        out[0] = 0;   // too long: no such file
}

// ---- Element lists ----

void push(SpeechList& l, SpeechElement* e)   // at the tail
{
    e->next = nullptr;
    if (l.tail)
        l.tail->next = e;
    else
        l.head = e;
    l.tail = e;
    ++l.count;
}

void pushhead(SpeechList& l, SpeechElement* e)
{
    e->next = l.head;
    l.head = e;
    if (!l.tail)
        l.tail = e;
    ++l.count;
}

SpeechElement* pop(SpeechList& l)
{
    SpeechElement* e = l.head;
    if (!e)
        return nullptr;
    l.head = e->next;
    // A tail left pointing at the removed element would make the next push link onto it and lose
    // the new one.
    if (!l.head)
        l.tail = nullptr;
    --l.count;
    e->next = nullptr;
    return e;
}

void release(SpeechElement* e)
{
    e->request = -1;
    push(audspeech.freelist, e);
}

void flush(SpeechList& l)
{
    while (SpeechElement* e = pop(l))
        release(e);
}

// ---- Loading ----

// A whole file into an arena block; null (with its size 0) when missing.
uint8_t* loadwhole(const char* name, uint32_t* size)
{
    char path[FILE_PATHMAX];
    speechpath(path, name);
    *size = 0;
    return static_cast<uint8_t*>(FILE_LoadSized(path, 0, size));
}

uint32_t filesize(const char* name)
{
    char path[FILE_PATHMAX];
    speechpath(path, name);
    return FILE_Size(path);
}

// Reads [offset, offset + length) of an opened ".str" into a name buffer
// when it fits the space left and the sound library's checks pass; the
// clip's place in the buffer, or -1.
int32_t readclip(FILE* f, uint32_t offset, uint32_t length, uint8_t* buffer, uint32_t capacity, uint32_t* used)
{
    // A clip is taken when it leaves at least one byte free, so used stays below capacity and the
    // subtraction cannot wrap: with 100 bytes and 60 used, 39 fit and 40 do not.
    if (length == 0 || length >= capacity - *used)
        return -1;
    uint8_t* at = buffer + *used;
    if (fseek(f, long(offset), SEEK_SET) != 0 || fread(at, 1, length, f) != length)
        return -1;
    // The bytes are already in the buffer here, but used moves on only after the check, so a
    // refused clip's space goes to the next one.
    SNDCHECK check{};
    if (SNDCHECK_stream(at, int32_t(length), kRing, SNDCHAN_count(), &check) != SNDCHECK_OK)
        return -1;
    int32_t place = int32_t(*used);
    *used += length;
    return place;
}

const PlayerNameElement* findplayer(int id)
{
    if (id <= 0)
        return nullptr;
    for (int i = 0; i < audspeech.playercount; ++i)
        if (audspeech.players[i].id == uint32_t(id))
            return &audspeech.players[i];
    return nullptr;
}

const StitchElement* findstitch(int id)
{
    if (id <= 0)
        return nullptr;
    for (int i = 0; i < audspeech.stitchcount; ++i)
        if (audspeech.stitches[i].id == uint32_t(id))
            return &audspeech.stitches[i];
    return nullptr;
}

// The speech-name ids of the used places of a side's active sheet, in
// place order (0 for an unused place or an unnamed player).
void sheetnames(int side, uint32_t out[17])
{
    for (int i = 0; i < 17; ++i) {
        const PlayerView* v = MATCHSIDE_placeplayer(side, i);
        out[i] = v ? v->nameSpeech & 0x0FFFu : 0;
    }
}

// ---- Requests ----

bool busy()
{
    // Pending elements do not count, which lets request ask after it has appended a clip. A
    // matching idletick keeps the answer at busy for the rest of the tick in which it was stamped.
    if (audspeech.playing.count > 0 || audspeech.idletick == getticks())
        return true;
    int32_t st[3] = {0, -1, 0};
    return SNDSTRM_status(audspeech.stream, st) >= 0 && st[0] != 0;
}

// Appends one element; false when the pool is empty.
bool append(uint32_t source, const uint8_t* base, const char* path, uint32_t offset, uint32_t bytes, int mode)
{
    SpeechElement* e = pop(audspeech.freelist);
    if (!e)
        return false;
    e->source = source;
    e->mode = uint8_t(mode);
    e->base = base;
    e->path = path;
    e->offset = offset;
    e->bytes = bytes;
    e->request = -1;
    push(audspeech.pending, e);
    return true;
}

bool appendclip(int clip, int mode)
{
    return append(0, nullptr, audspeech.strpath, rd32(audspeech.index.offsets + 4 * clip), 0, mode);
}

bool appendteam(int team, int form, int mode)
{
    if (team < 0 || team > 1 || audspeech.teamoffset[team][form] < 0)
        return false;
    return append(1, audspeech.teambuf, nullptr, uint32_t(audspeech.teamoffset[team][form]),
                  audspeech.teamlength[team][form], mode);
}

bool appendname(int player, int form, int mode)
{
    const PlayerNameElement* p = findplayer(player);
    if (!p || p->offset[form] < 0)
        return false;
    return append(1, audspeech.playerbuf, nullptr, uint32_t(p->offset[form]), p->length[form], mode);
}

bool appendstitch(int player, int mode)
{
    const StitchElement* s = findstitch(player);
    return s && append(0, nullptr, audspeech.stitchpath, s->offset, 0, mode);
}

// The log names the stitched clip by its place in "stitched.str", so a
// listener to a recording can find the very name said.
void logstitch(int player)
{
    if (const StitchElement* s = findstitch(player))
        AEV_logcall("name pid=%d stitched at=%u snd=%u", player, s->offset, sndsys.ticks.load());
}

// Takes back what this request appended: the pending queue's elements
// after the first 'before'.
void undo(int before)
{
    // With two elements pending before and one added since, the first two move to keep and the
    // third goes back to the pool. The value of before must not exceed the pending count, as pop
    // would then give push a null.
    SpeechList keep{};
    for (int i = 0; i < before; ++i)
        push(keep, pop(audspeech.pending));
    flush(audspeech.pending);
    audspeech.pending = keep;
}

// Finds the clip for an event's variant and appends it with the names its kind calls for, all or
// nothing. Mode 0 is refused while anything is pending or playing, mode 1 waits its turn, and mode
// 2 clears both lists first; the result is 1 when the request is pending.
int request(int player, int team, int event, int variant, int mode)
{
    SpeechPlayer& s = audspeech;
    if (!s.enabled)
        return 0;
    if (mode == 0) {
        if (s.pending.count > 0 || s.playing.count > 0)
            return 0;
    } else if (mode == 2) {
        flush(s.pending);
        flush(s.playing);
    } else if (mode != 1) {
        return 0;
    }
    int variants = AUD_eventsamples(event);
    if (variant < 0 || variant >= variants)
        return 0;
    // If the entry for this event is 10 and the next is 13, variants 0 to 2 give clips 10 to 12.
    // AUD_checkspeechindex lets no entry exceed the clip count, so clip stays inside the tables.
    int clip = int(rd16(s.index.index + 2 * event)) + variant;
    s.currentclip = clip;
    int kindbyte = s.index.kinds[clip];
    int before = s.pending.count;
    bool ok = true;
    // The low seven bits are the kind; the top bit is used with SPEECHK_PLAYERAFTER, where it
    // picks form 0 or 1 of the name.
    switch (kindbyte & 0x7F) {
    case SPEECHK_PLAIN:
        ok = appendclip(clip, mode);
        break;
    case SPEECHK_TEAMFIRST:
        ok = appendteam(team, 0, mode) && appendclip(clip, mode);
        break;
    case SPEECHK_STITCHFIRST:
        ok = appendstitch(player, mode) && appendclip(clip, mode);
        break;
    case SPEECHK_TEAMAFTER:
        ok = appendclip(clip, mode) && appendteam(team, 2, mode);
        break;
    case SPEECHK_PLAYERAFTER:
        ok = findplayer(player) && appendclip(clip, mode) && !busy() && appendname(player, kindbyte >> 7, mode);
        break;
    case SPEECHK_TWOTEAMS:
        ok = appendclip(clip, mode) && (aev.skipFirstTeam || appendteam(0, 0, mode)) && appendteam(1, 1, mode);
        break;
    default:
        ok = false;
        break;
    }
    if (!ok) {
        // Without this, a clip whose team or player name is missing would stay pending as half a
        // sentence.
        undo(before);
        return 0;
    }
    if ((kindbyte & 0x7F) == SPEECHK_STITCHFIRST)
        logstitch(player);
    AEV_logcall("speech ev=%d var=%d clip=%d mode=%d snd=%u", event, variant, clip, mode, sndsys.ticks.load());
    return 1;
}

// ---- Service ----

// A file clip passes the sound library's chunk checks and ends inside the
// file, read from its offset up to 64 KB.
bool fileclipgood(const SpeechElement* e)
{
    uint32_t size = e->path == audspeech.stitchpath ? audspeech.stitchsize : audspeech.strsize;
    if (e->offset >= size)
        return false;
    // In a 100000-byte file a clip at 40000 is read for the 60000 bytes left, while one at 10000
    // gets the full 65536; an end marker beyond the span means refusal.
    uint32_t span = size - e->offset < kClipMax ? size - e->offset : kClipMax;
    uint8_t buffer[kClipMax];
    FILE* f = FILE_Open(e->path);
    if (!f)
        return false;
    bool read = fseek(f, long(e->offset), SEEK_SET) == 0 && fread(buffer, 1, span, f) == span;
    FILE_Close(f);
    SNDCHECK check{};
    if (!read || SNDCHECK_stream(buffer, int32_t(span), kRing, SNDCHAN_count(), &check) != SNDCHECK_OK)
        return false;
    // Its end marker must be there.
    for (uint32_t at = 0; at + 8 <= span;) {
        uint32_t size8 = rd32(buffer + at + 4);
        if (rd32(buffer + at) == SNDSTRM_SCEL)
            return true;
        // The size counts the 8-byte header itself, so a smaller one is malformed, and a size of 0
        // would keep the walk on the spot.
        if (size8 < 8)
            return false;
        at += size8;
    }
    return false;
}

int32_t start(const SpeechElement* e)
{
    // Clearing the lists for mode 2 does not stop the stream, so the first element goes to a play
    // call instead of a queue call. It then joins the playing list, and a second element of the
    // same request finds a count of 1 and is queued behind it.
    bool play = e->mode == 2 && audspeech.playing.count == 0;
    int slot = audspeech.stream;
    if (e->source == 1) {
        return play ? SNDSTRM_playmem(slot, SPEECH_REQUESTWORD, e->base, e->offset, e->offset + e->bytes)
                    : SNDSTRM_queuemem(slot, SPEECH_REQUESTWORD, e->base, e->offset, e->offset + e->bytes);
    }
    return play ? SNDSTRM_playfile(slot, SPEECH_REQUESTWORD, e->path, e->offset)
                : SNDSTRM_queuefile(slot, SPEECH_REQUESTWORD, e->path, e->offset);
}

void retarget(uint32_t ticks)
{
    if (audparts.crowdretarget)
        audparts.crowdretarget(int(ticks));
    if (audparts.chantretarget)
        audparts.chantretarget(int(ticks));
}

void duckdown()
{
    SpeechPlayer& s = audspeech;
    // One fade serves a whole run of clips: the flag holds until AUD_speechservice brings the
    // level back. A duck of 30 fades the master to 70.
    if (s.ducked)
        return;
    AUD_fademaster(100 - int(s.duck), int(s.fadedown));
    retarget(s.fadedown);
    s.ducked = 1;
}

void startpending()
{
    SpeechPlayer& s = audspeech;
    for (int n = s.pending.count; n > 0; --n) {
        if (s.playing.count >= SPEECH_INFLIGHT)
            return;
        SpeechElement* e = pop(s.pending);
        // A bad clip is not heard; nothing else stops.
        if (e->source == 0 && !fileclipgood(e)) {
            logprintf(&speechlog, 1, "%s: the clip at %u is refused\n", e->path, e->offset);
            release(e);
            continue;
        }
        int32_t r = start(e);
        if (r < 0) {
            // The refused element keeps its turn and is tried again at the next service call.
            pushhead(s.pending, e);
            return;
        }
        e->request = r;
        duckdown();
        audspeechflag = 1;
        push(s.playing, e);
    }
}

void reapfinished()
{
    SpeechPlayer& s = audspeech;
    SpeechList keep{};
    while (SpeechElement* e = pop(s.playing)) {
        // A request whose status cannot be read counts as finished, so its element is not lost to
        // the pool.
        if (SNDSTRM_requeststatus(e->request, e->status) < 0 || e->status[0] == SNDSTRMREQ_DONE)
            release(e);
        else
            push(keep, e);
    }
    s.playing = keep;
}

void freeblock(void* p)
{
    if (p)
        ARENA_purgememadr(p);
}

bool reserve(void** out, const char* name, int32_t size)
{
    *out = ARENA_reservememadr(name, size, 0);
    return *out != nullptr;
}

} // namespace

// ---- Checks ----

int AUD_checkspeechindex(const uint8_t* image, uint32_t size, uint32_t strsize, SpeechIndex* out, char* why)
{
    // The image is a 24-byte header with the event and clip counts at 20 and 22, then 4 bytes of
    // offset per clip, 2 of index per event and 1 of kind per clip. For 100 events and 300 clips
    // that is 24 + 1200 + 200 + 300 = 1724 bytes. The why buffer needs 96 bytes, and out is
    // written on success alone.
    if (!image || size < 24) {
        snprintf(why, 96, "%u bytes, shorter than its header", size);
        return 0;
    }
    uint32_t e = rd16(image + 20), s = rd16(image + 22);
    uint64_t need = 24 + 4ull * s + 2ull * e + s;
    if (size < need) {
        snprintf(why, 96, "%u bytes for %u events and %u clips (%llu needed)", size, e, s, (unsigned long long)need);
        return 0;
    }
    if (e < SPEECH_MINEVENTS) {
        snprintf(why, 96, "%u events, fewer than %d", e, SPEECH_MINEVENTS);
        return 0;
    }
    SpeechIndex x{e, s, image + 24, image + 24 + 4 * s, image + 24 + 4 * s + 2 * e};
    for (uint32_t c = 0; c < s; ++c) {
        if (rd32(x.offsets + 4 * c) >= strsize) {
            snprintf(why, 96, "clip %u lies past the stream file (%u bytes)", c, strsize);
            return 0;
        }
        if ((x.kinds[c] & 0x7F) > SPEECHK_TWOTEAMS) {
            snprintf(why, 96, "clip %u is of kind %u", c, x.kinds[c] & 0x7Fu);
            return 0;
        }
    }
    uint32_t last = 0;
    for (uint32_t i = 0; i < e; ++i) {
        uint32_t v = rd16(x.index + 2 * i);
        // Entries may repeat, which gives an event no clips, but may not fall; AUD_eventsamples
        // subtracts neighbours and counts on a result of 0 or more.
        if (v < last || v > s) {
            snprintf(why, 96, "index entry %u is %u (after %u, %u clips)", i, v, last, s);
            return 0;
        }
        last = v;
    }
    *out = x;
    return 1;
}

int AUD_checknametable(const uint8_t* image, uint32_t size, uint32_t strsize, uint32_t minforms, SpeechNameTable* out,
                       char* why)
{
    if (!image || size < 8) {
        snprintf(why, 96, "%u bytes, shorter than its header", size);
        return 0;
    }
    uint32_t n = rd32(image), m = rd32(image + 4);
    if (m < minforms) {
        snprintf(why, 96, "%u clips a name, fewer than %u", m, minforms);
        return 0;
    }
    // The ids are followed by one offset more than there are clips, because a clip ends where the
    // next begins: 2 names of 5 clips take 8 + 8 + 44 = 60 bytes.
    uint64_t need = 8 + 4ull * n + 4ull * (uint64_t(n) * m + 1);
    if (uint64_t(size) < need) {
        snprintf(why, 96, "%u bytes for %u names of %u clips", size, n, m);
        return 0;
    }
    SpeechNameTable t{n, m, image + 8, image + 8 + 4 * size_t(n)};
    uint32_t last = 0;
    for (uint64_t i = 0; i <= uint64_t(n) * m; ++i) {
        uint32_t v = rd32(t.offsets + 4 * i);
        // Offsets that do not fall let the loaders take to - from as a length without going below
        // zero.
        if (v < last || v > strsize) {
            snprintf(why, 96, "offset %llu is %u (after %u, %u bytes)", (unsigned long long)i, v, last, strsize);
            return 0;
        }
        last = v;
    }
    *out = t;
    return 1;
}

int AUD_checkstitchtable(const uint8_t* image, uint32_t size, uint32_t strsize, uint32_t* count, char* why)
{
    if (!image || size < 4) {
        snprintf(why, 96, "%u bytes, shorter than its header", size);
        return 0;
    }
    uint32_t n = rd32(image);
    // A name is an id and an offset of 4 bytes apiece after the 4-byte count, so 3 names need 28
    // bytes.
    if (uint64_t(size) < 4 + 8ull * n) {
        snprintf(why, 96, "%u bytes for %u names", size, n);
        return 0;
    }
    for (uint32_t i = 0; i < n; ++i)
        if (rd32(image + 8 + 8 * size_t(i)) >= strsize) {
            snprintf(why, 96, "name %u lies past the stream file (%u bytes)", i, strsize);
            return 0;
        }
    *count = n;
    return 1;
}

// ---- The speech flag and the competition context ----

uint32_t AUD_speechflag()
{
    return audspeechflag;
}

void AUD_clearspeechflag()
{
    audspeechflag = 0;
}

// Reduces the match settings to a small number; AUD_loadteamnames uses the FriendlyTeams files for
// 1 and 5. A matchtype of 0 gives 5 whatever the family, and in family 3 a cup of 2 gives 1 while
// one outside 0 to 3 falls back to 5.
int AUD_competitioncontext()
{
    const MatchSettings& m = matchsettings;
    if (m.matchtype == 0)
        return 5;
    if (m.compfamily == 2)
        return 0;
    if (m.compfamily == 3) {
        static const int cups[4] = {2, 3, 1, 4};
        return m.cup >= 0 && m.cup < 4 ? cups[m.cup] : 5;
    }
    return 5;
}

// ---- Set-up and release ----

void AUD_speechinit()
{
    SpeechPlayer& s = audspeech;
    if (!audsetup.enabled || s.enabled || (AUD_soundoff() & SOUNDOFF_SPEECH))
        return;
    s = SpeechPlayer{};
    // AUD_speechfree takes any stream from 0 up as one to destroy, so a freshly zeroed player has
    // to be marked -1.
    s.stream = -1;
    s.currentclip = -1;
    // The engine's own fade times (1 s down, 2 s up), so a name said before
    // any ducking call never ramps over no time.
    s.fadedown = kTickRate * 60 / 60;
    s.fadeup = kTickRate * 120 / 60;
    int32_t streamsize = SNDSTRM_calcmem(SPEECH_INFLIGHT, 30) + kRing;
    PLAYOPTS opts;
    SNDplaysetdef(&opts);
    opts.vol = uint8_t(AUD_volume(AUDCAT_COMMENTARY));
    bool ok = reserve(&s.streamblock, "sndstr", streamsize);
    if (ok) {
        s.stream = SNDSTRM_create(&opts, SPEECH_INFLIGHT, 30, s.streamblock, streamsize);
        ok = s.stream >= 0;
    }
    void* p = nullptr;
    // After the first failure ok skips the later reservations and p stays null, so the pointers
    // set from it are null and AUD_speechfree passes over them.
    ok = ok && reserve(&p, "spcelem", int32_t(SPEECH_ELEMENTS * sizeof(SpeechElement)));
    s.elements = static_cast<SpeechElement*>(p);
    if (ok)
        for (int i = 0; i < SPEECH_ELEMENTS; ++i) {
            s.elements[i] = SpeechElement{};
            release(&s.elements[i]);
        }
    ok = ok && reserve(&p, "teambuf", SPEECH_TEAMBUF);
    s.teambuf = static_cast<uint8_t*>(p);
    for (auto& team : s.teamoffset)
        for (int32_t& o : team)
            o = -1;
    ok = ok && reserve(&p, "plyelem", int32_t(SPEECH_NAMESLOTS * sizeof(PlayerNameElement)));
    s.players = static_cast<PlayerNameElement*>(p);
    ok = ok && reserve(&p, "plybuf", SPEECH_PLAYERBUF);
    s.playerbuf = static_cast<uint8_t*>(p);
    ok = ok && reserve(&p, "stitchelem", int32_t(SPEECH_NAMESLOTS * sizeof(StitchElement)));
    s.stitches = static_cast<StitchElement*>(p);
    speechpath(s.strpath, "Newspeech.str");
    speechpath(s.stitchpath, "stitched.str");
    if (ok) {
        s.indeximage = loadwhole("Newspeech.inf", &s.indexsize);
        s.strsize = filesize("Newspeech.str");
        s.stitchsize = filesize("stitched.str");
        char why[96];
        if (!s.indeximage) {
            logprintf(&speechlog, 1, "Newspeech.inf: cannot load; the commentary stays off\n");
            ok = false;
        } else if (!AUD_checkspeechindex(s.indeximage, s.indexsize, s.strsize, &s.index, why)) {
            logprintf(&speechlog, 1, "Newspeech.inf: %s; the commentary stays off\n", why);
            ok = false;
        }
    }
    if (!ok) {
        AUD_speechfree();
        return;
    }
    s.idletick = getticks();
    s.enabled = 1;
}

void AUD_speechfree()
{
    SpeechPlayer& s = audspeech;
    // The stream works inside streamblock, so it goes before the blocks are purged; the reset
    // afterwards clears the pointers and enabled, which makes the other calls return early.
    if (s.stream >= 0) {
        SNDSTRM_stop(s.stream);
        SNDSTRM_destroy(s.stream);
    }
    for (void* p : {(void*)s.indeximage, s.streamblock, (void*)s.elements, (void*)s.teambuf, (void*)s.players,
                    (void*)s.playerbuf, (void*)s.stitches})
        freeblock(p);
    s = SpeechPlayer{};
    s.stream = -1;
}

void AUD_loadteamnames()
{
    SpeechPlayer& s = audspeech;
    if (!s.enabled)
        return;
    int context = AUD_competitioncontext();
    const char* base = context == 5 || context == 1 ? "FriendlyTeams" : "teams";
    char offname[32], strname[32], path[FILE_PATHMAX];
    snprintf(offname, sizeof offname, "%s.off", base);
    snprintf(strname, sizeof strname, "%s.str", base);
    uint32_t size;
    uint8_t* table = loadwhole(offname, &size);
    if (!table)
        return;
    speechpath(path, strname);
    SpeechNameTable t;
    char why[96];
    FILE* f = nullptr;
    if (!AUD_checknametable(table, size, FILE_Size(path), SPEECH_TEAMFORMS, &t, why))
        logprintf(&speechlog, 1, "%s: %s; the team names stay off\n", offname, why);
    else
        f = FILE_Open(path);
    if (f) {
        // With compprogress set the forms come from table places 2, 3 and 4, otherwise from 0, 1
        // and 4; request uses form 0 before a clip, 1 for the second of two teams and 2 after a
        // clip.
        uint32_t k = matchsettings.compprogress ? 2 : 0;
        const uint32_t forms[3] = {k, k + 1, 4};
        for (int team = 0; team < 2; ++team) {
            const TeamView* v = matchteamsetup[team].view;
            for (uint32_t i = 0; v && i < t.count; ++i) {
                if (rd32(t.ids + 4 * i) != v->nameSpeech)
                    continue;
                for (int form = 0; form < 3; ++form) {
                    // Offsets run name by name: with 5 clips a name, clip 3 of name 2 starts at
                    // entry 13, and entry 14 is its end.
                    size_t at = size_t(i) * t.forms + forms[form];
                    uint32_t from = rd32(t.offsets + 4 * at), to = rd32(t.offsets + 4 * (at + 1));
                    s.teamoffset[team][form] = readclip(f, from, to - from, s.teambuf, SPEECH_TEAMBUF, &s.teamused);
                    s.teamlength[team][form] = to - from;
                }
                break;
            }
        }
        FILE_Close(f);
    }
    ARENA_purgememadr(table);
}

// Loads clips for the players on both sheets and, from a second table, the file offsets of their
// stitched names. The two halves are independent: if one table is missing or bad the other is
// still used. The sheets must be set beforehand, as the ids are taken at once.
void AUD_loadplayernames()
{
    SpeechPlayer& s = audspeech;
    if (!s.enabled)
        return;
    uint32_t ids[2][17];
    sheetnames(0, ids[0]);
    sheetnames(1, ids[1]);
    char path[FILE_PATHMAX], why[96];
    uint32_t size;
    s.playercount = 0;
    uint8_t* table = loadwhole("players.off", &size);
    speechpath(path, "players.str");
    SpeechNameTable t;
    FILE* f = nullptr;
    if (table && !AUD_checknametable(table, size, FILE_Size(path), 1, &t, why))
        logprintf(&speechlog, 1, "players.off: %s; the player names stay off\n", why);
    else if (table)
        f = FILE_Open(path);
    for (int side = 0; f && side < 2; ++side)
        for (int place = 0; place < 17; ++place) {
            uint32_t id = ids[side][place];
            for (uint32_t i = 0; id && i < t.count; ++i) {
                if (rd32(t.ids + 4 * i) != id)
                    continue;
                // Forms the table does not have, and clips that readclip refuses, stay at -1,
                // which appendname takes as absent.
                PlayerNameElement e{id, {-1, -1, -1}, {0, 0, 0}};
                for (uint32_t form = 0; form < t.forms && form < SPEECH_PLAYERFORMS; ++form) {
                    size_t at = size_t(i) * t.forms + form;
                    uint32_t from = rd32(t.offsets + 4 * at), to = rd32(t.offsets + 4 * (at + 1));
                    e.offset[form] = readclip(f, from, to - from, s.playerbuf, SPEECH_PLAYERBUF, &s.playerused);
                    e.length[form] = to - from;
                }
                // Kept in id order.
                int k = s.playercount++;
                // With 5 and 9 stored, an id of 7 moves 9 up one place and lands between them; an
                // equal id goes after the first.
                while (k > 0 && s.players[k - 1].id > id) {
                    s.players[k] = s.players[k - 1];
                    --k;
                }
                s.players[k] = e;
                break;
            }
        }
    if (f)
        FILE_Close(f);
    if (table)
        ARENA_purgememadr(table);

    s.stitchcount = 0;
    table = loadwhole("stitched.off", &size);
    uint32_t n = 0;
    if (table && !AUD_checkstitchtable(table, size, s.stitchsize, &n, why)) {
        logprintf(&speechlog, 1, "stitched.off: %s; the stitched names stay off\n", why);
        n = 0;
    }
    for (int side = 0; side < 2; ++side)
        for (int place = 0; place < 17; ++place) {
            uint32_t id = ids[side][place];
            for (uint32_t i = 0; id && i < n; ++i) {
                if (rd32(table + 4 + 8 * size_t(i)) != id)
                    continue;
                int k = s.stitchcount++;
                while (k > 0 && s.stitches[k - 1].id > id) {
                    s.stitches[k] = s.stitches[k - 1];
                    --k;
                }
                // Just the offset is kept; the sound itself is streamed from stitched.str when the
                // name is said.
                s.stitches[k] = StitchElement{id, rd32(table + 8 + 8 * size_t(i))};
                break;
            }
        }
    if (table)
        ARENA_purgememadr(table);
}

// ---- Requests ----

int AUD_playevent(int event, int variant, int mode)
{
    // Without a player or team, kinds that need either are refused; SPEECHK_TWOTEAMS still works,
    // as it names sides 0 and 1 itself.
    return request(-1, -1, event, variant, mode);
}

int AUD_playeventfor(int player, int team, int event, int variant, int mode)
{
    return request(player, team, event, variant, mode);
}

// The mode means something else here than in request: 2 queues the stitched name from the file,
// while 0 and 1 choose form 0 or 1 of the name in memory and are refused while speech runs.
int AUD_saynamealone(int player, int mode)
{
    SpeechPlayer& s = audspeech;
    if (!s.enabled || player < 0)
        return 0;
    if (mode == 2) {
        int before = s.pending.count;
        if (!appendstitch(player, 2)) {
            undo(before);
            return 0;
        }
        logstitch(player);
        return 1;
    }
    if (mode != 0 && mode != 1)
        return 0;
    const PlayerNameElement* p = findplayer(player);
    if (!p)
        return 0;
    if (busy()) {
        s.idletick = getticks();
        return 0;
    }
    return appendname(player, mode, 0) ? 1 : 0;
}

int AUD_eventsamples(int event)
{
    const SpeechPlayer& s = audspeech;
    // The count is the distance to the next entry, so the last entry serves as an end mark: 500
    // entries cover events 0 to 498.
    if (!s.enabled || event < 0 || uint32_t(event) + 1 >= s.index.events)
        return 0;
    return int(rd16(s.index.index + 2 * (event + 1))) - int(rd16(s.index.index + 2 * event));
}

void AUD_setspeechducking(int fadedown, int duck, int boost, int fadeup)
{
    SpeechPlayer& s = audspeech;
    if (!s.enabled)
        return;
    s.boost = uint32_t(boost < 0 ? 0 : boost);
    s.duck = uint32_t(duck < 0 ? 0 : duck > 100 ? 100 : duck);
    // Fade times arrive in sixtieths of a second: 90 becomes 150 library ticks.
    s.fadedown = uint32_t(fadedown < 0 ? 0 : fadedown) * kTickRate / 60;
    s.fadeup = uint32_t(fadeup < 0 ? 0 : fadeup) * kTickRate / 60;
    AUD_speechvolume();
}

void AUD_speechservice()
{
    SpeechPlayer& s = audspeech;
    if (!s.enabled)
        return;
    startpending();
    // Read before the reaping, so the level comes back on the call after the one that reaps the
    // last clip; a clip requested in between is started first and keeps the other sound lowered.
    bool wereplaying = s.playing.count > 0;
    reapfinished();
    if (s.ducked && !wereplaying) {
        AUD_fademaster(100, int(s.fadeup));
        retarget(s.fadeup);
        s.ducked = 0;
    }
}

void AUD_speechstop()
{
    SpeechPlayer& s = audspeech;
    if (!s.enabled)
        return;
    SNDSTRM_stop(s.stream);
    // The ducked flag is left set, and the next AUD_speechservice finds nothing playing and brings
    // the level back.
    flush(s.pending);
    flush(s.playing);
}

// Gives the ticks since speech was last seen running, 0 while it runs and 1 when speech is off.
// The stamp is renewed by calls that find it running, so the count is as fine as the calls are
// frequent; pending clips are not looked at.
int AUD_speechidle()
{
    SpeechPlayer& s = audspeech;
    if (!s.enabled)
        return 1;
    int32_t st[3] = {0, -1, 0};
    if (s.playing.count > 0 || (SNDSTRM_status(s.stream, st) >= 0 && st[0] != 0)) {
        s.idletick = getticks();
        return 0;
    }
    return int(getticks() - s.idletick);
}

void AUD_speechvolume()
{
    SpeechPlayer& s = audspeech;
    if (!s.enabled)
        return;
    int v = AUD_volume(AUDCAT_COMMENTARY);
    // The boost is a percentage of the set volume: 100 with a boost of 20 gives 120, while a boost
    // of 50 would give 150 and is held at 127.
    int boosted = v + v * int(s.boost) / 100;
    SNDSTRM_vol(s.stream, boosted > 127 ? 127 : boosted);
}

const void* AUD_speechindex()
{
    // The block belongs to the player and is purged by AUD_speechfree, so the pointer must not be
    // kept past that.
    return audspeech.enabled ? audspeech.indeximage : nullptr;
}
