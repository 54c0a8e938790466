// matchsim: plays whole matches headless, as the match session will, and
// prints what happened and the hash of the final match state.
//
//   matchsim [--data DIR] [--seed N] [--half MIN] [--type T] [--speed S]
//            [--pitch P] [--weather W] [--tie R] [--options BITS] [--subs N]
//            [--repeat N] [--events] [--hash-every K] [--bench]
//            [--human SIDE [--pad TYPE]] [--inputs FILE]
//
// --human gives controller record 0 to side 0 or 1; --inputs plays a pad
// script through it (lines of a step number and a pad word in hex, each
// word held until the next line).
//   matchsim --training practice|penalties [--players N] [--drills N] ...
//   matchsim --soak FIRST-LAST|SEEDS [--half MIN] [--data DIR] ...
//
// --teams HOME-AWAY plays two teams of the data folder's football database
// in place of the invented sides.
//
// --soak plays the seeds FIRST to LAST, or a list of ranges and seeds such
// as 0-2,62, computer against computer (two
// halves of 5 minutes unless --half says otherwise) between teams of the
// data folder's football database (the invented sides without one), prints
// a line of figures a match, the set's summary and the checks that fail;
// it exits 1 when one does.  A completed pass there is a pass (a kick other
// than a shot, a clearance or a throw-in) whose next controlling player is
// a team-mate of the passer.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "simrun.h"
#include "soak.h"

