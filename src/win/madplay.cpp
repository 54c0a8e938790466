// The movie player: the chunk stream and its two taps, the frame queue, the
// four frame services (prefill, decode, wait, done), drawing, and the team
// movie names.
#include "win/madplay.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "7limra/img.h"
#include "cmn/memstd.h"
#include "cmn/stream.h"
#include "cmn/systask.h"
#include "cmn/ticks.h"
#include "mix/playopts.h"
#include "platform/clock.h"
#include "platform/thread.h"
#include "win/abort.h"
#include "win/cpu.h"
#include "win/file.h"
#include "win/initgrf.h"
#include "win/madconv.h"
#include "win/maddec.h"
#include "win/pageflip.h"
#include "win/threads.h"
#include "win/window.h"

namespace {

constexpr uint32_t ID_KEY = 0x6B44414D;        // "MADk"
constexpr uint32_t ID_PREDICTED = 0x6D44414D;  // "MADm"
constexpr uint32_t ID_DISPOSABLE = 0x6544414D; // "MADe"
constexpr uint32_t ID_SOUND = 0x4353;          // "SC", the first two letters
constexpr uint32_t VIDEOHEADER = 24;           // header bytes before the coded frame
constexpr int32_t RINGBYTES = 1048576;
constexpr int SOUNDPACKETS = 30;
constexpr uint32_t GIVEUPREALMS = 2500;

// A chunk that is not there: the stream has no more.
uint8_t g_nonechunk;
uint8_t* const NONE = &g_nonechunk;

struct QueueSlot {
    int32_t time;
    uint32_t* buffer;
};

struct OpenParams {
    WIND* window;
    int32_t x, y;
    char name[MAD_NAMELEN];
    const void* memory;      // a movie in memory instead of a file
    uint32_t memorysize;
    uint32_t flags;
};

struct MadPlayer {
    int initialised, playing, finished, openfailed;
    int decodedisposable, scalemode;
    int service;
    int drawn, inupdate;
    int32_t x, y, width, height;
    WIND* target;
    Image32 work;
    uint32_t* shown;
    int ready;
    QueueSlot queue[MAD_QUEUE];
    int count;
    uint32_t* reference;
    int32_t nexttime;
    uint32_t nextfraction;       // 16 bits
    uint32_t duration;           // 16.16 ms
    uint32_t starttick, pausedtotal, pausetick;
    void* vidbuf;
    int32_t vidsize;
    void* sndaud;
    int32_t sndsize;
    STREAMHANDLE stream, tap2;
    uint32_t requestid;
    int soundstream;             // -1 none
    int soundrequest;            // -1 none
    uint8_t* current;            // null before the first fetch, NONE when none is left
    uint8_t* next;
    uint64_t cpuclock;           // effective clock in Hz
    PLAYOPTS opts;
    int endstate;
    OpenParams open;
    // Counts for reports and tests.
    uint32_t nshown, ndropped, nskipped, ndecoded, ndrawn;
} P;

// A film's path: the data prefix (a Windows path) and the film's name.
char g_pathbuffer[MAD_NAMELEN + 32];

uint32_t rd32(const uint8_t* p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

int32_t rd16s(const uint8_t* p)
{
    return (int16_t)(uint16_t)(p[0] | p[1] << 8);
}

bool ischunk(const uint8_t* c)
{
    return c && c != NONE;
}

uint32_t chunkid(const uint8_t* c)
{
    return rd32(c);
}

// ---- Memory ----

// A zeroed buffer from the program's memory, or the library's without it.
void* reserve(const char* name, int32_t size)
{
    void* p = madhooks.reserve ? madhooks.reserve(name, size)
                               : reservememadr(name, size, (uint32_t)defaultmemclass.load());
    if (p)
        memset(p, 0, (size_t)size);
    return p;
}

void purge(void* block)
{
    if (!block)
        return;
    if (madhooks.purge)
        madhooks.purge(block);
    else
        purgememadr(block);
}

// ---- Sound ----
// The sound chunks go to tap 2, from which the sound library's stream
// player takes them.  Without a sound stream they are discarded.

// The sound stream in "sndaud", reading tap 2; -1 when the stream player
// is absent or refuses.
int soundcreate()
{
    const MadHooks& h = madhooks;
    if (!h.streamcalcmem || !h.streamcreate || !h.streamqueue || !h.streamstop || !h.streamdestroy)
        return -1;
    P.sndsize = h.streamcalcmem(1, SOUNDPACKETS);
    P.sndaud = P.sndsize > 0 ? reserve("sndaud", P.sndsize) : nullptr;
    if (!P.sndaud)
        return -1;
    const int slot = h.streamcreate(P.tap2, &P.opts, 1, SOUNDPACKETS, P.sndaud, P.sndsize);
    return slot >= 0 ? slot : -1;
}

void soundstop()
{
    if (P.soundstream >= 0)
        madhooks.streamstop(P.soundstream);
    P.soundrequest = -1;
}

void sounddestroy()
{
    if (P.soundstream >= 0)
        madhooks.streamdestroy(P.soundstream);
}

int soundqueue()
{
    const int32_t r = madhooks.streamqueue(P.soundstream, 0, P.requestid);
    return r >= 0 ? (int)r : -1;
}

// Every sound chunk waiting at tap 2 taken and released unplayed.
void discardsound()
{
    if (!P.tap2)
        return;
    while (void* c = STREAM_get(P.tap2))
        STREAM_release(P.tap2, c);
}

// ---- Clock ----

int32_t movietime()
{
    unsetwindow();
    return (int32_t)(plat::tickcount() - P.starttick - P.pausedtotal);
}

void advancetime()
{
    uint32_t sum = P.nextfraction + (P.duration & 0xFFFF);
    P.nexttime += (int32_t)(P.duration >> 16) + (int32_t)(sum >> 16);
    P.nextfraction = sum & 0xFFFF;
}

// ---- Chunks ----

bool isvideo(uint32_t id)
{
    return id == ID_KEY || id == ID_PREDICTED || id == ID_DISPOSABLE;
}

// The next video chunk from tap 1, other chunks released; NONE at the end
// of the stream or when nothing came for 2.5 seconds.
uint8_t* fetch()
{
    unsetwindow();
    int32_t rate = timerrate.load() > 0 ? timerrate.load() : 100;
    const uint32_t limit = (uint32_t)(rate * 5 / 2);
    const uint32_t start = getticks();
    // A virtual game clock does not move while this waits for the file
    // thread: the real clock bounds the wait too, but only while the file
    // thread waits for more than the disk and a processor.  A busy machine
    // may hold a read up for seconds, and a movie cut short by that would
    // shift every later tick of the run.
    const bool virtualclock = plat::gameclockvirtual();
    uint64_t realstart = plat::realclock().nowms();
    for (;;) {
        runsystemtasks(0);
        if (P.soundstream < 0)
            discardsound();
        if (auto* c = static_cast<uint8_t*>(STREAM_get(P.stream))) {
            uint32_t id = chunkid(c);
            if (isvideo(id) && rd32(c + 4) >= VIDEOHEADER)
                return c;
            if (isvideo(id))
                logprintf(nullptr, 0, "MAD - video chunk of %u bytes skipped\n", rd32(c + 4));
            STREAM_release(P.stream, c);
            continue;
        }
        if (STREAM_isendofstream(P.stream))
            return NONE;
        const uint64_t now = plat::realclock().nowms();
        if (virtualclock && FILE_onlyslow())
            realstart = now;
        if (ticksince(start) >= limit || now - realstart >= GIVEUPREALMS)
            return NONE;
        plat::thread_yield();
    }
}

bool canmoveon()
{
    return P.endstate == MADEND_READING || P.endstate == MADEND_LASTDRAWN;
}

// The next chunk becomes the current one (fetched first when there is
// none yet) and a new next chunk is fetched; only while reading or once
// the last frame has been drawn.
void moveon()
{
    if (!canmoveon())
        return;
    if (P.next == nullptr)
        P.next = fetch();
    P.current = P.next;
    P.next = ischunk(P.current) ? fetch() : NONE;
    if (P.next == NONE && P.endstate == MADEND_READING)
        P.endstate = MADEND_LASTCURRENT;
}

void releasecurrent()
{
    if (!canmoveon() || !ischunk(P.current))
        return;
    STREAM_release(P.stream, P.current);
    P.current = nullptr;
}

void releaseandmoveon()
{
    releasecurrent();
    moveon();
}

// The stream stopped: the chunks it handed out are gone with it.
void forgetchunks()
{
    P.current = P.next = NONE;
}

// ---- Queue ----

// A free slot whose buffer is not the reference (the next frame reads
// the reference while it is written); -1 when none.
int freeslot()
{
    for (int i = P.count; i < MAD_QUEUE; ++i)
        if (P.queue[i].buffer != P.reference)
            return i;
    return -1;
}

// The free buffer moved into slot 'count'.
uint32_t* takefree(int slot)
{
    std::swap(P.queue[slot].buffer, P.queue[P.count].buffer);
    return P.queue[P.count].buffer;
}

void enqueue(int32_t time)
{
    uint32_t* buffer = P.queue[P.count].buffer;
    int i = P.count;
    while (i > 0 && P.queue[i - 1].time >= time) {
        P.queue[i] = P.queue[i - 1];
        --i;
    }
    P.queue[i] = {time, buffer};
    P.count++;
}

void draw();

// Shows the latest frame due at t; 1 when one was shown.
int showdue(int32_t t)
{
    if (P.count == 0 || P.queue[0].time > t)
        return 0;
    int n = 0;
    while (n < P.count && P.queue[n].time <= t)
        ++n;
    std::swap(P.shown, P.queue[n - 1].buffer);
    P.ready = 1;
    P.drawn = 1;
    P.nshown++;
    P.ndropped += (uint32_t)(n - 1);
    if ((P.open.flags & MADF_DRAWINUPDATE) && P.initialised && P.inupdate)
        draw();
    QueueSlot moved[MAD_QUEUE];
    for (int i = 0; i < MAD_QUEUE; ++i)
        moved[i] = P.queue[(i + n) % MAD_QUEUE];
    memcpy(P.queue, moved, sizeof moved);
    P.count -= n;
    if (P.count == 0 && P.endstate == MADEND_LASTDECODED)
        P.endstate = (P.open.flags & MADF_DRAWINUPDATE) ? MADEND_LASTDRAWN : MADEND_QUEUEEMPTY;
    return 1;
}

// ---- Decoding ----

// The current chunk's frame into the buffer of slot 'count'; while
// 'showing', due frames are shown between rows of macroblocks until one
// has been.
void decodeinto(uint32_t* destination, bool showing)
{
    const uint8_t* c = P.current;
    const uint32_t id = chunkid(c);
    const uint32_t size = rd32(c + 4);
    MAD_startframe(c + VIDEOHEADER, size - VIDEOHEADER, id != ID_KEY, c[21]);
    bool shownnow = false;
    for (int32_t my = 0; my < P.height; my += 16) {
        for (int32_t mx = 0; mx < P.width; mx += 16)
            MAD_decodemacroblock(P.reference, destination, P.width, P.height, mx, my);
        if (showing && !shownnow)
            shownnow = showdue(movietime()) != 0;
    }
    P.ndecoded++;
    if (P.endstate == MADEND_LASTCURRENT)
        P.endstate = MADEND_LASTDECODED;
    if (id != ID_DISPOSABLE)
        P.reference = destination;
}

// Decodes the current chunk's frame, waiting for a free buffer first.
void decodeframe()
{
    int slot;
    while ((slot = freeslot()) < 0) {
        if (!showdue(movietime()))
            plat::gameclock().sleepms(1);
    }
    decodeinto(takefree(slot), true);
    enqueue(P.nexttime);
    advancetime();
}

// ---- Services ----

void starting();

void endhandling()
{
    P.service = MADSVC_WAIT;
    if (!(P.open.flags & MADF_LOOP)) {
        if (P.initialised && P.playing) {
            unsetwindow();
            soundstop();
            STREAM_kill(P.stream);
            freevideooverlay();
            forgetchunks();
        }
        P.playing = 0;
        P.finished = 1;
        return;
    }
    soundstop();
    STREAM_kill(P.stream);
    starting();
    moveon();
}

void decodeservice();

void prefillservice()
{
    const bool nodecode = (P.open.flags & MADF_NOPREFILL) != 0;
    int slot;
    while (ischunk(P.current) && (slot = freeslot()) >= 0 && P.endstate < MADEND_LASTDECODED) {
        if (nodecode && P.endstate >= MADEND_LASTCURRENT)
            break;
        if (!nodecode) {
            decodeinto(takefree(slot), false);
            advancetime();
            enqueue(P.nexttime);
        }
        releaseandmoveon();
    }
    P.soundrequest = P.soundstream >= 0 && P.tap2 && STREAM_gettable(P.tap2) ? soundqueue() : -1;
    P.starttick = plat::tickcount();
    P.service = MADSVC_DECODE;
    P.pausedtotal = 0;
    P.pausetick = 0;
    if (!ischunk(P.current)) {
        P.service = MADSVC_WAIT;
        return;
    }
    decodeservice();
}

void decodeservice()
{
    if (!ischunk(P.current)) {
        P.service = MADSVC_WAIT;
        return;
    }
    int32_t t = movietime();
    // Disposable frames: dropped at this level, or when nearly due.
    if (chunkid(P.current) == ID_DISPOSABLE && (!P.decodedisposable || P.nexttime - t < 80)) {
        advancetime();
        P.nskipped++;
        releaseandmoveon();
        if (!ischunk(P.current)) {
            endhandling();
            return;
        }
    }
    // Late: skip to the next key frame.
    if (P.nexttime - t < 40) {
        do {
            advancetime();
            if (canmoveon())
                P.nskipped++;
            releaseandmoveon();
        } while (ischunk(P.current) && chunkid(P.current) != ID_KEY && P.endstate == MADEND_READING);
        if (!ischunk(P.current)) {
            endhandling();
            return;
        }
    }
    if (P.endstate < MADEND_LASTDECODED)
        decodeframe();
    else
        showdue(movietime());
    releasecurrent();
    if (P.soundrequest < 0)
        discardsound();
    moveon();
    if (!ischunk(P.current))
        endhandling();
}

void waitservice()
{
    int32_t t = movietime();
    if (t >= P.nexttime) {
        P.finished = 1;
        P.service = MADSVC_DONE;
        return;
    }
    showdue(t);
}

void runservice()
{
    switch (P.service) {
    case MADSVC_PREFILL: prefillservice(); break;
    case MADSVC_DECODE: decodeservice(); break;
    case MADSVC_WAIT: waitservice(); break;
    default: P.finished = 1; break;
    }
}

// ---- Starting ----

void queuemovie()
{
    P.requestid = P.open.memory ? STREAM_queuemem(P.stream, P.open.memory, P.open.memorysize, 0)
                                : STREAM_queuefile(P.stream, P.open.name, 0, 0);
}

void starting()
{
    unsetwindow();
    queuemovie();
    P.finished = 0;
    P.drawn = 0;
    P.reference = nullptr;
    P.current = P.next = nullptr;
    P.nexttime = 0;
    P.nextfraction = 0;
    P.count = 0;
    P.endstate = MADEND_READING;
    P.soundrequest = -1;
    P.service = MADSVC_PREFILL;
}

void centre()
{
    const int32_t dw = (int32_t)displaywidth.load(), dh = (int32_t)displayheight.load();
    if (P.x == MAD_CENTRE)
        P.x = P.scalemode == 0 ? (dw - P.width) / 2 : dw / 2 - P.width;
    if (P.y == MAD_CENTRE)
        P.y = P.scalemode == 0 ? (dh - P.height) / 2 : dh / 2 - P.height;
}

// Starts the movie: 1 when its first video chunk is a key frame whose
// picture fits the buffers.
int startmovie()
{
    starting();
    moveon();
    const uint8_t* c = P.current;
    if (ischunk(c) && chunkid(c) == ID_KEY) {
        P.duration = rd32(c + 12);
        P.width = rd16s(c + 16);
        P.height = rd16s(c + 18);
        if (MAD_framefits(P.width, P.height, MAD_FRAMEBYTES)) {
            P.x = P.open.x;
            P.y = P.open.y;
            centre();
            return 1;
        }
        logprintf(nullptr, 0, "MAD - %s: a frame of %d x %d does not fit\n", P.open.name, (int)P.width,
                  (int)P.height);
    }
    soundstop();
    STREAM_kill(P.stream);
    forgetchunks();
    return 0;
}

void openwith(WIND* window, const char* name, const void* memory, uint32_t size, int32_t x, int32_t y,
              uint32_t flags)
{
    if (!P.initialised)
        return;
    if (P.playing)
        MAD_stop();
    OpenParams& o = P.open;
    o.window = window ? window : getpage1window();
    o.x = x;
    o.y = y;
    snprintf(o.name, sizeof o.name, "%s", name ? name : "");
    o.memory = memory;
    o.memorysize = size;
    o.flags = flags;
    P.target = o.window;
    P.nshown = P.ndropped = P.nskipped = P.ndecoded = P.ndrawn = 0;
    MadLevel level = MAD_levelofclock(P.cpuclock, "", flags);
    P.decodedisposable = level.decodedisposable;
    P.scalemode = level.scalemode;
    P.openfailed = 1;
    P.finished = 0;
    // A movie without a name (an id outside the table) fails like a bad one.
    if (!memory && !o.name[0]) {
        P.current = P.next = NONE;
        P.service = MADSVC_WAIT;
        return;
    }
    if (startmovie()) {
        P.openfailed = 0;
        P.playing = 1;
    }
}

// ---- Drawing ----

void draw()
{
    WIND* t = P.target;
    if (!t || !P.shown)
        return;
    if (!(t->minx & 1) && !(t->maxx & 1) && IMG_fade.blend == 255) {
        setwindow(t);
        MAD_converttoscreen(nullptr, P.x, P.y, P.shown, P.width, P.height, P.scalemode);
    } else if (P.work) {
        // Through the work image: clipped, blended and faded onto the target.
        WIND* w = P.work;
        int32_t left = std::max(t->minx - P.x, 0), top = std::max(t->miny - P.y, 0);
        int32_t right = std::min({t->maxx - P.x, P.width, w->width});
        int32_t bottom = std::min({t->maxy - P.y, P.height, w->height});
        if (left & 1)
            left--;
        if (right & 1)
            right = std::min(right + 1, w->width);
        w->minx = left;
        w->miny = top;
        w->maxx = std::max(right, left);
        w->maxy = std::max(bottom, top);
        MAD_converttoscreen(w, 0, 0, P.shown, P.width, P.height, P.scalemode);
        for (int32_t row = w->miny; row < w->maxy; ++row)
            for (int32_t col = w->minx; col < w->maxx; ++col)
                w->base[w->rowtable[row] + w->coltable[col] + 3] = 0xFF;
        setwindow(t);
        auto* shape = reinterpret_cast<SHAPEHDR*>(w->base);
        const uint16_t height = shape->height;
        shape->height = (uint16_t)std::min<int32_t>(P.height, height);
        if (IMG_fade.blend < 255)
            IMG_blendfade(t, shape, P.x, P.y, 0, 255);
        else
            IMG_blend(t, shape, P.x, P.y, 0);
        shape->height = height;
    }
    if (P.endstate == MADEND_QUEUEEMPTY)
        P.endstate = MADEND_LASTDRAWN;
    P.drawn = 1;
    P.ndrawn++;
    if (P.open.flags & MADF_FLIP)
        pageflip();
}

// ---- Movie names ----

struct MovieName {
    uint32_t id;
    const char* name;
};

// Team id to movie file; ids 33 to 38 share the generic club film.
const MovieName MOVIENAMES[] = {
    {12, "tm_ostra"},  {3, "tm_harbour"}, {27, "tm_vale"},   {1, "tm_kestrel"}, {33, "tm_club"},
    {19, "tm_lowmoor"}, {7, "tm_ironside"}, {22, "tm_redcap"}, {34, "tm_club"}, {14, "tm_pinewood"},
    {2, "tm_anvil"},   {30, "tm_wardle"}, {9, "tm_millbrook"}, {35, "tm_club"}, {25, "tm_thorn"},
    {16, "tm_quarry"}, {5, "tm_fenwick"}, {28, "tm_wexley"}, {11, "tm_northgate"}, {36, "tm_club"},
    {20, "tm_marsh"},  {8, "tm_juniper"}, {31, "tm_yarrow"}, {4, "tm_beacon"},  {23, "tm_rook"},
    {37, "tm_club"},   {15, "tm_pitfield"}, {10, "tm_lantern"}, {26, "tm_umber"}, {18, "tm_leyton"},
    {6, "tm_granby"},  {29, "tm_weald"},  {13, "tm_oakhurst"}, {38, "tm_club"}, {21, "tm_ravensby"},
    {17, "tm_riverside"}, {24, "tm_stowe"}, {32, "tm_zenith"}, {0, nullptr},
};

const char* moviename(uint32_t id)
{
    for (const MovieName* m = MOVIENAMES; m->id; ++m)
        if (m->id == id)
            return m->name;
    return nullptr;
}

// Offset in the save image of the u16 that names the database team of
// custom team 'id' (81..84): offset 2 of record id - 81.
constexpr uint32_t SAVE_CUSTOMTEAMS = 35930;
constexpr uint32_t SAVE_RECORDBYTES = 40;
constexpr uint32_t SAVE_IMAGEBYTES = 37416;
constexpr uint32_t CUSTOM_FIRST = 81, CUSTOM_LAST = 84;

} // namespace

MadHooks madhooks;

MadLevel MAD_levelofclock(uint64_t hz, const char* vendor, uint32_t flags)
{
    static const MadLevel ROWS[] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 3}};
    static const uint64_t LIMITS[] = {100000000, 166000000, 200000000, 250000000, 999999999};
    if (flags & MADF_FIXEDLEVEL)
        return ROWS[0];
    if (vendor && strcmp(vendor, "CyrixInstead") == 0)
        hz /= 2;
    else if (vendor && strcmp(vendor, "AuthenticAMD") == 0)
        hz = hz / 10 * 9;
    for (int i = 0; i < 5; ++i)
        if (hz < LIMITS[i])
            return ROWS[i];
    return ROWS[4];
}

