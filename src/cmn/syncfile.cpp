// Blocking file calls and whole-file loading.
#include "cmn/syncfile.h"

#include "cmn/bigfile.h"
#include "cmn/memstd.h"
#include "platform/file.h"
#include "win/abort.h"
#include "win/file.h"

#include <cstring>
#include <string>

// Turns queued file operations into calls that return when the work is done, and builds whole-file
// loads, saves and archive header reads on them. Single operations go through finish; reads and
// writes go through split, where a callback queues each following piece while the caller waits.
// The whole-file functions pack their arguments into a Whole on the stack, and runatomic hands it
// to a do-function that opens, works and closes inside one FILE_atomic call. A failure after the
// open closes the handle and purges a reserved block before 0 is returned. The load hook and the
// current big file's name and id are shared between calls.
std::atomic<LOADHOOK> loadhook{nullptr};

namespace {

// Waits for an operation and hands it back; 0 when none was queued.
intptr_t finish(uint32_t id, int* status = nullptr)
{
    if (status)
        *status = 0;
    if (!id)
        return 0;
    // The status has to be taken here, before FILE_completeop ends the use of the id.
    int s = FILE_waitop(id);
    if (status)
        *status = s;
    return FILE_completeop(id);
}

// A split read or write: pieces follow each other from the callbacks.
struct Split {
    int priority;
    int32_t handle;
    uint32_t offset;
    // Bytes still to do, counting the piece in flight. Together with current it tells split when
    // the chain has ended: both must be 0.
    std::atomic<uint32_t> remaining;
    std::atomic<int32_t> total;
    // Size asked for in the last operation; continuation compares the finished count with it to
    // spot a short piece.
    uint32_t piece;
    uint8_t* buffer;
    bool write;
    // Operation in flight. Its final store of 0 must be the last touch of the Split, which lives
    // on split's stack and may be gone right after.
    std::atomic<uint32_t> current;
};

void nextpiece(Split* s);

// Runs when a piece finishes: adds it to the totals, then queues the next one or ends the chain. A
// failed or short piece ends it early. For 20000 bytes the pieces are 8192, 8192 and 3616; if the
// second gives only 5000, the chain stops with a total of 13192.
void continuation(uint32_t id, int32_t outcome, intptr_t user)
{
    auto* s = reinterpret_cast<Split*>(user);
    auto n = (uint32_t)FILE_completeop(id);
    uint32_t left = 0;
    if (outcome == 1) {
        s->offset += n;
        s->total += (int32_t)n;
        s->buffer += n;
        left = n >= s->piece ? s->remaining - n : 0;
    }
    // Stored before current changes, so that split never sees both at 0 while another piece is
    // still to be queued.
    s->remaining = left;
    if (left)
        nextpiece(s);
    else
        s->current = 0;
}

void nextpiece(Split* s)
{
    s->piece = s->remaining < SYNC_PIECE ? s->remaining.load() : SYNC_PIECE;
    uint32_t id = s->write ? FILE_queuewrite(s->handle, s->offset, s->buffer, s->piece, s->priority, (intptr_t)s)
                           : FILE_queueread(s->handle, s->offset, s->buffer, s->piece, s->priority, (intptr_t)s);
    // Nothing was queued, so no callback will come to end the chain. Clearing both fields here is
    // what lets split leave its loop; the total keeps the bytes of earlier pieces.
    if (!id) {
        s->remaining = 0;
        s->current = 0;
        return;
    }
    // The id is published before the callback is attached. The other way round, continuation could
    // already have stored a newer id or 0, and this line would overwrite it with a finished one.
    // Nothing may touch the Split after FILE_callbackop.
    s->current = id;
    FILE_callbackop(id, continuation);
}

// Returns the bytes moved by successful pieces, so callers detect failure by comparing with the
// count they asked for. A count of 0 queues nothing and returns 0.
int32_t split(bool write, int32_t handle, uint32_t offset, const void* buffer, uint32_t count, int priority)
{
    Split s;
    s.priority = priority;
    s.handle = handle;
    s.offset = offset;
    s.remaining = count;
    s.total = 0;
    s.piece = 0;
    s.buffer = static_cast<uint8_t*>(const_cast<void*>(buffer));
    s.write = write;
    s.current = 0;
    if (count)
        nextpiece(&s);
    // The id can change or finish between the load and the wait, so one wait proves nothing about
    // the whole transfer; the loop tests both fields again each time.
    while (s.remaining || s.current) {
        uint32_t id = s.current;
        if (!id || FILE_waitop(id) == -3)
            threadsleep(0);   // between two pieces
    }
    return s.total;
}

} // namespace

