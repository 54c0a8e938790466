// The threaded file system.
#include "win/file.h"

#include "cmn/bigfile.h"
#include "cmn/memcopy.h"
#include "cmn/memstd.h"
#include "platform/file.h"
#include "cmn/systask.h"
#include "win/abort.h"
#include "win/winfile.h"

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>

// A library wait loop serves the due system tasks while it waits.
static void waitsystemtaskpass() { runsystemtasks(0); }
std::atomic<void (*)()> FILE_waittasks{waitsystemtaskpass};

namespace {

struct FILEDEVICE {
    std::atomic<int> running;
    // Set by the thread when it starts, and left set: one started while the
    // program stops runs no time at all, and its start must not be missed.
    std::atomic<int> started;
    THREAD thread;
    FILEOP* current;
    QUEUE pending;
    QUEUE completed;        // shares the pending queue's lock
    EVENT wake;
    LOCK atomiclock;
    uint32_t nextsequence;
    std::atomic<int> ceiling;
    // An operation taken and not yet through its callback (which may
    // queue the next step of a chain).
    std::atomic<int> busy{0};
    // In the operation's callback (which may wait for any thread).
    std::atomic<int> calling{0};
    // Finished operations are announced here; waiters test their own
    // operation under the mutex, so no wake-up is lost.
    std::mutex donemutex;
    std::condition_variable done;
};

constexpr int NDEVICES = 32;

FILEDEVICE* devices = nullptr;
FILEOP* oppool = nullptr;
size_t poolbytes = 0;
QUEUE freeops;
QUEUE bigfiles;
LOCK biglock = nullptr;
int32_t nextbigid = -1;
std::atomic<bool> stopping{false};

// The file system's life.  FILE_restore first stops the device threads
// (STOPPING: their callbacks, and any other thread, may still queue; what
// is queued then is dropped), then waits for every caller inside to leave
// and frees (FREEING: new callers are refused, as once it is DOWN).
enum Phase { DOWN, UP, STOPPING, FREEING };
std::mutex lifelock;
std::condition_variable lifechange;
std::atomic<int> phase{DOWN};   // changed under lifelock
int inside = 0;                 // callers inside, under lifelock
thread_local int t_inside = 0;  // this thread's share of them

// Enters the file system; false once it is being freed or down.  A thread
// already inside always gets in again, so it can finish what it began.
bool enter(bool* up = nullptr)
{
    std::lock_guard<std::mutex> g(lifelock);
    const int p = phase.load();
    if (up)
        *up = p == UP;
    if (!t_inside && p != UP && p != STOPPING)
        return false;
    ++inside;
    ++t_inside;
    return true;
}

void leave()
{
    std::lock_guard<std::mutex> g(lifelock);
    --t_inside;
    if (--inside == 0)
        lifechange.notify_all();
}

// A call inside the file system, for its whole length.
class Inside {
public:
    Inside() : in_(enter(&up_)) {}
    ~Inside()
    {
        if (in_)
            leave();
    }
    explicit operator bool() const { return in_; }
    // Up and not shutting down.
    bool up() const { return in_ && up_; }

private:
    bool up_ = false;
    bool in_;
};

uint32_t opkey(void* element, intptr_t)
{
    auto* op = static_cast<FILEOP*>(element);
    return (uint32_t)op->priority << 24 | (op->id >> 5 & 0xFFFFFF);
}

int sameid(void* element, void* arg)
{
    return static_cast<FILEOP*>(element)->id == *static_cast<uint32_t*>(arg);
}

// The device of an operation, for a caller inside.
FILEDEVICE* deviceof(const Inside& in, uint32_t id)
{
    return in && devices ? &devices[id & 31] : nullptr;
}

// Where an operation is, under its device's queue lock.
enum Where { NOWHERE, RUNNING, PENDING, COMPLETED };

Where findop(FILEDEVICE* d, uint32_t id, FILEOP** out)
{
    *out = nullptr;
    if (!d || id == 0 || !d->pending.lock)
        return NOWHERE;
    if (d->current && d->current->id == id) {
        *out = d->current;
        return RUNNING;
    }
    if ((*out = static_cast<FILEOP*>(qfind(&d->pending, sameid, &id))))
        return PENDING;
    if ((*out = static_cast<FILEOP*>(qfind(&d->completed, sameid, &id))))
        return COMPLETED;
    return NOWHERE;
}

int32_t outcomeof(const FILEOP* op)
{
    return op->flags & FOPF_CANCELLED ? -1 : int32_t(op->result);
}

void announce(FILEDEVICE* d)
{
    std::lock_guard<std::mutex> g(d->donemutex);
    d->done.notify_all();
}

// Translates the file system's open flags into the layer's.
uint32_t layerflags(uint32_t f)
{
    uint32_t out;
    if (f & FILE_READONLY)
        out = FO_READ | FO_SHAREREAD;
    else if (f & FILE_CREATE)
        out = FO_READ | FO_WRITE | FO_CREATE;
    else
        out = FO_READ | FO_WRITE;
    if ((f & FILE_TRUNCATE) && !(f & FILE_READONLY))
        out |= FO_TRUNCATE;
    if (f & FILE_MAPPED)
        out |= FO_MAP;
    if (f & FILE_NOBUFFER)
        out |= FO_NOBUFFER;
    if (f & FILE_SEQUENTIAL)
        out |= FO_SEQUENTIAL;
    return out;
}

struct BigSearch {
    const char* archive;    // null: any open big file
    const char* entry;
    int32_t handle;
};

int trybig(void* element, void* arg)
{
    auto* b = static_cast<BIGOPEN*>(element);
    auto* s = static_cast<BigSearch*>(arg);
    if (s->archive && strcmp(b->name, s->archive) != 0)
        return 1;
    uint32_t off = 0, size = 0;
    if (findbigentry(b->address, s->entry, 0, &off, &size) && off)
        filememopen(static_cast<uint8_t*>(b->address) + off, (int32_t)size, b->device, 0, &s->handle);
    return s->archive || s->handle ? 0 : 1;
}

// Opens a name on disk, or an entry of an open big file.
int32_t opensearch(const char* name, uint32_t flags, bool search)
{
    const char* bar = strchr(name, '|');
    std::string archive;
    int32_t h = 0;
    if (bar)
        archive.assign(name, bar);
    else
        fileopen(name, flags, 0, &h);
    if (!h && search) {
        BigSearch s{bar ? archive.c_str() : nullptr, bar ? bar + 1 : name, 0};
        qsafeiterate(&bigfiles, trybig, &s);
        h = s.handle;
        if (!h && plat::lasterror() == 0)
            plat::setlasterror(plat::FERR_FILE_NOT_FOUND);
    }
    return h;
}

void fail(FILEOP* op)
{
    op->result = -2;
    op->error = (uint32_t)plat::lasterror();
}

void openbig(FILEOP* op)
{
    auto* b = static_cast<BIGOPEN*>(op->pointer);
    int32_t h = opensearch(b->name, FO_READ | FO_SHAREREAD | FO_MAP, true);
    int32_t size = 0;
    void* view = filemapaddress(h);
    fileinfo(h, nullptr, nullptr, &size);
    if (h && (!view || !bigfilecheck(view, (uint64_t)size, (uint64_t)size))) {
        logprintf(nullptr, 0, "[FILE] '%s' is not a sound big file; not opened\n", b->name);
        fileclose(h);
        plat::setlasterror(plat::FERR_FILE_INVALID);
        h = 0;
    }
    if (!h)
        return fail(op);
    b->handle = h;
    b->address = view;
    op->handle = h;
    op->result = 1;
}

// A read or write at the operation's offset.
void transfer(FILEOP* op)
{
    if (!fileseek(op->handle, (int32_t)op->param)) {
        // A handle that is gone, or a seek the system refused, fails the
        // operation instead of leaving it pending.
        if (plat::lasterror() == 0)
            plat::setlasterror(plat::FERR_INVALID_HANDLE);
        op->count = 0;
        return fail(op);
    }
    int32_t n = op->type == FOP_READ ? fileread(op->handle, op->pointer, (int32_t)op->count)
                                     : filewrite(op->handle, op->pointer, (int32_t)op->count);
    op->count = (uint32_t)n;
    op->result = 1;
    if (plat::lasterror() != 0)
        fail(op);
}

void carryout(FILEOP* op)
{
    // Each operation starts clean: an earlier failure must not fail it.
    plat::setlasterror(0);
    op->error = 0;
    switch (op->type) {
    case FOP_OPEN:
        op->handle = opensearch(static_cast<const char*>(op->pointer), layerflags(op->param),
                                op->param & FILE_READONLY);
        if (op->handle)
            op->result = 1;
        else
            fail(op);
        break;
    case FOP_CLOSE:
    case FOP_MARKER:
        op->result = 1;
        break;
    case FOP_READ:
    case FOP_WRITE:
        transfer(op);
        break;
    case FOP_SIZE: {
        int32_t size = 0;
        if (fileinfo(op->handle, nullptr, nullptr, &size)) {
            op->param = (uint32_t)size;
            op->result = 1;
        } else {
            plat::setlasterror(plat::FERR_INVALID_HANDLE);
            op->param = 0;
            fail(op);
        }
        break;
    }
    case FOP_SETEND:
        if (filesetend(op->handle, (int32_t)op->count))
            op->result = 1;
        else
            fail(op);
        break;
    case FOP_EXISTS: {
        int32_t h = opensearch(static_cast<const char*>(op->pointer), FO_READ | FO_SHAREREAD, true);
        if (h)
            fileclose(h);
        op->param = h ? 1 : 0;
        op->result = 1;
        break;
    }
    case FOP_DELETE:
        if (filedelete(static_cast<const char*>(op->pointer)))
            op->result = 1;
        else
            fail(op);
        break;
    case FOP_OPENBIG:
        openbig(op);
        break;
    case FOP_CLOSEBIG:
        qremove(&bigfiles, op->pointer);
        op->result = 1;
        break;
    default:
        ABORTPOS();
        fatalabort("FILE_devicethread - UNKNOWN TYPE OF OPERATION %d.\n", (int)op->type);
        op->result = -2;
    }
}

// The next operation the ceiling lets run, taken off the pending queue.
FILEOP* takenext(FILEDEVICE* d)
{
    qlock(&d->pending);
    auto* op = static_cast<FILEOP*>(qfind(&d->pending, nullptr, nullptr));
    if (op && op->priority <= d->ceiling.load())
        qremove(&d->pending, op);
    else
        op = nullptr;
    d->current = op;
    d->busy = op != nullptr;
    qunlock(&d->pending);
    return op;
}

void devicethread(void* arg)
{
    FILEDEVICE* d = &devices[(intptr_t)arg];
    d->running = 1;
    {
        std::lock_guard<std::mutex> g(d->donemutex);
        d->started = 1;
    }
    announce(d);
    while (!stopping) {
        FILEOP* op = takenext(d);
        if (!op) {
            waitevent(d->wake);
            continue;
        }
        if (auto test = FILE_carryouttest.load())
            test(op->type);
        if (!(op->flags & FOPF_CANCELLED))
            carryout(op);
        // Everything the callback needs is copied under the lock, so a
        // record completed and reused meanwhile is never touched.
        FILECALLBACK cb = nullptr;
        uint32_t id = op->id;
        int32_t outcome = 0;
        intptr_t user = op->user;
        qlock(&d->pending);
        qpush(&d->completed, op);
        d->current = nullptr;
        if ((op->flags & FOPF_CALLBACK) && !(op->flags & FOPF_CALLED)) {
            op->flags |= FOPF_CALLED;
            cb = op->callback;
            outcome = outcomeof(op);
        }
        d->calling = cb != nullptr;
        qunlock(&d->pending);
        if (cb)
            cb(id, outcome, user);
        d->calling = 0;
        d->busy = 0;
        announce(d);
    }
    d->running = 0;
}

// Opens the device's queues on its first use and starts its thread, unless
// the file system stops: an operation queued then waits to be dropped.
// Under the pool's lock, so FILE_restore can tell when no thread starts.
void startdevice(int n)
{
    FILEDEVICE* d = &devices[n];
    if (!d->wake) {
        qinit(&d->pending, opkey, 0);
        qinitpeer(&d->completed, nullptr, 0, &d->pending);
        d->current = nullptr;
        d->wake = createevent();
        d->atomiclock = createlock();
        d->nextsequence = 1;
        d->ceiling = 255;
    }
    if (d->started || stopping)
        return;
    if (!createparamthread(devicethread, (void*)(intptr_t)n, 0, 1, &d->thread)) {
        ABORTPOS();
        fatalabort("FILE_startdevice - FAILED TO START THREAD FOR FILE SYSTEM DEVICE.\n");
        return;
    }
    std::unique_lock<std::mutex> g(d->donemutex);
    d->done.wait(g, [d] { return d->started.load() != 0; });
}

void ensuredevice(int n)
{
    qlock(&freeops);
    startdevice(n);
    qunlock(&freeops);
}

// A private copy of a name (null: the empty string).
char* namecopy(const char* name)
{
    if (!name)
        name = "";
    size_t size = strlen(name) + 1;
    auto* p = static_cast<char*>(pagealloc(&size));
    if (p)
        strcpy(p, name);
    return p;
}

uint32_t queuename(uint32_t type, const char* name, uint32_t param, int priority, intptr_t user)
{
    FILEOP* op = FILE_allocateop(type, priority, user, FILE_pathdevice(name));
    if (!op)
        return 0;
    op->pointer = namecopy(name);
    op->flags |= FOPF_NAMECOPY;
    op->param = param;
    return FILE_queueop(op);
}

uint32_t queuehandle(uint32_t type, int32_t handle, int priority, intptr_t user)
{
    FILEOP* op = FILE_allocateop(type, priority, user, FILE_handledevice(handle));
    if (!op)
        return 0;
    op->handle = handle;
    return op->id ? FILE_queueop(op) : 0;
}

// At program exit the device threads are only told to stop: the exit may
// come from a fatal stop inside an atomic call or a device thread's
// callback, where waiting for the threads or freeing held locks would hang
// or break; the system closes the files.
void restoreatexit()
{
    if (phase != UP)
        return;
    stopping = true;
    for (int n = 0; n < NDEVICES; ++n)
        if (devices[n].wake)
            setevent(devices[n].wake);
}

int findbig(void* element, void* arg)
{
    return static_cast<BIGOPEN*>(element)->id == *static_cast<int32_t*>(arg);
}

} // namespace

