// Asynchronous load requests over the threaded file system.
#include "cmn/async.h"

#include "cmn/memstd.h"
#include "cmn/syncfile.h"
#include "cmn/systask.h"
#include "win/abort.h"
#include "win/file.h"

#include <cstdio>
#include <new>

// Runs each load as a chain of file operations on a request taken from a fixed table: one
// operation is queued, chainstep receives its outcome and queues the next, and finish ends the
// chain. Whole-file loads go through open, size, reads and close, while segment and sequential
// reads share one current file and leave it open. A finished request with a callback waits on the
// done list for completiontask; one without stays in the table until asyncstatus, asyncbuffer or a
// cancel gives it back. The lock guards the lists, the ids and the hand-over between finishing and
// cancelling. initasync must run before the first load, and restoreasync drains the chains before
// it frees the table.
std::atomic<void (*)(uint32_t, uint32_t, uint32_t, uint32_t)> asynctrace{nullptr};

namespace {

ASYNCREQ* table = nullptr;
int tablecount = 0;
ASYNCREQ* freehead = nullptr;
ASYNCREQ* freetail = nullptr;
ASYNCREQ* donehead = nullptr;
ASYNCREQ* donetail = nullptr;
// Upper 24 bits of the newest id; it moves in steps of 256 so that the low byte stays free for the
// table index.
uint32_t generation = 0;
uint32_t piece = 8192;
LOCK asynclock = nullptr;
std::atomic<int32_t> curfile{0};
// Where the latest piece of a segment or sequential read ended; the next sequential read starts
// here.
std::atomic<uint32_t> curpos{0};

void append(ASYNCREQ*& head, ASYNCREQ*& tail, ASYNCREQ* r)
{
    r->next = nullptr;
    if (tail)
        tail->next = r;
    else
        head = r;
    tail = r;
}

ASYNCREQ* pop(ASYNCREQ*& head, ASYNCREQ*& tail)
{
    ASYNCREQ* r = head;
    if (r) {
        head = r->next;
        if (!head)
            tail = nullptr;
        r->next = nullptr;
    }
    return r;
}

// Back to the free list with only its index left.
void recycle(ASYNCREQ* r)
{
    enterlock(asynclock);
    // Dropping the generation makes the old id unknown at once: 773 (generation 768, index 5)
    // becomes 5, which lookup no longer matches.
    r->id &= 255;
    r->operation = 0;
    r->finished = 0;
    append(freehead, freetail, r);
    leavelock(asynclock);
}

// Cancel asked -> cancelled, once: frees a reserved buffer.
void release(ASYNCREQ* r)
{
    uint32_t asked = 1;
    // Only the caller that moves the flag from 1 to 2 goes on, so two threads ending the same
    // request cannot free its block or recycle it twice.
    if (!r->cancel.compare_exchange_strong(asked, 2))
        return;
    // 0 and 1 are marks rather than addresses, so only larger values are blocks to purge.
    if (r->bufferkind > 1)
        purgememadr(reinterpret_cast<void*>(r->bufferkind));
    r->bufferkind = 0;
    recycle(r);
}

// Ends a chain, either from chainstep or directly from the starting call when nothing could be
// queued. Without a callback the request just stays finished in the table until its owner asks for
// it.
void finish(ASYNCREQ* r)
{
    r->operation = 0;
    if (r->failed && r->bufferkind > 1) {
        // A refused or broken load hands out no half-filled block.
        purgememadr(reinterpret_cast<void*>(r->bufferkind));
        r->bufferkind = 1;
    }
    // Under the lock, so a cancel either sees the request finished or is
    // seen here.
    enterlock(asynclock);
    r->finished = 1;
    bool cancelled = r->cancel != 0;
    if (r->callback && !cancelled)
        append(donehead, donetail, r);
    leavelock(asynclock);
    // Done after leaving the lock, because release reaches recycle, which takes the lock itself.
    if (cancelled)
        release(r);
}

void chainstep(uint32_t opid, int32_t outcome, intptr_t user);

// Queues the request's next operation and attaches the chain to it.
// When nothing could be queued (and the stop was declined) the request
// ends as failed instead of hanging with nothing in flight.
bool queued(ASYNCREQ* r, uint32_t step, uint32_t opid, const char* failmsg)
{
    if (!opid) {
        ABORTPOS();
        fatalabort("%s", failmsg);
        r->failed = 1;
        finish(r);
        return false;
    }
    // Step and operation are stored before the callback is attached, since chainstep chooses its
    // branch by the step.
    r->step = step;
    r->operation = opid;
    if (auto t = asynctrace.load())
        t(r->id, step, r->offset, r->count);
    FILE_callbackop(opid, chainstep);
    return true;
}

void queueclose(ASYNCREQ* r, const char* failmsg)
{
    queued(r, ASYNC_CLOSE, FILE_queueclose(r->handle, 99, (intptr_t)r), failmsg);
}

// Whole-file loads: one piece, never beyond the capacity.
void wholeread(ASYNCREQ* r, int priority, const char* failmsg)
{
    // The capacity minus what is already loaded bounds each read. With pieces of 8192 and a
    // capacity of 20000 the reads ask for 8192, 8192 and 3616 bytes; with a capacity of 16384 a
    // third read asks for 0 bytes and ends the chain.
    uint32_t left = r->capacity - (uint32_t)r->loaded;
    uint32_t n = left < piece ? left : piece;
    queued(r, ASYNC_READ, FILE_queueread(r->handle, r->offset, r->buffer, n, priority, (intptr_t)r), failmsg);
}

// Segment and sequential reads: one piece of what is left.
void partread(ASYNCREQ* r, int priority, const char* failmsg)
{
    uint32_t n = r->count < piece ? r->count : piece;
    queued(r, ASYNC_READ, FILE_queueread(r->handle, r->offset, r->buffer, n, priority, (intptr_t)r), failmsg);
}

// Whole-file loads: "asyncloadfile[at]" in a text stands for both calls;
// the first read names the one that started the request.
const char* const WHOLECLOSE = "asyncloadfile[at] - unable to initiate file close\n";
const char* const WHOLESIZE = "asyncloadfile - unable to initiate file size get\n";
const char* const WHOLENEXTREAD = "asyncloadfile[at] - unable to initiate file read\n";

const char* wholefirstread(const ASYNCREQ* r)
{
    return r->bufferkind == 0 ? "asyncloadfileat - unable to initiate file read\n"
                              : "asyncloadfile - unable to initiate file read\n";
}

void afteropen(ASYNCREQ* r, int32_t outcome, intptr_t value)
{
    // The open's value is a file handle only when the outcome is 1; otherwise 0 stands for no
    // file, and there is nothing to close.
    r->handle = outcome == 1 ? (int32_t)value : 0;
    if (!r->handle) {
        r->failed = 0;   // a missing file: finished with 0 bytes (status -1)
        finish(r);
        return;
    }
    // A cancelled load still has an open handle, so it goes through the close step, and finish
    // then releases the request.
    if (r->cancel) {
        queueclose(r, WHOLECLOSE);
        return;
    }
    // The size comes first for every whole-file load: a caller's buffer
    // must hold the file.
    queued(r, ASYNC_SIZE, FILE_queuesize(r->handle, 99, (intptr_t)r), WHOLESIZE);
}

void aftersize(ASYNCREQ* r, int32_t outcome, intptr_t value)
{
    if (r->cancel) {
        queueclose(r, WHOLECLOSE);
        return;
    }
    auto size = (int64_t)value;
    if (outcome != 1 || size < 0) {
        r->failed = 1;
    } else if (r->bufferkind == 1) {
        ABORTPOS();
        // An empty file still reserves one byte, so the request gets a real block while its
        // capacity stays 0. For whole-file loads count carries the memory type, not a byte count.
        void* b = reservememadr("ASYNCBUF", (int32_t)(size ? size : 1), r->count);
        if (!b)
            r->failed = 1;
        else {
            r->bufferkind = reinterpret_cast<uintptr_t>(b);
            r->buffer = static_cast<uint8_t*>(b);
            r->capacity = (uint32_t)size;
        }
    } else if ((uint64_t)size > r->capacity) {
        r->failed = 1;   // would overrun the caller's memory
    }
    // A failed load also closes its file first; finish then purges any reserved block and the
    // status becomes -1.
    if (r->failed)
        queueclose(r, WHOLECLOSE);
    else
        wholeread(r, 99, wholefirstread(r));
}

void afterwholeread(ASYNCREQ* r, int32_t outcome, intptr_t value)
{
    auto n = (uint32_t)value;
    if (outcome == -2)
        r->failed = 1;   // a read error is not a short file
    else
        r->loaded += (int32_t)n;
    // A full piece means more may follow, so another read is queued; a shorter one is taken as the
    // end of the file. Offset and buffer move on together by the bytes just read.
    if (outcome == 1 && n >= piece && !r->cancel) {
        r->offset += n;
        r->buffer += n;
        wholeread(r, 99, WHOLENEXTREAD);
    } else {
        queueclose(r, WHOLECLOSE);
    }
}

void afterpartread(ASYNCREQ* r, int32_t outcome, intptr_t value)
{
    auto n = (uint32_t)value;
    if (outcome == -2)
        n = 0, r->failed = 1;
    r->offset += n;
    r->loaded += (int32_t)n;
    curpos = r->offset;
    if (r->cancel) {
        // No close here: the handle belongs to asyncsetfile and other reads may still be using it.
        release(r);
        return;
    }
    // Ends on a failure, a short piece or the last piece wanted. For 10000 bytes in pieces of
    // 8192, the first piece leaves a count of 1808, and the second, being shorter than a piece,
    // finishes the request.
    if (outcome != 1 || n < piece || n >= r->count) {
        finish(r);
        return;
    }
    r->count -= n;
    r->buffer += n;
    partread(r, 99, "asyncloadsegment - unable to initiate file read\n");
}

void chainstep(uint32_t opid, int32_t outcome, intptr_t user)
{
    auto* r = reinterpret_cast<ASYNCREQ*>(user);
    // The operation's result is fetched before the step functions run, as they may queue the next
    // operation on the same request.
    intptr_t value = FILE_completeop(opid);
    switch (r->step) {
    case ASYNC_OPEN: afteropen(r, outcome, value); break;
    case ASYNC_SIZE: aftersize(r, outcome, value); break;
    case ASYNC_READ:
        if (r->part)
            afterpartread(r, outcome, value);
        else
            afterwholeread(r, outcome, value);
        break;
    case ASYNC_MARKER:
        if (r->cancel) {
            release(r);
            break;
        }
        // The position is taken when the marker comes up, not when asyncread was called, so it
        // includes what earlier reads have added to curpos by then.
        r->offset = curpos;
        partread(r, 99, "asyncread - unable to initiate file read\n");
        break;
    case ASYNC_CLOSE: finish(r); break;
    }
}

// A free request with a new id, or 0 after the stop message.
ASYNCREQ* start(const char* outmsg, ASYNCCALLBACK callback)
{
    // The lock exists only between initasync and restoreasync, so its absence means there is no
    // table to take a request from.
    if (!asynclock) {
        ABORTPOS();
        fatalabort("%s", outmsg);
        return nullptr;
    }
    enterlock(asynclock);
    ASYNCREQ* r = pop(freehead, freetail);
    if (r) {
        generation += 256;
        // Generation 0 is skipped on wrap-around, because ids below 256 mark free requests and 0
        // is the failure result.
        if (generation == 0)
            generation = 256;
        r->id = generation | (r->id & 255);
    }
    leavelock(asynclock);
    if (!r) {
        ABORTPOS();
        fatalabort("%s", outmsg);
        return nullptr;
    }
    // Everything but the id is reset, since a recycled block still holds the values of its
    // previous load.
    r->loaded = 0;
    r->cancel = 0;
    r->bufferkind = 0;
    r->callback = callback;
    r->operation = 0;
    r->handle = 0;
    r->offset = 0;
    r->count = 0;
    r->buffer = nullptr;
    r->capacity = 0;
    r->step = 0;
    r->finished = 0;
    r->failed = 0;
    r->part = 0;
    return r;
}

// The request of a live id (under the lock), else null.
ASYNCREQ* lookup(uint32_t id)
{
    // The low byte finds the block and the full comparison rejects stale ids: 773 looks at entry 5
    // and matches only while that entry still holds 773.
    uint32_t i = id & 255;
    if (id < 256 || !table || (int)i >= tablecount || table[i].id != id)
        return nullptr;
    return &table[i];
}

uint32_t loadwhole(const char* name, const char* who, uintptr_t kind, uint32_t memtype, void* buffer,
                   uint32_t capacity, ASYNCCALLBACK callback)
{
    char outmsg[96], openmsg[96];
    snprintf(outmsg, sizeof outmsg, "%s - out of async request blocks\n", who);
    snprintf(openmsg, sizeof openmsg, "%s - unable to initiate file open\n", who);
    ASYNCREQ* r = start(outmsg, callback);
    if (!r)
        return 0;
    // Copied before anything is queued: once the chain runs, the request may finish and be
    // recycled in another thread before this function returns.
    uint32_t id = r->id;
    r->bufferkind = kind;
    r->count = memtype;
    r->buffer = static_cast<uint8_t*>(buffer);
    r->capacity = capacity;
    if (!queued(r, ASYNC_OPEN, FILE_queueopen(name, FILE_READONLY, 100, (intptr_t)r), openmsg))
        return 0;
    return id;
}

uint32_t loadpart(bool sequential, uint32_t offset, void* buffer, uint32_t count, ASYNCCALLBACK callback)
{
    const char* who = sequential ? "asyncread" : "asyncloadsegment";
    char outmsg[96], readmsg[96];
    snprintf(outmsg, sizeof outmsg, "%s - out of async request blocks\n", who);
    snprintf(readmsg, sizeof readmsg, "%s - unable to initiate file %s\n", who,
             sequential ? "operation" : "read");
    ASYNCREQ* r = start(outmsg, callback);
    if (!r)
        return 0;
    uint32_t id = r->id;
    r->part = 1;
    r->offset = offset;
    r->buffer = static_cast<uint8_t*>(buffer);
    r->count = count;
    int32_t h = curfile;
    r->handle = h;
    // With no current file or nothing to read, the request finishes at once with 0 bytes. The
    // caller still gets an id, its status is -1, and a callback still comes through the completion
    // task.
    if (!h || count == 0) {
        finish(r);
        return id;
    }
    if (sequential) {
        if (!queued(r, ASYNC_MARKER, FILE_queuemarker(FILE_handledevice(h), 100, (intptr_t)r), readmsg))
            return 0;
    } else {
        // Only the first piece is cut here; count keeps the whole amount, and afterpartread
        // subtracts each piece as it arrives.
        uint32_t n = count < piece ? count : piece;
        if (!queued(r, ASYNC_READ, FILE_queueread(h, offset, buffer, n, 100, (intptr_t)r), readmsg))
            return 0;
    }
    return id;
}

// Empties the done list, taking one request at a time under the lock and calling its callback
// outside it, so that a callback may itself start, query or cancel loads.
int completiontask(int32_t, int32_t)
{
    for (;;) {
        enterlock(asynclock);
        ASYNCREQ* r = pop(donehead, donetail);
        leavelock(asynclock);
        if (!r)
            return 0;
        // The cancel came after the request was put on the done list, so its callback is skipped
        // and its block freed.
        if (r->cancel) {
            release(r);
            continue;
        }
        // The id is valid only until the callback returns; status and buffer must be fetched
        // inside it, because the request is recycled right afterwards.
        if (r->callback)
            r->callback(r->id);
        r->cancel = 0;
        recycle(r);
    }
}

} // namespace

