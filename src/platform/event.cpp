// Events under one lock.  A waiter links a node into every event it
// watches; whoever signals one of them hands the waiter that event, unlinks
// all its nodes and wakes it, so a woken waiter never touches the events
// again (they may be gone by then).
#include "platform/event.h"

#include <pthread.h>
#include <time.h>

#include <cerrno>

namespace plat {

namespace {

struct Waiter;

struct Node {
    Waiter* w;
    Event* e;
    Node* prev;
    Node* next;
};

struct Waiter {
    pthread_cond_t cv;
    Node* nodes;
    int count;
    int fired;      // index of the event handed over, -1 none, -2 failed
};

pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;

} // namespace

struct Event {
    bool manual;
    bool signalled;
    Node* head;     // waiters in arrival order
    Node* tail;
};

namespace {

void unlinknode(Node* n)
{
    Event* e = n->e;
    (n->prev ? n->prev->next : e->head) = n->next;
    (n->next ? n->next->prev : e->tail) = n->prev;
    n->prev = n->next = nullptr;
}

void linknode(Node* n)
{
    Event* e = n->e;
    n->next = nullptr;
    n->prev = e->tail;
    (e->tail ? e->tail->next : e->head) = n;
    e->tail = n;
}

void unlinkall(Waiter* w)
{
    for (int i = 0; i < w->count; i++)
        if (w->nodes[i].e)
            unlinknode(&w->nodes[i]);
}

// Hands a waiter its outcome and wakes it.
void release(Waiter* w, int fired)
{
    w->fired = fired;
    unlinkall(w);
    for (int i = 0; i < w->count; i++)
        w->nodes[i].e = nullptr;
    pthread_cond_signal(&w->cv);
}

int indexof(Waiter* w, Event* e)
{
    for (int i = 0; i < w->count; i++)
        if (w->nodes[i].e == e)
            return i;
    return -1;
}

// Releases the first waiter (auto-reset) or all of them (manual).
// Returns whether anyone was waiting.
bool releasewaiters(Event* e)
{
    bool any = false;
    while (e->head) {
        Waiter* w = e->head->w;
        release(w, indexof(w, e));
        any = true;
        if (!e->manual)
            break;
    }
    return any;
}

// Unlocks the event lock and unlinks a waiter when a cancelled thread
// unwinds out of its wait.
struct WaitGuard {
    Waiter* w;
    ~WaitGuard()
    {
        if (w->fired == -1)
            unlinkall(w);
        pthread_cond_destroy(&w->cv);
        pthread_mutex_unlock(&g_lock);
    }
};

} // namespace

Event* event_create(bool manual, bool signalled)
{
    return new Event{manual, signalled, nullptr, nullptr};
}

void event_destroy(Event* e)
{
    if (!e)
        return;
    pthread_mutex_lock(&g_lock);
    while (e->head)
        release(e->head->w, -2);
    pthread_mutex_unlock(&g_lock);
    delete e;
}

void event_set(Event* e)
{
    pthread_mutex_lock(&g_lock);
    bool taken = releasewaiters(e);
    // An auto-reset event whose signal a waiter took stays reset.
    if (e->manual || !taken)
        e->signalled = true;
    pthread_mutex_unlock(&g_lock);
}

void event_reset(Event* e)
{
    pthread_mutex_lock(&g_lock);
    e->signalled = false;
    pthread_mutex_unlock(&g_lock);
}

void event_pulse(Event* e)
{
    pthread_mutex_lock(&g_lock);
    releasewaiters(e);
    e->signalled = false;
    pthread_mutex_unlock(&g_lock);
}

int event_waiters(Event* e)
{
    pthread_mutex_lock(&g_lock);
    int n = 0;
    for (Node* p = e->head; p; p = p->next)
        n++;
    pthread_mutex_unlock(&g_lock);
    return n;
}

int event_waitany(int count, Event* const* events, uint32_t ms)
{
    if (count <= 0 || count > EVENT_MAXWAIT)
        return -1;
    for (int i = 0; i < count; i++)
        if (!events[i])
            return -1;
    pthread_mutex_lock(&g_lock);
    for (int i = 0; i < count; i++) {
        if (events[i]->signalled) {
            if (!events[i]->manual)
                events[i]->signalled = false;
            pthread_mutex_unlock(&g_lock);
            return i;
        }
    }
    if (ms == 0) {
        pthread_mutex_unlock(&g_lock);
        return -1;
    }
    Node nodes[EVENT_MAXWAIT];
    Waiter w;
    pthread_condattr_t ca;
    pthread_condattr_init(&ca);
    pthread_condattr_setclock(&ca, CLOCK_MONOTONIC);
    pthread_cond_init(&w.cv, &ca);
    pthread_condattr_destroy(&ca);
    w.nodes = nodes;
    w.count = count;
    w.fired = -1;
    for (int i = 0; i < count; i++) {
        nodes[i] = Node{&w, events[i], nullptr, nullptr};
        linknode(&nodes[i]);
    }
    WaitGuard guard{&w};
    struct timespec deadline;
    if (ms != EVENT_INFINITE) {
        clock_gettime(CLOCK_MONOTONIC, &deadline);
        deadline.tv_sec += ms / 1000;
        deadline.tv_nsec += (long)(ms % 1000) * 1000000L;
        if (deadline.tv_nsec >= 1000000000L) {
            deadline.tv_sec++;
            deadline.tv_nsec -= 1000000000L;
        }
    }
    while (w.fired == -1) {
        if (ms == EVENT_INFINITE) {
            pthread_cond_wait(&w.cv, &g_lock);
        } else if (pthread_cond_timedwait(&w.cv, &g_lock, &deadline) == ETIMEDOUT) {
            break;
        }
    }
    return w.fired >= 0 ? w.fired : -1;
}

} // namespace plat
