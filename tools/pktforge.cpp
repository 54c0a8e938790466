// pktforge: a sender of forged and malformed datagrams, from its own
// address, at the game sockets of running machines (the IPX transport's
// UDP form: a 32-bit tag, then the payload).  Every round it sends each
// target the whole set: packets with bad checks, wrong and over-long
// sizes, out-of-range lengths, controls, kinds, senders, positions and
// sync values, unknown lobby tags, known tags of the wrong size, lobby
// messages only a member may send, short and tag-0 datagrams, and the
// same sealed frames again and again (replayed old frames); and a broken
// SAP query to port 1106 of every target address.  Nothing it sends is a
// well-formed lobby message a machine could act on: it tests refusal, not
// the lobby's trust.
//
//   pktforge --from IP [--to IP:PORT]... [--targets FILE]... [--seconds S]
//            [--every MS] [--list]
//   pktforge --serial PATH [--seconds S] [--every MS]
//
// --targets FILE: more targets, read again every round: lines "IP:PORT"
// or "socket IP:PORT" (linkpeer's output, so its sockets are fired at as
// they open); other lines are skipped.  --serial PATH: the cable's byte
// stream instead, written to a device (ptycable --tap PATH puts it on the
// cable both ways): packets with bad checks, lengths above the payload,
// unknown controls and bytes without a start.  A sealed packet with a
// sequence number would be taken as the real one on a cable, so none is
// sent there: the cable has no sender to tell apart.  --list prints both
// sets' names and sizes and sends nothing.  Runs S seconds (10) or until
// SIGTERM, then prints what it sent ("pktforge sent N datagrams to M
// sockets"); exit 0, 1 on a usage error, no socket or device of its own,
// or no target.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "cmn/memcopy.h"
#include "cmn/net.h"
#include "cmn/pktlayer.h"
#include "netgame/commstate.h"
#include "platform/serialdev.h"
#include "platform/udp.h"
#include "win/ipx.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

// Set by SIGTERM or SIGINT: the run ends at the next round and reports.
std::atomic<int> g_stop{0};

void stop(int)
{
    g_stop = 1;
}

struct Target {
    plat::Ip4 ip;
    uint16_t port;
};

bool parseip(const std::string& text, plat::Ip4* ip, uint16_t* port)
{
    unsigned a, b, c, d, p = 0;
    char tail = 0;
    const int n = std::sscanf(text.c_str(), "%u.%u.%u.%u:%u%c", &a, &b, &c, &d, &p, &tail);
    if ((port ? n != 5 : n != 4 && n != 5) || a > 255 || b > 255 || c > 255 || d > 255 || p > 65535)
        return false;
    *ip = plat::Ip4{{(uint8_t)a, (uint8_t)b, (uint8_t)c, (uint8_t)d}};
    if (port)
        *port = (uint16_t)p;
    return !port || p != 0;
}

// ---- The forged set ----

struct Forged {
    const char* name;
    Bytes datagram;     // tag included
};

Bytes tagged(const char* tag, const Bytes& payload)
{
    Bytes d(4 + payload.size());
    putbe(d.data(), nettag(tag), 4);
    std::copy(payload.begin(), payload.end(), d.begin() + 4);
    return d;
}

// A reliable-layer packet: sync, length, sequence or control, ack, check.
Bytes reliable(uint8_t seq, const Bytes& payload, bool seal = true)
{
    Bytes p(6 + payload.size(), 0);
    p[0] = PKT_SYNC;
    p[1] = (uint8_t)payload.size();
    p[2] = seq;
    std::copy(payload.begin(), payload.end(), p.begin() + 6);
    pktseal(p.data(), (int32_t)p.size(), 4);
    if (!seal)
        p[4] ^= 0x5A;
    return p;
}

// An unreliable-layer packet: sync, length, check.
Bytes unreliable(const Bytes& payload, bool seal = true)
{
    Bytes p(4 + payload.size(), 0);
    p[0] = PKT_SYNC;
    p[1] = (uint8_t)payload.size();
    std::copy(payload.begin(), payload.end(), p.begin() + 4);
    pktseal(p.data(), (int32_t)p.size(), 2);
    if (!seal)
        p[2] ^= 0x5A;
    return p;
}

// A network session packet with its head; 'at' and 'value' set one
// little-endian word of it (at 0: none).
Bytes session(int position, int kind, int sender, int at = 0, uint32_t value = 0, int code = -1)
{
    Bytes p(COMM_NETPACKET, 0);
    p[0] = packethead(position, kind, sender);
    if (code >= 0)
        p[4] = (uint8_t)code;
    if (at)
        putle(p.data() + at, value, 4);
    return p;
}

