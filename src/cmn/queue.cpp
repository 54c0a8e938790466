// Intrusive queues.
#include "cmn/queue.h"

#include "win/abort.h"

#include <atomic>

namespace {

// Reports a queue used before qinit; true when the queue is usable.
bool ready(QUEUE* q, const char* op)
{
    // A null lock marks the unusable queue: qfree leaves one behind, so a later call, even a
    // second qfree, is reported here.
    if (q && q->lock)
        return true;
    ABORTPOS();
    fatalabort("%s - UNINITIALIZED QUEUE %08lx USED.\n", op, (unsigned long)(uintptr_t)q);
    return false;
}

// Keys are unsigned 32-bit numbers everywhere.  The default key is the
// element's address cut to its low 32 bits, so ordering, the priority
// lookups and the keys handed out all agree on a 64-bit build too.
uint32_t keyof(QUEUE* q, QLINK* e)
{
    return q->keyfn ? q->keyfn(e, q->user) : (uint32_t)(uintptr_t)e;
}

void addcount(QUEUE* q, int change)
{
    std::atomic_ref<uint32_t>(q->count).fetch_add((uint32_t)change);
}

// Holds the queue's lock for a scope. The destructor reads q->lock again, so the queue must not be
// freed inside the scope.
struct Held {
    QUEUE* q;
    explicit Held(QUEUE* queue) : q(queue) { enterlock(q->lock); }
    ~Held() { leavelock(q->lock); }
};

// False, with nothing changed, when e is null or not in the queue. The links run one way, so the
// predecessor is found by a walk from the head, and removing the tail passes the whole queue. The
// caller holds the lock.
bool unlink(QUEUE* q, QLINK* e)
{
    if (!e)
        return false;
    if (q->head == e) {
        q->head = e->next;
        if (!q->head)
            q->tail = nullptr;
    } else {
        QLINK* p = q->head;
        while (p && p->next != e)
            p = p->next;
        if (!p)
            return false;
        p->next = e->next;
        if (q->tail == e)
            q->tail = p;
    }
    addcount(q, -1);
    e->next = nullptr;
    q->flags |= Q_CHANGED;
    return true;
}

// Index 0 is the head; a negative index or one past the end gives null.
QLINK* atindex(QUEUE* q, int index)
{
    if (index < 0)
        return nullptr;
    QLINK* e = q->head;
    while (e && index-- > 0)
        e = e->next;
    return e;
}

// Relies on ascending order, since the walk stops at the first key not below the one sought: with
// 10, 20, 30 a search for 25 stops at 30 and gives null. An element that qpush or qbottom put out
// of order can be missed.
QLINK* bykey(QUEUE* q, uint32_t key)
{
    QLINK* e = q->head;
    while (e && keyof(q, e) < key)
        e = e->next;
    return e && keyof(q, e) == key ? e : nullptr;
}

QLINK* bytest(QUEUE* q, QTESTFN test, void* arg)
{
    QLINK* e = q->head;
    if (test)
        while (e && !test(e, arg))
            e = e->next;
    return e;
}

// Unlinks what a fetch found.
void* fetched(QUEUE* q, QLINK* e, const char* op)
{
    if (!e)
        return nullptr;
    if (unlink(q, e))
        return e;
    // Reached when the element is not linked in this queue, as when qfetchnext is given a member
    // of another queue.
    ABORTPOS();
    fatalabort("%s - FOUND ELEMENT THAT COULD NOT BE REMOVED!", op);
    return nullptr;
}

} // namespace

void qinit(QUEUE* q, QKEYFN keyfn, intptr_t user)
{
    q->count = 0;
    q->flags = Q_OWNSLOCK;
    q->head = q->tail = nullptr;
    q->keyfn = keyfn;
    q->user = user;
    q->lock = createlock();
    // Called only for its report that no lock could be created.
    if (!q->lock)
        ready(q, "qinit");
}