// The handle is written on failure too, so callers must go by the return value, which needs both a
// status of 1 and a nonzero handle.
int syncopenfile(const char* name, uint32_t flags, int priority, int32_t* handle)
{
    int status;
    auto h = (int32_t)finish(FILE_queueopen(name, flags, priority, 0), &status);
    if (handle)
        *handle = h;
    return status == 1 && h ? 1 : 0;
}

int32_t syncreadfile(int32_t handle, uint32_t offset, void* buffer, uint32_t count, int priority)
{
    return split(false, handle, offset, buffer, count, priority);
}

int32_t syncwritefile(int32_t handle, uint32_t offset, const void* buffer, uint32_t count, int priority)
{
    return split(true, handle, offset, buffer, count, priority);
}

int syncclosefile(int32_t handle, int priority)
{
    return (int)finish(FILE_queueclose(handle, priority, 0));
}

int32_t syncfilesize(int32_t handle, int priority)
{
    return (int32_t)finish(FILE_queuesize(handle, priority, 0));
}

int syncsetend(int32_t handle, uint32_t position, int priority)
{
    return (int)finish(FILE_queuesetend(handle, position, priority, 0));
}

int syncopenbig(const char* name, uint32_t memtype, int priority, int32_t* bigid)
{
    int status;
    auto id = (int32_t)finish(FILE_queueopenbig(name, memtype, priority, 0), &status);
    if (bigid)
        *bigid = id;
    return status == 1 && id ? 1 : 0;
}

int syncclosebig(int32_t bigid, int priority)
{
    return (int)finish(FILE_queueclosebig(bigid, priority, 0));
}

int syncexists(const char* name, int priority)
{
    return (int)finish(FILE_queueexists(name, priority, 0));
}

int syncdelete(const char* name, int priority)
{
    return (int)finish(FILE_queuedelete(name, priority, 0));
}

