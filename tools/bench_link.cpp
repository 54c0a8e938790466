// bench_link: the packet layers' figures (Google Benchmark; run by hand on
// a release build, make bench-link).  Two reliable connections over the
// in-memory test link on one thread, with a serial cable's reloads, the
// ticks stepped as fast as they go:
//   - 250-byte payloads through the pair (both ends' work: framing, checks,
//     window, acknowledgements, delivery), beside a plain copy of the bytes;
//   - one payload's round trip: sent, delivered and its acknowledgement
//     back at the sender (in ticks, and the work it takes);
//   - an idle pair's processing tick;
//   - the same payloads through an unreliable pair, and one payload's
//     delivery (sent until taken by the receiver).
//
//   bench_link [--check] [benchmark flags]
//
// --check exits 1 below 20 MB/s of delivered payload or at 2 us or more
// for an idle connection's tick.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "cmn/memstd.h"
#include "cmn/pktrel.h"
#include "cmn/pktunrel.h"
#include "bench_link_serial.h"
#include "testlink.h"

namespace {

constexpr int32_t PAYLOAD = 250;

int64_t g_delivered;

int receive(PKTCONN*, const void*, int32_t n)
{
    g_delivered += n;
    return 1;
}

// An open pair on a fresh link; closed by its destructor.
struct Pair {
    TestLink* link;
    PKTCONN a{}, b{};
    bool open = false;
    explicit Pair(bool datagram, const PacketLayer* layer = &reliablepacketlayer)
    {
        static bool ready = false;
        if (!ready) {
            initmemdefault();
            testlink_stepper(1);
            ready = true;
        }
        link = testlink_create(datagram);
        for (PKTCONN* c : {&a, &b}) {
            testlink_attach(c, testlink_end(link, c == &b));
            setlinkreloads(c, LINK_SERIAL);
            c->receivehook = receive;
        }
        open = testlink_openpair(&a, &b, layer, PAYLOAD, 6);
    }
    ~Pair()
    {
        closeconnection(&a);
        closeconnection(&b);
        testlink_destroy(link);
    }
};

void BM_ReliablePair(benchmark::State& state)
{
    Pair pair(state.range(0) != 0);
    if (!pair.open) {
        state.SkipWithError("the pair did not open");
        return;
    }
    uint8_t data[PAYLOAD];
    memset(data, 0x5A, sizeof data);
    int64_t sent = 0;
    g_delivered = 0;
    for (auto _ : state) {
        while (!sendconnection(&pair.a, data, PAYLOAD))
            testlink_tick();
        sent += PAYLOAD;
    }
    for (int t = 0; g_delivered < sent && t < 100000; t++)
        testlink_tick();
    state.SetBytesProcessed(g_delivered);
}
BENCHMARK(BM_ReliablePair)->Arg(0)->Arg(1)->ArgName("datagram")->Unit(benchmark::kMicrosecond);

void BM_PlainCopy(benchmark::State& state)
{
    std::vector<uint8_t> ring(1 << 16), data(PAYLOAD, 0x5A);
    size_t at = 0;
    for (auto _ : state) {
        memcpy(ring.data() + at, data.data(), PAYLOAD);
        benchmark::DoNotOptimize(ring.data());
        at = (at + 256) % ring.size();
    }
    state.SetBytesProcessed(state.iterations() * PAYLOAD);
}
BENCHMARK(BM_PlainCopy);

void BM_RoundTrip(benchmark::State& state)
{
    Pair pair(false);
    uint8_t data[PAYLOAD] = {};
    int64_t ticks = 0;
    for (auto _ : state) {
        int64_t before = g_delivered;
        sendconnection(&pair.a, data, PAYLOAD);
        // Delivered, and the sender has its buffer back.
        while (g_delivered == before || packetsinflight(&pair.a)) {
            testlink_tick();
            ticks++;
        }
    }
    state.counters["ticks"] = benchmark::Counter((double)ticks, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RoundTrip)->Unit(benchmark::kMicrosecond);

void BM_IdleTick(benchmark::State& state)
{
    Pair pair(false);
    for (auto _ : state)
        testlink_tick();
    state.counters["connections"] = 2;
}
BENCHMARK(BM_IdleTick);

// The unreliable layer: nothing held for resending, nothing acknowledged.
void BM_UnreliablePair(benchmark::State& state)
{
    Pair pair(state.range(0) != 0, &unreliablepacketlayer);
    if (!pair.open) {
        state.SkipWithError("the pair did not open");
        return;
    }
    uint8_t data[PAYLOAD];
    memset(data, 0x5A, sizeof data);
    g_delivered = 0;
    // A tick after every window's worth of sends, as the reliable pair
    // ticks when its window is full; then until the link is empty.
    int64_t sent = 0;
    for (auto _ : state) {
        sendconnection(&pair.a, data, PAYLOAD);
        if (++sent % 31 == 0)
            testlink_tick();
    }
    for (int t = 0; testlink_waiting(testlink_end(pair.link, 1)) > 0 && t < 100000; t++)
        testlink_tick();
    state.SetBytesProcessed(g_delivered);
}
BENCHMARK(BM_UnreliablePair)->Arg(0)->Arg(1)->ArgName("datagram")->Unit(benchmark::kMicrosecond);

void BM_UnreliableDelivery(benchmark::State& state)
{
    Pair pair(false, &unreliablepacketlayer);
    uint8_t data[PAYLOAD] = {};
    int64_t ticks = 0;
    for (auto _ : state) {
        int64_t before = g_delivered;
        sendconnection(&pair.a, data, PAYLOAD);
        while (g_delivered == before) {
            testlink_tick();
            ticks++;
        }
    }
    state.counters["ticks"] = benchmark::Counter((double)ticks, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_UnreliableDelivery)->Unit(benchmark::kMicrosecond);

// The figures a check looks at, by benchmark name.
struct Figures : benchmark::ConsoleReporter {
    std::map<std::string, double> mbs, us, ticks;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.error_occurred || r.run_type != Run::RT_Iteration)
                continue;
            std::string name = r.benchmark_name();
            auto bps = r.counters.find("bytes_per_second");
            if (bps != r.counters.end())
                mbs[name] = std::max(mbs[name], (double)bps->second / 1e6);
            auto tk = r.counters.find("ticks");
            if (tk != r.counters.end())
                ticks[name] = (double)tk->second;
            double t = r.GetAdjustedRealTime() * 1e6 / benchmark::GetTimeUnitMultiplier(r.time_unit);
            us[name] = us.count(name) ? std::min(us[name], t) : t;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

bool report(Figures& f, bool check)
{
    double stream = f.mbs["BM_ReliablePair/datagram:0"], datagram = f.mbs["BM_ReliablePair/datagram:1"];
    double copy = f.mbs["BM_PlainCopy"], idle = f.us["BM_IdleTick"] / 2;
    printf("\nreliable pair, 250-byte payloads: %.1f MB/s on a stream, %.1f MB/s as datagrams "
           "(a plain copy: %.0f MB/s; target 20)\n",
           stream, datagram, copy);
    printf("round trip of one payload and its acknowledgement: %.1f us of work, %.1f ticks\n", f.us["BM_RoundTrip"],
           f.ticks["BM_RoundTrip"]);
    printf("unreliable pair, 250-byte payloads: %.1f MB/s on a stream, %.1f MB/s as datagrams; one payload's "
           "delivery: %.1f us of work, %.1f ticks\n",
           f.mbs["BM_UnreliablePair/datagram:0"], f.mbs["BM_UnreliablePair/datagram:1"],
           f.us["BM_UnreliableDelivery"], f.ticks["BM_UnreliableDelivery"]);
    printf("an idle connection's processing tick: %.3f us (target under 2)\n", idle);
    TestLink* links[2] = {testlink_create(false), testlink_create(true)};
    printf("work area for 250-byte payloads and window bits 6: %d bytes on a stream, %d as datagrams\n",
           openpacketconnection(nullptr, testlink_ops(links[0]), PAYLOAD, 6),
           openpacketconnection(nullptr, testlink_ops(links[1]), PAYLOAD, 6));
    for (TestLink* l : links)
        testlink_destroy(l);
    if (!check)
        return true;
    bool ok = stream >= 20 && datagram >= 20 && idle < 2;
    printf("%s\n", ok ? "bench-link: targets met" : "bench-link: a target was missed");
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    bool check = false;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (!strcmp(argv[i], "--check"))
            check = true;
        else
            args.push_back(argv[i]);
    }
    int n = (int)args.size();
    args.push_back(nullptr);
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data()))
        return 2;
    Figures figures;
    benchmark::RunSpecifiedBenchmarks(&figures);
    benchmark::Shutdown();
    bool ok = report(figures, check);
    testlink_stepper(0);
    ok = benchserialleg(argv[0], check) && ok;
    return ok ? 0 : 1;
}
