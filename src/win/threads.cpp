// Threads, locks and events over the platform layer.
#include "win/threads.h"

#include "cmn/memcopy.h"
#include "platform/critsec.h"
#include "platform/event.h"
#include "platform/thread.h"
#include "win/abort.h"

#include <cstdio>

// Gives the rest of the program threads, recursive locks and events by passing calls on to the
// platform layer and adding its own bookkeeping. Thread starts go through startthread, which first
// makes sure syslock exists, refuses while a display surface is locked, and has the caller's
// record filled before the new thread runs. Locks come from a free list that grows by batches and
// takes removed records back; one critical section guards that list and the creation of syslock.
// Waits given in ticks are converted to milliseconds with the current timerrate.
std::atomic<LOCK> syslock{nullptr};
std::atomic<int32_t> timerrate{0};
std::atomic<int (*)()> threadsurfacelocked{nullptr};

// A pooled lock: the critical section, then the pool link and tag.
struct LOCKREC {
    // Initialised by createlock and destroyed by removelock, so a record waiting in the pool has
    // no usable critical section.
    plat::CritSec cs;
    LOCKREC* link;
    uint32_t tag;
};

namespace {

// Marks a record that is in the pool; createlock clears it, and removelock tells a repeated
// removal by it.
const uint32_t FREETAG = 0x46524545;    // "FREE", first letter highest

struct MainThread {
    uintptr_t handle;
    uint32_t tid;
};
MainThread g_main;

void recordmain()
{
    g_main.handle = plat::thread_self();
    g_main.tid = plat::thread_currentid();
    plat::thread_adopt();
}

// Static start-up runs on the program's main thread, before anything can
// ask which thread is the main one.
[[maybe_unused]] const bool g_mainrecorded = (recordmain(), true);

// Guards the pool and the one-time creation of syslock.
plat::CritSec* poolguard()
{
    // Built on first call rather than at start-up, so a static initialiser in another file can
    // already create locks.
    static plat::CritSec* cs = [] {
        static plat::CritSec c;
        plat::critsec_init(&c);
        return &c;
    }();
    return cs;
}

LOCKREC* g_pool;
int g_growth = 32;      // records asked for by the next growth
int g_made;
int g_pooled;

// Adds a page-rounded batch of records to the pool; false when no page.
bool growpool()
{
    size_t size = (size_t)g_growth * sizeof(LOCKREC);
    void* page = pagealloc(&size);
    if (!page)
        return false;
    // The count comes from the size pagealloc hands back, not the one asked for, so the rounded-up
    // space is used too. The next growth then asks for at least as many records.
    int n = (int)(size / sizeof(LOCKREC));
    LOCKREC* recs = static_cast<LOCKREC*>(page);
    for (int i = 0; i < n; i++) {
        recs[i].tag = FREETAG;
        recs[i].link = g_pool;
        g_pool = &recs[i];
    }
    g_growth = n;
    g_made += n;
    g_pooled += n;
    return true;
}

uint32_t tidof(THREAD* rec)
{
    if (!rec)
        return g_main.tid;
    if (rec == THREAD_SELF)
        return plat::thread_currentid();
    return rec->threadid;
}

// Converts ticks to milliseconds, rounding down: at rate 60, 1 tick gives 16 ms; with the timer
// stopped the rate is taken as 100, so 5 ticks give 50 ms. The product is 64-bit so that large
// counts don't wrap, and the result stops one short of EVENT_INFINITE so that a long finite wait
// never turns into an endless one.
uint32_t tickms(uint32_t ticks)
{
    int32_t rate = timerrate.load();
    if (rate <= 0)
        rate = 100;
    uint64_t ms = (uint64_t)ticks * 1000 / (uint32_t)rate;
    return ms >= plat::EVENT_INFINITE ? plat::EVENT_INFINITE - 1 : (uint32_t)ms;
}

bool surfacelocked(const char* caller)
{
    // Loaded once, so the pointer tested is the one called even if the hook is changed meanwhile.
    auto check = threadsurfacelocked.load();
    if (!check || !check())
        return false;
    ABORTPOS();
    fatalabort("%s - UNLOCK DDRAW SURFACE BEFORE CALLING.\n", caller);
    return true;
}

// Adapts a function without arguments to the platform's one-argument entry: createthread passes
// the function itself as the argument, and it is cast back here.
void runnoarg(void* fn)
{
    reinterpret_cast<void (*)()>(fn)();
}

// Carries startthread's arguments to fillrecord. It lives on startthread's stack, so it is only
// for use during the thread_create call.
struct Filling {
    THREAD* rec;
    uint32_t stacksize;
    int priority;
};

// Fills the record while the new thread still waits to run.
void fillrecord(void* ctx, uintptr_t handle, uint32_t tid)
{
    Filling* f = static_cast<Filling*>(ctx);
    if (f->rec)
        *f->rec = THREAD{handle, f->stacksize, plat::thread_normpriority(f->priority), 0, tid};
}

int startthread(const char* caller, void (*fn)(void*), void* arg, uint32_t stacksize, int priority,
                THREAD* rec)
{
    initthreads();
    if (surfacelocked(caller))
        return 0;
    Filling f = {rec, stacksize, priority};
    if (!plat::thread_create(fn, arg, stacksize, priority, fillrecord, &f))
        return 0;
    // Let the new thread start.
    plat::sleepms(0);
    return 1;
}

} // namespace

LOCK initthreads()
{
    // The guard stays held while createlock enters it again, so it has to be recursive. If
    // createlock fails, syslock stays null and the next call tries again.
    plat::CritSec* g = poolguard();
    plat::critsec_enter(g);
    if (!syslock.load())
        syslock = createlock();
    plat::critsec_leave(g);
    return syslock;
}

