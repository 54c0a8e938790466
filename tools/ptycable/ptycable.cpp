// ptycable: a null-modem cable between two pseudo-terminals.  Two pty pairs
// whose masters are relayed both ways; the two device paths are printed
// (one a line) or linked at the given paths.  Faults are seeded: bytes
// dropped, corrupted (one bit flipped) or injected (a random byte put in
// front), a fixed delay, and pacing at a bit rate (ten bits a byte).
//
//   ptycable [--seed N] [--drop P] [--corrupt P] [--inject P] [--delay MS]
//            [--rate BPS] [--time S] [--link PATH_A PATH_B]
//
// P are probabilities a byte (0.01 is 1 %).  Runs until killed, or for S
// seconds.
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
};

void usage()
{
    std::fprintf(stderr, "usage: ptycable [--seed N] [--drop P] [--corrupt P] [--inject P] [--delay MS]\n"
                         "                [--rate BPS] [--time S] [--link PATH_A PATH_B]\n");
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
        } else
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
    std::printf("%s\n%s\n", pa.c_str(), pb.c_str());
    std::fflush(stdout);

    linkfaults::Random rnd{o.seed};
    Lane lanes[2] = {{ma, mb, {}, {}}, {mb, ma, {}, {}}};
    int waker = plat::waker_create();
    Clock::time_point end = Clock::now() + std::chrono::milliseconds((int64_t)(o.seconds * 1000));
    for (;;) {
        Clock::time_point now = Clock::now();
        if (o.seconds > 0 && now >= end)
            break;
        int fds[2] = {ma, mb}, want[2], ready[2];
        int timeout = 50;
        for (int i = 0; i < 2; ++i) {
            take(lanes[i], o, rnd, now);
            give(lanes[i], now);
        }
        for (int i = 0; i < 2; ++i) {
            const Lane& in = lanes[i];          // reads fds[i]
            const Lane& out = lanes[1 - i];     // writes fds[i]
            want[i] = in.queue.size() < 65536 ? 1 : 0;
            if (!out.queue.empty()) {
                auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(out.queue.front().due - now);
                if (wait.count() <= 0)
                    want[i] |= 2, timeout = 1;
                else if (wait.count() < timeout)
                    timeout = (int)wait.count();
            }
        }
        plat::serialdev_wait(waker, 2, fds, want, ready, timeout);
    }
    for (const std::string& p : {o.linka, o.linkb})
        if (!p.empty())
            std::filesystem::remove(p);
    return 0;
}
