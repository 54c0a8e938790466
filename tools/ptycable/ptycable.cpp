// ptycable: a null-modem cable between two pseudo-terminals.  Two pty pairs
// whose masters are relayed both ways; the two device paths are printed
// (one a line) or linked at the given paths.  Faults are seeded: bytes
// dropped, corrupted (one bit flipped) or injected (a random byte put in
// front), a fixed delay, and pacing at a bit rate (ten bits a byte).
//
//   ptycable [--seed N] [--drop P] [--corrupt P] [--inject P] [--delay MS]
//            [--rate BPS] [--time S] [--link PATH_A PATH_B] [--tap PATH]
//
// P are probabilities a byte (0.01 is 1 %).  Runs until killed, or for S
// seconds.  --tap PATH: a third pseudo-terminal linked at PATH; what is
// written to it goes onto the cable both ways, past the faults, when a
// direction is idle (so it lands between the relayed writes more often
// than inside one; pktforge --serial PATH sends forged packets so).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <thread>

#include "faults.h"
#include "platform/serialdev.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    uint64_t seed = 1;
    linkfaults::Faults faults;
    int delayms = 0;
    uint32_t rate = 0;
    double seconds = 0;
    std::string linka, linkb;
    std::string tap;
};

struct Byte {
    Clock::time_point due;
    uint8_t value;
};

// One direction: bytes read from one master wait here until due.
struct Lane {
    int from, to;
    std::deque<Byte> queue;
    Clock::time_point lastdue{};
    std::string tapped;         // tap bytes waiting for an idle moment
};

void usage()
{
    std::fprintf(stderr, "usage: ptycable [--seed N] [--drop P] [--corrupt P] [--inject P] [--delay MS]\n"
                         "                [--rate BPS] [--time S] [--link PATH_A PATH_B] [--tap PATH]\n");
    std::exit(2);
}

Options parse(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc)
                usage();
            return argv[++i];
        };
        if (a == "--seed")
            o.seed = std::strtoull(value(), nullptr, 10);
        else if (a == "--drop")
            o.faults.drop = std::atof(value());
        else if (a == "--corrupt")
            o.faults.corrupt = std::atof(value());
        else if (a == "--inject")
            o.faults.inject = std::atof(value());
        else if (a == "--delay")
            o.delayms = std::atoi(value());
        else if (a == "--rate")
            o.rate = (uint32_t)std::strtoul(value(), nullptr, 10);
        else if (a == "--time")
            o.seconds = std::atof(value());
        else if (a == "--link") {
            o.linka = value();
            o.linkb = value();
        } else if (a == "--tap")
            o.tap = value();
        else
            usage();
    }
    if (o.seed == 0)
        o.seed = 1;
    return o;
}

