// modemsim: Hayes modem lines on pseudo-terminals, joined by a pretend
// telephone exchange.  Each line has a phone number and starts in command
// mode; a dial rings the called line, which answers with ATA or by itself
// after S0 rings; then both relay data until one hangs up (the other gets
// NO CARRIER) or escapes with "+++" between guard times of silence.
//
//   modemsim [--seed N] [--drop P] [--corrupt P] [--inject P] [--time S]
//            [--link DIR] [--clock FILE] --line NUMBER[,busy][,noanswer]
//            [,nodialtone][,numeric][,rate=BPS] ...
//
// --clock FILE keeps a line clock in the file's first 8 bytes (native
// milliseconds, for the far ends to map and time their waits on): it
// follows the real clock while this program runs and a probe pair of
// terminals carries its bytes promptly, and stands still while either is
// held, so a far end's wait for an answer never runs out while the answer
// could not yet come.
//
// Prints "NUMBER PATH" for every line (with --link, DIR/NUMBER is a link to
// the device).  Commands: AT with Z E Q V X M Sn=v Sn? A D(T|P)number H O
// and &-settings (accepted and ignored); results in words or digits.
// Faults (drop, corrupt, inject: probabilities a byte) hit data mode only.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "faults.h"
#include "platform/file.h"
#include "platform/serialdev.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

enum Result { RES_OK = 0, RES_CONNECT = 1, RES_RING = 2, RES_NOCARRIER = 3, RES_ERROR = 4, RES_NODIALTONE = 6,
              RES_BUSY = 7, RES_NOANSWER = 8 };

struct Line {
    std::string number, path;
    int master = -1, keep = -1;
    bool busy = false, noanswer = false, nodialtone = false, numeric = false;
    uint32_t rate = 9600;
    // Settings.
    bool echo = true, quiet = false, verbose = true;
    int xlevel = 4;
    int s[32] = {};
    // State.
    enum { COMMAND, DIALLING, RINGING, ONLINE } state = COMMAND;
    bool datamode = false;      // online and not escaped
    int peer = -1;              // the other line of the call (or the one dialling)
    std::string command;        // command line being typed
    Clock::time_point due{};    // next ring, or the no-answer time
    int rings = 0;
    // Escape: when the last byte came, and pluses since silence.
    Clock::time_point lastbyte{};
    int pluses = 0;
    Clock::time_point plusend{};
};

// The line clock: its mapped count, the probe pair (a byte each way a
// pass) and the probe bytes still on their way.
struct LineClock {
    uint64_t* ms = nullptr;
    int master = -1, slave = -1;
    int due = 0;
    uint64_t us = 0;
    Clock::time_point sent{};
};
// At most this much a pass moves the clock (a held pass counts no more).
constexpr auto CLOCK_STEP = std::chrono::milliseconds(10);
// How often a probe goes out.
constexpr auto CLOCK_PASS = std::chrono::milliseconds(1);

std::vector<Line> lines;
linkfaults::Faults faults;
linkfaults::Random rnd;

void defaults(Line& l)
{
    l.echo = true;
    l.quiet = false;
    l.verbose = !l.numeric;
    l.xlevel = 4;
    std::memset(l.s, 0, sizeof l.s);
    l.s[2] = '+';
    l.s[7] = 60;
    l.s[12] = 50;   // guard time in 1/50 s
}

void put(Line& l, const std::string& bytes)
{
    size_t done = 0;
    for (int tries = 0; done < bytes.size() && tries < 1000; ++tries) {
        long n = plat::serialdev_write(l.master, bytes.data() + done, bytes.size() - done);
        if (n < 0)
            return;
        done += (size_t)n;
    }
}

void result(Line& l, Result r)
{
    if (l.quiet)
        return;
    static const char* words[] = {"OK", "CONNECT", "RING", "NO CARRIER", "ERROR", "", "NO DIALTONE", "BUSY",
                                  "NO ANSWER"};
    if (r == RES_CONNECT && l.xlevel > 0) {
        // CONNECT with the rate: numeric 13 for 9600, 10 for 2400, 5 for
        // 1200, 25 for 14400, 107 for 28800, else 1.
        int code = l.rate == 9600 ? 13 : l.rate == 2400 ? 10 : l.rate == 1200 ? 5 : l.rate == 14400 ? 25
                 : l.rate == 28800 ? 107 : 1;
        put(l, l.verbose ? "\r\nCONNECT " + std::to_string(l.rate) + "\r\n" : std::to_string(code) + "\r");
        return;
    }
    put(l, l.verbose ? std::string("\r\n") + words[r] + "\r\n" : std::to_string((int)r) + "\r");
}