int FILE_init(int slots, int, int ops)
{
    {
        std::unique_lock<std::mutex> g(lifelock);
        lifechange.wait(g, [] { return phase == DOWN || phase == UP; });
        if (phase == UP)
            return 1;
    }
    initfiletable(slots);
    qinit(&freeops, nullptr, 0);
    qinit(&bigfiles, nullptr, 0);
    // From the heap, so leak checks at exit see what the devices hold.
    devices = new FILEDEVICE[NDEVICES]();
    poolbytes = sizeof(FILEOP) * (size_t)(ops > 0 ? ops : 1);
    oppool = static_cast<FILEOP*>(pagealloc(&poolbytes));
    memset(static_cast<void*>(oppool), 0, poolbytes);   // plain records: all fields start at zero
    for (size_t i = 0; i < poolbytes / sizeof(FILEOP); ++i)
        qbottom(&freeops, &oppool[i]);
    biglock = createlock();
    nextbigid = -1;
    stopping = false;
    static bool registered = false;
    if (!registered) {
        registered = true;
        atexit(restoreatexit);
    }
    std::lock_guard<std::mutex> g(lifelock);
    phase = UP;
    return 1;
}

// Stops every device thread and wakes the waiters of its operations.
static void stopdevices()
{
    stopping = true;
    // A device's start runs under the pool's lock: past it, every thread
    // that started runs and no other starts.
    qlock(&freeops);
    qunlock(&freeops);
    for (int n = 0; n < NDEVICES; ++n) {
        FILEDEVICE* d = &devices[n];
        if (!d->wake)
            continue;
        while (d->running) {
            setevent(d->wake);
            threadsleep(0);
        }
        announce(d);
    }
}

