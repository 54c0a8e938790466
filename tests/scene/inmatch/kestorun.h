// Kesto played headless on a copy of the sample data, its shown frames
// dumped, and stopped once the frame a test needs is written: the match
// scene as the program draws it, without playing whole matches.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "pngread.h"
#include "sampledata.h"
#include "system/regopts.h"
#include "testutil.h"

namespace kestorun {

struct Run {
    std::string folder;     // the run's own: out, frames/, the lock folder
    pid_t pid = -1;
    int status = -1;        // the exit status; -1 when stopped or killed
    bool stopped = false;   // the last frame asked for was written
};

// One copy of the sample data for a test's runs, with the command file and
// the input script given as texts.
struct Data {
    testutil::TempDir dir;
    bool ready = false;

    Data(const std::string& cmdfile, const std::string& script)
    {
        const std::string& sample = testutil::sampledata();
        if (sample.empty())
            return;
        std::error_code ec;
        std::filesystem::copy(sample, dir / "data", std::filesystem::copy_options::recursive, ec);
        if (ec)
            return;
        testutil::writefile(dir / "data/test.cmd", cmdfile);
        testutil::writefile(dir / "data/input/test.txt", script);
        testutil::writefile(dir / "registry.txt", std::string("[") + SETUP_REGKEY + "]\n");
        ready = true;
    }
};

inline std::string framename(const Run& r, int number)
{
    char name[32];
    std::snprintf(name, sizeof name, "/frame_%06d.png", number);
    return r.folder + "/frames" + name;
}

// Starts Kesto on the data's test.cmd with KESTO_SEED and every 'every'th
// frame dumped; 'every' 0: none, and nothing of the match drawn
// (KESTO_DRAW=off), for a run read by its trace and output alone.
inline Run start(const Data& d, const std::string& tag, int seed, int every)
{
    Run r;
    r.folder = d.dir / tag;
    std::filesystem::create_directories(r.folder + "/frames");
    const std::string data = d.dir / "data", out = r.folder + "/out";
    const std::string dump = r.folder + "/frames:" + std::to_string(every);
    const std::string registry = d.dir / "registry.txt";
    const std::string program = testutil::programs() + "/Kesto";
    r.pid = fork();
    if (r.pid == 0) {
        const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || chdir(data.c_str()) != 0)
            _exit(127);
        dup2(fd, 1);
        dup2(fd, 2);
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "GLIMRA_DRIVERNAME", "KESTO_PACE"})
            unsetenv(name);
        setenv("KESTO_VIDEO", "null", 1);
        setenv("KESTO_AUDIO", "null", 1);
        setenv("KESTO_SEED", std::to_string(seed).c_str(), 1);
        setenv("KESTO_INPUT", "input/test.txt", 1);
        setenv("KESTO_REGISTRY", registry.c_str(), 1);
        if (every > 0) {
            setenv("KESTO_FRAME_DUMP", dump.c_str(), 1);
        } else {
            unsetenv("KESTO_FRAME_DUMP");
            setenv("KESTO_DRAW", "off", 1);
        }
        setenv("XDG_RUNTIME_DIR", r.folder.c_str(), 1);
        execl(program.c_str(), "Kesto", "test.cmd", (char*)nullptr);
        _exit(127);
    }
    return r;
}

// Waits for every run: each is stopped once 'done' says so for it, or ends
// by itself; after 'seconds' (longer under ThreadSanitizer) the rest are
// killed.
inline void finishwhen(std::vector<Run*> runs, const std::function<bool(const Run&)>& done, int seconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds * testutil::SLOWDOWN);
    for (;;) {
        bool waiting = false;
        for (Run* r : runs) {
            if (r->pid <= 0)
                continue;
            int st = 0;
            if (waitpid(r->pid, &st, WNOHANG) == r->pid) {
                r->status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
                r->pid = -1;
                continue;
            }
            const bool finished = done(*r);
            if (finished || std::chrono::steady_clock::now() > until) {
                kill(r->pid, SIGKILL);
                waitpid(r->pid, &st, 0);
                r->stopped = finished;
                r->pid = -1;
                continue;
            }
            waiting = true;
        }
        if (!waiting)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// The same, each run stopped once its frame 'last' is written.
inline void finish(std::vector<Run*> runs, int last, int seconds)
{
    finishwhen(runs, [last](const Run& r) { return testutil::exists(framename(r, last)); }, seconds);
}

inline std::string output(const Run& r)
{
    const std::string s = testutil::readfile(r.folder + "/out");
    return s.substr(s.size() > 2000 ? s.size() - 2000 : 0);
}

inline bool frame(const Run& r, int number, pngread::Frame& f)
{
    return pngread::readpng(testutil::readfile(framename(r, number)), f);
}

// The dumped frames' numbers from 'first' to 'last', in order: a run may
// write a few past 'last' before it is stopped, more on a fast machine.
inline std::vector<int> frames(const Run& r, int first, int every, int last)
{
    std::vector<int> n;
    for (int k = first; k <= last && testutil::exists(framename(r, k)); k += every)
        n.push_back(k);
    return n;
}

inline const uint8_t* pixel(const pngread::Frame& f, int x, int y)
{
    return &f.rgb[3 * ((size_t)y * f.width + x)];
}

// Pixels of a rectangle within 'tolerance' of an RGB colour in each channel.
inline int count(const pngread::Frame& f, uint32_t rgb, int tolerance, int x0 = 0, int y0 = 0, int x1 = -1,
                 int y1 = -1)
{
    if (x1 < 0)
        x1 = f.width;
    if (y1 < 0)
        y1 = f.height;
    const int c[3] = {int(rgb >> 16 & 255), int(rgb >> 8 & 255), int(rgb & 255)};
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = pixel(f, x, y);
            n += std::abs(p[0] - c[0]) <= tolerance && std::abs(p[1] - c[1]) <= tolerance &&
                 std::abs(p[2] - c[2]) <= tolerance;
        }
    return n;
}

} // namespace kestorun
