/*
 * Keeps the sound system's shared state and takes it from options to running and back. SNDinit
 * turns mode flags into options, then SNDSYS_create lays out the heap, the tables, the lock and
 * the driver in that order; SNDSYS_restore takes them down again. One counted lock guards the
 * state. Two client lists hang off it, one run by the driver's tick and one by the system tasks,
 * and fatal errors end the program from wherever they are raised. A seeded random generator stands
 * apart from the rest.
 */
#include "mix/sndsys.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cmn/systask.h"
#include "mix/sndbank.h"
#include "mix/sndchan.h"
#include "mix/snddrv.h"
#include "mix/sndmem.h"
#include "mix/sndpktplay.h"
#include "win/window.h"

SNDSYS sndsys;
int32_t SND_CHANNELRECORD = sizeof(SNDCHANNEL);
int32_t SND_BANKRECORD = sizeof(SNDBANKENTRY);

namespace {

alignas(16) uint8_t staticheap[204800];
// Outlives SNDSYS_restore, which leaves the task in place, so a second SNDinit must not add it
// again.
bool runnerregistered = false;

const char* modulename(const char* file)
{
    const char* s = strrchr(file, '/');
    return s ? s + 1 : file;
}

// The driver's or the caller's default speaker layouts.
const uint16_t defaultspeakers[4][4] = {
    {0, 0, 0, 0},
    {0x2000, 0xE000, 0, 0},
    {0x2AAA, 0x8000, 0xD555, 0},
    {0x2000, 0x6000, 0xA000, 0xE000},
};

// A zeroed block from the heap at a pointer's alignment (the heap works
// in 4-byte units).
void* alignedblock(int32_t bytes)
{
    // A heap address is a multiple of 4, so rounding up to 8 moves it by 0 or 4 bytes, which the 4
    // extra bytes cover: 0x1004 becomes 0x1008, 0x1000 stays.
    auto p = reinterpret_cast<uintptr_t>(SNDMEMI_alloc(bytes + 4));
    void* block = reinterpret_cast<void*>((p + 7) & ~uintptr_t(7));
    memset(block, 0, size_t(bytes));
    return block;
}

} // namespace

void SNDSYS_abort(const char* format, ...)
{
    sndsys.aborted = 1;
    // Takes the depth and zeroes it in one step, then leaves the lock that many times: a fatal
    // raised two levels deep leaves twice before the callback runs.
    for (int depth = sndsys.lockdepth.exchange(0); depth > 0; --depth)
        plat::critsec_leave(&sndsys.lock);
    char message[128];
    va_list ap;
    va_start(ap, format);
    vsnprintf(message, sizeof message, format, ap);
    va_end(ap);
    char text[512];
    snprintf(text, sizeof text, "%sFILE %s LINE %d\n", message,
             modulename(sndsys.fatalmodule ? sndsys.fatalmodule : "snd"), sndsys.fatalline);
    // Returning from the callback does not resume the program; the exit below follows either way.
    if (sndsys.opts.fatalcallback) {
        sndsys.opts.fatalcallback(text);
    } else {
        printf("\n*** SND LIBRARY ABORTED *** %s\n", text);
    }
    // _Exit need not flush stdio buffers, so the message could be lost without this.
    fflush(stdout);
    // A stop is a failure: the exit status says so.
    _Exit(3);
}

void SNDSYS_enter(const char* who)
{
    int (*locked)() = sndsys.opts.issurfacelocked;
    // Tested before the lock is taken. Calls made by clients during a 100 Hz tick are exempt,
    // since inservice is raised then.
    if (locked && !sndsys.inservice && locked())
        SNDFATAL("%s - DO NOT MAKE CALLS TO THE AUDIO LIBRARY WHILE DIRECTDRAW SURFACES ARE LOCKED.\n", who);
    plat::critsec_enter(&sndsys.lock);
    // Counted only while the lock is held: raised after entering, lowered before leaving.
    ++sndsys.lockdepth;
}

void SNDSYS_leave()
{
    --sndsys.lockdepth;
    plat::critsec_leave(&sndsys.lock);
}

// The entry without the surface test, for work that may run while a surface is locked.
void SNDSYS_enterservice()
{
    plat::critsec_enter(&sndsys.lock);
    ++sndsys.lockdepth;
}