void initasync(int count, uint32_t piecesize, uint32_t memtype)
{
    if (table) {
        ABORTPOS();
        fatalabort("initasync - already initialized\n");
        return;
    }
    // The index has to fit the low byte of an id, hence the limit of 256 requests.
    if (count > ASYNC_MAXREQUESTS || count < 1) {
        ABORTPOS();
        fatalabort("initasync - too many async request blocks specified\n");
        return;
    }
    ABORTPOS();
    void* block = reservememadr("ASYNCREQ", (int32_t)(count * sizeof(ASYNCREQ)), memtype);
    if (!block)
        return;
    table = static_cast<ASYNCREQ*>(block);
    tablecount = count;
    freehead = freetail = donehead = donetail = nullptr;
    for (int i = 0; i < count; i++) {
        // The reserved block is raw memory and the requests hold atomics, so each one is
        // constructed in place; restoreasync runs the matching destructors.
        new (&table[i]) ASYNCREQ{};
        table[i].id = (uint32_t)i;
        table[i].cancel = 0;
        table[i].bufferkind = 0;
        append(freehead, freetail, &table[i]);
    }
    piece = piecesize ? piecesize : 8192;
    curfile = 0;
    curpos = 0;
    asynclock = createlock();
    addsystemtask(completiontask, 1, 1);
}