// Closes the open big files and frees the devices, their queues and the
// pool (no caller is inside: none opens an entry or completes an open).
static void freedevices()
{
    while (auto* b = static_cast<BIGOPEN*>(qpop(&bigfiles))) {
        fileclose(b->handle);
        purgememadr(b);
    }
    for (int n = 0; n < NDEVICES; ++n) {
        FILEDEVICE* d = &devices[n];
        if (!d->wake)
            continue;
        removeevent(d->wake);
        removelock(d->atomiclock);
        // Operations still queued are dropped without callbacks.
        while (auto* op = static_cast<FILEOP*>(qpop(&d->pending)))
            if (op->flags & FOPF_NAMECOPY)
                pagefree(op->pointer);
        while (auto* op = static_cast<FILEOP*>(qpop(&d->completed)))
            if (op->flags & FOPF_NAMECOPY)
                pagefree(op->pointer);
        qfree(&d->completed);
        qfree(&d->pending);
    }
    delete[] devices;
    devices = nullptr;
    qfree(&freeops);
    qfree(&bigfiles);
    pagefree(oppool);
    oppool = nullptr;
    removelock(biglock);
    biglock = nullptr;
    freefiletable();
}

void FILE_restore()
{
    {
        // A second call returns once the first has finished.
        std::unique_lock<std::mutex> g(lifelock);
        if (phase != UP) {
            lifechange.wait(g, [] { return phase == DOWN || phase == UP; });
            return;
        }
        phase = STOPPING;
    }
    stopdevices();
    {
        std::unique_lock<std::mutex> g(lifelock);
        phase = FREEING;
        lifechange.wait(g, [] { return inside == 0; });
    }
    freedevices();
    std::lock_guard<std::mutex> g(lifelock);
    phase = DOWN;
    lifechange.notify_all();
}

