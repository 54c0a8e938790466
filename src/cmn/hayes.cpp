// Hayes modem commands and the Hayes-modem link.
#include "cmn/hayes.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "cmn/capture.h"
#include "cmn/serlink.h"
#include "cmn/systask.h"
#include "cmn/ticks.h"
#include "platform/clock.h"
#include "win/abort.h"
#include "win/serial.h"
#include "win/threads.h"
#include "win/timer.h"
#include "win/window.h"

const HAYESRESPONSE hayesresponses[HAYES_ROWS] = {
    {0, "OK", "_0_"},
    {1, "CONNECT", "_1_"},
    {2, "RING", "_2_"},
    {3, "NO CARRIER", "_3_"},
    {4, "ERROR", "_4_"},
    {5, "CONNECT 1200", "_5_"},
    {6, "NO DIALTONE", "_6_"},
    {6, "NO DIAL TONE", "_6_"},
    {7, "BUSY", "_7_"},
    {8, "NO ANSWER", "_8_"},
    {10, "CONNECT 2400", "_10_"},
    {13, "CONNECT 9600", "_13_"},
    {17, "CONNECT 9600/ARQ", "_17_"},
    {23, "CONNECT 9600/HST", "_23_"},
    {27, "CONNECT 9600/ARQ/HST", "_27_"},
    {25, "CONNECT 14400", "_25_"},
    {26, "CONNECT 14400/ARQ", "_26_"},
    {35, "CONNECT 14400/HST", "_35_"},
    {36, "CONNECT 14400/ARQ/HST", "_36_"},
    {107, "CONNECT 28800", "_107_"},
};

const char HAYES_RESET[] = "ATZS7=60S11=55";
const char HAYES_RESULTS[] = "ATE1Q0X4";
const char HAYES_HANGUP[] = "ATH0";
const char HAYES_QUIET[] = "ATM0";
const char HAYES_AUTOANSWER[] = "ATS0=1";
const char HAYES_DIAL[] = "ATD";
const char HAYES_INIT[] = "AT";
const char HAYES_ESCAPE[] = "+++";
const char HAYES_ECHO[] = "ATE1";

std::atomic<int> hayesabort{0};
std::atomic<int> hayesnumeric{0};

namespace {

// Ports marked for the hang-up task.
std::atomic<uint32_t> hangupports{0};

bool isdigit_(char c)
{
    return c >= '0' && c <= '9';
}

// The digits from 'at' as a 32-bit number (wrapping, as a long run does).
int32_t digitsvalue(const char* at)
{
    uint32_t v = 0;
    for (; isdigit_(*at); ++at)
        v = v * 10 + (uint32_t)(*at - '0');
    return (int32_t)v;
}

} // namespace

int32_t modemrate()
{
    int32_t r = timerrate.load();
    return r > 0 ? r : 100;
}

void modemlog(const char* format, ...)
{
    int level = modemloglevel.load();
    if (level < 1)
        return;
    char text[256];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    logprintf(&level, 1, "%s", text);
}

int modemwait(uint32_t ticks)
{
    if (isthreadcurrent(nullptr))
        return waitsystemtasks(ticks) != 0;
    sleepticks(ticks);
    return 0;
}

void hayesreadstart(HAYESREAD* r)
{
    std::memset(r, 0, sizeof *r);
    r->firstdigit = -1;
}

int32_t hayesfeed(HAYESREAD* r, uint8_t byte, int* numericmode, const char** matched)
{
    if (r->length >= HAYES_WINDOW)
        return -1;
    char c = byte < 32 ? '_' : (char)byte;
    if (r->firstdigit < 0 && isdigit_(c))
        r->firstdigit = r->length;
    r->text[r->length++] = c;
    r->text[r->length] = 0;
    *matched = nullptr;
    for (int i = HAYES_ROWS - 1; i >= 0; --i)
        if (std::strstr(r->text, hayesresponses[i].words)) {
            *matched = hayesresponses[i].words;
            return hayesresponses[i].code;
        }
    for (int i = HAYES_ROWS - 1; i >= 0; --i)
        if (std::strstr(r->text, hayesresponses[i].numeric)) {
            *numericmode = 1;
            *matched = hayesresponses[i].numeric;
            return hayesresponses[i].code;
        }
    // An unknown numeric code: a digit run that ended, once numeric
    // responses were seen.
    if (*numericmode && r->firstdigit >= 0 && !isdigit_(c)) {
        int32_t v = digitsvalue(r->text + r->firstdigit);
        return v < 0 ? -1 : v >= 10 ? 1 : v;
    }
    return r->length >= HAYES_WINDOW ? -1 : HAYES_MORE;
}

