// Telephony lines of our own, in place of the system's telephony library:
// KESTO_MODEMS="Name=/path;Name=/path" names the lines, each a Hayes modem
// on that serial device (a modemsim line, a pty, a real port).  With none
// configured every call answers TEL_UNAVAILABLE.
//
// The calls keep the telephony library's numbers: results 0 or a negative
// error number, version 1.4 as 0x10004, media mode data modem 0x10.
#pragma once
#include <cstdint>

namespace plat {

constexpr uint32_t TEL_UNAVAILABLE = 0x80000049;      // operation unavailable
constexpr uint32_t TEL_BADDEVICEID = 0x80000002;
constexpr uint32_t TEL_INCOMPATIBLEVERSION = 0x8000000C;
constexpr uint32_t TEL_NOTINITIALISED = 0x80000048;   // no initialisation (uninitialised)
constexpr uint32_t TEL_VERSION14 = 0x10004;
constexpr uint32_t TEL_MEDIA_DATAMODEM = 0x10;
constexpr int TEL_NAMEMAX = 64;                         // a line's name, terminated
constexpr int TEL_MAXLINES = 64;                        // lines read from KESTO_MODEMS

struct TelDevCaps {
    uint32_t mediamodes;
    char name[TEL_NAMEMAX];
};

// lineInitialize: reads KESTO_MODEMS; 0 and the number of lines.
uint32_t tel_initialize(uint32_t* devices);
uint32_t tel_shutdown();
// lineNegotiateAPIVersion: only 1.4 is spoken.
uint32_t tel_negotiate(uint32_t device, uint32_t low, uint32_t high, uint32_t* version);
// lineGetDevCaps: a data-modem line and its name (bounded, terminated).
uint32_t tel_getdevcaps(uint32_t device, uint32_t version, TelDevCaps* caps);
// The serial device of a line (null past the last).
const char* tel_linedevice(uint32_t device);

} // namespace plat
