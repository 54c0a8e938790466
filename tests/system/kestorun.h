// What a headless run of the program left in its own folder for the
// end-to-end tests: the exit status ("status"), the output ("out") and the
// result and hash lines a fast-pace match prints.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "charset.h"
#include "testutil.h"

// The program itself once its build links the engine; the game over the
// match scaffold (KestoScaffold) in a build that cannot.
#if KESTO_MATCH_ENGINE
#define KESTORUN_PROGRAM "/Kesto"
#define KESTORUN_ENGINE 1
#else
#define KESTORUN_PROGRAM "/KestoScaffold"
#define KESTORUN_ENGINE 0
#endif

struct KestoPlayed {
    int status = -1;
    std::string out, result, hash;
};

// Whether v is a result, "A-B" in digits.
inline bool kestorun_isresult(std::string_view v)
{
    const size_t dash = v.find('-');
    return dash != std::string_view::npos && charset::allof(v.substr(0, dash), "0123456789") &&
           charset::allof(v.substr(dash + 1), "0123456789");
}

// Whether v is a match hash, 16 lower-case hex digits.
inline bool kestorun_ishash(std::string_view v)
{
    return v.size() == 16 && charset::allof(v, "0123456789abcdef");
}

// The value of the first whole line of 'out' (one ended by its newline)
// that is 'key' and a value 'form' takes; "" when there is none.
inline std::string kestorun_value(const std::string& out, std::string_view key, bool (*form)(std::string_view))
{
    for (size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string_view line(out.data() + at, end - at);
        if (line.starts_with(key) && form(line.substr(key.size())))
            return std::string(line.substr(key.size()));
    }
    return "";
}

inline KestoPlayed kestorun_played(const std::string& own)
{
    KestoPlayed p;
    const std::string status = testutil::readfile(own + "/status");
    if (!status.empty())
        p.status = std::atoi(status.c_str());
    p.out = testutil::readfile(own + "/out");
    p.result = kestorun_value(p.out, "result ", kestorun_isresult);
    p.hash = kestorun_value(p.out, "hash ", kestorun_ishash);
    return p;
}

// The end of a run's output, for a failure's message.
inline std::string kestorun_tail(const std::string& s)
{
    return s.substr(s.size() > 3000 ? s.size() - 3000 : 0);
}

// Where the first line holding 'text' is, from 'from' on (npos: none).
inline size_t kestorun_at(const std::vector<std::string>& all, const std::string& text, size_t from = 0)
{
    for (size_t i = from; i < all.size(); i++)
        if (all[i].find(text) != std::string::npos)
            return i;
    return std::string::npos;
}

// Whether 'road' holds each of 'steps' in this order, from line 'from'
// on; a failure names the step missing and ends with the road's last lines.
inline testing::AssertionResult kestorun_inorder(const std::vector<std::string>& road,
                                                 const std::vector<std::string>& steps, size_t from = 0)
{
    size_t i = from;
    for (const std::string& step : steps) {
        const size_t next = kestorun_at(road, step, i);
        if (next == std::string::npos) {
            std::string all;
            for (const std::string& l : road)
                all += l + "\n";
            return testing::AssertionFailure() << step << " after line " << i << " of the road:\n" << kestorun_tail(all);
        }
        i = next;
    }
    return testing::AssertionSuccess();
}

// Whether the pin file tests/data/system/<file> holds 'sum' for 'name'.
inline bool kestorun_pinned(const std::string& file, const std::string& name, const std::string& sum)
{
    const std::string pins = testutil::readfile(std::string(KESTO_TEST_DATA) + "/system/" + file);
    return pins.find(name + " " + sum + "\n") != std::string::npos;
}

// The shell command of one headless run in fast pace in dir's data folder,
// with its own trace, lock folder, output and status under dir/tag (in dir
// itself for the tag ""), the input script at 'script'; 'env' adds settings
// ("KESTO_FE_START=SC16 ").
inline std::string kestorun_command(const std::string& dir, const std::string& tag, const std::string& script,
                                    const std::string& env = "")
{
    const std::string own = tag.empty() ? dir : dir + "/" + tag;
    std::filesystem::create_directories(own);
    return "cd " + dir + "/data && env -u DISPLAY -u WAYLAND_DISPLAY -u GLIMRA_DRIVERNAME -u KESTO_PACE " +
           "-u KESTO_FE_START -u KESTO_FRAME_DUMP " + env + "KESTO_VIDEO=null KESTO_AUDIO=null KESTO_SEED=5 " +
           "KESTO_INPUT=" + script + " KESTO_TRACE=" + own + "/trace.txt KESTO_REGISTRY=" + dir +
           "/registry.txt XDG_RUNTIME_DIR=" + own + " " + testutil::programs() + KESTORUN_PROGRAM + " >" + own +
           "/out 2>&1; echo $? >" + own + "/status";
}