int FILE_pathdevice(const char* name)
{
    if (name && strchr(name, '|'))
        return 0;
    return pathdrive(name);
}

int FILE_handledevice(int32_t handle)
{
    return filedrive(handle);
}

std::atomic<bool (*)(uint32_t type)> FILE_allocatetest{nullptr};
std::atomic<void (*)(uint32_t type)> FILE_carryouttest{nullptr};

// A cleared operation of the pool with its device's next id.
static FILEOP* takeop(uint32_t type, int priority, intptr_t user, int device)
{
    if (priority < 0 || priority > 255) {
        ABORTPOS();
        fatalabort("FILE_allocateop - INVALID PRIORITY (%d), MUST BE [0..255].\n", priority);
        return nullptr;
    }
    if (device < 0 || device >= NDEVICES) {
        ABORTPOS();
        fatalabort("FILE_allocateop - INVALID DEVICE (%d), MUST BE [0..31].\n", device);
        return nullptr;
    }
    auto test = FILE_allocatetest.load();
    const bool refused = test && !test(type);
    qlock(&freeops);
    startdevice(device);
    auto* op = refused ? nullptr : static_cast<FILEOP*>(qpop(&freeops));
    qunlock(&freeops);
    if (!op) {
        ABORTPOS();
        fatalabort("FILE_allocateop - NO FREE OPS LEFT TO ALLOCATE.\n");
        return nullptr;
    }
    FILEDEVICE* d = &devices[device];
    op->link.next = nullptr;
    op->type = type;
    op->priority = (uint8_t)priority;
    op->user = user;
    op->result = 0;
    op->flags = 0;
    op->error = 0;
    op->handle = 0;
    op->callback = nullptr;
    op->param = 0;
    op->count = 0;
    op->pointer = nullptr;
    qlock(&d->pending);
    op->id = d->nextsequence << 5 | (uint32_t)device;
    d->nextsequence = d->nextsequence >= 0xFFFFFF ? 1 : d->nextsequence + 1;
    qunlock(&d->pending);
    return op;
}

