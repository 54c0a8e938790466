// The sound system core: options, start-up from a mode word, shutdown,
// the sound lock, the fatal path, the service client lists and the
// module shutdown hooks.
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/critsec.h"

// Result codes of every sound call (0 or a handle for success).
enum : int {
    SND_ERR_GENERIC = -1,
    SND_ERR_MIXREFUSED = -6,
    SND_ERR_INVALID = -8,
    SND_ERR_NOFREE = -9,
    SND_ERR_NOTINIT = -10,
    SND_ERR_FULL = -13,
    SND_ERR_CROWDSTATE = -16,
    SND_ERR_LOADING = -18,
};

// Mode word bits of SNDinit.
enum : int32_t {
    SNDMODE_MONO = 0x4,
    SNDMODE_STEREO = 0x8,
    SNDMODE_11K = 0x200,
    SNDMODE_16K = 0x400,
    SNDMODE_22K = 0x800,
    SNDMODE_32K = 0x1000,
    SNDMODE_44K = 0x2000,
    SNDMODE_3D = 0x20000,
};

struct SNDOPTS {
    // Capabilities: filled from the driver, never copied in.
    uint16_t minrate;
    uint16_t maxrate;
    uint8_t minchannels;
    uint8_t maxchannels;
    uint8_t maxvoices;
    uint8_t hw3dvoices;
    uint8_t hwflag;
    uint8_t hwspare;
    // Settings.
    uint16_t banks;
    uint16_t rate;
    uint8_t channels;
    uint8_t voices;
    uint8_t hwoption;
    uint8_t use3d;
    uint8_t fourspeaker;
    uint16_t speakers[4][4];   // [channel count - 1][output channel] angle
    int (*issurfacelocked)();
    void (*fatalcallback)(const char* text);
};

constexpr int SND_CLIENTS = 6;
using SNDCLIENT = void (*)();

// The work of the modules built on the core.  Each is optional; a module
// installs its own when it starts.
struct SNDHOOKS {
    // Module shutdowns, run by SNDSYS_restore when set.
    void (*crowd)();
    void (*streams)();
    void (*sequences)();
    void (*banks)(int bank);   // -1: every bank
    // Stops one channel of the channel table by its handle.
    void (*stopchannel)(int channel);
    // Frees a channel whose voice ended (the mixer's voice-ended callback).
    void (*freechannel)(int channel);
    // The channel work of each 100 Hz tick, after the clients.
    void (*service)();
};

struct SNDSYS {
    std::atomic<int> initialised;
    SNDOPTS opts;
    std::atomic<int> aborted;
    std::atomic<int> inservice;
    std::atomic<int> lockdepth;
    std::atomic<uint32_t> ticks;
    void (*tickcallback)();
    uint8_t mastervolume;
    SNDCLIENT hz100[SND_CLIENTS];
    int hz100count;
    SNDCLIENT server[SND_CLIENTS];
    int servercount;
    SNDHOOKS hooks;
    const char* fatalmodule;
    int fatalline;
    // One record per channel (the channel module defines their use).
    void* channels;
    int32_t channelbytes;   // size of one channel record
    void* banktable;
    plat::CritSec lock;
    std::atomic<int> lockmade;
};

extern SNDSYS sndsys;

// Sizes the core reserves for the channel and bank tables.
extern int32_t SND_CHANNELRECORD;
extern int32_t SND_BANKRECORD;

// The fatal path: records the reporting site, sets the aborted flag,
// releases the sound lock, reports and ends the program.
[[noreturn]] void SNDSYS_abort(const char* format, ...) __attribute__((format(printf, 1, 2)));
#define SNDFATAL(...)                                                                                        \
    (sndsys.fatalmodule = __FILE__, sndsys.fatalline = __LINE__, SNDSYS_abort(__VA_ARGS__))

int SNDinit(int32_t mode);
int SNDSYS_getopts(SNDOPTS* opts);
int SNDSYS_setopts(const SNDOPTS* opts);
int SNDSYS_create(void* heap, int32_t size);
int SNDrestore();
int SNDSYS_restore();
int SNDSYS_calcmem();
// The option defaults once the driver's capabilities are known.
void SNDSYS_setdefaults(SNDOPTS* opts);

void SNDSYS_add100hzclient(SNDCLIENT fn);
void SNDSYS_remove100hzclient(SNDCLIENT fn);
void iSNDserveraddclient(SNDCLIENT fn);
void iSNDserverremoveclient(SNDCLIENT fn);
// The system task that runs the server clients.
int iSNDserverrunner(int32_t arg, int32_t late);
// The built-in 100 Hz service: tick count, clients, channel work.
void SNDSYS_service100hz();

// The sound lock.  'who' names the caller in the surface-lock message.
void SNDSYS_enter(const char* who);
void SNDSYS_leave();
// The service thread's form: no surface test.
void SNDSYS_enterservice();
void SNDSYS_leaveservice();

// The random source.
uint32_t SNDrand();
int32_t SNDrandrange(int32_t n);
void SNDrandreset();