void restoreasync()
{
    if (!table)
        return;
    // Free entries have ids below 256, which lookup rejects, so only live requests are cancelled.
    for (int i = 0; i < tablecount; i++)
        asynccancel(table[i].id);
    // Operations in flight carry pointers into the table, so it cannot be freed until every entry
    // shows none.
    for (;;) {
        bool busy = false;
        for (int i = 0; i < tablecount; i++)
            busy |= table[i].operation != 0;
        if (!busy)
            break;
        if (isthreadcurrent(nullptr))
            runsystemtasks(0);
        threadsleep(1);
    }
    asyncsetfile(nullptr);
    removesystemtask(completiontask);
    // One last run by hand clears requests still on the done list, now that the system task is
    // gone; it needs the lock, so it comes before removelock.
    completiontask(0, 0);
    removelock(asynclock);
    asynclock = nullptr;
    for (int i = 0; i < tablecount; i++)
        table[i].~ASYNCREQ();
    purgememadr(table);
    table = nullptr;
    tablecount = 0;
    freehead = freetail = donehead = donetail = nullptr;
}

uint32_t asyncloadfile(const char* name, uint32_t memtype, ASYNCCALLBACK callback)
{
    return loadwhole(name, "asyncloadfile", 1, memtype, nullptr, 0, callback);
}