// The operation holds the file system up until FILE_queueop queues it, so
// FILE_restore frees nothing under it.  While the file system shuts down
// every device takes an operation, dropped with the rest.
FILEOP* FILE_allocateop(uint32_t type, int priority, intptr_t user, int device)
{
    if (!enter()) {
        ABORTPOS();
        fatalabort("FILE_allocateop - FILE SYSTEM NOT INITIALIZED, CALL FILE_init().\n");
        return nullptr;
    }
    FILEOP* op = takeop(type, priority, user, device);
    if (!op)
        leave();
    return op;
}

// A device's next pending operation may run now (its priority is within
// the device's ceiling).
static bool hasrunnable(FILEDEVICE* d)
{
    qlock(&d->pending);
    auto* op = static_cast<FILEOP*>(qfind(&d->pending, nullptr, nullptr));
    const bool runnable = op && op->priority <= d->ceiling.load();
    qunlock(&d->pending);
    return runnable;
}

int FILE_idle()
{
    const Inside in;
    if (!in.up())
        return 1;
    for (int n = 0; n < NDEVICES; n++) {
        FILEDEVICE* d = &devices[n];
        if (!d->running)
            continue;
        if (d->busy)
            return 0;
        if (hasrunnable(d) || d->busy)
            return 0;
    }
    return 1;
}