// Bytes without a packet start among them.
Bytes junk(size_t n, uint8_t seed)
{
    Bytes b(n);
    for (size_t i = 0; i < n; i++) {
        b[i] = (uint8_t)(seed + i * 37);
        if (b[i] == PKT_SYNC)
            b[i] = 0x7E;
    }
    return b;
}

std::vector<Forged> forgedset()
{
    std::vector<Forged> f;
    auto add = [&](const char* name, Bytes d) { f.push_back({name, std::move(d)}); };
    const Bytes input = session(0, KIND_INPUT, 1);
    add("bad check, reliable", tagged("dat", reliable(1, input, false)));
    add("bad check, unreliable", tagged("dat", unreliable(input, false)));
    Bytes longer = reliable(1, junk(40, 1));
    longer[1] = 10;     // says 10, carries 40
    add("length shorter than the packet", tagged("dat", longer));
    Bytes shorter = reliable(1, junk(40, 2));
    shorter.resize(20);     // says 40, carries 14
    add("packet cut short", tagged("dat", shorter));
    Bytes above = reliable(1, junk(40, 3));
    above[1] = 253;
    add("length above the payload", tagged("dat", above));
    add("over-long datagram", tagged("dat", junk(IPX_MAXDATA + 40, 4)));
    add("no sync byte", tagged("dat", junk(30, 5)));
    add("unknown control", tagged("dat", reliable(0x93, {})));
    add("kind 7", tagged("dat", reliable(2, session(0, 7, 1))));
    add("kind 0", tagged("dat", reliable(3, session(0, 0, 1))));
    add("sender 5", tagged("dat", reliable(4, session(POS_WHOLE, KIND_MESSAGE, 5, 2, 4))));
    add("control code 9", tagged("dat", reliable(5, session(0, KIND_CONTROL, 1, 0, 0, 9))));
    add("sync value 0", tagged("dat", reliable(6, session(0, KIND_CONTROL, 1, 8, 0, CTL_SYNC))));
    add("sync value 40", tagged("dat", reliable(7, session(0, KIND_CONTROL, 1, 8, 40, CTL_SYNC))));
    add("machine number 9", tagged("dat", reliable(8, session(0, KIND_CONTROL, 0, 8, 9, CTL_NUMBER))));
    add("input at the wrong position", tagged("dat", reliable(9, session(3, KIND_INPUT, 2))));
    add("block longer than 64 KiB", tagged("dat", reliable(10, session(POS_FIRST, KIND_DATA, 1, 12, 70000))));
    add("session packet cut short", tagged("dat", unreliable(Bytes(input.begin(), input.begin() + 30))));
    // The same sealed frames every round.
    add("replayed frame 1", tagged("dat", reliable(1, input)));
    add("replayed frame 2", tagged("dat", unreliable(session(0, KIND_COMBINED, 0))));
    add("unknown tag", tagged("zzz", junk(16, 6)));
    add("unknown tag, empty", tagged("q!q", {}));
    add("add, wrong size", tagged("add", junk(3, 7)));
    add("rsp, wrong size", tagged("rsp", junk(1, 8)));
    add("dec, wrong size", tagged("dec", {}));
    add("req, wrong size", tagged("req", junk(12, 9)));
    add("srv, too short", tagged("srv", junk(8, 10)));
    add("ola from a stranger", tagged("ola", {}));
    add("out from a stranger", tagged("out", {}));
    add("opn, wrong size", tagged("opn", junk(5, 11)));
    add("tag 0", Bytes{0, 0, 0, 0, 1, 2, 3});
    add("short datagram", Bytes{0xB5, 'x'});
    return f;
}

// The cable's set: nothing in it can pass for a packet of the peer's.
std::vector<Forged> serialset()
{
    std::vector<Forged> f;
    auto add = [&](const char* name, Bytes d) { f.push_back({name, std::move(d)}); };
    Bytes record = junk(24, 0x21);
    add("bad check, reliable", reliable(5, record, false));
    add("bad check, unreliable", unreliable(record, false));
    Bytes above = reliable(1, junk(40, 3));
    above[1] = 253;
    add("length above the payload", above);
    Bytes control = reliable(0x93, {});
    control[3] = 0xFF;      // no acknowledgement in it
    pktseal(control.data(), (int32_t)control.size(), 4);
    add("unknown control", control);
    add("no sync byte", junk(30, 5));
    return f;
}