namespace {

// One whole-file call's arguments and result, handed through FILE_atomic.
struct Whole {
    const char* name;
    uint32_t memtype;
    // Destination for doloadat, source for dosave.
    void* address;
    // Capacity of the memory for doloadat, number of bytes to write for dosave.
    int32_t size;
    bool stop;          // stop the program on failure
    intptr_t result;
};

// Reports a failure (stopping while the switch is on) and gives 0.
intptr_t failed(const Whole* w, const char* format)
{
    if (w->stop) {
        ABORTPOS();
        fatalabort(format, w->name);
    }
    return 0;
}

intptr_t runatomic(FILEATOMICFN fn, Whole* w)
{
    return FILE_atomic(fn, FILE_pathdevice(w->name), 100, w);
}

intptr_t dofilesize(int priority, void* arg)
{
    auto* w = static_cast<Whole*>(arg);
    int32_t h;
    if (!syncopenfile(w->name, FILE_READONLY, priority, &h))
        return failed(w, "filesize - unable to open file %s\n");
    int32_t size = syncfilesize(h, priority - 1);
    syncclosefile(h, priority - 1);
    return size;
}

intptr_t doload(int priority, void* arg)
{
    auto* w = static_cast<Whole*>(arg);
    int32_t h;
    if (!syncopenfile(w->name, FILE_READONLY, priority, &h))
        return failed(w, "loadfileadr - unable to open file %s\n");
    int32_t size = syncfilesize(h, priority - 1);
    ABORTPOS();
    void* block = reservememadr(w->name, size, w->memtype);
    if (!block) {
        syncclosefile(h, priority - 1);
        return failed(w, "loadfileadr - unable to reserve memory for file %s\n");
    }
    int32_t got = syncreadfile(h, 0, block, (uint32_t)size, priority - 1);
    syncclosefile(h, priority - 1);
    // A short read is a failed load, not a truncated block.
    if (got != size) {
        purgememadr(block);
        return failed(w, "loadfileadr - unable to read file %s\n");
    }
    // The hook may return the same block or another one, which becomes the result. Only a null
    // return purges the original here, so a hook that substitutes a block takes over the old one.
    // A refusal returns 0 without going through failed, so it does not stop the program even when
    // stop is set.
    if (LOADHOOK hook = loadhook.load()) {
        void* kept = hook(block, w->name, w->memtype);
        if (!kept)
            purgememadr(block);
        block = kept;
    }
    return (intptr_t)block;
}

intptr_t doloadat(int priority, void* arg)
{
    auto* w = static_cast<Whole*>(arg);
    int32_t h;
    if (!syncopenfile(w->name, FILE_READONLY, priority, &h))
        return failed(w, "loadfileatadr - unable to open file %s\n");
    // The caller's memory holds 'size' bytes: a larger file is refused
    // rather than written past it, and a short read is a failure.
    int32_t filesize = syncfilesize(h, priority - 1);
    if (filesize < 0 || filesize > w->size) {
        syncclosefile(h, priority - 1);
        return failed(w, "loadfileatadr - file %s does not fit its memory\n");
    }
    // An empty file needs no read and counts as a success, giving back the caller's address.
    int32_t got = filesize ? syncreadfile(h, 0, w->address, (uint32_t)filesize, priority - 1) : 0;
    syncclosefile(h, priority - 1);
    if (got != filesize)
        return failed(w, "loadfileatadr - unable to read file %s\n");
    return (intptr_t)w->address;
}

intptr_t dosave(int priority, void* arg)
{
    auto* w = static_cast<Whole*>(arg);
    std::string temp = std::string(w->name) + "~";
    int32_t h;
    if (!syncopenfile(temp.c_str(), FILE_CREATE | FILE_TRUNCATE, priority, &h))
        return failed(w, "savefileadr - unable to open file %s\n");
    int32_t put = syncwritefile(h, 0, w->address, (uint32_t)w->size, priority - 1);
    syncclosefile(h, priority - 1);
    // A short write skips the rename, so the target is replaced only by a completely written file
    // that has already been closed. Either failure deletes the temporary file.
    if (put != w->size || !plat::hrename(temp, w->name)) {
        syncdelete(temp.c_str(), priority - 1);
        return failed(w, "savefileadr - failure writing to file %s\n");
    }
    return 1;
}

// Reads a first part of fixed size, learns the header's real size from it, and fetches the rest
// only when needed. The file stays open until bigfilecheck has passed, as the second read uses the
// same handle.
intptr_t dobigheader(int priority, void* arg)
{
    auto* w = static_cast<Whole*>(arg);
    int32_t h;
    if (!syncopenfile(w->name, FILE_READONLY, priority, &h))
        return failed(w, "loadbigfileheader - unable to open file %s\n");
    int32_t filesize = syncfilesize(h, priority - 1);
    ABORTPOS();
    auto* block = static_cast<uint8_t*>(reservememadr(w->name, BIGHEADER_FIRST, w->memtype));
    if (!block) {
        syncclosefile(h, priority - 1);
        return failed(w, "loadbigfileheader - unable to reserve memory for file %s\n");
    }
    // A file shorter than the first part leaves the tail of the block as zeros instead of old
    // memory contents.
    memset(block, 0, BIGHEADER_FIRST);
    int32_t held = syncreadfile(h, 0, block, BIGHEADER_FIRST, priority - 1);
    // Captures by reference, so it purges whichever block is current, including the larger one
    // after the swap below.
    auto invalid = [&] {
        if (block)
            purgememadr(block);
        syncclosefile(h, priority - 1);
        return failed(w, "loadbigfileheader - invalid big file header in file %s\n");
    };
    if (held < 6 || !typeofbigfile(block))
        return invalid();
    uint32_t hsize = bigheadersize(block);
    // Tested before reserving, so a size field larger than the file itself never decides how much
    // memory is asked for.
    if (hsize > (uint32_t)filesize)
        return invalid();
    if (hsize > BIGHEADER_FIRST) {
        ABORTPOS();
        auto* whole = static_cast<uint8_t*>(reservememadr(w->name, (int32_t)hsize, w->memtype));
        if (!whole) {
            purgememadr(block);
            syncclosefile(h, priority - 1);
            return failed(w, "loadbigfileheader - unable to reserve memory for file %s\n");
        }
        memcpy(whole, block, BIGHEADER_FIRST);
        purgememadr(block);
        block = whole;
        // Only the missing tail is read: for a header of 5000 bytes, 2296 bytes from offset 2704.
        held += syncreadfile(h, BIGHEADER_FIRST, block + BIGHEADER_FIRST, hsize - BIGHEADER_FIRST, priority - 1);
    }
    // The check gets the smaller of the bytes read and the header size. A 1000-byte header in a
    // full first read is checked as 1000 bytes, not 2704.
    if (!bigfilecheck(block, (uint64_t)held < hsize ? (uint64_t)held : hsize, (uint64_t)filesize))
        return invalid();
    syncclosefile(h, priority - 1);
    return (intptr_t)block;
}

int32_t sizeof_(const char* name, bool stop)
{
    Whole w{name, 0, nullptr, 0, stop, 0};
    return (int32_t)runatomic(dofilesize, &w);
}

void* load(const char* name, uint32_t memtype, bool stop)
{
    Whole w{name, memtype, nullptr, 0, stop, 0};
    return (void*)runatomic(doload, &w);
}

void* loadat(const char* name, void* address, int32_t capacity, bool stop)
{
    Whole w{name, 0, address, capacity < 0 ? 0 : capacity, stop, 0};
    return (void*)runatomic(doloadat, &w);
}

struct Scatter {
    int count;
    const char* const* names;
    void** results;
    uint32_t memtype;
    bool stop;
};

// Loads the files in order through the quiet form, so a failure is reported here with the scatter
// message. Without stop it carries on past a failure: failed entries are null, the loaded ones
// stay with the caller, and the result is 0. A block refused by the load hook counts as a failure
// too.
intptr_t doscatter(int, void* arg)
{
    auto* s = static_cast<Scatter*>(arg);
    int all = 1;
    for (int i = 0; i < s->count; ++i) {
        s->results[i] = loadfileadrq(s->names[i], s->memtype);
        if (!s->results[i]) {
            all = 0;
            if (s->stop) {
                ABORTPOS();
                fatalabort("scatterloadfileadr - unable to load file %s\n", s->names[i]);
            }
        }
    }
    return all;
}

int scatter(int count, const char* const* names, void** results, uint32_t memtype, bool stop)
{
    // Must come first, because names[0] is read to choose the device for the whole batch.
    if (count < 1)
        return 0;
    Scatter s{count, names, results, memtype, stop};
    return (int)FILE_atomic(doscatter, FILE_pathdevice(names[0]), 100, &s);
}

char currentbigname[264];
int32_t currentbigid = 0;

} // namespace

