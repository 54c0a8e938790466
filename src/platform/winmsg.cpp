// The main window's message queue.
#include "platform/winmsg.h"

#include <chrono>

namespace plat {

bool MsgQueue::post(const WinMsg& m)
{
    {
        std::lock_guard<std::mutex> l(lock_);
        if (q_.size() >= LIMIT)
            return false;
        q_.push_back(m);
    }
    cv_.notify_all();
    return true;
}

bool MsgQueue::get(WinMsg& m)
{
    std::lock_guard<std::mutex> l(lock_);
    if (q_.empty())
        return false;
    m = q_.front();
    q_.pop_front();
    taken_++;
    return true;
}

bool MsgQueue::waitnonempty(int timeout_ms)
{
    std::unique_lock<std::mutex> l(lock_);
    auto ready = [this] { return !q_.empty() || nudged_; };
    bool woken = true;
    if (timeout_ms < 0)
        cv_.wait(l, ready);
    else
        woken = cv_.wait_for(l, std::chrono::milliseconds(timeout_ms), ready);
    nudged_ = false;
    return woken;
}

void MsgQueue::nudge()
{
    {
        std::lock_guard<std::mutex> l(lock_);
        nudged_ = true;
    }
    cv_.notify_all();
}

bool MsgQueue::wait(WinMsg& m, int timeout_ms)
{
    std::unique_lock<std::mutex> l(lock_);
    auto ready = [this] { return !q_.empty(); };
    if (timeout_ms < 0)
        cv_.wait(l, ready);
    else if (!cv_.wait_for(l, std::chrono::milliseconds(timeout_ms), ready))
        return false;
    m = q_.front();
    q_.pop_front();
    taken_++;
    return true;
}

size_t MsgQueue::size() const
{
    std::lock_guard<std::mutex> l(lock_);
    return q_.size();
}

uint64_t MsgQueue::taken() const
{
    std::lock_guard<std::mutex> l(lock_);
    return taken_;
}

bool MsgQueue::drained(uint64_t handled) const
{
    std::lock_guard<std::mutex> l(lock_);
    return q_.empty() && taken_ == handled;
}

void MsgQueue::clear()
{
    std::lock_guard<std::mutex> l(lock_);
    q_.clear();
}

} // namespace plat
