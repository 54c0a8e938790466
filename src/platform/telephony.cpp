// The telephony stand-in: lines from KESTO_MODEMS, each a Hayes modem on a
// serial device, served on the thread that waits in tel_getmessage.
#include "platform/telephony.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/serialdev.h"

namespace plat {

namespace {

// A line goes CLOSED to IDLE in lineOpen, then IDLE to DIALLING (lineMakeCall) or to OFFERING
// (RING) and ANSWERING (lineAnswer). CONNECT leads to CONNECTED; another final response leads back
// to IDLE.
enum class Mode { CLOSED, IDLE, DIALLING, OFFERING, ANSWERING, CONNECTED };

// One configured line. Its index in g_lines is its device number, and both handles are computed
// from that index, so entries must not move while the library is initialised.
struct TelLine {
    std::string name, device;
    uint8_t config[TEL_DEVCONFIG];
    int fd = -1;
    bool handedover = false;    // the connected call's device is the caller's
    uintptr_t instance = 0;
    Mode mode = Mode::CLOSED;
    // Kept apart from the mode: a failed or dropped call returns the line to IDLE, yet its handle
    // stays valid until lineDeallocateCall, and until then no new call starts.
    bool call = false;          // a call handle is allocated
    int32_t request = 0;        // the request a response answers (0: none)
    TelResponseReader reader{};
};

// A callback waiting for delivery. The instance is copied when the event is queued, so delivery
// needs neither the line nor the lock.
struct Event {
    uint32_t device, message;
    uintptr_t instance, p1, p2, p3;
};

constexpr uint32_t LINEBASE = 0x100, CALLBASE = 0x200;
constexpr int GUARD_MS = 1100;  // silence around the escape

// Guards the variables below and the fields of the lines. The mutex is not recursive, so helpers
// that expect it held must not take it again.
std::mutex g_lock;
std::vector<TelLine> g_lines;
bool g_initialised = false;
TelCallback g_callback = nullptr;
int32_t g_nextrequest = 1;
std::deque<Event> g_events;
// Messages from tel_postmessage. Unlike g_events they are kept through lineInitialize and
// lineShutdown.
std::deque<uint32_t> g_posted;
// Created by whichever function needs it first, then kept, also across lineShutdown, so that
// tel_postmessage can wake the waiting thread at any time.
int g_waker = -1;

// "Name=/path;Name=/path": entries without '=' or with an empty part are
// skipped; names are cut to fit their field.
std::vector<TelLine> parselines(const char* text)
{
    std::vector<TelLine> out;
    std::string all = text ? text : "";
    size_t at = 0;
    // "A=/x;B=/y" has 9 characters: the entries end at 4 and 9, then 'at' becomes 10 and the loop
    // stops. A trailing ';' yields one more, empty entry, which is skipped below.
    while (at <= all.size() && out.size() < (size_t)TEL_MAXLINES) {
        size_t end = all.find(';', at);
        if (end == std::string::npos)
            end = all.size();
        std::string entry = all.substr(at, end - at);
        size_t eq = entry.find('=');
        // The first '=' splits the entry, so a device path may itself contain '='. "=/x" fails on
        // eq > 0, "A=" on eq + 1 < size.
        if (eq != std::string::npos && eq > 0 && eq + 1 < entry.size()) {
            TelLine l;
            l.name = entry.substr(0, eq < (size_t)TEL_NAMEMAX - 1 ? eq : (size_t)TEL_NAMEMAX - 1);
            l.device = entry.substr(eq + 1);
            // The modem's preferred options: compression, error control, forced.
            std::memset(l.config, 0, sizeof l.config);
            l.config[TEL_DEVCONFIG_OPTIONS] = 7;
            out.push_back(l);
        }
        at = end + 1;
    }
    return out;
}

// Null for a handle below the base, past the last line, or of a line that isn't open. The
// subtraction wraps for small values, which is why the base is tested too.
TelLine* lineof(uint32_t line)
{
    uint32_t i = line - LINEBASE;
    return line >= LINEBASE && i < g_lines.size() && g_lines[i].mode != Mode::CLOSED ? &g_lines[i] : nullptr;
}

// Tests the call flag and not the mode, so a disconnected call is still found. A line's next call
// gets the same handle value again.
TelLine* callof(uint32_t call)
{
    uint32_t i = call - CALLBASE;
    return call >= CALLBASE && i < g_lines.size() && g_lines[i].call ? &g_lines[i] : nullptr;
}

// Pointer arithmetic: 'l' must be an element of g_lines itself, not a copy of one.
uint32_t indexof(const TelLine* l)
{
    return (uint32_t)(l - g_lines.data());
}

// Queues an event (lock held) and sets the waker, so that a wait in tel_getmessage ends and the
// event is delivered from there.
void post(const TelLine& l, uint32_t message, uintptr_t p1, uintptr_t p2 = 0, uintptr_t p3 = 0, bool line = false)
{
    const uint32_t i = indexof(&l);
    g_events.push_back({(line ? LINEBASE : CALLBASE) + i, message, l.instance, p1, p2, p3});
    if (g_waker >= 0)
        waker_set(g_waker);
}

// 'mode' is the disconnect mode, given with DISCONNECTED and 0 with the other states.
void callstate(const TelLine& l, uint32_t state, uint32_t mode = 0)
{
    post(l, LINE_CALLSTATE, state, mode);
}

// Clearing the request means that one request gets at most one LINE_REPLY; with none pending this
// does nothing.
void reply(TelLine& l, uint32_t result)
{
    if (l.request) {
        post(l, LINE_REPLY, (uintptr_t)l.request, result);
        l.request = 0;
    }
}

// Writes may be partial, so it continues from 'done'. A write that takes nothing costs a try and a
// 1 ms sleep: a device that accepts nothing gives up after 2000 tries, at least 2 seconds.
bool sendtext(int fd, const std::string& text)
{
    size_t done = 0;
    for (int tries = 0; done < text.size() && tries < 2000; ++tries) {
        long n = serialdev_write(fd, text.data() + done, text.size() - done);
        if (n < 0)
            return false;
        done += (size_t)n;
        if (n == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done == text.size();
}

// What a response does to a line (lock held).
void respond(TelLine& l, int code)
{
    switch (l.mode) {
    case Mode::IDLE:
        // A modem repeats RING while the phone rings. The first one offers the call; later ones
        // find the line in OFFERING and are ignored, as is a ring before the old call is
        // deallocated.
        if (code == TEL_RESP_RING && !l.call) {
            l.call = true;
            l.mode = Mode::OFFERING;
            callstate(l, TEL_CALLSTATE_OFFERING);
        }
        return;
    case Mode::DIALLING:
    case Mode::ANSWERING:
        // Neither settles a dial or an answer; an OK can still belong to an earlier command.
        if (code == TEL_RESP_RING || code == TEL_RESP_OK)
            return;
        // The request itself failed: its LINE_REPLY carries the error and no call state follows.
        // The call handle stays allocated.
        if (code == TEL_RESP_ERROR) {
            reply(l, TEL_UNAVAILABLE);
            l.mode = Mode::IDLE;
            return;
        }
        // The other codes mean that the modem carried out the command, so the reply is 0 even when
        // no connection came about. BUSY gives LINE_REPLY with 0, then DISCONNECTED with
        // TEL_DISCONNECT_BUSY.
        reply(l, 0);
        if (code == TEL_RESP_CONNECT) {
            l.mode = Mode::CONNECTED;
            callstate(l, TEL_CALLSTATE_CONNECTED);
            return;
        }
        l.mode = Mode::IDLE;
        callstate(l, TEL_CALLSTATE_DISCONNECTED,
                  code == TEL_RESP_BUSY         ? TEL_DISCONNECT_BUSY
                  : code == TEL_RESP_NOANSWER   ? TEL_DISCONNECT_NOANSWER
                  : code == TEL_RESP_NODIALTONE ? TEL_DISCONNECT_NODIALTONE
                                                : TEL_DISCONNECT_NORMAL);
        return;
    default: return;
    }
}

// Reads the modems in command mode, a byte at a time, so that nothing of
// a connected call's data is taken (lock held).  The descriptors to wait on.
int serve(int* fds, int* want)
{
    int n = 0;
    for (TelLine& l : g_lines) {
        // A connected line's bytes are the caller's data, so it is neither read nor waited on.
        if (l.fd < 0 || l.mode == Mode::CLOSED || l.mode == Mode::CONNECTED)
            continue;
        uint8_t b;
        // The mode is tested before each byte because respond can change it: the '\r' that ends
        // "CONNECT 57600" makes the line CONNECTED, and what follows stays in the device.
        while (l.mode != Mode::CONNECTED && serialdev_read(l.fd, &b, 1) == 1) {
            // Negative codes are an unfinished line or one that is no response; only real codes
            // reach respond.
            int code = tel_readresponse(&l.reader, b);
            if (code >= 0)
                respond(l, code);
        }
        // Lines beyond SERIALDEV_MAXWAIT are still read on each pass; they just can't end the wait
        // early.
        if (l.mode != Mode::CONNECTED && n < SERIALDEV_MAXWAIT) {
            fds[n] = l.fd;
            want[n++] = 1;
        }
    }
    return n;
}

// 'prefix' lets a space and more text follow the word, as in "CONNECT 57600"; the other words must
// fill the whole line.
struct Word {
    const char* text;
    int code;
    bool prefix;
};
constexpr Word WORDS[] = {
    {"OK", TEL_RESP_OK, false},           {"CONNECT", TEL_RESP_CONNECT, true},
    {"RING", TEL_RESP_RING, false},       {"NO CARRIER", TEL_RESP_NOCARRIER, false},
    {"ERROR", TEL_RESP_ERROR, false},     {"NO DIALTONE", TEL_RESP_NODIALTONE, false},
    {"NO DIAL TONE", TEL_RESP_NODIALTONE, false}, {"BUSY", TEL_RESP_BUSY, false},
    {"NO ANSWER", TEL_RESP_NOANSWER, false},
};

int matchline(const char* text, int length)
{
    // An empty line counts as nothing, so the '\n' of a "\r\n" pair doesn't produce a second
    // result.
    if (length == 0)
        return TEL_RESP_MORE;
    for (const Word& w : WORDS) {
        const int n = (int)std::strlen(w.text);
        // The text has no terminator, so its length is compared before the bytes, and text[n] is
        // read only when the line is longer than the word.
        if (length >= n && std::memcmp(text, w.text, (size_t)n) == 0 && (length == n || (w.prefix && text[n] == ' ')))
            return w.code;
    }
    // Digits: 0..8 as the words; 10 and up are connect codes with a rate.
    int value = 0;
    // At most three digits count: "7" is BUSY, "12" is CONNECT, and "5551234" (an echoed number,
    // say) is no response. 5 and 9 have no code of their own.
    for (int i = 0; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9' || i >= 3)
            return TEL_RESP_NONE;
        value = value * 10 + (text[i] - '0');
    }
    if (value >= 10)
        return TEL_RESP_CONNECT;
    return value == 5 || value == 9 ? TEL_RESP_NONE : value;
}

// The checks of a call on a device (lock held): 0 or the error.
uint32_t checkdevice(uint32_t device, const void* pointer)
{
    if (!g_initialised)
        return TEL_NOTINITIALISED;
    if (device >= g_lines.size())
        return TEL_BADDEVICEID;
    // Callers with several required pointers pass null here when one of them is missing, so a
    // single test covers them all.
    return pointer ? 0 : TEL_INVALPOINTER;
}

} // namespace

// Both '\r' and '\n' end a line, and ending it resets the reader for the next one. The reader must
// start zeroed.
int tel_readresponse(TelResponseReader* r, uint8_t byte)
{
    if (byte == '\r' || byte == '\n') {
        const int code = r->overflow ? TEL_RESP_NONE : matchline(r->text, r->length);
        r->length = 0;
        r->overflow = 0;
        return code;
    }
    // The buffer takes 40 characters; the 41st marks the line as too long, and its end then gives
    // TEL_RESP_NONE instead of matching the cut text.
    if (r->length >= (int)sizeof r->text - 1)
        r->overflow = 1;
    else
        r->text[r->length++] = (char)byte;
    return TEL_RESP_MORE;
}

uint32_t tel_lineInitialize(uint32_t* lineapp, TelCallback callback, uint32_t* devices)
{
    std::lock_guard<std::mutex> l(g_lock);
    std::vector<TelLine> lines = parselines(std::getenv("KESTO_MODEMS"));
    // Tested before g_initialised, so without configured lines the answer is TEL_UNAVAILABLE in
    // either case.
    if (lines.empty())
        return TEL_UNAVAILABLE;
    if (g_initialised)
        return TEL_RESOURCEUNAVAIL;
    g_lines = lines;
    g_initialised = true;
    g_callback = callback;
    g_events.clear();
    if (g_waker < 0)
        g_waker = waker_create();
    // The application handle is a constant; the functions that take one ignore it.
    if (lineapp)
        *lineapp = 1;
    if (devices)
        *devices = (uint32_t)g_lines.size();
    return 0;
}

uint32_t tel_lineShutdown(uint32_t)
{
    std::lock_guard<std::mutex> l(g_lock);
    if (!g_initialised)
        return TEL_NOTINITIALISED;
    // A device handed over by lineGetID belongs to the caller and stays open.
    for (TelLine& t : g_lines)
        if (t.fd >= 0 && !t.handedover)
            serialdev_close(t.fd);
    g_lines.clear();
    g_events.clear();
    g_initialised = false;
    g_callback = nullptr;
    return 0;
}

uint32_t tel_lineNegotiateAPIVersion(uint32_t, uint32_t device, uint32_t low, uint32_t high, uint32_t* version)
{
    std::lock_guard<std::mutex> l(g_lock);
    if (uint32_t error = checkdevice(device, version))
        return error;
    // The offered range must include 1.4: 0x10003 to 0x10004 is accepted, 0x20000 to 0x20002 is
    // not.
    if (low > TEL_VERSION14 || high < TEL_VERSION14)
        return TEL_INCOMPATIBLEVERSION;
    *version = TEL_VERSION14;
    return 0;
}

uint32_t tel_lineGetDevCaps(uint32_t, uint32_t device, uint32_t version, TelDevCaps* caps)
{
    std::lock_guard<std::mutex> l(g_lock);
    if (uint32_t error = checkdevice(device, caps))
        return error;
    if (version != TEL_VERSION14)
        return TEL_INCOMPATIBLEVERSION;
    caps->mediamodes = TEL_MEDIA_DATAMODEM;
    caps->linestates = 0x1FFFF;
    // parselines cut the name to 63 characters, so it fits with its terminator.
    std::snprintf(caps->name, sizeof caps->name, "%s", g_lines[device].name.c_str());
    return 0;
}

uint32_t tel_lineOpen(uint32_t, uint32_t device, uint32_t* line, uint32_t version, uintptr_t instance,
                      uint32_t privileges, uint32_t mediamodes)
{
    std::lock_guard<std::mutex> l(g_lock);
    if (uint32_t error = checkdevice(device, line))
        return error;
    if (version != TEL_VERSION14)
        return TEL_INCOMPATIBLEVERSION;
    if (!(mediamodes & TEL_MEDIA_DATAMODEM) || !(privileges & (TEL_PRIVILEGE_NONE | TEL_PRIVILEGE_OWNER)))
        return TEL_INVALPARAM;
    TelLine& t = g_lines[device];
    // A line can be open once at a time; lineGetLineDevStatus relies on this for its open count.
    if (t.mode != Mode::CLOSED)
        return TEL_RESOURCEUNAVAIL;
    t.fd = serialdev_open(t.device);
    if (t.fd < 0)
        return TEL_RESOURCEUNAVAIL;
    serialdev_setline(t.fd, 57600, 0, 1, 8);
    // lineClose leaves the handover flag, the request and a half-read response behind. Without
    // this reset a response could answer a request from the previous opening.
    t.handedover = false;
    t.instance = instance;
    t.mode = Mode::IDLE;
    t.call = false;
    t.request = 0;
    t.reader = TelResponseReader{};
    *line = LINEBASE + device;
    return 0;
}

uint32_t tel_lineClose(uint32_t line)
{
    std::lock_guard<std::mutex> l(g_lock);
    TelLine* t = lineof(line);
    if (!t)
        return TEL_INVALLINEHANDLE;
    // After a handover the descriptor is only forgotten here; closing it is up to the caller.
    if (t->fd >= 0 && !t->handedover)
        serialdev_close(t->fd);
    t->fd = -1;
    t->mode = Mode::CLOSED;
    t->call = false;
    return 0;
}

uint32_t tel_lineSetStatusMessages(uint32_t line, uint32_t)
{
    std::lock_guard<std::mutex> l(g_lock);
    return lineof(line) ? 0 : TEL_INVALLINEHANDLE;
}

uint32_t tel_lineGetLineDevStatus(uint32_t line, TelLineStatus* status)
{
    std::lock_guard<std::mutex> l(g_lock);
    TelLine* t = lineof(line);
    if (!t)
        return TEL_INVALLINEHANDLE;
    if (!status)
        return TEL_INVALPOINTER;
    status->opencount = 1;
    status->calls = t->call ? 1 : 0;
    return 0;
}

uint32_t tel_lineTranslateAddress(uint32_t, uint32_t device, const char* number, char* out, size_t size)
{
    std::lock_guard<std::mutex> l(g_lock);
    // Rejects a null number before strlen reads it.
    if (uint32_t error = checkdevice(device, number && out && size ? out : nullptr))
        return error;
    const size_t n = std::strlen(number);
    // The terminator needs room as well: a 40-character number takes a 41-byte buffer.
    if (n > (size_t)TEL_NUMBERMAX || n + 1 > size)
        return TEL_STRUCTURETOOSMALL;
    std::memcpy(out, number, n + 1);
    return 0;
}

int32_t tel_lineMakeCall(uint32_t line, uint32_t* call, const char* number)
{
    std::lock_guard<std::mutex> l(g_lock);
    TelLine* t = lineof(line);
    if (!t)
        return (int32_t)TEL_INVALLINEHANDLE;
    if (!call || !number)
        return (int32_t)TEL_INVALPOINTER;
    // A control character would end the command and start another.
    const size_t n = std::strlen(number);
    // Errors have the top bit set and so turn negative as int32_t, which sets them apart from the
    // positive request ids.
    if (n == 0 || n > (size_t)TEL_NUMBERMAX)
        return (int32_t)TEL_INVALADDRESS;
    // The ';' is refused too: at the end of a Hayes dial command it returns the modem to command
    // mode after dialling.
    for (size_t i = 0; i < n; ++i)
        if ((uint8_t)number[i] < 32 || (uint8_t)number[i] > 126 || number[i] == ';')
            return (int32_t)TEL_INVALADDRESS;
    if (t->mode != Mode::IDLE || t->call)
        return (int32_t)TEL_INVALCALLSTATE;
    // Sent before the state changes, so a failed write leaves the line idle without a call. The
    // lock is held throughout, so the response can't be handled before mode and request are set.
    if (!sendtext(t->fd, std::string("ATDT") + number + "\r"))
        return (int32_t)TEL_RESOURCEUNAVAIL;
    t->call = true;
    t->mode = Mode::DIALLING;
    t->request = g_nextrequest++;
    *call = CALLBASE + indexof(t);
    callstate(*t, TEL_CALLSTATE_DIALING);
    return t->request;
}

int32_t tel_lineAnswer(uint32_t call)
{
    std::lock_guard<std::mutex> l(g_lock);
    TelLine* t = callof(call);
    if (!t)
        return (int32_t)TEL_INVALCALLHANDLE;
    // Only a ringing call can be answered. The id returned is answered once the modem reports the
    // outcome of ATA.
    if (t->mode != Mode::OFFERING)
        return (int32_t)TEL_INVALCALLSTATE;
    if (!sendtext(t->fd, "ATA\r"))
        return (int32_t)TEL_RESOURCEUNAVAIL;
    t->mode = Mode::ANSWERING;
    t->request = g_nextrequest++;
    return t->request;
}

int32_t tel_lineDrop(uint32_t call)
{
    int fd;
    bool connected;
    {
        // Copies what the hang-up needs and releases the lock, so that the other lines and
        // tel_getmessage go on during the two pauses, 2200 ms together.
        std::lock_guard<std::mutex> l(g_lock);
        TelLine* t = callof(call);
        if (!t)
            return (int32_t)TEL_INVALCALLHANDLE;
        fd = t->fd;
        connected = t->mode == Mode::CONNECTED;
    }
    // Back to command mode first: silence, "+++", silence.  The guard
    // times are the modem's, on the wall clock.
    if (connected && fd >= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(GUARD_MS));
        sendtext(fd, "+++");
        std::this_thread::sleep_for(std::chrono::milliseconds(GUARD_MS));
    }
    if (fd >= 0)
        sendtext(fd, "ATH0\r");
    std::lock_guard<std::mutex> l(g_lock);
    // Looked up again because the call may have been deallocated or its line closed while the lock
    // was free.
    TelLine* t = callof(call);
    if (!t)
        return (int32_t)TEL_INVALCALLHANDLE;
    t->mode = Mode::IDLE;
    t->request = g_nextrequest++;
    // Saved first, since reply sets the line's request back to 0.
    const int32_t request = t->request;
    reply(*t, 0);
    callstate(*t, TEL_CALLSTATE_IDLE);
    return request;
}

uint32_t tel_lineDeallocateCall(uint32_t call)
{
    std::lock_guard<std::mutex> l(g_lock);
    TelLine* t = callof(call);
    if (!t)
        return TEL_INVALCALLHANDLE;
    t->call = false;
    // A connected line keeps its mode, so that serve doesn't start reading the caller's data as
    // modem responses.
    if (t->mode != Mode::CONNECTED)
        t->mode = Mode::IDLE;
    return 0;
}

uint32_t tel_lineGetID(uint32_t line, uint32_t call, const char* deviceclass, int* fd)
{
    std::lock_guard<std::mutex> l(g_lock);
    if (!deviceclass || !fd)
        return TEL_INVALPOINTER;
    if (std::strcmp(deviceclass, "comm/datamodem") != 0)
        return TEL_INVALPARAM;
    // A nonzero call handle takes precedence, and the line handle is then ignored.
    if (call) {
        TelLine* t = callof(call);
        if (!t)
            return TEL_INVALCALLHANDLE;
        if (t->mode != Mode::CONNECTED || t->handedover || t->fd < 0)
            return TEL_INVALCALLSTATE;
        // Works once per opening. The line keeps the descriptor number, which lineDrop still uses
        // for its commands, but lineClose and lineShutdown no longer close it.
        t->handedover = true;
        *fd = t->fd;
        return 0;
    }
    // The caller gets a duplicate, so closing it leaves the line's own descriptor open.
    TelLine* t = lineof(line);
    if (!t)
        return TEL_INVALLINEHANDLE;
    *fd = t->fd >= 0 ? dup(t->fd) : -1;
    return *fd >= 0 ? 0 : TEL_RESOURCEUNAVAIL;
}

uint32_t tel_lineGetDevConfig(uint32_t device, void* config, size_t* size, const char* deviceclass)
{
    std::lock_guard<std::mutex> l(g_lock);
    if (uint32_t error = checkdevice(device, size && deviceclass ? config : nullptr))
        return error;
    // On a short buffer the size needed (128) goes back through *size, so the caller can retry.
    if (*size < TEL_DEVCONFIG) {
        *size = TEL_DEVCONFIG;
        return TEL_STRUCTURETOOSMALL;
    }
    std::memcpy(config, g_lines[device].config, TEL_DEVCONFIG);
    *size = TEL_DEVCONFIG;
    return 0;
}

uint32_t tel_lineSetDevConfig(uint32_t device, const void* config, size_t size, const char* deviceclass)
{
    std::lock_guard<std::mutex> l(g_lock);
    if (uint32_t error = checkdevice(device, deviceclass ? config : nullptr))
        return error;
    if (size != TEL_DEVCONFIG)
        return TEL_INVALPARAM;
    // The block lives with the line's entry: it survives lineClose and lineOpen, and lineShutdown
    // discards it. No line has to be open.
    std::memcpy(g_lines[device].config, config, TEL_DEVCONFIG);
    return 0;
}

void* tel_lookup(const char* name)
{
    // The environment is read on each lookup, before and independently of lineInitialize.
    if (!name || parselines(std::getenv("KESTO_MODEMS")).empty())
        return nullptr;
    struct Entry {
        const char* name;
        void* fn;
    };
    // The pointers lose their types here; a caller must cast each back to the exact signature
    // declared in the header.
    static const Entry ENTRIES[] = {
        {"lineAnswer", (void*)tel_lineAnswer},
        {"lineClose", (void*)tel_lineClose},
        {"lineDeallocateCall", (void*)tel_lineDeallocateCall},
        {"lineDrop", (void*)tel_lineDrop},
        {"lineGetDevCaps", (void*)tel_lineGetDevCaps},
        {"lineGetDevConfig", (void*)tel_lineGetDevConfig},
        {"lineGetID", (void*)tel_lineGetID},
        {"lineGetLineDevStatus", (void*)tel_lineGetLineDevStatus},
        {"lineInitialize", (void*)tel_lineInitialize},
        {"lineMakeCall", (void*)tel_lineMakeCall},
        {"lineNegotiateAPIVersion", (void*)tel_lineNegotiateAPIVersion},
        {"lineOpen", (void*)tel_lineOpen},
        {"lineSetDevConfig", (void*)tel_lineSetDevConfig},
        {"lineSetStatusMessages", (void*)tel_lineSetStatusMessages},
        {"lineShutdown", (void*)tel_lineShutdown},
        {"lineTranslateAddress", (void*)tel_lineTranslateAddress},
    };
    for (const Entry& e : ENTRIES)
        if (std::strcmp(e.name, name) == 0)
            return e.fn;
    return nullptr;
}

int tel_getmessage(uint32_t* message, int timeoutms)
{
    // A steady clock, so that setting the system time neither shortens nor extends the wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutms);
    for (;;) {
        int fds[SERIALDEV_MAXWAIT], want[SERIALDEV_MAXWAIT], ready[SERIALDEV_MAXWAIT];
        int n;
        int waker;
        std::deque<Event> events;
        TelCallback callback;
        {
            std::lock_guard<std::mutex> l(g_lock);
            if (g_waker < 0)
                g_waker = waker_create();
            waker = g_waker;
            // Posted messages go first, one per call, ahead of modem responses and queued events.
            if (!g_posted.empty()) {
                *message = g_posted.front();
                g_posted.pop_front();
                return 1;
            }
            n = serve(fds, want);
            // Taking the whole queue leaves an empty one for the events that the callbacks cause.
            events.swap(g_events);
            callback = g_callback;
        }
        // The callback runs without the lock: it calls the functions.
        for (const Event& e : events)
            if (callback)
                callback(e.device, e.message, e.instance, e.p1, e.p2, e.p3);
        // Starts over without looking at the deadline, since a callback may have posted a message
        // or queued events.
        if (!events.empty())
            continue;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        // Tested after a full pass, so a timeout of 0 still serves the lines once.
        if (left.count() <= 0)
            return 0;
        // Waits at most 20 ms at a time: with 50 ms left it waits 20, then collects the
        // descriptors again. That picks up a line opened meanwhile, which doesn't set the waker.
        serialdev_wait(waker, n, fds, want, ready, (int)(left.count() < 20 ? left.count() : 20));
    }
}

void tel_postmessage(uint32_t message)
{
    // Needs no lineInitialize. The message is queued before the waker is set, so the woken thread
    // finds it.
    std::lock_guard<std::mutex> l(g_lock);
    g_posted.push_back(message);
    if (g_waker < 0)
        g_waker = waker_create();
    waker_set(g_waker);
}

} // namespace plat
