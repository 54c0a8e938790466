// Modem lines and the TAPI modem link.  The telephony thread owns the
// line and its call once set up; the callback runs on it (inside its
// message wait) and leaves the outcome in the state word; the opener and
// the poll read that word from the game and timer threads.
#include "win/tapi.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "cmn/capture.h"
#include "cmn/hayes.h"
#include "cmn/memstd.h"
#include "cmn/serlink.h"
#include "platform/serialdev.h"
#include "platform/winmsg.h"
#include "win/abort.h"
#include "win/serial.h"
#include "win/threads.h"

namespace {

// ---- Binding: each function looked up on its first call ----

enum Fn {
    F_ANSWER, F_CLOSE, F_DEALLOCATE, F_DROP, F_GETDEVCAPS, F_GETDEVCONFIG, F_GETID, F_GETLINEDEVSTATUS,
    F_INITIALIZE, F_MAKECALL, F_NEGOTIATE, F_OPEN, F_SETDEVCONFIG, F_SETSTATUSMESSAGES, F_SHUTDOWN, F_TRANSLATE,
    F_COUNT
};
// Indexed by Fn, so the names must stay in the enum's order: a name out of place would bind one
// function's address to another's signature.
const char* const FNNAMES[F_COUNT] = {
    "lineAnswer", "lineClose", "lineDeallocateCall", "lineDrop", "lineGetDevCaps", "lineGetDevConfig",
    "lineGetID", "lineGetLineDevStatus", "lineInitialize", "lineMakeCall", "lineNegotiateAPIVersion",
    "lineOpen", "lineSetDevConfig", "lineSetStatusMessages", "lineShutdown", "lineTranslateAddress",
};
// Marks a function that was looked up and not found. Null in g_entry means not looked up yet, so
// the two must differ or a missing function would be searched for on each call.
void* const UNAVAILABLE = reinterpret_cast<void*>(-1);
std::atomic<int> g_library{0};          // 0 not loaded, 1 loaded, -1 failed (never retried)
std::atomic<void*> g_entry[F_COUNT];

// Returns the cached address, or null for a missing function. No lock is held, so two threads may
// both make the first lookup of an entry.
void* resolve(Fn f)
{
    void* e = g_entry[f].load();
    if (!e) {
        int lib = g_library.load();
        if (lib == 0) {
            // Whether the library counts as loaded is judged by lineInitialize alone. Once that
            // fails, the other functions are marked unavailable without a lookup, until
            // TAPI_forgetlines clears the state.
            lib = plat::tel_lookup(FNNAMES[F_INITIALIZE]) ? 1 : -1;
            g_library = lib;
        }
        e = lib > 0 ? plat::tel_lookup(FNNAMES[f]) : nullptr;
        g_entry[f] = e = e ? e : UNAVAILABLE;
    }
    return e == UNAVAILABLE ? nullptr : e;
}

// Calls the bound function of the stand-in function's type.
template <typename R, typename... P, typename... A>
uint32_t callbound(Fn f, R (*)(P...), A... args)
{
    // The plat function passed in only supplies the signature; the call goes to the address found
    // for f. The cast is unchecked, so each wrapper at the end must pair its F_ value with the
    // matching plat function.
    auto fn = reinterpret_cast<R (*)(P...)>(resolve(f));
    return fn ? (uint32_t)fn(args...) : TAPI_UNAVAILABLE;
}

// ---- The line list ----

struct MODEMLINE {
    uint32_t device;
    char* name;         // "tapiname"
};

// Guards g_lines and g_count. It is not recursive: freelines, listlines and count expect the
// caller to hold it already, and must not call the public TAPI_ list functions.
std::mutex g_listlock;
MODEMLINE* g_lines;     // "modemBuf"
int g_count = -1;       // -1: not listed yet
std::atomic<int32_t> g_selected{-1};

// Time the telephony layer gets to settle after a listing or a clean-up.
constexpr uint32_t SETTLE_MS = 500;
constexpr uint32_t HANGUP_MS = 1000;
// Only wakes the telephony thread out of its message wait; what ends the thread's loop is the
// connected flag.
constexpr uint32_t STOPMESSAGE = plat::WM_USER + 200;

// Frees the names as well, so pointers from TAPI_linename dangle afterwards. With nothing listed
// the count is -1 and the loop does not run.
void freelines()
{
    for (int i = 0; i < g_count; ++i)
        purgememadr(g_lines[i].name);
    if (g_lines)
        purgememadr(g_lines);
    g_lines = nullptr;
    g_count = -1;
}

void listlines()
{
    // Set before anything can fail: a failed listing then counts as an empty list and is not tried
    // again by count, and the value can serve as the first free index below.
    g_count = 0;
    uint32_t app = 0, devices = 0;
    // A session of its own with no callback, closed again below; the link's g_tapi.app is not
    // involved.
    if (lineInitialize(&app, nullptr, &devices) != 0)
        return;
    g_lines = (MODEMLINE*)reservememadr("modemBuf", (int32_t)(sizeof(MODEMLINE) * TAPI_MAXLINES), 0);
    if (g_lines)
        std::memset(g_lines, 0, sizeof(MODEMLINE) * TAPI_MAXLINES);
    // A failed reservation of the table skips the loop but still reaches lineShutdown, so the
    // session is not left open.
    for (uint32_t d = 0; g_lines && d < devices && g_count < TAPI_MAXLINES; ++d) {
        uint32_t version = 0;
        plat::TelDevCaps caps{};
        // Devices without a data modem are skipped, so a list index is not a device number. With
        // device 0 unsuitable and 1 and 2 modems, g_lines[0].device is 1 and g_lines[1].device is
        // 2.
        if (lineNegotiateAPIVersion(app, d, plat::TEL_VERSION14, plat::TEL_VERSION14, &version) != 0 ||
            lineGetDevCaps(app, d, version, &caps) != 0 || !(caps.mediamodes & plat::TEL_MEDIA_DATAMODEM))
            continue;
        // Forces an end to the name before strlen. The length then includes the terminator:
        // "Modem" reserves 6 bytes.
        caps.name[sizeof caps.name - 1] = 0;
        const size_t length = std::strlen(caps.name) + 1;
        auto* name = (char*)reservememadr("tapiname", (int32_t)length, 0);
        if (!name)
            break;
        std::memcpy(name, caps.name, length);
        g_lines[g_count++] = MODEMLINE{d, name};
    }
    // The list lock is held through this sleep, so the first caller to need the list, and others
    // waiting for the lock, are held up for at least half a second.
    threadsleep(SETTLE_MS);
    if (lineShutdown(app) != 0)
        modemlog("lineShutdown failed\n");
}

int count()
{
    if (g_count < 0)
        listlines();
    return g_count;
}

// ---- The link's state ----

struct TAPILINK {
    std::atomic<int32_t> state{0};
    std::atomic<int> event{0};          // the callback saw an outcome
    std::atomic<int> connected{0};      // the thread keeps the line while set
    // tapiopen waits on this with no other way out, so each path through the telephony thread has
    // to set it, failures included.
    std::atomic<int> setupdone{0};
    // Set by tapiopen before the thread is created and cleared by the thread as its last act;
    // until then the rest of this record still belongs to the old link.
    std::atomic<int> running{0};        // the telephony thread
    std::atomic<int> commfd{-1};        // the connected call's device
    std::atomic<int> slot{-1};          // its serial port
    // Not atomic: tapiopen, tapiclose and tapipoll leave these alone and work through the atomic
    // fields.
    uint32_t app = 0, line = 0, version = 0;
    std::atomic<uint32_t> call{0};
    plat::TelDevCaps* caps = nullptr;   // "tapiLineDevCaps"
    int owner = 0;
    // Set once a device of the line could be had, and kept for later links; openline adjusts the
    // modem's configuration only when it is set.
    int propertiesknown = 0;
    PKTCONN* conn = nullptr;
    THREAD thread{};
};
TAPILINK g_tapi;

void raise(int32_t state)
{
    // State before event: a waiter that sees the event must already find the outcome in the state
    // word.
    g_tapi.state = state;
    g_tapi.event = 1;
}

void callback(uint32_t device, uint32_t message, uintptr_t, uintptr_t p1, uintptr_t p2, uintptr_t p3)
{
    const int a = (int)p1, b = (int)p2, c = (int)p3;
    switch (message) {
    case plat::LINE_CALLSTATE:
        modemlog("LINE_CALLSTATE  param1: %d param2: %d  param3: %d\n", a, b, c);
        switch (p1) {
        case plat::TEL_CALLSTATE_OFFERING:
            // An incoming call. The handle is kept so that the hang-up can drop it; the link is up
            // only when the CONNECTED state follows.
            g_tapi.call = device;
            lineAnswer(device);
            break;
        case plat::TEL_CALLSTATE_IDLE:
            lineDeallocateCall(device);
            // The handle has been given back, so it is zeroed to keep hangupandcleanup from
            // dropping it again. The state word stays as it was; the event alone ends tapiopen's
            // wait.
            g_tapi.call = 0;
            g_tapi.event = 1;
            break;
        case plat::TEL_CALLSTATE_CONNECTED: {
            int fd = -1;
            // The descriptor is stored before the state is raised, because tapiopen reads it as
            // soon as it sees TAPI_CONNECTED. If lineGetID fails it stays -1 and tapiopen gives
            // the call up.
            if (lineGetID(0, device, "comm/datamodem", &fd) == 0)
                g_tapi.commfd = fd;
            raise(TAPI_CONNECTED);
            break;
        }
        case plat::TEL_CALLSTATE_BUSY: raise(TAPI_BUSY); break;
        case plat::TEL_CALLSTATE_DISCONNECTED:
            // p2 holds the reason for the disconnect. On a link already open, the changed state is
            // what makes the next tapipoll close it.
            raise(p2 == plat::TEL_DISCONNECT_PICKUP     ? TAPI_PICKEDUP
                  : p2 == plat::TEL_DISCONNECT_BUSY     ? TAPI_BUSY
                  : p2 == plat::TEL_DISCONNECT_NOANSWER ? TAPI_NOANSWER
                                                        : TAPI_DISCONNECTED);
            break;
        default: break;
        }
        break;
    case plat::LINE_CALLINFO: modemlog("LINE_CALLINFO param1: %d param2: %d  param3: %d\n", a, b, c); break;
    case plat::LINE_LINEDEVSTATE: {
        modemlog("LINE_DEVSTATE param1: %d  param2: %d  param3: %d\n", a, b, c);
        plat::TelLineStatus status{};
        lineGetLineDevStatus(g_tapi.line, &status);
        break;
    }
    case plat::LINE_REPLY:
        modemlog("LINE_REPLY  param1: %d param2: %d  param3: %d\n", a, b, c);
        // The late answer to an asynchronous request such as lineMakeCall or lineAnswer: zero is
        // success, anything else an error.
        if (p2 != 0)
            raise(TAPI_REQUESTFAILED);
        break;
    default: modemlog("Unhandled message: %d param1: %d  param2: %d  param3: %d\n", (int)message, a, b, c); break;
    }
}

// The modem's preferred options off: data compression, error control,
// forced error control (the low three bits of the word at byte 92).
void adjustconfig(uint32_t device)
{
    static uint8_t config[8000];
    size_t size = sizeof config;
    // size goes in as the buffer's capacity and comes back as the length used. A block too short
    // to hold the whole options word is left untouched.
    if (lineGetDevConfig(device, config, &size, "comm/datamodem") != 0 || size > sizeof config ||
        size < plat::TEL_DEVCONFIG_OPTIONS + 4)
        return;
    // The word is little-endian, so its low three bits are in its first byte: 0xFF becomes 0xF8
    // and the other bytes keep their values.
    config[plat::TEL_DEVCONFIG_OPTIONS] &= (uint8_t)~7u;
    lineSetDevConfig(device, config, size, "comm/datamodem");
}

// Opens the device within the current session. On failure it leaves g_tapi.app open; TapiSetup
// then calls cleanupline.
int openline(uint32_t device)
{
    if (lineNegotiateAPIVersion(g_tapi.app, device, plat::TEL_VERSION14, plat::TEL_VERSION14, &g_tapi.version) != 0)
        return 0;
    // Reserved once and reused by the second pass of TapiSetup; hangupandcleanup frees it.
    if (!g_tapi.caps)
        g_tapi.caps = (plat::TelDevCaps*)reservememadr("tapiLineDevCaps", (int32_t)sizeof(plat::TelDevCaps), 0);
    if (!g_tapi.caps || lineGetDevCaps(g_tapi.app, device, g_tapi.version, g_tapi.caps) != 0)
        return 0;
    // Owner privilege is what lets the program receive incoming calls; dialling out needs none.
    const uint32_t privilege = g_tapi.owner ? plat::TEL_PRIVILEGE_OWNER : plat::TEL_PRIVILEGE_NONE;
    if (lineOpen(g_tapi.app, device, &g_tapi.line, g_tapi.version, 0, privilege, plat::TEL_MEDIA_DATAMODEM) != 0) {
        g_tapi.line = 0;
        return 0;
    }
    if (g_tapi.propertiesknown) {
        adjustconfig(device);
        lineSetStatusMessages(g_tapi.line, g_tapi.caps->linestates);
    }
    return 1;
}

// Closes the line before the session it belongs to. Both handles are zeroed, so a second call does
// nothing, as happens when hangupandcleanup follows a failed TapiSetup.
void cleanupline()
{
    if (g_tapi.line && lineClose(g_tapi.line) != 0)
        modemlog("lineClose failed\n");
    g_tapi.line = 0;
    if (g_tapi.app && lineShutdown(g_tapi.app) != 0)
        modemlog("lineShutdown failed\n");
    g_tapi.app = 0;
}

int initialise(int owner)
{
    g_tapi.owner = owner;
    uint32_t devices = 0;
    if (lineInitialize(&g_tapi.app, callback, &devices) != 0) {
        g_tapi.app = 0;
        g_tapi.state = TAPI_SETUPFAILED;
        return 0;
    }
    if (devices == 0) {
        // The session is still open on this path; the telephony thread's hangupandcleanup shuts it
        // down.
        g_tapi.state = TAPI_NODEVICES;
        return 0;
    }
    return 1;
}

// Drops the call and lets everything go.
void hangupandcleanup()
{
    // The exchange takes the handle and clears it in one step. The drop gets a second to complete
    // before the handle is released, and the line is closed only after that.
    if (const uint32_t call = g_tapi.call.exchange(0)) {
        lineDrop(call);
        modemlog("Hangup - lineDrop processed\n");
        threadsleep(HANGUP_MS);
        lineDeallocateCall(call);
    }
    cleanupline();
    const int fd = g_tapi.commfd.exchange(-1);
    const int slot = g_tapi.slot.exchange(-1);
    // Once tapiopen has registered the descriptor as a serial port it is closed through the port;
    // otherwise the bare descriptor is closed here. Doing both could close it twice.
    if (slot >= 0)
        serialclose(slot);
    else if (fd >= 0)
        plat::serialdev_close(fd);
    if (g_tapi.caps)
        purgememadr(g_tapi.caps);
    g_tapi.caps = nullptr;
    // The line list stays: the names command 32 handed out stay valid.
}

// Body of the telephony thread: selects the line, sets it up, dials or waits for a call, pumps
// messages until told to stop, then hangs up. An empty or missing number means answering.
void telephonythread(void* arg)
{
    auto* conn = static_cast<PKTCONN*>(arg);
    const int line = conn->serial.tapiline;
    const char* number = conn->serial.dialnumber;
    const int answering = !number || !*number;
    if (line < 0 || line >= TAPI_linecount()) {
        g_tapi.state = TAPI_NOLINE;
        g_tapi.setupdone = 1;
        g_tapi.running = 0;
        return;
    }
    // Turns the list index into the device number in g_selected, which TapiSetup and the address
    // translation read.
    TAPI_selectline(line);
    if (TapiSetup(answering)) {
        g_tapi.state = TAPI_SETUP;
        if (!answering) {
            char dial[plat::TEL_NUMBERMAX + 1];
            uint32_t call = 0;
            // lineMakeCall returns a positive request number when the call is under way and a
            // negative error code otherwise, hence the signed test. On failure connected stays 0
            // and the loop below is skipped.
            if (lineTranslateAddress(g_tapi.app, (uint32_t)g_selected.load(), number, dial, sizeof dial) != 0 ||
                (int32_t)lineMakeCall(g_tapi.line, &call, dial) < 0) {
                raise(TAPI_REQUESTFAILED);
            } else {
                g_tapi.call = call;
                g_tapi.connected = 1;
            }
        } else {
            g_tapi.connected = 1;
        }
        // Comes after connected is set. tapiopen cannot reach stopthread before it sees this flag,
        // so its stop is not overwritten by the 1 stored above.
        g_tapi.setupdone = 1;
        // The callback runs inside this message wait, so calls make progress only while the loop
        // turns. The flag is tested again after each wait.
        while (g_tapi.connected) {
            uint32_t message = 0;
            if (plat::tel_getmessage(&message, 100) && message == STOPMESSAGE)
                threadsleep(1);
        }
    }
    // Covers a failed TapiSetup, which skips the block above; without it tapiopen would wait for
    // ever.
    g_tapi.setupdone = 1;
    hangupandcleanup();
    g_tapi.running = 0;
}

// Asks the thread to end and returns without waiting. The hang-up follows on that thread and takes
// over a second when there is a call to drop.
void stopthread()
{
    g_tapi.connected = 0;
    plat::tel_postmessage(STOPMESSAGE);
}

// ---- The link ----

int tapiopen(PKTCONN* c, LINKNOTIFY notify)
{
    c->serial.connected = 0;
    c->linkword[0] = reinterpret_cast<intptr_t>(notify);
    // Waits a bounded number of rounds for the previous thread to finish, since the resets below
    // would otherwise wipe handles it still has to close.
    for (int i = 0; i < 1000 && g_tapi.running; ++i)
        modemwait(1);       // the last call still hangs up
    if (g_tapi.running)
        return 0;
    g_tapi.state = TAPI_NONE;
    g_tapi.event = 0;
    g_tapi.connected = 0;
    g_tapi.setupdone = 0;
    g_tapi.commfd = -1;
    g_tapi.slot = -1;
    g_tapi.conn = c;
    // Set before the thread exists: the outcome wait below stops when running is 0, and must not
    // mistake a thread not yet started for one that has ended.
    g_tapi.running = 1;
    if (!createparamthread(telephonythread, c, 0, 1, &g_tapi.thread)) {
        g_tapi.running = 0;
        return 0;
    }
    while (!g_tapi.setupdone)
        sleepticks(1);
    // Ends on an outcome, on the thread ending by itself, or when the wait hook or modemwait asks
    // to give up. Whichever it was, the state word alone decides below.
    while (!g_tapi.event && g_tapi.running && !(c->waithook && c->waithook(c)))
        if (modemwait(1))
            break;
    if (g_tapi.state != TAPI_CONNECTED) {
        stopthread();
        return 0;
    }
    const int fd = g_tapi.commfd.load();
    const int slot = fd >= 0 ? serialregister(-1, fd) : -1;
    if (slot < 0) {
        // No port was registered, so slot is still -1 and the thread closes the bare descriptor
        // itself.
        stopthread();
        return 0;
    }
    g_tapi.slot = slot;
    c->serial.port = slot;
    serialset(slot, c->serial.speed, c->serial.parity, c->serial.stopbits, c->serial.databits);
    c->serial.connected = 1;
    return 1;
}

// Returns at once; the port is closed later by the telephony thread, not here.
int tapiclose(PKTCONN* c)
{
    c->serial.connected = 0;
    stopthread();
    return 1;
}

int tapipoll(PKTCONN* c)
{
    // Any state but TAPI_CONNECTED ends the link, so a hang-up reported by the callback is noticed
    // at the next poll.
    if (g_tapi.state != TAPI_CONNECTED) {
        c->serial.connected = 0;
        stopthread();
        return 0;
    }
    seriallinknotify(c);
    return 1;
}

} // namespace