void MAD_init()
{
    if (P.initialised)
        return;
    P.current = P.next = nullptr;
    MAD_yuvtables(32);
    SNDplaysetdef(&P.opts);
    P.vidsize = STREAM_calcmem(2, 2, 2) + RINGBYTES;
    P.vidbuf = reserve("vidbuf", P.vidsize);
    P.sndsize = 0;
    P.sndaud = nullptr;
    P.stream = P.vidbuf ? STREAM_create(2, 2, 2, P.vidbuf, P.vidsize) : nullptr;
    if (!P.stream) {
        purge(P.vidbuf);
        P.vidbuf = nullptr;
        return;
    }
    P.tap2 = STREAM_taphandle(P.stream, 2);
    STREAM_setfilter(P.stream, 1, 0xFFFF, ID_SOUND, 2);
    P.soundstream = soundcreate();
    // The effective clock: a Cyrix does half, an AMD nine tenths of its
    // measured rate's work.
    uint64_t hz = cpuspeed.load();
    if (strcmp(cpuvendor, "CyrixInstead") == 0)
        hz /= 2;
    else if (strcmp(cpuvendor, "AuthenticAMD") == 0)
        hz = hz / 10 * 9;
    P.cpuclock = hz;
    P.shown = static_cast<uint32_t*>(reserve("yuvbuf", (int32_t)MAD_FRAMEBYTES));
    for (QueueSlot& s : P.queue)
        s = {0, static_cast<uint32_t*>(reserve("yuvbuf", (int32_t)MAD_FRAMEBYTES))};
    P.work = IMG_create(MAD_WORKWIDTH, MAD_WORKHEIGHT);
    bool ok = P.shown && P.work;
    for (QueueSlot& s : P.queue)
        ok = ok && s.buffer;
    P.initialised = 1;
    P.playing = 0;
    P.finished = 1;
    P.openfailed = 1;
    if (!ok) {
        // The arena could not hold the frames: nothing will play.
        logprintf(nullptr, 0, "MAD_init - NOT ENOUGH MEMORY FOR THE FRAME BUFFERS\n");
        MAD_shutdown();
    }
}