int hayessafe(const char* text)
{
    size_t n = std::strlen(text);
    if (n > (size_t)HAYES_MAXCOMMAND)
        return 0;
    for (size_t i = 0; i < n; ++i)
        if ((uint8_t)text[i] < 32)
            return 0;
    return 1;
}

namespace {

// Each port's end of a command's echo that had not come when the command
// stopped waiting for it: a modem slow to echo still sends it, before its
// response, and the echo's digits ("ATS0=1") would read as a result code.
struct OWEDECHO {
    char text[HAYES_MAXCOMMAND + 2];
    size_t length, at;
};
OWEDECHO owed[SERIAL_PORTS];

OWEDECHO* owedecho(int port)
{
    return port >= 0 && port < SERIAL_PORTS ? &owed[port] : nullptr;
}

// Notes what of the command's echo (and its carriage return) is still to
// come after the received text: what follows the longest end of it that
// begins the command.
void oweecho(int port, const char* text, const char* received, size_t len)
{
    OWEDECHO* o = owedecho(port);
    if (!o)
        return;
    size_t n = std::strlen(text), k = len < n ? len : n;
    while (k > 0 && std::memcmp(received + len - k, text, k) != 0)
        --k;
    std::snprintf(o->text, sizeof o->text, "%s\r", text + k);
    o->length = std::strlen(o->text);
    o->at = 0;
}

// 1 when the byte is the next one of an echo still owed (and takes it).
int takeowedecho(int port, uint8_t c)
{
    OWEDECHO* o = owedecho(port);
    if (!o || o->at >= o->length)
        return 0;
    if (c != (uint8_t)o->text[o->at]) {
        o->at = o->length;
        return 0;
    }
    ++o->at;
    return 1;
}

// Writes the text as it is (bounded: a full ring is waited for a second).
int sendraw(int port, const char* text)
{
    int32_t n = (int32_t)std::strlen(text);
    uint32_t start = getsystemticks();
    while (serialwrite(port, n, text) != n) {
        if (getsystemticks() - start > (uint32_t)modemrate())
            return 0;
        threadsleep(1);
    }
    return 1;
}

// Adds a received byte to the echo text (its oldest byte dropped when
// full): whether the text now holds the command.
bool echoadd(char* echo, size_t size, size_t* len, char c, const char* text)
{
    if (*len == size - 1) {
        std::memmove(echo, echo + 1, *len - 1);
        --*len;
    }
    echo[(*len)++] = c ? c : '_';
    echo[*len] = 0;
    return std::strstr(echo, text) != nullptr;
}

// Waits for the command's echo, the received text kept in 'echo': whether
// it came.  The command leaves now, and the window opens once it has gone,
// even when the port thread is not being run.  The window is time on the
// timer's clock, not ticks counted: a timer catching up runs its ticks a
// millisecond apart.
bool awaitecho(int port, const char* text, char* echo, size_t size, size_t* len)
{
    serialpump(port);
    plat::Clock& clock = timerclock();
    const int32_t rate = modemrate();
    const uint64_t start = clock.nowms(), window = (uint64_t)(rate / 5) * 1000 / (uint64_t)rate;
    bool echoed = false;
    for (bool last = false; !echoed && !last;) {
        last = clock.nowms() - start >= window;
        // A last look takes what the device holds: a held port thread is
        // no silent modem.
        if (last)
            serialpump(port);
        char c;
        while (!echoed && serialread(port, 1, &c) == 1)
            echoed = echoadd(echo, size, len, c, text);
        if (!echoed && !last)
            threadsleep(1);
    }
    return echoed;
}

} // namespace