uint32_t asyncloadfileat(const char* name, void* buffer, uint32_t capacity, ASYNCCALLBACK callback)
{
    return loadwhole(name, "asyncloadfileat", 0, 0, buffer, capacity, callback);
}

uint32_t asyncloadfileinto(const char* name, void* buffer, uint32_t capacity)
{
    return loadwhole(name, "asyncloadfileat", 0, 0, buffer, capacity, nullptr);
}

int asyncsetfile(const char* name)
{
    // The exchange hands the old handle to one caller only, so it is closed once even if two
    // threads change the file together.
    if (int32_t h = curfile.exchange(0))
        syncclosefile(h, 100);
    curpos = 0;
    if (!name)
        return 0;
    int32_t h = 0;
    int ok = syncopenfile(name, FILE_READONLY, 100, &h);
    curfile = ok ? h : 0;
    return ok;
}

uint32_t asyncloadsegment(uint32_t offset, void* buffer, uint32_t count, ASYNCCALLBACK callback)
{
    return loadpart(false, offset, buffer, count, callback);
}

uint32_t asyncloadsegmentinto(uint32_t offset, void* buffer, uint32_t count)
{
    return loadpart(false, offset, buffer, count, nullptr);
}

uint32_t asyncread(void* buffer, uint32_t count, ASYNCCALLBACK callback)
{
    return loadpart(true, 0, buffer, count, callback);
}