int FILE_onlyslow()
{
    const Inside in;
    if (!in.up())
        return 0;
    for (int n = 0; n < NDEVICES; n++) {
        FILEDEVICE* d = &devices[n];
        if (!d->running)
            continue;
        if (d->busy) {
            if (!d->calling)
                return 1;
            continue;
        }
        if (hasrunnable(d))
            return 1;
    }
    return 0;
}

uint32_t FILE_queueop(FILEOP* op)
{
    FILEDEVICE* d = &devices[op->id & 31];
    uint32_t id = op->id;
    qinsert(&d->pending, op);
    setevent(d->wake);
    leave();   // the allocation's
    return id;
}

uint32_t FILE_queueopen(const char* name, uint32_t flags, int priority, intptr_t user)
{
    return queuename(FOP_OPEN, name, flags, priority, user);
}

uint32_t FILE_queueclose(int32_t handle, int priority, intptr_t user)
{
    return queuehandle(FOP_CLOSE, handle, priority, user);
}

static uint32_t queuetransfer(uint32_t type, int32_t handle, uint32_t offset, const void* buffer, uint32_t count,
                              int priority, intptr_t user)
{
    FILEOP* op = FILE_allocateop(type, priority, user, FILE_handledevice(handle));
    if (!op)
        return 0;
    op->handle = handle;
    op->param = offset;
    op->count = count;
    op->pointer = const_cast<void*>(buffer);
    return FILE_queueop(op);
}

uint32_t FILE_queueread(int32_t handle, uint32_t offset, void* buffer, uint32_t count, int priority, intptr_t user)
{
    return queuetransfer(FOP_READ, handle, offset, buffer, count, priority, user);
}

uint32_t FILE_queuewrite(int32_t handle, uint32_t offset, const void* buffer, uint32_t count, int priority,
                         intptr_t user)
{
    return queuetransfer(FOP_WRITE, handle, offset, buffer, count, priority, user);
}

uint32_t FILE_queuesize(int32_t handle, int priority, intptr_t user)
{
    return queuehandle(FOP_SIZE, handle, priority, user);
}

uint32_t FILE_queuesetend(int32_t handle, uint32_t position, int priority, intptr_t user)
{
    FILEOP* op = FILE_allocateop(FOP_SETEND, priority, user, FILE_handledevice(handle));
    if (!op)
        return 0;
    op->handle = handle;
    op->count = position;
    return FILE_queueop(op);
}

uint32_t FILE_queueexists(const char* name, int priority, intptr_t user)
{
    return queuename(FOP_EXISTS, name, 0, priority, user);
}

uint32_t FILE_queuedelete(const char* name, int priority, intptr_t user)
{
    return queuename(FOP_DELETE, name, 0, priority, user);
}

uint32_t FILE_queuemarker(int device, int priority, intptr_t user)
{
    FILEOP* op = FILE_allocateop(FOP_MARKER, priority, user, device);
    return op ? FILE_queueop(op) : 0;
}

uint32_t FILE_queueopenbig(const char* name, uint32_t memtype, int priority, intptr_t user)
{
    if (!name)
        name = "";
    int device = FILE_pathdevice(name);
    ABORTPOS();
    auto* b = static_cast<BIGOPEN*>(reservememadr(name, sizeof(BIGOPEN), memtype));
    if (!b)
        return 0;
    memset(b, 0, sizeof *b);
    size_t len = strnlen(name, sizeof b->name - 1);
    memcpy(b->name, name, len);
    b->device = device;
    // Inside, the id's lock lives on; outside, the allocation refuses.
    if (const Inside in{}) {
        enterlock(biglock);
        b->id = nextbigid--;
        leavelock(biglock);
    }
    FILEOP* op = FILE_allocateop(FOP_OPENBIG, priority, user, device);
    if (!op) {
        purgememadr(b);
        return 0;
    }
    op->pointer = b;
    return FILE_queueop(op);
}