void SNDSYS_leaveservice()
{
    SNDSYS_leave();
}

// The options are filled by the driver, with 16 banks when it leaves the count at zero. On a
// negative code the caller's record is left untouched; a null pointer just refreshes the stored
// options.
int SNDSYS_getopts(SNDOPTS* opts)
{
    int r = SNDDRV_open(&sndsys.opts);
    if (r < 0)
        return r;
    if (sndsys.opts.banks == 0)
        sndsys.opts.banks = 16;
    if (opts)
        *opts = sndsys.opts;
    return 0;
}

// Copies only the fields a caller may choose. The limits and hardware fields stay as stored,
// whatever the caller's record says, and the driver then clamps the result.
int SNDSYS_setopts(const SNDOPTS* opts)
{
    if (sndsys.initialised)
        SNDFATAL("SNDSYS_setopts - RESETTING OPTIONS WHILE AUDIO INITED NOT YET SUPPORTED.\n");
    SNDOPTS& o = sndsys.opts;
    o.banks = opts->banks;
    o.rate = opts->rate;
    o.channels = opts->channels;
    o.voices = opts->voices;
    o.hwoption = opts->hwoption;
    o.use3d = opts->use3d;
    o.fourspeaker = opts->fourspeaker;
    memcpy(o.speakers, opts->speakers, sizeof o.speakers);
    o.issurfacelocked = opts->issurfacelocked;
    o.fatalcallback = opts->fatalcallback;
    SNDDRV_clamp(&o);
    return 0;
}

// Reads hw3dvoices and hwflag, so the record must have been through the driver first.
void SNDSYS_setdefaults(SNDOPTS* o)
{
    o->maxchannels = o->hw3dvoices > 0 ? 4 : 2;
    o->minchannels = 1;
    o->maxvoices = 32;
    o->minrate = 11025;
    o->maxrate = 44100;
    o->rate = 22050;
    o->channels = 2;
    o->voices = 24;
    o->hwoption = o->hwflag;
    o->use3d = o->hw3dvoices > 0;
    o->fourspeaker = 0;
    memcpy(o->speakers, defaultspeakers, sizeof o->speakers);
}

int SNDinit(int32_t mode)
{
    SNDOPTS o;
    int r = SNDSYS_getopts(&o);
    if (r < 0)
        return r;
    // -1 has all bits set, so it is caught before the flag tests; read as flags it would ask for
    // mono at 44100.
    if (mode == -1) {
        o.channels = 2;
        o.rate = 22050;
        o.use3d = 0;
    } else {
        if (mode & SNDMODE_MONO)
            o.channels = 1;
        else if (mode & SNDMODE_STEREO)
            o.channels = 2;
        else
            SNDFATAL("SNDinit - mode BIT/CHANNEL FORMAT IS INVALID OR MISSING.\n");
        if (o.channels < o.minchannels || o.channels > o.maxchannels)
            SNDFATAL("SNDinit - mode BIT/CHANNEL FORMAT IS INVALID.\n");
        static const struct { int32_t bit; uint16_t rate; } rates[] = {
            {SNDMODE_44K, 44100}, {SNDMODE_32K, 32000}, {SNDMODE_22K, 22050},
            {SNDMODE_16K, 16000}, {SNDMODE_11K, 11025}};
        uint16_t rate = 0;
        // The table runs from high to low and the first match wins: 44K and 22K together give
        // 44100.
        for (const auto& e : rates) {
            if (mode & e.bit) {
                rate = e.rate;
                break;
            }
        }
        if (!rate)
            SNDFATAL("SNDinit - mode RATE FLAG IS MISSING.\n");
        if (rate < o.minrate || rate > o.maxrate)
            SNDFATAL("SNDinit - mode RATE FLAG IS INVALID.\n");
        o.rate = rate;
        // The flag only switches 3D on. Without it the driver's own setting stands, which is why
        // the test below looks at use3d and not at the flag.
        if (mode & SNDMODE_3D)
            o.use3d = 1;
        if (o.use3d && o.hw3dvoices == 0)
            SNDFATAL("SNDinit - mode 3D FLAG IS INVALID.\n");
    }
    o.issurfacelocked = issurfacelocked;
    SNDSYS_setopts(&o);
    // The runner may be called before the lock exists; lockclients allows for that.
    if (!runnerregistered) {
        runnerregistered = true;
        addsystemtask(iSNDserverrunner, 0, 1);
    }
    return SNDSYS_create(staticheap, sizeof staticheap);
}