uint32_t asyncreadinto(void* buffer, uint32_t count)
{
    return loadpart(true, 0, buffer, count, nullptr);
}

int32_t asyncstatus(uint32_t id)
{
    if (!asynclock)
        return -2;
    enterlock(asynclock);
    ASYNCREQ* r = lookup(id);
    int32_t s = -2;
    bool free = false;
    if (r && !r->cancel) {
        if (!r->finished)
            s = 0;
        else {
            // A failed load and one of 0 bytes both give -1, since 0 already means still running.
            s = r->failed || r->loaded == 0 ? -1 : r->loaded;
            // For a quiet load into the caller's memory this answer is also the collection: the
            // request is freed and the next query gives -2. A load with its own block stays until
            // asyncbuffer takes it.
            free = r->bufferkind == 0 && !r->callback;
        }
    }
    leavelock(asynclock);
    if (free)
        recycle(r);
    return s;
}

void* asyncbuffer(uint32_t id)
{
    if (!asynclock)
        return nullptr;
    enterlock(asynclock);
    ASYNCREQ* r = lookup(id);
    void* b = nullptr;
    bool free = false;
    if (r && !r->cancel && r->finished) {
        if (r->bufferkind > 1)
            b = reinterpret_cast<void*>(r->bufferkind);
        // Frees quiet loads that were to reserve a block, even failed ones, which return null.
        // With a callback the request is left for the completion task to recycle.
        free = r->bufferkind != 0 && !r->callback;
        if (free)
            r->bufferkind = 0;   // the block is the caller's now
    }
    leavelock(asynclock);
    if (free)
        recycle(r);
    return b;
}

void asynccancel(uint32_t id)
{
    if (!asynclock)
        return;
    enterlock(asynclock);
    ASYNCREQ* r = lookup(id);
    uint32_t active = 0;
    // Only the first cancel gets past this; repeated cancels and unknown ids do nothing.
    if (!r || !r->cancel.compare_exchange_strong(active, 1)) {
        leavelock(asynclock);
        return;
    }
    // A finished request is not on a chain any more: with a callback the
    // completion task releases it, without one it goes now.
    bool now = r->finished && !r->callback;
    // Read under the lock, while the id is known to belong to this request. A running request is
    // not released here; its chain notices the flag at a later step.
    uint32_t op = r->operation;
    leavelock(asynclock);
    if (now)
        release(r);
    else if (op)
        FILE_cancelop(op);
}