Line* find(const std::string& number)
{
    for (Line& l : lines)
        if (l.number == number)
            return &l;
    return nullptr;
}

int indexof(const Line& l)
{
    return (int)(&l - lines.data());
}

void idle(Line& l)
{
    l.state = Line::COMMAND;
    l.datamode = false;
    l.peer = -1;
    l.rings = 0;
}

// Ends a call from one side: the other side hears NO CARRIER.
void hangup(Line& l)
{
    if (l.peer >= 0) {
        Line& o = lines[(size_t)l.peer];
        if (o.peer == indexof(l)) {
            bool heard = o.state == Line::ONLINE || o.state == Line::DIALLING;
            idle(o);
            if (heard)
                result(o, RES_NOCARRIER);
        }
    }
    idle(l);
}

void connect(Line& caller, Line& callee)
{
    for (Line* l : {&caller, &callee}) {
        l->state = Line::ONLINE;
        l->datamode = true;
        l->lastbyte = Clock::now();
        l->pluses = 0;
    }
    caller.peer = indexof(callee);
    callee.peer = indexof(caller);
    result(callee, RES_CONNECT);
    result(caller, RES_CONNECT);
}

// Dials: the result comes later (ring, answer, busy, no answer).
Result dial(Line& l, const std::string& number)
{
    if (l.nodialtone)
        return RES_NODIALTONE;
    Line* o = find(number);
    if (!o || o == &l || o->busy || o->state != Line::COMMAND)
        return RES_BUSY;
    l.state = Line::DIALLING;
    l.peer = indexof(*o);
    l.due = Clock::now() + (o->noanswer ? milliseconds(2000) : milliseconds(1000L * (l.s[7] ? l.s[7] : 60)));
    o->state = Line::RINGING;
    o->peer = indexof(l);
    o->rings = 0;
    o->due = Clock::now();
    return RES_OK;
}

// Runs one command line (without AT); the result to give, or -1 for none.
int execute(Line& l, const std::string& cmd)
{
    size_t i = 0;
    auto number = [&]() {
        int v = 0;
        while (i < cmd.size() && isdigit((unsigned char)cmd[i]))
            v = v * 10 + (cmd[i++] - '0');
        return v;
    };
    while (i < cmd.size()) {
        char c = (char)toupper((unsigned char)cmd[i++]);
        switch (c) {
        case ' ':
            break;
        case 'Z':
            number();
            defaults(l);
            if (l.state != Line::COMMAND)
                hangup(l);
            break;
        case 'E': l.echo = number() != 0; break;
        case 'Q': l.quiet = number() != 0; break;
        case 'V': l.verbose = number() != 0; break;
        case 'X': l.xlevel = number(); break;
        case 'M': number(); break;
        case 'L': number(); break;
        case '&': if (i < cmd.size()) ++i; number(); break;
        case 'S': {
            int reg = number();
            if (reg < 0 || reg >= 32 || i >= cmd.size())
                return RES_ERROR;
            if (cmd[i] == '=') {
                ++i;
                l.s[reg] = number();
            } else if (cmd[i] == '?') {
                ++i;
                char text[16];
                std::snprintf(text, sizeof text, "\r\n%03d\r\n", l.s[reg]);
                put(l, text);
            } else {
                return RES_ERROR;
            }
            break;
        }
        case 'H':
            // A call still ringing in is not this line's to drop.
            number();
            if (l.state != Line::RINGING)
                hangup(l);
            break;
        case 'A':
            if (l.state != Line::RINGING)
                return RES_NOCARRIER;
            connect(lines[(size_t)l.peer], l);
            return -1;
        case 'O':
            number();
            if (l.state != Line::ONLINE)
                return RES_NOCARRIER;
            l.datamode = true;
            result(l, RES_CONNECT);
            return -1;
        case 'D': {
            std::string digits;
            for (; i < cmd.size(); ++i) {
                char d = (char)toupper((unsigned char)cmd[i]);
                if (isdigit((unsigned char)d) || d == '*' || d == '#')
                    digits += d;
                else if (d != 'T' && d != 'P' && d != ',' && d != ' ' && d != '-' && d != 'W')
                    return RES_ERROR;
            }
            if (l.state != Line::COMMAND)
                return RES_ERROR;
            Result r = dial(l, digits);
            return r == RES_OK ? -1 : r;
        }
        default:
            return RES_ERROR;
        }
    }
    return RES_OK;
}

