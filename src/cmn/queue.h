// The library's intrusive queue: every queued record begins with a QLINK
// and belongs to the caller; the queue never allocates.  A plain FIFO or a
// priority queue in ascending key order (equal keys: the new element goes
// first), each queue guarded by its own recursive lock.
#pragma once
#include <cstdint>

#include "win/threads.h"

struct QLINK {
    QLINK* next;    // toward the tail; null for the last and for unqueued records
};

// Key of an element, compared as an unsigned 32-bit number.  The default is
// the low 32 bits of the element's address (one rule for ordering, the
// priority lookups and qlowpriority/qhighpriority).
using QKEYFN = uint32_t (*)(void* element, intptr_t user);
// Predicates and iteration callbacks: non-zero means found / go on.
using QTESTFN = int (*)(void* element, void* arg);

enum : uint32_t {
    Q_CHANGED = 1,      // set by every operation that alters the queue
    Q_OWNSLOCK = 2,
};

struct QUEUE {
    // Changed under the lock as an atomic; qlength reads it without the
    // lock (its callers may hold others).
    uint32_t count;
    uint32_t flags;
    QLINK* head;        // lowest key
    QLINK* tail;
    QKEYFN keyfn;       // null: the element's address
    intptr_t user;
    LOCK lock;          // 0: not initialised
};

void qinit(QUEUE* q, QKEYFN keyfn, intptr_t user);
// Shares the peer's lock without owning it.
void qinitpeer(QUEUE* q, QKEYFN keyfn, intptr_t user, QUEUE* peer);
void qfree(QUEUE* q);

void qpush(QUEUE* q, void* element);        // at the head
void qbottom(QUEUE* q, void* element);      // at the tail
void* qpop(QUEUE* q);
void* qpoplast(QUEUE* q);
void qinsert(QUEUE* q, void* element);      // in key order
int qremove(QUEUE* q, void* element);       // 1 when it was queued
int qlength(QUEUE* q);
int qposition(QUEUE* q, void* element);     // index from the head, or -1
uint32_t qlowpriority(QUEUE* q);            // key of the head, 0xFFFFFFFF when empty
uint32_t qhighpriority(QUEUE* q);           // key of the tail, 0xFFFFFFFF when empty

void* qfind(QUEUE* q, QTESTFN test, void* arg);   // null test: the head
void* qfindindex(QUEUE* q, int index);
void* qfindpriority(QUEUE* q, uint32_t key);
void* qfetch(QUEUE* q, QTESTFN test, void* arg);
void* qfetchindex(QUEUE* q, int index);
void* qfetchnext(QUEUE* q, void* element, int n);
void* qfetchpriority(QUEUE* q, uint32_t key);

// Calls fn for each element from the head until it answers 0 or the queue
// changes; -1 when it covered every element, else the number of calls.
int qiterate(QUEUE* q, QTESTFN fn, void* arg);
// The same under the queue's lock for the whole walk.
int qsafeiterate(QUEUE* q, QTESTFN fn, void* arg);

void qlock(QUEUE* q);
void qunlock(QUEUE* q);