int SNDSYS_create(void* heap, int32_t size)
{
    // A second create keeps the running system and ignores the new heap.
    if (sndsys.initialised)
        return 0;
    if (!sndsys.opts.issurfacelocked)
        SNDFATAL("SNDSYS_setopts - issurfacelocked NOT SET.\n");
    if (!heap)
        SNDFATAL("SNDSYS_create - HEAP POINTER WAS NULL.\n");
    // Comes before the tables, which are allocated from this heap.
    SNDMEMI_init(heap, size);
    // Zero voices means no options were set yet. They must be settled here, as the voice and bank
    // counts size the tables below.
    if (sndsys.opts.voices == 0) {
        SNDOPTS o;
        int r = SNDSYS_getopts(&o);
        if (r < 0)
            return r;
        SNDSYS_setdefaults(&o);
        SNDSYS_setopts(&o);
    }
    sndsys.channelbytes = SND_CHANNELRECORD;
    sndsys.channels = alignedblock(sndsys.opts.voices * SND_CHANNELRECORD);
    sndsys.banktable = alignedblock(sndsys.opts.banks * SND_BANKRECORD);
    SNDCHAN_init();
    SNDBANK_init();
    SNDPKTPLAY_init();
    // A callback already installed by the caller is kept.
    if (!sndsys.tickcallback)
        sndsys.tickcallback = SNDSYS_service100hz;
    // Made before the driver starts, because its service thread takes this lock.
    if (!sndsys.lockmade) {
        plat::critsec_init(&sndsys.lock);
        sndsys.lockmade = 1;
    }
    sndsys.lockdepth = 0;
    sndsys.ticks = 0;
    sndsys.mastervolume = 127;
    int r = SNDDRV_create();
    // Clearing lockmade lets a later create build a new lock, and lets the client lists work
    // without one meanwhile.
    if (r < 0) {
        SNDDRV_destroy();
        plat::critsec_destroy(&sndsys.lock);
        sndsys.lockmade = 0;
        return r;
    }
    sndsys.initialised = 1;
    return 0;
}

int SNDrestore()
{
    return SNDSYS_restore();
}

// Returns the heap's peak use, or 0 at once after an abort. Hooks that are not set are skipped.
int SNDSYS_restore()
{
    if (sndsys.aborted)
        return 0;
    if (!sndsys.initialised)
        return SND_ERR_NOTINIT;
    SNDSYS_enter("SNDSYS_restore");
    SNDHOOKS& h = sndsys.hooks;
    // The hooks run under one hold of the lock, so no locked service pass sees a half-stopped
    // system: the players first, then each channel, the banks last.
    if (h.crowd)
        h.crowd();
    if (h.streams)
        h.streams();
    if (h.sequences)
        h.sequences();
    if (h.stopchannel) {
        for (int c = 0; c < sndsys.opts.voices; ++c)
            h.stopchannel(c);
    }
    if (h.banks)
        h.banks(-1);
    SNDSYS_leave();
    // The service thread takes the lock itself: stop it outside.
    SNDDRV_destroy();
    sndsys.initialised = 0;
    plat::critsec_destroy(&sndsys.lock);
    sndsys.lockmade = 0;
    return SNDMEMI_peak();
}

// Picks one of two fixed sizes by the driver's 3D voices; the chosen voice and bank counts play no
// part.
int SNDSYS_calcmem()
{
    SNDOPTS o;
    int r = SNDSYS_getopts(&o);
    if (r < 0)
        return r;
    return o.hw3dvoices > 0 ? 146956 : 15884;
}

// The lists are read by the service thread and the system task runner:
// changed under the sound lock once it exists.
static void lockclients()
{
    // Clients may be added before SNDSYS_create, when there is no lock to take.
    if (sndsys.lockmade)
        SNDSYS_enterservice();
}

static void unlockclients()
{
    if (sndsys.lockmade)
        SNDSYS_leave();
}