// A byte in command mode: echo, line editing, a command at carriage return.
void commandbyte(Line& l, uint8_t b)
{
    if (l.echo)
        put(l, std::string(1, (char)b));
    if (b == '\n')
        return;
    if (b == 8 || b == 127) {
        if (!l.command.empty())
            l.command.pop_back();
        return;
    }
    if (b != '\r') {
        if (l.command.size() < 80)
            l.command += (char)b;
        return;
    }
    std::string cmd = l.command;
    l.command.clear();
    if (cmd.size() < 2 || toupper((unsigned char)cmd[0]) != 'A' || toupper((unsigned char)cmd[1]) != 'T')
        return;
    int r = execute(l, cmd.substr(2));
    if (r >= 0)
        result(l, (Result)r);
}

milliseconds guard(const Line& l)
{
    return milliseconds(l.s[12] * 20);
}

// A byte in data mode: to the other line (with faults); "+++" watched.
void databyte(Line& l, uint8_t b, Clock::time_point now)
{
    if (b == (uint8_t)l.s[2] && (l.pluses > 0 || now - l.lastbyte >= guard(l)) && l.pluses < 3) {
        ++l.pluses;
        l.plusend = now;
    } else {
        l.pluses = 0;
    }
    l.lastbyte = now;
    if (l.peer >= 0) {
        Line& o = lines[(size_t)l.peer];
        if (o.datamode)
            put(o, faults.apply(rnd, b));
    }
}

void timers(Line& l, Clock::time_point now)
{
    if (l.state == Line::RINGING && now >= l.due) {
        ++l.rings;
        result(l, RES_RING);
        l.due = now + milliseconds(2000);
        if (l.s[0] > 0 && l.rings >= l.s[0])
            connect(lines[(size_t)l.peer], l);
    }
    if (l.state == Line::DIALLING && now >= l.due) {
        Line& o = lines[(size_t)l.peer];
        if (o.peer == indexof(l))
            idle(o);
        idle(l);
        result(l, RES_NOANSWER);
    }
    if (l.datamode && l.pluses == 3 && now - l.plusend >= guard(l)) {
        l.datamode = false;
        l.pluses = 0;
        result(l, RES_OK);
    }
}

void serve(Line& l, Clock::time_point now)
{
    uint8_t buf[1024];
    long n;
    while ((n = plat::serialdev_read(l.master, buf, sizeof buf)) > 0)
        for (long i = 0; i < n; ++i) {
            if (l.datamode)
                databyte(l, buf[i], now);
            else
                commandbyte(l, buf[i]);
        }
}

bool startclock(LineClock& c, const std::string& path)
{
    int fd = plat::hcreate(path, true, true, plat::DISP_CREATE_ALWAYS);
    const uint64_t zero = 0;
    if (fd < 0 || plat::hwrite(fd, &zero, sizeof zero) != (int64_t)sizeof zero) {
        if (fd >= 0)
            plat::hclose(fd);
        return false;
    }
    c.ms = (uint64_t*)plat::hmap(fd, sizeof zero, true);
    plat::hclose(fd);
    std::string probe;
    return c.ms && plat::pty_openpair(&c.master, &probe, &c.slave);
}

// Takes the probe bytes that came back; once both came, the time since
// they went out (at most a step) moves the clock, and new ones go out.
void clockpass(LineClock& c, Clock::time_point now)
{
    uint8_t b[64];
    for (int fd : {c.master, c.slave})
        for (long n; (n = plat::serialdev_read(fd, b, sizeof b)) > 0;)
            c.due -= (int)n;
    if (c.due > 0 || now - c.sent < CLOCK_PASS)
        return;
    if (c.sent != Clock::time_point{}) {
        c.us += (uint64_t)std::chrono::duration_cast<std::chrono::microseconds>(std::min<Clock::duration>(
                                                                                   now - c.sent, CLOCK_STEP))
                    .count();
        std::atomic_ref<uint64_t>(*c.ms).store(c.us / 1000);
    }
    c.sent = now;
    c.due = (int)(plat::serialdev_write(c.master, "p", 1) + plat::serialdev_write(c.slave, "p", 1));
}