// ---- Sending ----

struct Options {
    plat::Ip4 from{};
    std::vector<Target> targets;
    std::vector<std::string> targetfiles;
    std::string serial;
    int seconds = 10;
    int every = 100;
    bool list = false;
};

[[noreturn]] void usage()
{
    std::fprintf(stderr, "usage: pktforge --from IP [--to IP:PORT]... [--targets FILE]... [--seconds S]"
                         " [--every MS] [--list]\n"
                         "       pktforge --serial PATH [--seconds S] [--every MS]\n");
    std::exit(1);
}

Options parse(int argc, char** argv)
{
    Options o;
    bool from = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                usage();
            return argv[++i];
        };
        if (a == "--from") {
            from = parseip(value(), &o.from, nullptr);
            if (!from)
                usage();
        } else if (a == "--to") {
            Target t{};
            if (!parseip(value(), &t.ip, &t.port))
                usage();
            o.targets.push_back(t);
        } else if (a == "--targets") {
            o.targetfiles.push_back(value());
        } else if (a == "--seconds") {
            o.seconds = std::atoi(value().c_str());
        } else if (a == "--every") {
            o.every = std::max(1, std::atoi(value().c_str()));
        } else if (a == "--serial") {
            o.serial = value();
        } else if (a == "--list") {
            o.list = true;
        } else {
            usage();
        }
    }
    if (!from && !o.list && o.serial.empty())
        usage();
    return o;
}

// The targets given, with the files' lines that name one.
std::vector<Target> targets(const Options& o)
{
    std::vector<Target> all = o.targets;
    for (const std::string& file : o.targetfiles) {
        std::ifstream in(file);
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("socket ", 0) == 0)
                line.erase(0, 7);
            Target t{};
            if (parseip(line, &t.ip, &t.port))
                all.push_back(t);
        }
    }
    return all;
}

// Rounds every 'every' ms until the time is up or a signal came.
template <typename Round>
void rounds(const Options& o, Round round)
{
    const Clock::time_point end = Clock::now() + std::chrono::seconds(o.seconds);
    std::signal(SIGTERM, stop);
    std::signal(SIGINT, stop);
    for (Clock::time_point next = Clock::now(); Clock::now() < end && !g_stop;
         next += std::chrono::milliseconds(o.every)) {
        round();
        std::this_thread::sleep_until(next + std::chrono::milliseconds(o.every));
    }
}

int runserial(const Options& o)
{
    const int fd = plat::serialdev_open(o.serial);
    if (fd < 0) {
        std::fprintf(stderr, "pktforge: cannot open %s\n", o.serial.c_str());
        return 1;
    }
    const std::vector<Forged> set = serialset();
    long sent = 0;
    rounds(o, [&] {
        for (const Forged& f : set)
            sent += plat::serialdev_write(fd, f.datagram.data(), f.datagram.size()) == (long)f.datagram.size();
    });
    plat::serialdev_close(fd);
    std::printf("pktforge sent %ld packets to %s\n", sent, o.serial.c_str());
    return 0;
}

int runnetwork(const Options& o)
{
    char why[160] = "";
    plat::UdpSocket* sock = plat::udp_open(o.from, 0, why, sizeof why);
    if (!sock) {
        std::fprintf(stderr, "pktforge: no socket on %u.%u.%u.%u: %s\n", o.from.b[0], o.from.b[1], o.from.b[2],
                     o.from.b[3], why);
        return 1;
    }
    const std::vector<Forged> set = forgedset();
    const Bytes badsap = {0x00};
    long sent = 0;
    size_t reached = 0;
    rounds(o, [&] {
        const std::vector<Target> all = targets(o);
        reached = std::max(reached, all.size());
        for (const Target& t : all) {
            for (const Forged& f : set)
                sent += plat::udp_sendto(sock, t.ip, t.port, f.datagram.data(), f.datagram.size());
            sent += plat::udp_sendto(sock, t.ip, IPX_SAPSOCKET, badsap.data(), badsap.size());
        }
    });
    plat::udp_close(sock);
    std::printf("pktforge sent %ld datagrams to %zu sockets\n", sent, reached);
    return reached ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const Options o = parse(argc, argv);
    if (o.list) {
        for (auto set : {forgedset, serialset})
            for (const Forged& f : set())
                std::printf("%-8s %-32s %zu bytes\n", set == serialset ? "serial" : "network", f.name,
                            f.datagram.size());
        return 0;
    }
    return o.serial.empty() ? runnetwork(o) : runserial(o);
}