namespace {

void usage()
{
    fprintf(stderr, "usage: matchsim [--data DIR] [--seed N] [--half MIN] [--type T] [--speed S] [--pitch P]\n"
                    "                [--weather W] [--tie R] [--options BITS] [--subs N] [--repeat N]\n"
                    "                [--events] [--hash-every K] [--bench] [--human SIDE [--pad TYPE]]\n"
                    "                [--inputs FILE]\n"
                    "       matchsim --training practice|penalties [--players N] [--drills N] [...]\n"
                    "                [--teams HOME-AWAY]\n"
                    "       matchsim --soak FIRST-LAST|SEEDS [--half MIN] [--data DIR] [...]\n"
                    "       (SEEDS: ranges and seeds such as 0-2,62; the soak's %s)\n",
            SOAK_PASSDEFINITION);
}

bool number(const char* s, long long* out)
{
    char* end = nullptr;
    long long v = strtoll(s, &end, 0);
    if (!*s || *end)
        return false;
    *out = v;
    return true;
}

// "A-B": two whole numbers below 2^32.
bool pair(const char* s, uint32_t* first, uint32_t* last)
{
    char* end = nullptr;
    if (*s < '0' || *s > '9')
        return false;
    unsigned long long a = strtoull(s, &end, 10);
    if (*end != '-' || end[1] < '0' || end[1] > '9')
        return false;
    const char* b = end + 1;
    unsigned long long z = strtoull(b, &end, 10);
    if (*end || a > 0xFFFFFFFFull || z > 0xFFFFFFFFull)
        return false;
    *first = (uint32_t)a;
    *last = (uint32_t)z;
    return true;
}

int soak(SimOptions o, const std::vector<uint32_t>& seeds, bool halfGiven)
{
    SoakLimits limits;
    if (halfGiven)
        limits.half = o.half;
    o.half = limits.half;
    o.watch = true;
    printf("soak: %s\n", SOAK_PASSDEFINITION);
    std::string error;
    const bool database = !o.data.empty() && sim_attachdatabase(o.data, &error);
    if (!database)
        printf("soak: invented sides (%s)\n", o.data.empty() ? "no data folder" : error.c_str());
    std::vector<SoakMatch> set;
    for (uint32_t seed : seeds) {
        SoakMatch m{};
        m.seed = seed;
        soak_teams(m.seed, database, m.teams);
        o.seed = m.seed;
        o.teams[0] = m.teams[0];
        o.teams[1] = m.teams[1];
        auto start = std::chrono::steady_clock::now();
        m.result = sim_playmatch(o, nullptr);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (m.result.failed) {
            fprintf(stderr, "matchsim: seed %u: the match set-up refused teams %d and %d\n", m.seed, m.teams[0],
                    m.teams[1]);
            return 1;
        }
        m.stepsPerSecond = seconds > 0 ? m.result.steps / seconds : 0.0;
        soak_print(stdout, m);
        fflush(stdout);
        set.push_back(m);
    }
    soak_summary(stdout, set);
    std::vector<std::string> fails = soak_check(set, limits);
    for (const std::string& f : fails)
        printf("soak check failed: %s\n", f.c_str());
    printf("soak %zu matches, %zu checks failed\n", set.size(), fails.size());
    return fails.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    SimOptions o;
    long long repeat = 1;
    bool bench = false, halfGiven = false, soaking = false;
    std::vector<uint32_t> soakSeeds;
    if (argc < 2) {
        usage();
        return 2;
    }
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        if (!strcmp(a, "--events")) {
            o.events = true;
            continue;
        }
        if (!strcmp(a, "--bench")) {
            bench = true;
            continue;
        }
        if (i + 1 >= argc) {
            usage();
            return 2;
        }
        const char* v = argv[++i];
        if (!strcmp(a, "--data")) {
            o.data = v;
            continue;
        }
        if (!strcmp(a, "--inputs")) {
            std::ifstream f(v, std::ios::binary);
            std::stringstream text;
            text << f.rdbuf();
            std::string error;
            if (!f || !sim_readinputs(text.str(), &o.inputs, &error)) {
                fprintf(stderr, "matchsim: %s: %s\n", v, f ? error.c_str() : "cannot be read");
                return 2;
            }
            continue;
        }
        if (!strcmp(a, "--soak")) {
            if (!soak_seeds(v, &soakSeeds)) {
                fprintf(stderr, "matchsim: --soak takes seeds FIRST-LAST or a list such as 0-2,62, not \"%s\"\n", v);
                return 2;
            }
            soaking = true;
            continue;
        }
        if (!strcmp(a, "--teams")) {
            uint32_t home = 0, away = 0;
            if (!pair(v, &home, &away) || !home || !away || home > 0xFFFF || away > 0xFFFF) {
                fprintf(stderr, "matchsim: --teams takes two database team ids HOME-AWAY, not \"%s\"\n", v);
                return 2;
            }
            o.teams[0] = (int32_t)home;
            o.teams[1] = (int32_t)away;
            continue;
        }
        if (!strcmp(a, "--training")) {
            if (!strcmp(v, "practice"))
                o.drill = 2;
            else if (!strcmp(v, "penalties"))
                o.drill = 3;
            else {
                fprintf(stderr, "matchsim: --training is practice or penalties, not \"%s\"\n", v);
                return 2;
            }
            continue;
        }
        long long n;
        if (!number(v, &n)) {
            fprintf(stderr, "matchsim: %s needs a number, not \"%s\"\n", a, v);
            return 2;
        }
        if (!strcmp(a, "--seed"))
            o.seed = (uint32_t)n;
        else if (!strcmp(a, "--half"))
            o.half = (int32_t)n, halfGiven = true;
        else if (!strcmp(a, "--type"))
            o.type = (int32_t)n;
        else if (!strcmp(a, "--speed"))
            o.speed = (int32_t)n;
        else if (!strcmp(a, "--pitch"))
            o.pitch = (int32_t)n;
        else if (!strcmp(a, "--weather"))
            o.weather = (int32_t)n;
        else if (!strcmp(a, "--tie"))
            o.tie = (int32_t)n;
        else if (!strcmp(a, "--options"))
            o.options = (uint32_t)n;
        else if (!strcmp(a, "--subs"))
            o.subs = (int32_t)n;
        else if (!strcmp(a, "--human") && (n == 0 || n == 1))
            o.human = (int32_t)n;
        else if (!strcmp(a, "--pad") && n >= 0 && n <= 8)
            o.pad = (int32_t)n;
        else if (!strcmp(a, "--repeat"))
            repeat = n;
        else if (!strcmp(a, "--hash-every"))
            o.hashEvery = n;
        else if (!strcmp(a, "--players"))
            o.players = (int32_t)n;
        else if (!strcmp(a, "--drills"))
            o.drills = (int32_t)n;
        else {
            usage();
            return 2;
        }
    }
    if (repeat < 1)
        repeat = 1;
    if (soaking)
        return soak(o, soakSeeds, halfGiven);
    std::string error;
    if (o.teams[0] && !sim_attachdatabase(o.data, &error)) {
        fprintf(stderr, "matchsim: %s\n", error.c_str());
        return 1;
    }

    int status = 0;
    for (long long k = 0; k < repeat; k++) {
        auto start = std::chrono::steady_clock::now();
        SimResult r = o.drill ? sim_playdrills(o, stdout) : sim_playmatch(o, stdout);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (r.failed) {
            fprintf(stderr, "matchsim: the match set-up refused the data in \"%s\"\n", o.data.c_str());
            return 1;
        }
        if (r.stalled)
            status = 1;
        if (bench)
            printf("steps %lld in %.3f s = %.0f steps/s\n", (long long)r.steps, seconds,
                   seconds > 0 ? r.steps / seconds : 0.0);
    }
    return status;
}