// Only opening, closing and polling are special to TAPI; the data itself goes through the serial
// link's functions, using the port tapiopen stored in the connection.
const LinkOps tapilinkops = {tapiopen,           tapiclose,      tapipoll,        seriallinktxspace,
                             seriallinkrxcount, seriallinkread, seriallinkwrite, 0, 0, 0};

int32_t opentapiconnection(PKTCONN* conn, int32_t payload, int32_t windowbits)
{
    return openlinkconnection(conn, &tapilinkops, LINK_TAPI, payload, windowbits);
}

// Sets the line up in two passes. The first opens it as owner just to learn whether its modem
// device can be had; the second opens it for use, with owner privilege only when answering. It
// sleeps between them, so it blocks for at least half a second.
int TapiSetup(int answering)
{
    const int32_t device = g_selected.load();
    if (device < 0) {
        ABORTPOS();
        fatalabort("You must enumerate modems and select a line before calling TapiSetup\n");
        return 0;
    }
    if (!initialise(1))
        return 0;
    if (!openline((uint32_t)device)) {
        g_tapi.state = TAPI_SETUPFAILED;
        cleanupline();
        return 0;
    }
    // The modem's properties, through a device of the line.
    int fd = -1;
    // The descriptor only proves that the modem can be reached, so it is closed straight away. The
    // second openline then applies the configuration.
    if (lineGetID(g_tapi.line, 0, "comm/datamodem", &fd) == 0 && fd >= 0) {
        g_tapi.propertiesknown = 1;
        plat::serialdev_close(fd);
    }
    // The second initialise overwrites g_tapi.app, so the first session has to be closed before
    // it.
    cleanupline();
    threadsleep(SETTLE_MS);
    if (!initialise(answering))
        return 0;
    if (!openline((uint32_t)device)) {
        g_tapi.state = TAPI_SETUPFAILED;
        cleanupline();
        return 0;
    }
    return 1;
}

