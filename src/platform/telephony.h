// Telephony lines of our own, in place of the system's telephony library:
// KESTO_MODEMS="Name=/path;Name=/path" names the lines, each a Hayes modem
// on that serial device (a modemsim line, a pty, a real port).  With none
// configured the library counts as missing: tel_lookup finds nothing and
// every call answers TEL_UNAVAILABLE.
//
// The calls keep the telephony library's numbers (results 0, a request id
// or a negative error number; version 1.4 as 0x10004; media mode, call
// states, disconnect modes, messages) and its shape: lineMakeCall and
// lineAnswer are requests answered later by LINE_REPLY, and every event
// reaches the callback given to lineInitialize.  Events are made and
// delivered only inside tel_getmessage, on the thread that waits there
// (the program's telephony thread): it reads the modems' responses there.
// A call dials and answers with AT commands; RING offers a call, CONNECT
// connects it, and from then on the line's device is the caller's through
// lineGetID(call, "comm/datamodem").
#pragma once
#include <cstddef>
#include <cstdint>

namespace plat {

// Results.
constexpr uint32_t TEL_BADDEVICEID = 0x80000002;
constexpr uint32_t TEL_INCOMPATIBLEVERSION = 0x8000000C;
constexpr uint32_t TEL_INVALCALLHANDLE = 0x80000018;
constexpr uint32_t TEL_INVALLINEHANDLE = 0x8000002B;
constexpr uint32_t TEL_INVALPARAM = 0x80000032;
constexpr uint32_t TEL_INVALCALLSTATE = 0x8000001C;
constexpr uint32_t TEL_INVALADDRESS = 0x80000006;
constexpr uint32_t TEL_INVALPOINTER = 0x80000035;
constexpr uint32_t TEL_STRUCTURETOOSMALL = 0x8000004D;
constexpr uint32_t TEL_NOTINITIALISED = 0x80000048;   // (uninitialised)
constexpr uint32_t TEL_UNAVAILABLE = 0x80000049;      // operation unavailable
constexpr uint32_t TEL_RESOURCEUNAVAIL = 0x80000047;

constexpr uint32_t TEL_VERSION14 = 0x10004;
constexpr uint32_t TEL_MEDIA_DATAMODEM = 0x10;
constexpr uint32_t TEL_PRIVILEGE_NONE = 1, TEL_PRIVILEGE_OWNER = 4;

// Messages to the callback.
enum : uint32_t { LINE_CALLINFO = 1, LINE_CALLSTATE = 2, LINE_LINEDEVSTATE = 8, LINE_REPLY = 12 };
// Call states.
enum : uint32_t {
    TEL_CALLSTATE_IDLE = 0x1, TEL_CALLSTATE_OFFERING = 0x2, TEL_CALLSTATE_DIALING = 0x10,
    TEL_CALLSTATE_BUSY = 0x40, TEL_CALLSTATE_CONNECTED = 0x100, TEL_CALLSTATE_DISCONNECTED = 0x4000,
};
// Disconnect modes (LINE_CALLSTATE's second parameter with DISCONNECTED).
enum : uint32_t {
    TEL_DISCONNECT_NORMAL = 0x1, TEL_DISCONNECT_PICKUP = 0x8, TEL_DISCONNECT_BUSY = 0x20,
    TEL_DISCONNECT_NOANSWER = 0x40, TEL_DISCONNECT_NODIALTONE = 0x1000,
};

constexpr int TEL_NAMEMAX = 64;         // a line's name, terminated
constexpr int TEL_MAXLINES = 64;        // lines read from KESTO_MODEMS
constexpr int TEL_NUMBERMAX = 40;       // a dial number's characters
constexpr size_t TEL_DEVCONFIG = 128;   // a line's device configuration
constexpr size_t TEL_DEVCONFIG_OPTIONS = 92;    // its preferred-options word

using TelCallback = void (*)(uint32_t device, uint32_t message, uintptr_t instance, uintptr_t p1, uintptr_t p2,
                             uintptr_t p3);

struct TelDevCaps {
    uint32_t mediamodes;
    uint32_t linestates;        // the line states it can report
    char name[TEL_NAMEMAX];
};

struct TelLineStatus {
    uint32_t opencount;
    uint32_t calls;
};

// The functions, by the telephony library's names, each with its shape
// (handles are small numbers; 0 is none).
uint32_t tel_lineInitialize(uint32_t* lineapp, TelCallback callback, uint32_t* devices);
uint32_t tel_lineShutdown(uint32_t lineapp);
uint32_t tel_lineNegotiateAPIVersion(uint32_t lineapp, uint32_t device, uint32_t low, uint32_t high,
                                     uint32_t* version);
uint32_t tel_lineGetDevCaps(uint32_t lineapp, uint32_t device, uint32_t version, TelDevCaps* caps);
uint32_t tel_lineOpen(uint32_t lineapp, uint32_t device, uint32_t* line, uint32_t version, uintptr_t instance,
                      uint32_t privileges, uint32_t mediamodes);
uint32_t tel_lineClose(uint32_t line);
uint32_t tel_lineSetStatusMessages(uint32_t line, uint32_t linestates);
uint32_t tel_lineGetLineDevStatus(uint32_t line, TelLineStatus* status);
// The number as it will be dialled ('out' gets at most 'size' - 1 characters).
uint32_t tel_lineTranslateAddress(uint32_t lineapp, uint32_t device, const char* number, char* out, size_t size);
// A request id (positive) answered by LINE_REPLY; the call's handle at once.
int32_t tel_lineMakeCall(uint32_t line, uint32_t* call, const char* number);
int32_t tel_lineAnswer(uint32_t call);
// Hangs up (the guard times and "+++" when connected); a request id.
int32_t tel_lineDrop(uint32_t call);
uint32_t tel_lineDeallocateCall(uint32_t call);
// "comm/datamodem" of a connected call: its device, which becomes the
// caller's (0 and the descriptor in *fd).  Of a line: a descriptor of the
// line's device for reading its properties (the caller closes it).
uint32_t tel_lineGetID(uint32_t line, uint32_t call, const char* deviceclass, int* fd);
// The line's configuration block (TEL_DEVCONFIG bytes); *size in, its size out.
uint32_t tel_lineGetDevConfig(uint32_t device, void* config, size_t* size, const char* deviceclass);
uint32_t tel_lineSetDevConfig(uint32_t device, const void* config, size_t size, const char* deviceclass);

// A function of the stand-in library by name (null: not there, or no line
// configured: the library counts as missing).
void* tel_lookup(const char* name);

// The telephony thread's wait: serves the lines (modem responses, calls)
// and returns 1 with a posted message, or 0 when 'timeoutms' passed.
int tel_getmessage(uint32_t* message, int timeoutms);
// Posts a message to the waiting thread (any thread).
void tel_postmessage(uint32_t message);

// Modem responses as the stand-in reads them: one line at a time (at most
// 40 characters; longer lines are dropped), words or digits.
struct TelResponseReader {
    char text[41];
    int length;
    int overflow;
};
enum : int {
    TEL_RESP_MORE = -2, TEL_RESP_NONE = -1, TEL_RESP_OK = 0, TEL_RESP_CONNECT = 1, TEL_RESP_RING = 2,
    TEL_RESP_NOCARRIER = 3, TEL_RESP_ERROR = 4, TEL_RESP_NODIALTONE = 6, TEL_RESP_BUSY = 7, TEL_RESP_NOANSWER = 8,
};
// One byte: a response code when a line ended with one, TEL_RESP_NONE for a
// line that is none (an echo, noise), else TEL_RESP_MORE.
int tel_readresponse(TelResponseReader* r, uint8_t byte);

} // namespace plat
