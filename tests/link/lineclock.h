// The line clock modemsim keeps in a file (modemsim --clock FILE): the
// milliseconds in its first 8 bytes move only while modemsim runs and the
// terminals carry bytes promptly.  A process whose library timer runs on
// it waits for a modem's answers in time the modem had to give them, so
// its waits do not depend on how fast a busy machine runs the two.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "platform/file.h"
#include "platform/thread.h"

namespace linktest {

class LineClock : public plat::Clock {
public:
    explicit LineClock(const std::string& path)
    {
        int fd = plat::hcreate(path, true, true, plat::DISP_OPEN_EXISTING);
        if (fd >= 0) {
            ms_ = (uint64_t*)plat::hmap(fd, sizeof *ms_, true);
            plat::hclose(fd);
        }
    }
    ~LineClock() override { plat::hunmap(ms_, sizeof *ms_); }
    LineClock(const LineClock&) = delete;
    LineClock& operator=(const LineClock&) = delete;
    bool ok() const { return ms_ != nullptr; }

    uint64_t nowms() override { return std::atomic_ref<uint64_t>(*ms_).load(); }
    void sleepms(uint32_t ms) override
    {
        for (const uint64_t end = nowms() + ms; nowms() < end;)
            plat::sleepms(1);
    }
    // The clock moves in another process: look again every millisecond.
    void waituntil(std::unique_lock<std::mutex>& l, std::condition_variable& cv, uint64_t) override
    {
        cv.wait_for(l, std::chrono::milliseconds(1));
    }

private:
    uint64_t* ms_ = nullptr;
};

} // namespace linktest
