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
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "simrun.h"

namespace {

void usage()
{
    fprintf(stderr, "usage: matchsim [--data DIR] [--seed N] [--half MIN] [--type T] [--speed S] [--pitch P]\n"
                    "                [--weather W] [--tie R] [--options BITS] [--subs N] [--repeat N]\n"
                    "                [--events] [--hash-every K] [--bench] [--human SIDE [--pad TYPE]]\n"
                    "                [--inputs FILE]\n"
                    "       matchsim --training practice|penalties [--players N] [--drills N] [...]\n");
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

}  // namespace

int main(int argc, char** argv)
{
    SimOptions o;
    long long repeat = 1;
    bool bench = false;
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
            o.half = (int32_t)n;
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