int32_t TAPI_state()
{
    return g_tapi.state.load();
}

int TAPI_threadrunning()
{
    return g_tapi.running.load();
}

int TAPI_linecount()
{
    std::lock_guard<std::mutex> l(g_listlock);
    return count();
}

const char* TAPI_linename(int n)
{
    std::lock_guard<std::mutex> l(g_listlock);
    // The order of the tests matters: count() may build the list, and g_lines is read only after
    // that. A negative n returns null without listing.
    return n >= 0 && n < count() ? g_lines[n].name : nullptr;
}

// n is an index into the list; what is stored is the device number found there.
void TAPI_selectline(int n)
{
    std::lock_guard<std::mutex> l(g_listlock);
    if (n < 0 || n >= count()) {
        ABORTPOS();
        fatalabort("invalid modem selected\n");
        return;
    }
    g_selected = (int32_t)g_lines[n].device;
}

int32_t TAPI_selecteddevice()
{
    return g_selected.load();
}

// Also clears the library state and the bound addresses, so the next call looks everything up
// anew. Names handed out earlier become invalid; the link's own record is not touched.
void TAPI_forgetlines()
{
    std::lock_guard<std::mutex> l(g_listlock);
    freelines();
    g_selected = -1;
    g_library = 0;
    for (auto& e : g_entry)
        e = nullptr;
}