int modemcommand(int port, const char* text, int flush)
{
    if (!hayessafe(text))
        return 0;
    if (flush) {
        char junk[SERIAL_RING];
        serialread(port, SERIAL_RING, junk);
    }
    if (modemwait((uint32_t)modemrate() / 10)) {
        hayesabort = 1;
        return 0;
    }
    serialpurgerx(port);
    if (OWEDECHO* o = owedecho(port))
        o->at = o->length = 0;
    char line[HAYES_MAXCOMMAND + 2];
    std::snprintf(line, sizeof line, "%s\r", text);
    if (!sendraw(port, line))
        return 0;
    char echo[2 * HAYES_MAXCOMMAND + 2] = {};
    size_t len = 0;
    bool echoed = awaitecho(port, text, echo, sizeof echo, &len);
    if (echoed) {
        modemlog("Modem command [%s]\n", text);
    } else {
        modemlog("failed to get echo from modem\n");
        oweecho(port, text, echo, len);
    }
    return echoed;
}

int32_t modemresponse(int port, uint32_t ticks)
{
    HAYESREAD r;
    hayesreadstart(&r);
    uint32_t start = getsystemticks();
    while (!hayesabort && getsystemticks() - start < ticks) {
        uint8_t c;
        if (waitserialin(port, 1, &c, 1) != 1 || takeowedecho(port, c))
            continue;
        int numeric = hayesnumeric.load();
        const char* matched = nullptr;
        int32_t code = hayesfeed(&r, c, &numeric, &matched);
        hayesnumeric = numeric;
        if (code == HAYES_MORE)
            continue;
        if (code == -1)
            return -1;
        if (matched)
            modemlog("Modem response [%s] matched to [%s]\n", r.text, matched);
        if (modemwait((uint32_t)modemrate() / 4)) {
            hayesabort = 1;
            return -3;
        }
        return code;
    }
    return hayesabort ? -3 : -1;
}

int modemattention(int port)
{
    modemlog("getting modem attention\n");
    uint32_t guard = (uint32_t)modemrate() * 3 / 2;
    bool ok = !modemwait(guard) && sendraw(port, HAYES_ESCAPE) && !modemwait(guard);
    ok = ok && sendraw(port, "ATE1\r") && !modemwait((uint32_t)modemrate() / 4);
    if (!ok) {
        hayesabort = 1;
        modemlog("could not get modem attention\n");
        return 0;
    }
    serialpurgerx(port);
    int echoed = modemcommand(port, HAYES_INIT, 0);
    int32_t code = echoed ? modemresponse(port, (uint32_t)modemrate() * 2) : -1;
    if (echoed && code == 0) {
        modemlog("modem is attentive\n");
        return 1;
    }
    modemlog("could not get modem attention\n");
    return 0;
}

int32_t modemreset(int port, const char* init)
{
    if (!modemcommand(port, init, 0))
        return -2;
    int32_t code = modemresponse(port, (uint32_t)modemrate() * 2);
    if (code == 0)
        return code;
    if (!modemcommand(port, HAYES_RESULTS, 0))
        return -2;
    return modemresponse(port, (uint32_t)modemrate() * 2);
}

int32_t modemhangup(int port)
{
    if (!modemcommand(port, HAYES_HANGUP, 0))
        return -2;
    return modemresponse(port, (uint32_t)modemrate() * 2);
}

int32_t modemfullreset(int port)
{
    return modemreset(port, HAYES_RESET);
}

int modemdial(int port, const char* number, const char* prefix, int tone)
{
    if (!prefix)
        prefix = HAYES_DIAL;
    char command[HAYES_MAXCOMMAND + 2];
    int n = std::snprintf(command, sizeof command, "%s%s%s", prefix, tone ? "T" : "P", number);
    if (n < 0 || n > HAYES_MAXCOMMAND || !hayessafe(command))
        return 0;
    modemhangup(port);
    return modemcommand(port, command, 0);
}

