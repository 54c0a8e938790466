// Threads over POSIX threads.  A registry of live threads keeps each
// thread's requested priority and lets another thread change its priority
// or end it only while it is known to run, never through a stale id.
#include "platform/thread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <ctime>
#include <map>
#include <mutex>

namespace plat {

static_assert(sizeof(pthread_t) <= sizeof(uintptr_t));

namespace {

struct Entry {
    uintptr_t handle = 0;
    bool live = false;      // started here or adopted, and still running
    int priority = 0;
};

std::mutex& reglock()
{
    static std::mutex m;
    return m;
}

std::map<uint32_t, Entry>& registry()
{
    static std::map<uint32_t, Entry>* r = new std::map<uint32_t, Entry>;   // outlives exit handlers
    return *r;
}

// Nice values for the library priorities -3..3.
int niceof(int priority)
{
    static const int nice[7] = {19, 10, 5, 0, -5, -10, -15};
    return nice[thread_normpriority(priority) + 3];
}

void applypriority(uint32_t tid, int priority)
{
    // Raising needs privileges on Linux; then the thread keeps what it has.
    setpriority(PRIO_PROCESS, (id_t)tid, niceof(priority));
}

// Leaves the registry when the thread ends, however it ends (return,
// thread_exitcurrent or cancellation all unwind through here).
struct Registration {
    uint32_t tid;
    ~Registration()
    {
        std::lock_guard<std::mutex> l(reglock());
        registry().erase(tid);
    }
};

struct Start {
    ThreadProc fn;
    void* arg;
    std::mutex m;
    std::condition_variable cv;
    int stage = 0;          // 1 started, 2 released by the creator, 3 taken
    uint32_t tid = 0;
};

void* trampoline(void* p)
{
    Start* s = static_cast<Start*>(p);
    uint32_t tid = thread_currentid();
    {
        std::lock_guard<std::mutex> l(reglock());
        // A reused id starts afresh.
        registry()[tid] = Entry{(uintptr_t)pthread_self(), true, 0};
    }
    Registration reg{tid};
    ThreadProc fn;
    void* arg;
    {
        std::unique_lock<std::mutex> l(s->m);
        s->tid = tid;
        s->stage = 1;
        s->cv.notify_all();
        s->cv.wait(l, [s] { return s->stage == 2; });
        fn = s->fn;
        arg = s->arg;
        s->stage = 3;
        s->cv.notify_all();
    }
    fn(arg);
    return nullptr;
}

} // namespace

int thread_normpriority(int priority)
{
    return priority >= -3 && priority <= 3 ? priority : 0;
}

bool thread_create(ThreadProc fn, void* arg, size_t stacksize, int priority, ThreadReady ready, void* ctx)
{
    Start s;
    s.fn = fn;
    s.arg = arg;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    if (stacksize) {
        // Windows reserves at least 1 MB whatever the committed size asked.
        size_t want = stacksize < (1u << 20) ? (1u << 20) : stacksize;
        pthread_attr_setstacksize(&attr, want);
    }
    pthread_t t;
    int rc = pthread_create(&t, &attr, trampoline, &s);
    pthread_attr_destroy(&attr);
    if (rc != 0)
        return false;
    std::unique_lock<std::mutex> l(s.m);
    s.cv.wait(l, [&s] { return s.stage == 1; });
    if (ready)
        ready(ctx, (uintptr_t)t, s.tid);
    thread_setpriority(s.tid, priority);
    s.stage = 2;
    s.cv.notify_all();
    // The thread copies its routine out of this frame before we leave it.
    s.cv.wait(l, [&s] { return s.stage == 3; });
    return true;
}

void thread_adopt()
{
    std::lock_guard<std::mutex> l(reglock());
    Entry& e = registry()[thread_currentid()];
    e.handle = (uintptr_t)pthread_self();
    e.live = true;
}

uintptr_t thread_self()
{
    return (uintptr_t)pthread_self();
}

uint32_t thread_currentid()
{
    return (uint32_t)syscall(SYS_gettid);
}

bool thread_sameself(uintptr_t handle)
{
    return pthread_equal(pthread_self(), (pthread_t)handle) != 0;
}

bool thread_cancel(uint32_t tid)
{
    std::lock_guard<std::mutex> l(reglock());
    auto it = registry().find(tid);
    if (it == registry().end() || !it->second.live)
        return false;
    pthread_cancel((pthread_t)it->second.handle);
    return true;
}

void thread_exitcurrent()
{
    pthread_exit(nullptr);
}

void thread_setpriority(uint32_t tid, int priority)
{
    priority = thread_normpriority(priority);
    std::lock_guard<std::mutex> l(reglock());
    auto it = registry().find(tid);
    bool self = tid == thread_currentid();
    if (it == registry().end()) {
        if (!self)
            return;     // not a thread we know to be running
        it = registry().emplace(tid, Entry{}).first;
    }
    it->second.priority = priority;
    if (self || it->second.live)
        applypriority(tid, priority);
}

int thread_getpriority(uint32_t tid)
{
    std::lock_guard<std::mutex> l(reglock());
    auto it = registry().find(tid);
    return it == registry().end() ? 0 : it->second.priority;
}

void sleepms(uint32_t ms)
{
    struct timespec ts;
    ts.tv_sec = ms / 1000;
    ts.tv_nsec = (long)(ms % 1000) * 1000000L;
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

void thread_yield()
{
    sched_yield();
}

void thread_seterror(int code)
{
    errno = code;
}

int thread_geterror()
{
    return errno;
}

} // namespace plat