void MAD_shutdown()
{
    if (!P.initialised)
        return;
    if (P.playing)
        MAD_stop();
    sounddestroy();
    P.soundstream = -1;
    STREAM_destroy(P.stream);
    P.stream = P.tap2 = nullptr;
    purge(P.sndaud);
    purge(P.vidbuf);
    P.sndaud = P.vidbuf = nullptr;
    IMG_free(P.work);
    P.work = nullptr;
    purge(P.shown);
    P.shown = nullptr;
    for (QueueSlot& s : P.queue) {
        purge(s.buffer);
        s = {0, nullptr};
    }
    P.reference = nullptr;
    P.count = 0;
    P.ready = 0;
    P.current = P.next = nullptr;
    P.initialised = 0;
}

void MAD_open(WIND* window, const char* name, int32_t x, int32_t y, uint32_t flags)
{
    openwith(window, name, nullptr, 0, x, y, flags);
}

void MAD_openmemory(WIND* window, const void* image, uint32_t size, int32_t x, int32_t y, uint32_t flags)
{
    if (!image || !size) {
        openwith(window, "", nullptr, 0, x, y, flags);
        return;
    }
    openwith(window, "(memory)", image, size, x, y, flags);
}

void MAD_update(uint32_t objectid)
{
    runsystemtasks(0);
    if (!P.initialised || P.pausetick)
        return;
    P.inupdate = 1;
    P.drawn = 0;
    if ((P.open.flags & MADF_QUIETDECODE) && P.service == MADSVC_DECODE) {
        P.inupdate = 0;
        return;
    }
    runservice();
    if (objectid && madhooks.markobject && (P.drawn || (P.open.flags & MADF_ALWAYSREDRAW)))
        madhooks.markobject(objectid);
    P.inupdate = 0;
}