// ---- The bound functions ----

uint32_t lineAnswer(uint32_t call) { return callbound(F_ANSWER, plat::tel_lineAnswer, call); }
uint32_t lineClose(uint32_t line) { return callbound(F_CLOSE, plat::tel_lineClose, line); }
uint32_t lineDeallocateCall(uint32_t call) { return callbound(F_DEALLOCATE, plat::tel_lineDeallocateCall, call); }
uint32_t lineDrop(uint32_t call) { return callbound(F_DROP, plat::tel_lineDrop, call); }
uint32_t lineGetDevCaps(uint32_t app, uint32_t device, uint32_t version, plat::TelDevCaps* caps)
{
    return callbound(F_GETDEVCAPS, plat::tel_lineGetDevCaps, app, device, version, caps);
}
uint32_t lineGetDevConfig(uint32_t device, void* config, size_t* size, const char* deviceclass)
{
    return callbound(F_GETDEVCONFIG, plat::tel_lineGetDevConfig, device, config, size, deviceclass);
}
uint32_t lineGetID(uint32_t line, uint32_t call, const char* deviceclass, int* fd)
{
    return callbound(F_GETID, plat::tel_lineGetID, line, call, deviceclass, fd);
}
uint32_t lineGetLineDevStatus(uint32_t line, plat::TelLineStatus* status)
{
    return callbound(F_GETLINEDEVSTATUS, plat::tel_lineGetLineDevStatus, line, status);
}
uint32_t lineInitialize(uint32_t* app, plat::TelCallback cb, uint32_t* devices)
{
    return callbound(F_INITIALIZE, plat::tel_lineInitialize, app, cb, devices);
}
uint32_t lineMakeCall(uint32_t line, uint32_t* call, const char* number)
{
    return callbound(F_MAKECALL, plat::tel_lineMakeCall, line, call, number);
}
uint32_t lineNegotiateAPIVersion(uint32_t app, uint32_t device, uint32_t low, uint32_t high, uint32_t* version)
{
    return callbound(F_NEGOTIATE, plat::tel_lineNegotiateAPIVersion, app, device, low, high, version);
}
uint32_t lineOpen(uint32_t app, uint32_t device, uint32_t* line, uint32_t version, uintptr_t instance,
                  uint32_t privileges, uint32_t mediamodes)
{
    return callbound(F_OPEN, plat::tel_lineOpen, app, device, line, version, instance, privileges, mediamodes);
}
uint32_t lineSetDevConfig(uint32_t device, const void* config, size_t size, const char* deviceclass)
{
    return callbound(F_SETDEVCONFIG, plat::tel_lineSetDevConfig, device, config, size, deviceclass);
}
uint32_t lineSetStatusMessages(uint32_t line, uint32_t linestates)
{
    return callbound(F_SETSTATUSMESSAGES, plat::tel_lineSetStatusMessages, line, linestates);
}
uint32_t lineShutdown(uint32_t app) { return callbound(F_SHUTDOWN, plat::tel_lineShutdown, app); }
uint32_t lineTranslateAddress(uint32_t app, uint32_t device, const char* number, char* out, size_t size)
{
    return callbound(F_TRANSLATE, plat::tel_lineTranslateAddress, app, device, number, out, size);
}
