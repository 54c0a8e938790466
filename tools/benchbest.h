// The benchmarks' --check: each benchmark's best time an iteration over its
// repetitions, collected while the console shows them, and the targets a
// figure must stay within.  Shared by bench_scene (wall time, the frames
// it measures wait for nothing) and bench_frontend (CPU time).
#pragma once
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct BenchFigures : benchmark::ConsoleReporter {
    struct Figure {
        double ms = 1e30;
        std::map<std::string, double> counters;
    };
    std::map<std::string, Figure> runs;
    // The runs that stopped with an error: name and message.
    std::vector<std::string> errors;
    bool cputime;

    explicit BenchFigures(bool cpu) : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular), cputime(cpu) {}

    // With repetitions the console shows their statistics alone.
    void ReportRuns(const std::vector<Run>& report) override
    {
        std::vector<Run> shown;
        for (const Run& r : report)
            if (r.run_type == Run::RT_Aggregate || r.repetitions <= 1)
                shown.push_back(r);
        if (!shown.empty())
            ConsoleReporter::ReportRuns(shown);
        for (const Run& r : report) {
            if (r.error_occurred)
                errors.push_back(r.benchmark_name() + ": " + r.error_message);
            if (r.error_occurred || r.run_type != Run::RT_Iteration)
                continue;
            Figure& f = runs[r.benchmark_name()];
            const double t = cputime ? r.GetAdjustedCPUTime() : r.GetAdjustedRealTime();
            f.ms = std::min(f.ms, t / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e3);
            for (const auto& [name, c] : r.counters)
                f.counters[name] = c.value;
        }
    }
    const Figure* find(const std::string& name) const
    {
        auto it = runs.find(name);
        return it == runs.end() ? nullptr : &it->second;
    }
};

struct BenchTarget {
    const char* name;
    const char* what;
    double ms;
};

// Each target's figure against it; with 'check', false when one is
// missing or above.
inline bool BENCH_checkTargets(const BenchFigures& f, const std::vector<BenchTarget>& targets, bool check)
{
    bool ok = true;
    for (const BenchTarget& t : targets) {
        const BenchFigures::Figure* got = f.find(t.name);
        if (!got) {
            if (check) {
                std::printf("%s: not measured\n", t.what);
                ok = false;
            }
            continue;
        }
        const bool within = got->ms <= t.ms;
        std::printf("%s: %.3f ms, target %.1f ms%s\n", t.what, got->ms, t.ms, within ? "" : ": ABOVE");
        ok = ok && within;
    }
    return ok || !check;
}

// main for a benchmark program with --check: the flags on the command line,
// and with --check each of 'checkflags' ("--benchmark_NAME=VALUE") whose
// name the command line does not give; then 'report' on the figures, whose
// false (with --check) is the exit status 1.
inline int BENCH_main(int argc, char** argv, const std::vector<std::string>& checkflags, bool cputime,
                      const std::function<bool(const BenchFigures&, bool)>& report)
{
    bool check = false;
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--check") == 0)
            check = true;
        else
            args.push_back(argv[i]);
    }
    for (const std::string& flag : checkflags) {
        const std::string name = flag.substr(0, flag.find('=') + 1);
        const bool given = std::any_of(args.begin(), args.end(),
                                       [&name](const std::string& a) { return a.compare(0, name.size(), name) == 0; });
        if (check && !given)
            args.push_back(flag);
    }
    std::vector<char*> argp;
    for (std::string& a : args)
        argp.push_back(a.data());
    int n = (int)argp.size();
    argp.push_back(nullptr);
    benchmark::Initialize(&n, argp.data());
    if (benchmark::ReportUnrecognizedArguments(n, argp.data()))
        return 2;
    BenchFigures figures(cputime);
    benchmark::RunSpecifiedBenchmarks(&figures);
    benchmark::Shutdown();
    return report(figures, check) ? 0 : 1;
}