uint32_t FILE_queueclosebig(int32_t bigid, int priority, intptr_t user)
{
    const Inside in;
    if (!in)
        return 0;
    auto* b = static_cast<BIGOPEN*>(qfind(&bigfiles, findbig, &bigid));
    if (!b)
        return 0;
    FILEOP* op = FILE_allocateop(FOP_CLOSEBIG, priority, user, b->device);
    if (!op)
        return 0;
    op->pointer = b;
    return FILE_queueop(op);
}

void FILE_callbackop(uint32_t id, FILECALLBACK callback)
{
    const Inside in;
    FILEDEVICE* d = deviceof(in, id);
    FILEOP* op;
    if (d)
        qlock(&d->pending);
    Where w = findop(d, id, &op);
    if (w == NOWHERE) {
        if (d)
            qunlock(&d->pending);
        ABORTPOS();
        fatalabort("FILE_callbackop - UNKNOWN FILEOP.\n");
        return;
    }
    op->flags |= FOPF_CALLBACK;
    op->callback = callback;
    bool now = w == COMPLETED && !(op->flags & FOPF_CALLED);
    int32_t outcome = outcomeof(op);
    intptr_t user = op->user;
    if (now)
        op->flags |= FOPF_CALLED;
    qunlock(&d->pending);
    if (now && callback)
        callback(id, outcome, user);
}

int FILE_statusop(uint32_t id)
{
    const Inside in;
    FILEDEVICE* d = deviceof(in, id);
    if (!d || !d->pending.lock)
        return -3;
    qlock(&d->pending);
    FILEOP* op;
    Where w = findop(d, id, &op);
    int s = w == NOWHERE ? -3 : w == COMPLETED ? outcomeof(op) : 0;
    qunlock(&d->pending);
    return s;
}

// A device that stops meanwhile (the file system shuts down) ends the wait
// as one that did not run.
int FILE_waitop(uint32_t id)
{
    const Inside in;
    FILEDEVICE* d = deviceof(in, id);
    if (id == 0 || !d || !d->running)
        return -3;
    if (isthreadcurrent(nullptr)) {
        while (FILE_statusop(id) == 0 && d->running) {
            if (auto tasks = FILE_waittasks.load())
                tasks();
            threadsleep(1);
        }
    } else {
        std::unique_lock<std::mutex> g(d->donemutex);
        d->done.wait(g, [id, d] { return FILE_statusop(id) != 0 || !d->running; });
    }
    const int s = FILE_statusop(id);
    return s != 0 ? s : -3;
}

intptr_t FILE_completeop(uint32_t id)
{
    const Inside in;
    FILEDEVICE* d = deviceof(in, id);
    FILEOP* op = nullptr;
    if (d && d->pending.lock) {
        qlock(&d->pending);
        if (findop(d, id, &op) == COMPLETED)
            qremove(&d->completed, op);
        else
            op = nullptr;
        qunlock(&d->pending);
    }
    if (!op) {
        ABORTPOS();
        fatalabort("FILE_completeop - OPERATION NOT FOUND IN COMPLETED LIST.\n");
        return 0;
    }
    bool done = op->result == 1;
    bool cancelled = op->flags & FOPF_CANCELLED;
    intptr_t value = 0;
    auto* big = static_cast<BIGOPEN*>(op->pointer);
    switch (op->type) {
    case FOP_OPEN:
        if (cancelled && op->handle)
            fileclose(op->handle);
        value = done && !cancelled ? op->handle : 0;
        break;
    case FOP_CLOSE: value = fileclose(op->handle); break;
    case FOP_READ:
    case FOP_WRITE: value = op->result ? op->count : 0; break;
    case FOP_SIZE:
    case FOP_EXISTS: value = op->param; break;
    case FOP_OPENBIG:
        if (done && !cancelled) {
            qbottom(&bigfiles, big);
            value = big->id;
        } else {
            if (big->handle)
                fileclose(big->handle);
            purgememadr(big);
        }
        break;
    case FOP_CLOSEBIG:
        fileclose(big->handle);
        purgememadr(big);
        value = 1;
        break;
    case FOP_SETEND:
    case FOP_DELETE: value = done; break;
    default: break;
    }
    if (op->flags & FOPF_NAMECOPY)
        pagefree(op->pointer);
    op->id = 0;
    qbottom(&freeops, op);
    return value;
}

