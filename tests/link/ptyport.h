// A serial port over a pseudo-terminal pair for in-process tests: the
// test plays the far end on the master descriptor while the code under
// test opens port n through KESTO_COM<n+1>.
#pragma once
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/serialdev.h"

namespace linktest {

struct PtyPort {
    int master = -1;
    int keep = -1;
    std::string path;
    std::string name;   // KESTO_COM<n+1>
    std::string saved;
    bool hadsaved = false;

    explicit PtyPort(int port)
    {
        name = "KESTO_COM" + std::to_string(port + 1);
        if (const char* v = std::getenv(name.c_str())) {
            saved = v;
            hadsaved = true;
        }
        if (plat::pty_openpair(&master, &path, &keep))
            setenv(name.c_str(), path.c_str(), 1);
    }
    ~PtyPort()
    {
        if (hadsaved)
            setenv(name.c_str(), saved.c_str(), 1);
        else
            unsetenv(name.c_str());
        plat::serialdev_close(keep);
        plat::serialdev_close(master);
    }
    PtyPort(const PtyPort&) = delete;
    PtyPort& operator=(const PtyPort&) = delete;

    bool ok() const { return master >= 0; }

    // Writes everything (bounded: two seconds).
    bool send(const std::string& s)
    {
        size_t done = 0;
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (done < s.size() && std::chrono::steady_clock::now() < end) {
            long n = plat::serialdev_write(master, s.data() + done, s.size() - done);
            if (n < 0)
                return false;
            done += (size_t)n;
            if (n == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done == s.size();
    }
    // Reads until n bytes came or the time ran out (milliseconds).
    std::string take(size_t n, int ms = 2000)
    {
        std::string out;
        char buf[512];
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (out.size() < n && std::chrono::steady_clock::now() < end) {
            long got = plat::serialdev_read(master, buf, std::min(sizeof buf, n - out.size()));
            if (got > 0)
                out.append(buf, (size_t)got);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return out;
    }
};

// Waits (bounded) until the condition holds.
template <typename F>
bool eventually(F done, int ms = 2000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace linktest