// Queues one byte, paced after the lane's last one.
void enqueue(Lane& lane, const Options& o, uint8_t v, Clock::time_point now)
{
    Clock::time_point due = now + std::chrono::milliseconds(o.delayms);
    if (o.rate) {
        auto bytetime = std::chrono::nanoseconds(10'000'000'000LL / o.rate);
        if (due < lane.lastdue + bytetime)
            due = lane.lastdue + bytetime;
    }
    lane.lastdue = due;
    lane.queue.push_back({due, v});
}

void take(Lane& lane, const Options& o, linkfaults::Random& rnd, Clock::time_point now)
{
    uint8_t buf[4096];
    while (lane.queue.size() < 65536) {
        long n = plat::serialdev_read(lane.from, buf, sizeof buf);
        if (n <= 0)
            return;
        for (long i = 0; i < n; ++i)
            for (char v : o.faults.apply(rnd, buf[i]))
                enqueue(lane, o, (uint8_t)v, now);
    }
}

// What was written to the tap waits on both lanes; a lane takes it on
// when nothing of its own waits.
void tapped(int tap, Lane* lanes, const Options& o, Clock::time_point now)
{
    uint8_t buf[4096];
    while (lanes[0].tapped.size() < 65536 && lanes[1].tapped.size() < 65536) {
        long n = plat::serialdev_read(tap, buf, sizeof buf);
        if (n <= 0)
            break;
        for (int i = 0; i < 2; ++i)
            lanes[i].tapped.append(reinterpret_cast<const char*>(buf), (size_t)n);
    }
    for (int i = 0; i < 2; ++i) {
        if (!lanes[i].queue.empty())
            continue;
        for (char v : lanes[i].tapped)
            enqueue(lanes[i], o, (uint8_t)v, now);
        lanes[i].tapped.clear();
    }
}

void give(Lane& lane, Clock::time_point now)
{
    uint8_t buf[4096];
    size_t n = 0;
    while (n < sizeof buf && n < lane.queue.size() && lane.queue[n].due <= now) {
        buf[n] = lane.queue[n].value;
        ++n;
    }
    if (n == 0)
        return;
    long put = plat::serialdev_write(lane.to, buf, n);
    for (long i = 0; i < put; ++i)
        lane.queue.pop_front();
}

void link(const std::string& at, const std::string& target)
{
    std::error_code ec;
    std::filesystem::remove(at, ec);
    std::filesystem::create_symlink(target, at, ec);
    if (ec) {
        std::fprintf(stderr, "ptycable: cannot link %s: %s\n", at.c_str(), ec.message().c_str());
        std::exit(1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    Options o = parse(argc, argv);
    int ma, mb, ka, kb;
    std::string pa, pb;
    if (!plat::pty_openpair(&ma, &pa, &ka) || !plat::pty_openpair(&mb, &pb, &kb)) {
        std::fprintf(stderr, "ptycable: no pseudo-terminals\n");
        return 1;
    }
    if (!o.linka.empty()) {
        link(o.linka, pa);
        link(o.linkb, pb);
    }
    int mt = -1, kt = -1;
    std::string pt;
    if (!o.tap.empty()) {
        if (!plat::pty_openpair(&mt, &pt, &kt)) {
            std::fprintf(stderr, "ptycable: no pseudo-terminal for the tap\n");
            return 1;
        }
        link(o.tap, pt);
    }
    std::printf("%s\n%s\n", pa.c_str(), pb.c_str());
    std::fflush(stdout);

    linkfaults::Random rnd{o.seed};
    Lane lanes[2] = {{ma, mb, {}, {}, {}}, {mb, ma, {}, {}, {}}};
    int waker = plat::waker_create();
    Clock::time_point end = Clock::now() + std::chrono::milliseconds((int64_t)(o.seconds * 1000));
    for (;;) {
        Clock::time_point now = Clock::now();
        if (o.seconds > 0 && now >= end)
            break;
        int fds[3] = {ma, mb, mt}, want[3] = {0, 0, 1}, ready[3];
        int timeout = 50;
        for (int i = 0; i < 2; ++i)
            take(lanes[i], o, rnd, now);
        if (mt >= 0)
            tapped(mt, lanes, o, now);
        for (int i = 0; i < 2; ++i)
            give(lanes[i], now);
        for (int i = 0; i < 2; ++i) {
            const Lane& in = lanes[i];          // reads fds[i]
            const Lane& out = lanes[1 - i];     // writes fds[i]
            want[i] = in.queue.size() < 65536 ? 1 : 0;
            if (!out.queue.empty()) {
                // Woken for writing only once a byte is due; until then a
                // sleep rounded up, never a spin through the last
                // millisecond (which starves the peers on a busy machine).
                auto wait = std::chrono::duration_cast<std::chrono::microseconds>(out.queue.front().due - now);
                if (wait.count() <= 0)
                    want[i] |= 2, timeout = 1;
                else if ((wait.count() + 999) / 1000 < timeout)
                    timeout = (int)((wait.count() + 999) / 1000);
            }
        }
        plat::serialdev_wait(waker, mt >= 0 ? 3 : 2, fds, want, ready, timeout);
    }
    for (const std::string& p : {o.linka, o.linkb, o.tap})
        if (!p.empty())
            std::filesystem::remove(p);
    return 0;
}