int modemanswer(int port)
{
    modemhangup(port);
    return modemcommand(port, HAYES_AUTOANSWER, 0);
}

int32_t modemconnectpoll(int port)
{
    int32_t code = modemresponse(port, (uint32_t)modemrate() / 4);
    if (code == 0 || code == 2 || code == -1)
        return 0;
    if (code == 1 || code == 5 || code >= 10)
        return code;
    return 4;
}

// ---- The Hayes-modem link ----

namespace {

// Every text the open sends, checked before anything is sent.
bool hayestextsafe(const PKTSERIALLINK& s)
{
    for (const char* t : s.init)
        if (t && !hayessafe(t))
            return false;
    if (s.dialprefix && !hayessafe(s.dialprefix))
        return false;
    return !s.dialnumber || hayessafe(s.dialnumber);
}

int hayesopen(PKTCONN* c, LINKNOTIFY notify)
{
    PKTSERIALLINK& s = c->serial;
    s.connected = 0;
    c->linkword[0] = reinterpret_cast<intptr_t>(notify);
    hayesabort = 0;
    if (!hayestextsafe(s) || !seriallinkport(c))
        return 0;
    int port = s.port;
    if (!modemattention(port)) {
        serialclose(port);
        if (hayesabort || !seriallinkport(c))
            return 0;
        modemwait((uint32_t)modemrate() / 10);
        if (hayesabort || !modemattention(port) || hayesabort) {
            serialclose(port);
            return 0;
        }
    }
    bool reset = modemreset(port, s.init[0] ? s.init[0] : HAYES_INIT) == 0;
    for (int i = 1; reset && i < 3; ++i)
        if (s.init[i])
            reset = modemreset(port, s.init[i]) == 0;
    if (!reset) {
        tracecapture(pkttracelevel, 1, "resetmodem Failed", c, nullptr, 0, 0, 0);
        serialclose(port);
        return 0;
    }
    if (s.speakeroff)
        modemcommand(port, HAYES_QUIET, 0);
    if (s.dialnumber && *s.dialnumber)
        modemdial(port, s.dialnumber, s.dialprefix, s.tonedial);
    else
        modemanswer(port);
    int32_t state = 0;
    while (!hayesabort && state == 0) {
        if (c->waithook && c->waithook(c))
            break;
        if (modemwait(1)) {
            hayesabort = 1;
            break;
        }
        state = modemconnectpoll(port);
    }
    s.connected = state != 0 && state != 4;
    if (!s.connected) {
        sendraw(port, "\r");
        modemfullreset(port);
        serialclose(port);
    }
    return s.connected;
}

int hayesclose(PKTCONN* c)
{
    if (c->serial.connected) {
        int port = c->serial.port;
        if (port >= 0 && port < SERIAL_PORTS) {
            hangupports |= 1u << port;
            addsystemtask(hayeshanguptask, 1, 0);
        }
    }
    c->serial.connected = 0;
    return 1;
}

int hayespoll(PKTCONN* c)
{
    seriallinknotify(c);
    return c->serial.connected && serialcarrier(c->serial.port);
}

} // namespace

const LinkOps hayeslinkops = {hayesopen,          hayesclose,         hayespoll,     seriallinktxspace,
                               seriallinkrxcount, seriallinkread, seriallinkwrite, 0, 0, 0};

int32_t openhayesconnection(PKTCONN* conn, int32_t payload, int32_t windowbits)
{
    return openlinkconnection(conn, &hayeslinkops, LINK_HAYES, payload, windowbits);
}

int hayeshanguptask(int32_t, int32_t)
{
    if (issurfacelocked())
        return 0;
    uint32_t marked = hangupports.exchange(0);
    for (int port = 0; port < SERIAL_PORTS; ++port) {
        if (!(marked & (1u << port)))
            continue;
        modemattention(port);
        modemhangup(port);
        modemfullreset(port);
    }
    if (!hangupports.load())
        removesystemtask(hayeshanguptask);
    return 0;
}