// An input script of key presses from 15 s of the script's clock, 800 ms
// apart ("@MS" moves on to that time); arrows held 60 ms (longer ones
// repeat), others 300 ms.
inline std::string kestorun_presses(const std::vector<std::string>& keys)
{
    std::string s;
    int at = 15000;
    for (const std::string& k : keys) {
        if (k[0] == '@') {
            at = std::atoi(k.c_str() + 1);
            continue;
        }
        const bool arrow = k == "UP" || k == "DOWN" || k == "LEFT" || k == "RIGHT";
        s += std::to_string(at) + " key " + k + " press " + (arrow ? "60" : "300") + "\n";
        at += 800;
    }
    return s;
}

// SC50 as a person sets a season up: A on the first team, a new user in
// the panel named "ABC"; from the first team right and down the second
// column to Continue below it, A.  'moves': an "@MS" for the first move,
// or "".
inline std::vector<std::string> kestorun_seasonsetup(const std::string& moves = "")
{
    std::vector<std::string> k = {"B", "B", "A", "B", "C", "RETURN"};
    if (!moves.empty())
        k.push_back(moves);
    k.push_back("RIGHT");
    k.insert(k.end(), 10, "DOWN");
    k.push_back("B");
    return k;
}

// Presses from 2 s after a screen's mark ("@MS" from the mark), as above.
inline std::string kestorun_after(const char* screen, std::vector<std::string> keys)
{
    keys.insert(keys.begin(), "@2000");
    return std::string("after ") + screen + "\n" + kestorun_presses(keys);
}

// The lines of a trace that start with one of the prefixes, in order.
inline std::vector<std::string> kestorun_lines(const std::string& trace, std::initializer_list<const char*> prefixes)
{
    std::vector<std::string> out;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);)
        for (const char* p : prefixes)
            if (line.rfind(p, 0) == 0) {
                out.push_back(line);
                break;
            }
    return out;
}

// How many steps after each period's start (event 1) its first play came
// (event 0), in order, from a trace's step lines.
inline std::vector<int> kestorun_kickoffwaits(const std::string& trace)
{
    std::vector<int> waits;
    int start = -1;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        int step = 0, event = -1;
        char tail = 0;
        if (std::sscanf(line.c_str(), "step %d event %d%c", &step, &event, &tail) != 2)
            continue;
        if (event == 1) {
            start = step;
        } else if (event == 0 && start >= 0) {
            waits.push_back(step - start);
            start = -1;
        }
    }
    return waits;
}
// The command file's match plays its first ball some 110 steps after a
// period starts; the front end's roads, with their walk-on scenes and the
// kick button a player presses, within this many.
constexpr int KESTORUN_KICKOFFSTEPS = 300;

// A trace's road: the front end's lines with their frame numbers dropped
// and the match's teams; the frames' sums only when asked, repeated lines
// folded when asked.
inline std::vector<std::string> kestorun_road(const std::string& trace, bool sums = false, bool fold = false)
{
    std::vector<std::string> out;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("fe frame ", 0) == 0)
            line = line.substr(line.find(' ', 9) + 1);
        else if (line.rfind("fe ", 0) != 0 && line.rfind("match teams", 0) != 0)
            continue;
        if (!sums && (line.find(" sum ") != std::string::npos || line.rfind("sum ", 0) == 0))
            continue;
        if (!fold || out.empty() || out.back() != line)
            out.push_back(line);
    }
    return out;
}

// The sum of the last frame drawn in a road with sums from line 'from' on,
// before the first line holding 'until' (to the end without one); "none"
// when no frame was drawn there.
inline std::string kestorun_lastsum(const std::vector<std::string>& r, size_t from = 0, const char* until = nullptr)
{
    const size_t end = until ? kestorun_at(r, until, from) : r.size();
    std::string sum = "none";
    for (size_t i = from; i < end && i < r.size(); i++)
        if (r[i].rfind("sum ", 0) == 0)
            sum = r[i].substr(r[i].size() - 16);
    return sum;
}