void FILE_cancelop(uint32_t id)
{
    const Inside in;
    FILEDEVICE* d = deviceof(in, id);
    if (!d || !d->pending.lock)
        return;
    qlock(&d->pending);
    FILEOP* op;
    Where w = findop(d, id, &op);
    static const uint32_t cancellable = 1u << FOP_OPEN | 1u << FOP_READ | 1u << FOP_WRITE | 1u << FOP_SIZE |
                                        1u << FOP_EXISTS | 1u << FOP_MARKER | 1u << FOP_OPENBIG;
    if ((w != PENDING && w != RUNNING) || !(cancellable >> op->type & 1)) {
        qunlock(&d->pending);
        return;
    }
    op->flags |= FOPF_CANCELLED;
    if (w == RUNNING) {
        if (op->type == FOP_READ)
            fileabortread(op->handle);
        qunlock(&d->pending);
        return;
    }
    qremove(&d->pending, op);
    op->count = 0;   // nothing was transferred
    qpush(&d->completed, op);
    FILECALLBACK cb = nullptr;
    intptr_t user = op->user;
    if ((op->flags & FOPF_CALLBACK) && !(op->flags & FOPF_CALLED)) {
        op->flags |= FOPF_CALLED;
        cb = op->callback;
    }
    qunlock(&d->pending);
    if (cb)
        cb(id, -1, user);
    announce(d);
}

void FILE_setpriorityop(uint32_t id, int priority)
{
    const Inside in;
    FILEDEVICE* d = deviceof(in, id);
    if (!d || !d->pending.lock || priority < 0 || priority > 255)
        return;
    qlock(&d->pending);
    FILEOP* op;
    if (findop(d, id, &op) == PENDING) {
        qremove(&d->pending, op);
        op->priority = (uint8_t)priority;
        qinsert(&d->pending, op);
        setevent(d->wake);
    }
    qunlock(&d->pending);
}

// One field of a known operation, 0 for an unknown id.
template <typename F>
static intptr_t opfield(uint32_t id, F get)
{
    const Inside in;
    FILEDEVICE* d = deviceof(in, id);
    if (!d || !d->pending.lock)
        return 0;
    qlock(&d->pending);
    FILEOP* op;
    intptr_t v = findop(d, id, &op) != NOWHERE ? get(op) : 0;
    qunlock(&d->pending);
    return v;
}

uint32_t FILE_errorop(uint32_t id)
{
    return (uint32_t)opfield(id, [](FILEOP* op) { return (intptr_t)op->error; });
}

intptr_t FILE_userop(uint32_t id)
{
    return opfield(id, [](FILEOP* op) { return op->user; });
}

int FILE_deviceop(uint32_t id)
{
    return (int)opfield(id, [](FILEOP* op) { return (intptr_t)(op->id & 31); });
}

intptr_t FILE_atomic(FILEATOMICFN fn, int device, int priority, void* arg)
{
    const Inside in;
    if (!in) {
        ABORTPOS();
        fatalabort("FILE_atomic - FILE SYSTEM NOT INITIALIZED, CALL FILE_init().\n");
        return 0;
    }
    if (device < 0 || device >= NDEVICES) {
        ABORTPOS();
        fatalabort("FILE_atomic - CALLED WITH ILLEGAL FILE DEVICE (%d).\n", device);
        return 0;
    }
    ensuredevice(device);
    FILEDEVICE* d = &devices[device];
    enterlock(d->atomiclock);
    int was = d->ceiling;
    if (was < priority) {
        ABORTPOS();
        fatalabort("FILE_atomic - CALLED AT PRIORITY (%d) LOWER THAN CURRENT DEVICE PRIORITY (%d).\n", priority,
                   was);
        leavelock(d->atomiclock);
        return 0;
    }
    d->ceiling = priority;
    intptr_t r = fn(priority, arg);
    d->ceiling = was;
    setevent(d->wake);
    leavelock(d->atomiclock);
    return r;
}

int FILE_fullpath(const char* name, char* buffer)
{
    return fullpathname(name, buffer, FILE_MAXPATH);
}

void FILE_setdirectory(const char* path)
{
    setdirectory(path);
}

void FILE_getdirectory(char* buffer)
{
    getdirectory(buffer);
}

void* FILE_mapaddress(int32_t handle)
{
    return filemapaddress(handle);
}