int createthread(void (*fn)(), uint32_t stacksize, int priority, THREAD* rec)
{
    return startthread("createthread", runnoarg, reinterpret_cast<void*>(fn), stacksize, priority, rec);
}

int createparamthread(void (*fn)(void*), void* arg, uint32_t stacksize, int priority, THREAD* rec)
{
    return startthread("createparamthread", fn, arg, stacksize, priority, rec);
}

void removethread(THREAD* rec)
{
    if (!rec) {
        ABORTPOS();
        fatalabort("removethread - CANNOT REMOVE THE MAIN THREAD.\n");
        return;
    }
    // THREAD_SELF is not a real address, so it is compared before the record is read. The handle
    // is cleared first because the exit call does not return.
    if (rec == THREAD_SELF || rec->threadid == plat::thread_currentid()) {
        if (rec != THREAD_SELF)
            rec->handle = 0;
        plat::thread_exitcurrent();
    }
    plat::thread_cancel(rec->threadid);
    rec->handle = 0;
}

void setthreadpriority(THREAD* rec, int priority)
{
    priority = plat::thread_normpriority(priority);
    // Only a real record keeps the new priority; the main thread and THREAD_SELF have none to
    // update here. getthreadpriority asks the platform, not the record.
    if (rec && rec != THREAD_SELF)
        rec->priority = priority;
    plat::thread_setpriority(tidof(rec), priority);
}

int getthreadpriority(THREAD* rec)
{
    return plat::thread_getpriority(tidof(rec));
}

int isthreadcurrent(THREAD* rec)
{
    if (!rec)
        return plat::thread_sameself(g_main.handle) ? 1 : 0;
    if (rec == THREAD_SELF)
        return 1;
    return rec->threadid == plat::thread_currentid() ? 1 : 0;
}

void threadsleep(uint32_t ms)
{
    plat::sleepms(ms);
}

void sleepticks(uint32_t ticks)
{
    plat::sleepms(tickms(ticks));
}

LOCK createlock()
{
    plat::CritSec* g = poolguard();
    plat::critsec_enter(g);
    // Grows only when the pool is empty, with the guard held as growpool needs. A null return
    // means that no page could be had.
    if (!g_pool && !growpool()) {
        plat::critsec_leave(g);
        return nullptr;
    }
    LOCKREC* r = g_pool;
    g_pool = r->link;
    g_pooled--;
    plat::critsec_leave(g);
    r->link = nullptr;
    // Clearing the tag marks the record as in use; with FREETAG left in place removelock would
    // ignore it and the record would never return to the pool.
    r->tag = 0;
    plat::critsec_init(&r->cs);
    return r;
}

// The handle must come from a successful createlock and not have been removed; unlike removelock,
// this does not test for null.
void enterlock(LOCK lock)
{
    plat::critsec_enter(&lock->cs);
}

void leavelock(LOCK lock)
{
    plat::critsec_leave(&lock->cs);
}

void removelock(LOCK lock)
{
    if (!lock)
        return;
    plat::CritSec* g = poolguard();
    plat::critsec_enter(g);
    // A second removal would put the record in the pool twice.
    if (lock->tag != FREETAG) {
        plat::critsec_destroy(&lock->cs);
        lock->tag = FREETAG;
        lock->link = g_pool;
        g_pool = lock;
        g_pooled++;
    }
    plat::critsec_leave(g);
}

void lockpoolstats(int* made, int* pooled)
{
    plat::CritSec* g = poolguard();
    plat::critsec_enter(g);
    if (made)
        *made = g_made;
    if (pooled)
        *pooled = g_pooled;
    plat::critsec_leave(g);
}

EVENT createevent()
{
    return plat::event_create(false, false);
}

void setevent(EVENT e)
{
    plat::event_set(e);
}

void seteventcb(void*, EVENT e)
{
    plat::event_set(e);
}

int testevent(EVENT e)
{
    return plat::event_waitany(1, &e, 0) == 0 ? 1 : 0;
}

EVENT waitevent(EVENT e)
{
    return waitevents(1, &e);
}

int waiteventticks(EVENT e, uint32_t ticks)
{
    return plat::event_waitany(1, &e, tickms(ticks)) == 0 ? 1 : 0;
}

EVENT waitevents(int count, const EVENT* events)
{
    int i = plat::event_waitany(count, events, plat::EVENT_INFINITE);
    // The platform returns the index of the event that fired, negative on failure, so it must be
    // tested before it indexes the array.
    return i < 0 ? nullptr : events[i];
}

void removeevent(EVENT e)
{
    plat::event_destroy(e);
}

EVENT createmanualevent()
{
    return plat::event_create(true, false);
}

void setmanualevent(EVENT e)
{
    plat::event_set(e);
}

void resetmanualevent(EVENT e)
{
    plat::event_reset(e);
}

void pulsemanualevent(EVENT e)
{
    plat::event_pulse(e);
}

EVENT waitmanualevent(EVENT e)
{
    return waitevents(1, &e);
}

void closeevent(EVENT e)
{
    if (!e)
        return;
    plat::event_set(e);
    plat::event_destroy(e);
}

void setthreaderror(int code)
{
    plat::thread_seterror(code);
}

int threaderrortext(char* buffer)
{
    int word = plat::thread_geterror();
    // The mask keeps the number within five digits, so the longest text, "[65535] sorry, not
    // implemented", takes 31 bytes with its terminator. The returned word is not masked.
    if (buffer)
        snprintf(buffer, 32, "[%5d] sorry, not implemented", word & 0xFFFF);
    return word;
}