// Clients run in the order added, and one added twice runs twice. A full list is fatal.
static void addclient(SNDCLIENT* list, int* count, SNDCLIENT fn, const char* who)
{
    lockclients();
    if (*count >= SND_CLIENTS)
        SNDFATAL("%s - OUT OF LIST SPACE.\n", who);
    list[(*count)++] = fn;
    unlockclients();
}

static void removeclient(SNDCLIENT* list, int* count, SNDCLIENT fn, const char* who)
{
    lockclients();
    for (int i = 0; i < *count; ++i) {
        if (list[i] != fn)
            continue;
        // Closes the gap and keeps the order: removing A from A, B, C leaves B, C and a null. Only
        // the first match goes.
        for (int j = i; j + 1 < *count; ++j)
            list[j] = list[j + 1];
        list[--*count] = nullptr;
        unlockclients();
        return;
    }
    SNDFATAL("%s - COULDN'T FIND SERVER.\n", who);
}

void SNDSYS_add100hzclient(SNDCLIENT fn)
{
    addclient(sndsys.hz100, &sndsys.hz100count, fn, "SNDSYS_add100hzclient");
}

void SNDSYS_remove100hzclient(SNDCLIENT fn)
{
    removeclient(sndsys.hz100, &sndsys.hz100count, fn, "SNDSYS_remove100hzclient");
}

void iSNDserveraddclient(SNDCLIENT fn)
{
    addclient(sndsys.server, &sndsys.servercount, fn, "iSNDserveraddclient");
}

void iSNDserverremoveclient(SNDCLIENT fn)
{
    removeclient(sndsys.server, &sndsys.servercount, fn, "iSNDserverremoveclient");
}

// The lock is held across the whole pass, so other threads cannot change the list under it.
int iSNDserverrunner(int32_t, int32_t)
{
    lockclients();
    for (int i = 0; i < sndsys.servercount; ++i) {
        if (sndsys.server[i])
            sndsys.server[i]();
    }
    unlockclients();
    return 0;
}

void SNDSYS_service100hz()
{
    // Lets clients call functions that use SNDSYS_enter without tripping the surface test. The
    // tick is counted first, so clients see the new value.
    ++sndsys.inservice;
    ++sndsys.ticks;
    for (int i = 0; i < sndsys.hz100count; ++i)
        sndsys.hz100[i]();
    if (sndsys.hooks.service)
        sndsys.hooks.service();
    --sndsys.inservice;
}

// Six words added with carry, the last counting up.
static uint32_t randw[6];

// Restores the fixed seed, so the same sequence follows each reset.
void SNDrandreset()
{
    static const uint32_t seed[6] = {4063039062u, 2284922601u, 3324304687u, 117621916u, 2654289789u, 1876900708u};
    memcpy(randw, seed, sizeof randw);
}

static const int randinit = (SNDrandreset(), 0);

uint32_t SNDrand()
{
    (void)randinit;
    uint32_t carry = 0;
    // The 64-bit sum keeps the carry in its upper half: 0xFFFFFFFF plus 2 leaves 1 in the word and
    // carries 1.
    uint64_t s = uint64_t(randw[4]) + randw[5];
    randw[4] = uint32_t(s);
    carry = uint32_t(s >> 32);
    for (int i = 3; i >= 0; --i) {
        // The neighbour was already updated in this call, so a change in the last word travels up
        // to word 0, the one returned.
        s = uint64_t(randw[i]) + randw[i + 1] + carry;
        randw[i] = uint32_t(s);
        carry = uint32_t(s >> 32);
    }
    // Adds one to the six words as a single number with word 5 lowest, moving up only while a word
    // wraps to zero.
    for (int i = 5; i >= 0; --i) {
        if (++randw[i] != 0)
            break;
    }
    return randw[0];
}

int32_t SNDrandrange(int32_t n)
{
    if (n < 0)
        n = 0;
    if (n > 65536)
        n = 65536;
    // Gives -16384 to 16383, so the result runs from -n to just below n. With n at 100 the ends
    // are -100 and 99; the shift rounds down, so -1 also gives -1. At the upper limit of 65536
    // results fall on multiples of 4.
    int32_t r = int32_t(SNDrand() & 0x7FFF) - 16384;
    return int32_t((int64_t(r) * n) >> 14);
}
