// Modems through the telephony layer: the list of lines that carry data
// calls (at most 20), a line's name (the session's command 32), the line
// chosen for the next modem link, the sixteen telephony functions bound
// on first use, the telephony thread that owns the line and its call, and
// the TAPI modem link (LinkOps, link kind 6): it dials or answers, and
// once the call is connected hands the call's device to the serial ports,
// so the packet layer runs over it as over a cable.
//
// The telephony layer is the platform's stand-in (platform/telephony.h):
// the lines of KESTO_MODEMS, each a Hayes modem on a serial device.
#pragma once
#include <cstddef>
#include <cstdint>

#include "cmn/pktconn.h"
#include "platform/telephony.h"

constexpr int TAPI_MAXLINES = 20;
constexpr uint32_t TAPI_UNAVAILABLE = 0x80000049;

// Link states (TAPI_state).
enum : int32_t {
    TAPI_NONE = 0, TAPI_SETUP = 2, TAPI_NODEVICES = 7, TAPI_CONNECTED = 9, TAPI_SETUPFAILED = 10,
    TAPI_DISCONNECTED = 11, TAPI_BUSY = 12, TAPI_NOANSWER = 13, TAPI_PICKEDUP = 14, TAPI_REQUESTFAILED = 15,
    TAPI_NOLINE = (int32_t)0x80000002,
};

// Lists the lines on first use; the number listed.
int TAPI_linecount();
// The name of line n, or null past the last.
const char* TAPI_linename(int n);
// Chooses line n for the next modem link; n at or above the count stops
// the program ("invalid modem selected").
void TAPI_selectline(int n);
// The chosen line's device number (-1: none chosen yet).
int32_t TAPI_selecteddevice();
// Forgets the list, the choice and the binding (tests: a new KESTO_MODEMS
// is read at the next use).
void TAPI_forgetlines();

// The link's state word, and whether the telephony thread still runs (a
// close hangs up and cleans up on it, which takes a few seconds).
int32_t TAPI_state();
int TAPI_threadrunning();
// Sets the line up: the chosen line opened twice (the first time to read
// the modem's properties), for answering or calling.  Run by the
// telephony thread; without a chosen line it stops the program.  1 when
// the line is open.
int TapiSetup(int answering);

// The bound functions: the stand-in's of the same name, or
// TAPI_UNAVAILABLE when it is not there.
uint32_t lineAnswer(uint32_t call);
uint32_t lineClose(uint32_t line);
uint32_t lineDeallocateCall(uint32_t call);
uint32_t lineDrop(uint32_t call);
uint32_t lineGetDevCaps(uint32_t app, uint32_t device, uint32_t version, plat::TelDevCaps* caps);
uint32_t lineGetDevConfig(uint32_t device, void* config, size_t* size, const char* deviceclass);
uint32_t lineGetID(uint32_t line, uint32_t call, const char* deviceclass, int* fd);
uint32_t lineGetLineDevStatus(uint32_t line, plat::TelLineStatus* status);
uint32_t lineInitialize(uint32_t* app, plat::TelCallback callback, uint32_t* devices);
uint32_t lineMakeCall(uint32_t line, uint32_t* call, const char* number);
uint32_t lineNegotiateAPIVersion(uint32_t app, uint32_t device, uint32_t low, uint32_t high, uint32_t* version);
uint32_t lineOpen(uint32_t app, uint32_t device, uint32_t* line, uint32_t version, uintptr_t instance,
                  uint32_t privileges, uint32_t mediamodes);
uint32_t lineSetDevConfig(uint32_t device, const void* config, size_t size, const char* deviceclass);
uint32_t lineSetStatusMessages(uint32_t line, uint32_t linestates);
uint32_t lineShutdown(uint32_t app);
uint32_t lineTranslateAddress(uint32_t app, uint32_t device, const char* number, char* out, size_t size);

// The TAPI modem link and its opener (link kind 6): the connection's
// tapiline is the line, its dial number (empty: answer) the number.
extern const LinkOps tapilinkops;
int32_t opentapiconnection(PKTCONN* conn, int32_t payload, int32_t windowbits);