[[noreturn]] void usage()
{
    std::fprintf(stderr, "usage: modemsim [--seed N] [--drop P] [--corrupt P] [--inject P] [--time S]\n"
                         "                [--link DIR] [--clock FILE]\n"
                         "                --line NUMBER[,busy][,noanswer][,nodialtone][,numeric][,rate=BPS] ...\n");
    std::exit(2);
}

Line parseline(const std::string& arg)
{
    Line l;
    size_t at = arg.find(',');
    l.number = arg.substr(0, at);
    while (at != std::string::npos) {
        size_t next = arg.find(',', at + 1);
        std::string knob = arg.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
        if (knob == "busy")
            l.busy = true;
        else if (knob == "noanswer")
            l.noanswer = true;
        else if (knob == "nodialtone")
            l.nodialtone = true;
        else if (knob == "numeric")
            l.numeric = true;
        else if (knob.rfind("rate=", 0) == 0)
            l.rate = (uint32_t)std::strtoul(knob.c_str() + 5, nullptr, 10);
        else
            usage();
        at = next;
    }
    if (l.number.empty())
        usage();
    return l;
}

} // namespace

int main(int argc, char** argv)
{
    double seconds = 0;
    std::string linkdir, clockfile;
    uint64_t seed = 1;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc)
            usage();
        const char* v = argv[++i];
        if (a == "--seed")
            seed = std::strtoull(v, nullptr, 10);
        else if (a == "--drop")
            faults.drop = std::atof(v);
        else if (a == "--corrupt")
            faults.corrupt = std::atof(v);
        else if (a == "--inject")
            faults.inject = std::atof(v);
        else if (a == "--time")
            seconds = std::atof(v);
        else if (a == "--link")
            linkdir = v;
        else if (a == "--clock")
            clockfile = v;
        else if (a == "--line")
            lines.push_back(parseline(v));
        else
            usage();
    }
    // The probe pair takes two of the wait's places.
    if (lines.empty() || (int)lines.size() > plat::SERIALDEV_MAXWAIT - (clockfile.empty() ? 0 : 2))
        usage();
    rnd.s = seed ? seed : 1;
    LineClock clock;
    if (!clockfile.empty() && !startclock(clock, clockfile)) {
        std::fprintf(stderr, "modemsim: no line clock in %s\n", clockfile.c_str());
        return 1;
    }
    for (Line& l : lines) {
        defaults(l);
        if (!plat::pty_openpair(&l.master, &l.path, &l.keep)) {
            std::fprintf(stderr, "modemsim: no pseudo-terminals\n");
            return 1;
        }
        if (!linkdir.empty()) {
            std::error_code ec;
            std::string at = linkdir + "/" + l.number;
            std::filesystem::remove(at, ec);
            std::filesystem::create_symlink(l.path, at, ec);
        }
        std::printf("%s %s\n", l.number.c_str(), l.path.c_str());
    }
    std::fflush(stdout);

    int waker = plat::waker_create();
    Clock::time_point end = Clock::now() + milliseconds((int64_t)(seconds * 1000));
    while (seconds <= 0 || Clock::now() < end) {
        int fds[plat::SERIALDEV_MAXWAIT], want[plat::SERIALDEV_MAXWAIT], ready[plat::SERIALDEV_MAXWAIT];
        int n = 0;
        for (const Line& l : lines) {
            fds[n] = l.master;
            want[n++] = 1;
        }
        if (clock.ms) {
            for (int fd : {clock.master, clock.slave}) {
                fds[n] = fd;
                want[n++] = 1;
            }
        }
        plat::serialdev_wait(waker, n, fds, want, ready, clock.ms ? 1 : 20);
        Clock::time_point now = Clock::now();
        for (Line& l : lines) {
            serve(l, now);
            timers(l, now);
        }
        // After the lines: what came before this pass is answered before
        // the clock moves.
        if (clock.ms)
            clockpass(clock, now);
    }
    return 0;
}