int32_t filesize(const char* name) { return sizeof_(name, abortonerror); }
int32_t filesizeq(const char* name) { return sizeof_(name, false); }
void* loadfileadr(const char* name, uint32_t memtype) { return load(name, memtype, abortonerror); }
void* loadfileadrq(const char* name, uint32_t memtype) { return load(name, memtype, false); }
void* loadfileatadr(const char* name, void* address, int32_t capacity)
{
    return loadat(name, address, capacity, abortonerror);
}

void* loadfileatadrq(const char* name, void* address, int32_t capacity)
{
    return loadat(name, address, capacity, false);
}

int savefileadr(const char* name, const void* address, int32_t size)
{
    // A negative size is taken as 0. The abort switch is read here once and carried along in the
    // Whole.
    Whole w{name, 0, const_cast<void*>(address), size < 0 ? 0 : size, abortonerror != 0, 0};
    return (int)runatomic(dosave, &w);
}

void* loadbigfileheader(const char* name, uint32_t memtype)
{
    Whole w{name, memtype, nullptr, 0, abortonerror != 0, 0};
    return (void*)runatomic(dobigheader, &w);
}

int scatterloadfileadr(int count, const char* const* names, void** results, uint32_t memtype)
{
    return scatter(count, names, results, memtype, abortonerror);
}

int scatterloadfileadrq(int count, const char* const* names, void** results, uint32_t memtype)
{
    return scatter(count, names, results, memtype, false);
}

int fileexists(const char* name)
{
    return syncexists(name, 100);
}

const char* setcurrentbigfile(const char* name)
{
    if (currentbigid) {
        syncclosebig(currentbigid, 100);
        currentbigid = 0;
    }
    if (name) {
        // Leaves 259 characters for the name; with the four of the suffix and the terminator that
        // fills the 264 bytes exactly. A longer name is cut.
        size_t room = sizeof currentbigname - 5;   // ".viv" and the end
        size_t len = strnlen(name, room);
        memcpy(currentbigname, name, len);
        currentbigname[len] = 0;
        if (!strchr(currentbigname, '.'))
            strcat(currentbigname, ".viv");
        // The exclusive or flips MEMF_HIGH rather than setting it, so the archive is opened with
        // the opposite of the default class's setting for that bit.
        syncopenbig(currentbigname, (uint32_t)defaultmemclass ^ MEMF_HIGH, 100, &currentbigid);
    }
    return currentbigfile();
}

const char* currentbigfile()
{
    // The id decides, since the name buffer keeps its old text after a close. The pointer refers
    // to that shared buffer, which the next setcurrentbigfile with a name overwrites.
    return currentbigid ? currentbigname : nullptr;
}