void qinitpeer(QUEUE* q, QKEYFN keyfn, intptr_t user, QUEUE* peer)
{
    // Cleared first, so that a bad peer leaves this queue marked unusable.
    q->lock = nullptr;
    if (!ready(peer, "qinitpeer"))
        return;
    q->count = 0;
    q->flags = 0;
    q->head = q->tail = nullptr;
    q->keyfn = keyfn;
    q->user = user;
    // One lock now guards both queues, and the peer must be freed last: freeing it removes the
    // lock this queue still refers to.
    q->lock = peer->lock;
}

void qfree(QUEUE* q)
{
    if (!ready(q, "qfree"))
        return;
    if (q->flags & Q_OWNSLOCK)
        removelock(q->lock);
    q->lock = nullptr;
}

void qpush(QUEUE* q, void* element)
{
    if (!ready(q, "qpush") || !element)
        return;
    Held h(q);
    QLINK* e = static_cast<QLINK*>(element);
    e->next = q->head;
    q->head = e;
    if (!q->tail)
        q->tail = e;
    addcount(q, 1);
    q->flags |= Q_CHANGED;
}

void qbottom(QUEUE* q, void* element)
{
    if (!ready(q, "qbottom") || !element)
        return;
    Held h(q);
    QLINK* e = static_cast<QLINK*>(element);
    e->next = nullptr;
    if (q->tail)
        q->tail->next = e;
    else
        q->head = e;
    q->tail = e;
    addcount(q, 1);
    q->flags |= Q_CHANGED;
}

// Pops the head or the tail; marks the queue changed even when empty.
static void* popend(QUEUE* q, const char* op, bool last)
{
    if (!ready(q, op))
        return nullptr;
    Held h(q);
    q->flags |= Q_CHANGED;
    QLINK* e = last ? q->tail : q->head;
    unlink(q, e);
    return e;
}

void* qpop(QUEUE* q)
{
    return popend(q, "qpop", false);
}

void* qpoplast(QUEUE* q)
{
    return popend(q, "qpoplast", true);
}

void qinsert(QUEUE* q, void* element)
{
    if (!ready(q, "qinsert") || !element)
        return;
    Held h(q);
    QLINK* e = static_cast<QLINK*>(element);
    uint32_t key = keyof(q, e);
    QLINK* prev = nullptr;
    QLINK* p = q->head;
    // Strictly below, so a new 20 goes between 10 and an older 20. Keys are computed afresh on
    // each walk, so a queued element's key must not change its place in the order.
    while (p && keyof(q, p) < key) {
        prev = p;
        p = p->next;
    }
    e->next = p;
    if (prev)
        prev->next = e;
    else
        q->head = e;
    if (!p)
        q->tail = e;
    addcount(q, 1);
    q->flags |= Q_CHANGED;
}

int qremove(QUEUE* q, void* element)
{
    if (!ready(q, "qremove"))
        return 0;
    Held h(q);
    return unlink(q, static_cast<QLINK*>(element)) ? 1 : 0;
}

int qlength(QUEUE* q)
{
    if (!ready(q, "qlength"))
        return 0;
    return (int)std::atomic_ref<uint32_t>(q->count).load();
}

int qposition(QUEUE* q, void* element)
{
    if (!ready(q, "qposition") || !element)
        return -1;
    Held h(q);
    // The whole queue: elements put at the head or the bottom (qpush,
    // qbottom) stand out of key order, so no key ends the search early.
    QLINK* target = static_cast<QLINK*>(element);
    int i = 0;
    for (QLINK* e = q->head; e; e = e->next, i++)
        if (e == target)
            return i;
    return -1;
}

// An element whose key is 0xFFFFFFFF gives the same answer as an empty queue.
uint32_t qlowpriority(QUEUE* q)
{
    if (!ready(q, "qlowpriority"))
        return 0xFFFFFFFF;
    Held h(q);
    return q->head ? keyof(q, q->head) : 0xFFFFFFFF;
}