int MAD_drawframe(int32_t x, int32_t y)
{
    if (!P.initialised || ((P.open.flags & MADF_DRAWINUPDATE) && !P.inupdate))
        return 0;
    P.x = x;
    P.y = y;
    if (!P.ready)
        return 0;
    draw();
    return 1;
}

void MAD_stop()
{
    if (!P.initialised || !P.playing)
        return;
    unsetwindow();
    soundstop();
    STREAM_kill(P.stream);
    freevideooverlay();
    P.playing = 0;
    // Nothing is left to play: a loop waiting for the end ends now.
    forgetchunks();
    P.count = 0;
    P.service = MADSVC_DONE;
    P.finished = 1;
}

int MAD_pause()
{
    if (!P.initialised)
        return 0;
    // 0 means "not paused": a tick count of 0 is taken as 1.
    P.pausetick = plat::tickcount();
    if (!P.pausetick)
        P.pausetick = 1;
    return 1;
}

int MAD_resume()
{
    if (!P.initialised)
        return 0;
    if (P.pausetick) {
        P.pausedtotal += plat::tickcount() - P.pausetick;
        P.pausetick = 0;
    }
    return 1;
}

int MAD_ispaused()
{
    return P.pausetick != 0;
}

int MAD_isfinished()
{
    if (!P.initialised || P.openfailed)
        return 1;
    return P.finished;
}

