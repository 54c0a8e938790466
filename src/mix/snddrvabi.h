// The calls between the sound library and the outside sound driver
// ("vzrsnd"), loaded at run time.  Both sides include this file.
#pragma once
#include <cstdint>

// 20.3: major in the high 16 bits.
constexpr int32_t SNDDRV_VERSION = 0x140003;

extern "C" {
// Callbacks the library hands the driver, in the order of setfunctions.
using SNDDRVMIX = void (*)(int16_t** dest, int32_t frames);
using SNDDRVVOICEENDED = void (*)(int32_t channel);
using SNDDRVPRINTF = void (*)(const char* format, ...);
using SNDDRVNOTIFY = void (*)();
using SNDDRVTICK = void (*)();
using SNDDRV3DVECTOR = void (*)(int32_t direction, int32_t elevation, float* out3);
using SNDDRVCONVERT = int32_t (*)(const void* src, int32_t srcrep, int32_t first, int32_t last, int32_t frames,
                                  void* dst, int32_t dstrep);

using VZRSND_dllversion = int32_t (*)();
using VZRSND_setfunctions = void (*)(SNDDRVMIX mix, SNDDRVVOICEENDED ended, SNDDRVPRINTF fatal,
                                     SNDDRVNOTIFY notify, SNDDRVTICK tick, SNDDRVPRINTF debug,
                                     SNDDRV3DVECTOR vec3d, SNDDRVCONVERT convert);
using VZRSND_caps = int32_t (*)(void* window, uint8_t* hw3dvoices, uint8_t* hwflag, uint8_t* spare);
using VZRSND_start = int32_t (*)(int32_t use3d, int32_t hwoption, int32_t fourspeaker, int32_t channels,
                                 const uint16_t* speakers, int32_t rate, void* window);
using VZRSND_void = void (*)();
using VZRSND_int = int32_t (*)();
using VZRSND_fxinit = void (*)(int32_t type, const void* header, int32_t extra);
using VZRSND_recordstart = int32_t (*)(int32_t rate, int32_t channels, int32_t bits);
using VZRSND_recordpacket = int32_t (*)(void* packet);
using VZRSND_create3dbuf = intptr_t (*)(int32_t rep, int32_t rate, int32_t frames, int32_t loopstart,
                                        int32_t loopend, const void* data);
using VZRSND_removebuf = void (*)(intptr_t buffer);
using VZRSND_play3d = int32_t (*)(intptr_t buffer, int32_t channel, int32_t looped, int32_t hz, int32_t volume,
                                  int32_t send, int32_t direction, int32_t elevation);
using VZRSND_pos3d = void (*)(int32_t channel, int32_t direction, int32_t elevation);
using VZRSND_chanint = void (*)(int32_t channel, int32_t value);
using VZRSND_stopbuf = void (*)(int32_t channel);

// Our own addition, bound when the driver has it ("_iSNDdirectclock@4"):
// the clock the driver paces its output by, the game's clock in
// milliseconds.  A driver without it keeps the real clock.
using SNDDRVCLOCK = uint64_t (*)();
using VZRSND_clock = void (*)(SNDDRVCLOCK now);
}