uint32_t qhighpriority(QUEUE* q)
{
    if (!ready(q, "qhighpriority"))
        return 0xFFFFFFFF;
    Held h(q);
    return q->tail ? keyof(q, q->tail) : 0xFFFFFFFF;
}

// The element stays queued and the lock is released on return; hold qlock around the call and the
// use of the result when other threads may remove it.
void* qfind(QUEUE* q, QTESTFN test, void* arg)
{
    if (!ready(q, "qfind"))
        return nullptr;
    Held h(q);
    return bytest(q, test, arg);
}

void* qfindindex(QUEUE* q, int index)
{
    if (!ready(q, "qfindindex"))
        return nullptr;
    Held h(q);
    return atindex(q, index);
}

void* qfindpriority(QUEUE* q, uint32_t key)
{
    if (!ready(q, "qfindpriority"))
        return nullptr;
    Held h(q);
    return bykey(q, key);
}

void* qfetch(QUEUE* q, QTESTFN test, void* arg)
{
    if (!ready(q, "qfetch"))
        return nullptr;
    Held h(q);
    return fetched(q, bytest(q, test, arg), "qfetch");
}

void* qfetchindex(QUEUE* q, int index)
{
    if (!ready(q, "qfetchindex"))
        return nullptr;
    Held h(q);
    return fetched(q, atindex(q, index), "qfetchindex");
}

// n counts from the element after the given one, so 0 takes its direct successor. The given
// element stays queued.
void* qfetchnext(QUEUE* q, void* element, int n)
{
    if (!ready(q, "qfetchnext") || !element || n < 0)
        return nullptr;
    Held h(q);
    QLINK* e = static_cast<QLINK*>(element)->next;
    while (e && n-- > 0)
        e = e->next;
    return fetched(q, e, "qfetchnext");
}

void* qfetchpriority(QUEUE* q, uint32_t key)
{
    if (!ready(q, "qfetchpriority"))
        return nullptr;
    Held h(q);
    return fetched(q, bykey(q, key), "qfetchpriority");
}

int qiterate(QUEUE* q, QTESTFN fn, void* arg)
{
    if (!ready(q, "qiterate"))
        return 0;
    uint32_t remembered;
    QLINK* e;
    {
        Held h(q);
        // The flag is borrowed to detect changes during the walk; its earlier state is put back at
        // the end.
        remembered = q->flags & Q_CHANGED;
        q->flags &= ~Q_CHANGED;
        e = q->head;
    }
    int calls = 0;
    // The callback runs without the lock; each step looks at the queue
    // under it, so any change (by the callback or another thread) ends
    // the walk.
    while (e) {
        {
            Held h(q);
            if (q->flags & Q_CHANGED)
                break;
        }
        int go = fn(e, arg);
        calls++;
        Held h(q);
        if (!go) {
            q->flags |= Q_CHANGED;
            break;
        }
        // Read after the callback, so a callback may unlink its element but must keep its memory
        // valid.
        e = e->next;
    }
    Held h(q);
    // Of three elements, a callback that answers 0 on the second gives 2; covering all three
    // unchanged gives -1, as does an empty queue.
    int result = (q->flags & Q_CHANGED) ? calls : -1;
    q->flags |= remembered;
    return result;
}

int qsafeiterate(QUEUE* q, QTESTFN fn, void* arg)
{
    if (!ready(q, "qsafeiterate"))
        return 0;
    Held h(q);
    // qiterate takes the lock again, which a recursive lock allows. Other threads are shut out,
    // but the callback can still change the queue and so end the walk.
    return qiterate(q, fn, arg);
}

void qlock(QUEUE* q)
{
    if (ready(q, "qlock"))
        enterlock(q->lock);
}

void qunlock(QUEUE* q)
{
    if (ready(q, "qunlock"))
        leavelock(q->lock);
}