const char* MAD_moviepath(uint32_t id)
{
    g_pathbuffer[0] = 0;
    if (id >= CUSTOM_FIRST) {
        // A custom team shows the films of the database team whose badge it
        // wears.
        const uint8_t* image = id <= CUSTOM_LAST && madhooks.saveimage ? madhooks.saveimage() : nullptr;
        if (!image)
            return g_pathbuffer;
        const uint32_t at = SAVE_CUSTOMTEAMS + SAVE_RECORDBYTES * (id - CUSTOM_FIRST) + 2;
        static_assert(SAVE_CUSTOMTEAMS + SAVE_RECORDBYTES * (CUSTOM_LAST - CUSTOM_FIRST) + 4 <= SAVE_IMAGEBYTES);
        id = (uint32_t)image[at] | (uint32_t)image[at + 1] << 8;
    }
    const char* name = moviename(id);
    if (!name)
        return g_pathbuffer;
    const char* prefix = madhooks.dataprefix ? madhooks.dataprefix() : "";
    snprintf(g_pathbuffer, sizeof g_pathbuffer, "%sdata\\video\\%s.mad", prefix ? prefix : "", name);
    return g_pathbuffer;
}

int MAD_movieentry(int index, uint32_t* id, const char** name)
{
    if (index < 0 || index >= (int)(sizeof MOVIENAMES / sizeof MOVIENAMES[0]) - 1)
        return 0;
    *id = MOVIENAMES[index].id;
    *name = MOVIENAMES[index].name;
    return 1;
}

MadState MAD_state()
{
    MadState s{};
    s.initialised = P.initialised;
    s.playing = P.playing;
    s.finished = MAD_isfinished();
    s.service = P.service;
    s.endstate = P.endstate;
    s.scalemode = P.scalemode;
    s.decodedisposable = P.decodedisposable;
    s.x = P.x;
    s.y = P.y;
    s.width = P.width;
    s.height = P.height;
    s.count = P.count;
    for (int i = 0; i < MAD_QUEUE; ++i)
        s.times[i] = P.queue[i].time;
    s.nexttime = P.nexttime;
    s.duration = P.duration;
    s.movietime = P.initialised ? (int32_t)(plat::tickcount() - P.starttick - P.pausedtotal) : 0;
    s.ready = P.ready;
    s.sound = P.soundstream >= 0;
    s.soundrequest = P.soundrequest;
    s.shown = P.nshown;
    s.dropped = P.ndropped;
    s.skipped = P.nskipped;
    s.decoded = P.ndecoded;
    s.drawn = P.ndrawn;
    return s;
}

const uint32_t* MAD_shownframe()
{
    return P.ready ? P.shown : nullptr;
}
