// The main window's message queue.
#include "platform/winmsg.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>

namespace plat {

// Carries window messages from any thread to the window thread through one locked, bounded queue.
// Posts and nudges wake a waiter by the condition variable and, while a thread polls a descriptor,
// by an eventfd as well; polling_ tells when that is needed and changes under lock_. A nudge is a
// flag that the next waitnonempty uses up, and wait ignores it. get and wait count what they take,
// so drained can compare that with the caller's count of handled messages.
bool MsgQueue::post(const WinMsg& m)
{
    {
        std::lock_guard<std::mutex> l(lock_);
        if (q_.size() >= LIMIT)
            return false;
        q_.push_back(m);
        wake();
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

bool MsgQueue::waitnonempty(int timeout_ms, int fd)
{
    int wakefd = -1;
    {
        // The queue is checked and polling_ set under one hold of the lock, so a post that comes
        // after the check finds polling_ set and writes the eventfd, which ends the poll below.
        std::lock_guard<std::mutex> l(lock_);
        if (!q_.empty() || nudged_) {
            nudged_ = false;
            return true;
        }
        if (wakefd_ < 0)
            wakefd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        wakefd = wakefd_;
        polling_ = fd >= 0 && wakefd >= 0;
    }
    if (fd < 0 || wakefd < 0)
        return waitnonempty(timeout_ms);
    pollfd p[2] = {{wakefd, POLLIN, 0}, {fd, POLLIN, 0}};
    const bool ready = poll(p, 2, timeout_ms) > 0 && p[1].revents;
    std::lock_guard<std::mutex> l(lock_);
    polling_ = false;
    uint64_t count;
    ssize_t n = read(wakefd, &count, sizeof count);   // the wake, if any, is used up
    (void)n;
    // A message may have arrived just as poll timed out, so the queue is looked at again.
    const bool woken = ready || !q_.empty() || nudged_;
    nudged_ = false;
    return woken;
}

void MsgQueue::wake()
{
    if (!polling_)
        return;
    const uint64_t one = 1;
    ssize_t n = write(wakefd_, &one, sizeof one);
    (void)n;   // a counter already at its limit wakes all the same
}

MsgQueue::~MsgQueue()
{
    if (wakefd_ >= 0)
        close(wakefd_);
}

void MsgQueue::nudge()
{
    {
        std::lock_guard<std::mutex> l(lock_);
        nudged_ = true;
        wake();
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
    // With 5 taken and 4 handled, one message is still being worked on and the answer is false,
    // although the queue is empty.
    std::lock_guard<std::mutex> l(lock_);
    return q_.empty() && taken_ == handled;
}

void MsgQueue::clear()
{
    std::lock_guard<std::mutex> l(lock_);
    q_.clear();
}

} // namespace plat
