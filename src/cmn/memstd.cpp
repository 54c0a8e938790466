// Memory classes and blocks.
#include "cmn/memstd.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Divides up to 16 regions into blocks that lie end to end, each header holding the offsets of its
// neighbours. creatememclass keeps the class record inside the region, in the low sentinel, and
// publishes it in memclasses; a block finds its class through the low four bits of its flags. Free
// blocks also form a ring in address order through the record's anchor. Reserving unlinks a free
// block and splits it; purging merges it with free neighbours before linking it back, so two free
// blocks never adjoin. ClassLock guards these changes when the class has a lock.
std::atomic<MEMCLASS*> memclasses[16];
std::atomic<int> defaultmemclass{0};
std::atomic<void*> memregion{nullptr};

namespace {

const uint16_t SIG_MB = 'M' | ('B' << 8);   // the bytes "MB"
const uint16_t SIG_FB = 'F' | ('B' << 8);
const uint16_t SIG_SB = 'S' | ('B' << 8);
const uint32_t HDR = sizeof(MEMBLOCK);
const uint32_t RECORDSIZE = sizeof(MEMCLASS);
const uint32_t SPLITMIN = 64;       // a remainder above this becomes a free block

// The mask works only for a power of two, which pow2atleast guarantees for the class alignments:
// 61 with 8 gives 68 & ~7 = 64.
uint64_t roundup(uint64_t v, uint32_t align)
{
    return (v + align - 1) & ~(uint64_t)(align - 1);
}

uint32_t pow2atleast(uint32_t v, uint32_t least)
{
    uint32_t p = least;
    // Stopping at 0x80000000 matters: one more shift would make p 0 and the loop would never end.
    // An alignment of 12 becomes 16, and 0 becomes 1.
    while (p < v && p < 0x80000000u)
        p <<= 1;
    return p;
}

MEMBLOCK* hdr(MEMCLASS* c, uint32_t off)
{
    return reinterpret_cast<MEMBLOCK*>(c->region + off);
}

uint32_t offof(MEMCLASS* c, const MEMBLOCK* b)
{
    return (uint32_t)(reinterpret_cast<const uint8_t*>(b) - c->region);
}

uint8_t* dataof(MEMBLOCK* b)
{
    return reinterpret_cast<uint8_t*>(b) + HDR;
}

MEMBLOCK* blockof(const void* data)
{
    return reinterpret_cast<MEMBLOCK*>(const_cast<uint8_t*>(static_cast<const uint8_t*>(data)) - HDR);
}

// The anchor's offset marks both ends of the free list. Since firstfree and lastfree lie right
// behind the anchor, they are its links 0 and 1, and the list code needs no special case for the
// ends.
uint32_t anchoroff(MEMCLASS* c)
{
    return offof(c, &c->anchor);
}

// A free block's list links are the first two words of its data (the
// anchor's follow its pseudo header the same way): 0 the next free block
// (higher), 1 the previous one.
uint32_t getlink(MEMCLASS* c, uint32_t off, int which)
{
    uint32_t v;
    memcpy(&v, c->region + off + HDR + 4 * which, 4);
    return v;
}

void setlink(MEMCLASS* c, uint32_t off, int which, uint32_t v)
{
    memcpy(c->region + off + HDR + 4 * which, &v, 4);
}

MEMCLASS* classof(uint32_t type)
{
    return memclasses[type & MEMF_CLASS].load();
}

// The held flag lets a method leave early, before it reports an error, without the destructor
// releasing the lock a second time.
struct ClassLock {
    MEMCLASS* c;
    bool held;
    explicit ClassLock(MEMCLASS* cls) : c(cls), held(false) { enter(); }
    ~ClassLock() { leave(); }
    void enter()
    {
        if (c->lock && !held)
            enterlock(c->lock);
        held = true;
    }
    void leave()
    {
        if (c->lock && held)
            leavelock(c->lock);
        held = false;
    }
};

bool isfree(const MEMBLOCK* b)
{
    return (b->flags & MEMF_FREE) && b->signature == SIG_FB;
}

// Puts a block on the free list in address order; it becomes "FB" and its
// size the distance to the next header.
void insertfree(MEMCLASS* c, uint32_t off)
{
    MEMBLOCK* b = hdr(c, off);
    b->signature = SIG_FB;
    b->flags |= MEMF_FREE;
    // Computed from next, so the neighbour links must be right before a block is inserted.
    b->size = b->next - off - HDR;
    uint32_t a = anchoroff(c);
    uint32_t before;    // the free block that will follow this one
    if (c->firstfree == a) {
        // The search starts from the end of the list that is likely nearer. Halving each offset
        // before adding keeps the sum within 32 bits.
        before = a;
    } else if (off <= c->firstfree / 2 + c->lastfree / 2) {
        before = c->firstfree;
        while (before != a && before < off)
            before = getlink(c, before, 0);
    } else {
        uint32_t after = c->lastfree;
        while (after != a && after > off)
            after = getlink(c, after, 1);
        before = getlink(c, after, 0);
    }
    uint32_t after = getlink(c, before, 1);
    setlink(c, off, 0, before);
    setlink(c, off, 1, after);
    // Either neighbour may be the anchor, in which case these writes update firstfree or lastfree.
    setlink(c, after, 0, off);
    setlink(c, before, 1, off);
}

void takefree(MEMCLASS* c, uint32_t off)
{
    uint32_t next = getlink(c, off, 0), prev = getlink(c, off, 1);
    setlink(c, prev, 0, next);
    setlink(c, next, 1, prev);
    MEMBLOCK* b = hdr(c, off);
    b->flags &= ~MEMF_FREE;
    // Signature 0 marks a block in transit: neither isfree nor the "MB" checks accept it until the
    // caller finishes it.
    b->signature = 0;
}

// Puts a new header at 'off' between 'left' and its old next block.
void linkafter(MEMCLASS* c, uint32_t left, uint32_t off, uint16_t flags)
{
    MEMBLOCK* l = hdr(c, left);
    MEMBLOCK* n = hdr(c, off);
    n->signature = 0;
    n->flags = flags;
    n->size = 0;
    n->next = l->next;
    n->prev = left;
    hdr(c, l->next)->prev = off;
    l->next = off;
}

// Takes the next block into this one when it is free.  The absorbed
// header loses its signature, so it can never pass for a block again.
void absorbnext(MEMCLASS* c, uint32_t off)
{
    MEMBLOCK* b = hdr(c, off);
    MEMBLOCK* n = hdr(c, b->next);
    if (!isfree(n))
        return;
    takefree(c, b->next);
    b->next = n->next;
    hdr(c, n->next)->prev = off;
    n->signature = 0;
}

uint32_t trailerlength(MEMCLASS* c, const char* name)
{
    return c->extra + (name ? (uint32_t)strlen(name) + 1 : 0);
}

// Guard, source position and name behind the data.
void writetrailer(MEMCLASS* c, MEMBLOCK* b, const char* name)
{
    uint8_t* t = dataof(b) + b->size;
    if (b->flags & MEMF_GUARD)
        memcpy(t, "BEND", 4);
    if (b->flags & MEMF_POSITION) {
        const char* file = calledfromfile ? calledfromfile : abortfile;
        int32_t line = calledfromfile ? calledfromline : abortline;
        // Only the pointer to the file name is stored, so that text must outlive the block. Guard,
        // pointer and line take 4 + 8 + 4 = 16 bytes on a 64-bit build, the least extra room that
        // creatememclass accepts for positions.
        memcpy(t + 4, &file, sizeof file);
        memcpy(t + 4 + sizeof file, &line, 4);
    }
    // The reserved word fits only where the extra room goes past the position.
    if ((b->flags & MEMF_RESERVED) && c->extra >= 20)
        memset(t + 16, 0, 4);
    if ((b->flags & MEMF_NAME) && name)
        memcpy(t + c->extra, name, strlen(name) + 1);
}

void makesentinel(MEMCLASS* c, uint32_t off, uint32_t size, uint16_t flags, const char* suffix)
{
    MEMBLOCK* b = hdr(c, off);
    b->signature = SIG_MB;
    b->flags = flags;
    b->size = size;
    char name[16];
    snprintf(name, sizeof name, "%s %s", c->name, suffix);
    writetrailer(c, b, name);
}

// Takes the class lock itself. The result is the raw size of a free block: a request must also fit
// its trailer and rounding into it.
int32_t largestin(MEMCLASS* c)
{
    ClassLock l(c);
    uint32_t best = 0;
    for (uint32_t off = c->firstfree; off != anchoroff(c); off = getlink(c, off, 0))
        if (hdr(c, off)->size > best)
            best = hdr(c, off)->size;
    return best > 0x7FFFFFFF ? 0x7FFFFFFF : (int32_t)best;
}

// The free block a request of 'needed' bytes gets, or MEM_NOLINK.
uint32_t search(MEMCLASS* c, uint64_t needed, uint32_t type)
{
    uint32_t a = anchoroff(c);
    bool down = type & MEMF_HIGH;
    uint32_t best = MEM_NOLINK;
    uint64_t bestsize = 0;
    // MEMF_HIGH walks down from the last free block, otherwise the walk goes up. The first fit
    // wins unless MEMF_LARGEST asks for the whole list; then the first one met wins among equal
    // sizes.
    for (uint32_t off = down ? c->lastfree : c->firstfree; off != a;
         off = getlink(c, off, down ? 1 : 0)) {
        uint64_t size = hdr(c, off)->size;
        if (size < needed)
            continue;
        if (!(type & MEMF_LARGEST))
            return off;
        if (best == MEM_NOLINK || size > bestsize) {
            best = off;
            bestsize = size;
        }
    }
    return best;
}

} // namespace

uint32_t creatememclass(int number, const char* name, void* region, size_t size, uint32_t align,
                        uint32_t firstalign, uint32_t extra, int guard, int position, int names, int lock)
{
    if (number < 0 || number > 15) {
        if (abortonerror) {
            ABORTPOS();
            fatalabort("creatememclass - CLASS NUMBER OF %d IS OUT OF RANGE. SHOULD BE 0..%d\n", number, 15);
        }
        return 0;
    }
    // The record holds pointers: start it on an 8-byte boundary.
    uintptr_t start = ((uintptr_t)region + 7) & ~(uintptr_t)7;
    size_t skew = start - (uintptr_t)region;
    if (!region || size < skew || extra > 0xFFFF)
        return 0;
    size -= skew;
    align = pow2atleast(align, 1);
    firstalign = pow2atleast(firstalign, 1);
    // Offsets are 32-bit: a class spans at most 4 GB.
    if (size > 0xFFFFFFF0u)
        size = 0xFFFFFFF0u;
    // The 112 bytes are the low sentinel's header (16), the class record (64), room for the
    // sentinel's name (16) and the first free block's header (16). With start on a 32-byte
    // boundary, extra 16 and firstalign 32, the first data lies at offset 128 and its header at
    // 112.
    uint64_t firstdata = roundup(start + extra + 112, firstalign) - start;
    // Leaves room at the top for the high sentinel's header, its extra bytes and 16 bytes of name.
    // The subtraction can wrap, so the next test checks size before it relies on high.
    uint64_t high = (uint64_t)size - extra - 32;
    if ((uint64_t)size < extra + 32 || high < firstdata + 8)
        return 0;

    // Trailer items need their room behind the data.
    if (extra < 16)
        position = 0;
    if (extra < 4)
        guard = 0;
    uint16_t cflags = (uint16_t)(number | (names ? MEMF_NAME : 0) | (guard ? MEMF_GUARD : 0) |
                                 (position ? MEMF_POSITION : 0));

    uint8_t* base = reinterpret_cast<uint8_t*>(start);
    MEMCLASS* c = reinterpret_cast<MEMCLASS*>(base + HDR);
    memset(c, 0, RECORDSIZE);
    snprintf(c->name, sizeof c->name, "%s", name ? name : "");
    c->region = base;
    c->high = (uint32_t)high;
    c->anchor = MEMBLOCK{SIG_SB, 0, 0x7FFFFFFF, 0, 0};
    // An empty ring points at its own anchor; insertfree relies on this for the first block.
    c->firstfree = c->lastfree = anchoroff(c);
    c->align = align;
    c->firstalign = firstalign;
    c->extra = (uint16_t)extra;
    c->flags = cflags;

    uint32_t freeoff = (uint32_t)firstdata - HDR;
    MEMBLOCK* low = hdr(c, 0);
    low->next = freeoff;
    low->prev = MEM_NOLINK;
    // The sentinel's data is the class record, so its size must be RECORDSIZE for the trailer to
    // land behind the record and not on it.
    makesentinel(c, 0, RECORDSIZE, cflags | MEMF_SENTINEL, "LOW");
    MEMBLOCK* hi = hdr(c, c->high);
    hi->next = MEM_NOLINK;
    hi->prev = freeoff;
    makesentinel(c, c->high, 0, cflags | MEMF_SENTINEL | MEMF_HIGH, "HIGH");
    MEMBLOCK* f = hdr(c, freeoff);
    *f = MEMBLOCK{0, (uint16_t)number, 0, c->high, 0};
    insertfree(c, freeoff);

    if (lock)
        c->lock = createlock();
    // Published last, when the record and the block chain are complete. The size returned is at
    // least 8, since high is at least firstdata + 8, so 0 can only mean failure.
    memclasses[number] = c;
    return f->size;
}

void removememclass(int number)
{
    if (number < 0 || number > 15)
        return;
    MEMCLASS* c = memclasses[number].load();
    if (!c)
        return;
    // Several entries may share one record, as 0 and 1 do after initmemadr, so every one that
    // refers to it is cleared. The region's memory stays with its owner.
    for (auto& entry : memclasses)
        if (entry.load() == c)
            entry = nullptr;
    removelock(c->lock);
    memset(c, 0, RECORDSIZE);
}

int getfreememclass()
{
    for (int i = 1; i < 16; i++)
        if (!memclasses[i].load())
            return i;
    if (abortonerror) {
        ABORTPOS();
        fatalabort("getfreememclass - NO FREE CLASSES.  %d IS MAXIMUM\n", 16);
    }
    return 16;
}

uint32_t initmemadr(void* region, size_t size)
{
    uint32_t got = creatememclass(0, "RAM", region, size, 8, 32, 16, 1, 1, 1, 1);
    // Blocks reserved through class 1 carry number 1 in their flags and are looked up through this
    // entry when purged.
    memclasses[1] = memclasses[0].load();
    return got;
}

uint32_t initmem(size_t size)
{
    // Taken again: the region taken before goes back first, not lost.
    restoremem();
    void* region = malloc(size);
    if (!region)
        return 0;
    // Recorded before the class is built, so restoremem can free the region even if initmemadr
    // returns 0.
    memregion = region;
    return initmemadr(region, size);
}

uint32_t initmemdefault()
{
    return initmem(0x1000000);
}

void restoremem()
{
    // The exchange hands the region to one caller only, so it is freed once. The class must go
    // before the free, because its record lies inside the region.
    void* region = memregion.exchange(nullptr);
    if (!region)
        return;
    removememclass(0);
    free(region);
}

void* reservememadr(const char* name, int32_t size, uint32_t type)
{
    MEMCLASS* c = classof(type);
    if (!c) {
        if (abortonerror)
            fatalabort("reservememadr - MEMORY CLASS %d NOT CREATED\n", (int)(type & MEMF_CLASS));
        return nullptr;
    }
    if (size < 0) {
        if (abortonerror)
            fatalabort("reservememadr - INVALID SIZE REQUESTED\nrequested '%s': %d\navailable: %d. type %04lx MB_LOW\n",
                       name ? name : "", size, largestin(c), (unsigned long)type);
        return nullptr;
    }
    if (!(c->flags & MEMF_NAME))
        name = nullptr;
    // A block needs at least 8 data bytes, because its two list links go there once it is free.
    uint32_t space = size < 8 ? 8 : (uint32_t)size;
    // The header is included in the rounding so that the next header keeps the alignment. For 10
    // bytes named "REPLAY" with extra 16 and alignment 8: 16 + 10 + 23 = 49, rounded to 56, less
    // 16 gives 40.
    uint64_t needed = roundup((uint64_t)HDR + space + trailerlength(c, name), c->align) - HDR;

    ClassLock lock(c);
    uint32_t off = search(c, needed, type);
    if (off == MEM_NOLINK) {
        lock.leave();
        if (abortonerror)
            fatalabort("reservememadr - OUT OF MEMORY\nrequested '%s': %d\navailable: %d. type %04lx\n",
                       name ? name : "", size, largestin(c), (unsigned long)type);
        return nullptr;
    }
    // Must come before any data or trailer is written, since the list links lie in the block's
    // data.
    takefree(c, off);
    MEMBLOCK* b = hdr(c, off);
    uint64_t remainder = b->size - needed;
    // A free block of 200 with 40 needed leaves 160, so a new header goes at off + 56 with 144
    // bytes behind it. A remainder of 64 or less stays with the reserved block as slack.
    if (remainder > SPLITMIN) {
        if (!(type & MEMF_HIGH)) {
            uint32_t rest = off + HDR + (uint32_t)needed;
            linkafter(c, off, rest, c->flags & MEMF_CLASS);
            insertfree(c, rest);
        } else {
            // The top of the free block; the lower part stays free.
            uint32_t cut = (uint32_t)remainder & ~(c->align - 1);
            // The lower part must hold a header and two links. With a large alignment the cut can
            // round down to less; then the whole block is handed out. A remainder of 100 with
            // alignment 8 cuts at 96, and the 4 odd bytes go to the top block.
            if (cut >= HDR + 8) {
                uint32_t top = off + cut;
                linkafter(c, off, top, 0);
                insertfree(c, off);
                off = top;
                b = hdr(c, off);
            }
        }
    }
    // The caller's type bits stay in the header, including the class number used, while the name,
    // guard and position bits are added from the class. The free and sentinel bits are never taken
    // from the caller.
    uint16_t flags = (uint16_t)((type & 0xFFFF & ~(MEMF_FREE | MEMF_SENTINEL)) | (c->flags & 0x700));
    if (!name)
        flags &= ~MEMF_NAME;
    b->signature = SIG_MB;
    b->flags = flags;
    // The asked size, not the rounded one: the guard sits directly behind it, and the block's real
    // extent follows from next.
    b->size = (uint32_t)size;
    writetrailer(c, b, name);
    return dataof(b);
}

int purgememadr(void* data)
{
    if (!data)
        return 1;
    MEMBLOCK* b = blockof(data);
    MEMCLASS* c = classof(b->flags);
    if (b->signature != SIG_MB || (b->flags & MEMF_SENTINEL) || !c) {
        if (abortonerror) {
            const uint8_t* sig = reinterpret_cast<const uint8_t*>(&b->signature);
            ABORTPOS();
            fatalabort("purgememadr - NOT A MEMBLOCK.  BLOCK @ 0x%08lx, SIGNATURE '%2.2s' (0x%02x)\n",
                       (unsigned long)(uintptr_t)data, reinterpret_cast<const char*>(sig), (sig[0] << 8) | sig[1]);
        }
        return 0;
    }
    ClassLock lock(c);
    uint32_t off = offof(c, b);
    // A reserved block always has a previous one, as the low sentinel comes first and is never
    // free.
    MEMBLOCK* prev = hdr(c, b->prev);
    if (isfree(prev)) {
        // The previous block takes this one in; its header stops being one.
        off = b->prev;
        // Unlinked although it stays free: its extent changes, and insertfree links it back below
        // with the new size.
        takefree(c, off);
        prev->next = b->next;
        hdr(c, b->next)->prev = off;
        b->signature = 0;
    }
    absorbnext(c, off);
    insertfree(c, off);
    return 1;
}

void* resize(void* data, int32_t size)
{
    if (!data)
        return nullptr;
    MEMBLOCK* b = blockof(data);
    MEMCLASS* c = classof(b->flags);
    if (b->signature != SIG_MB || (b->flags & MEMF_SENTINEL) || !c)
        return data;
    if (size < -1) {
        // Reported outside the class lock; the block stays as it was.
        if (abortonerror) {
            ABORTPOS();
            fatalabort("resize - BAD RESIZE VALUE %d\n", size);
        }
        return data;
    }
    ClassLock lock(c);
    uint32_t off = offof(c, b);
    // Done for shrinking too, so that the rest split off below merges with the free space that
    // followed the block.
    absorbnext(c, off);
    // -1 asks for 0x40000000 bytes, which the room then cuts down.
    uint64_t want = size == -1 ? 0x40000000u : size < 8 ? 8u : (uint32_t)size;
    uint32_t trailer = trailerlength(c, memblockname(data));
    uint64_t needed = roundup(HDR + want + trailer, c->align) - HDR;
    uint32_t room = b->next - off - HDR;
    if (needed > room) {
        needed = room;
        // Growth stops at the room available without a report, so the caller must read
        // memblocksize to learn what it got.
        want = room - trailer;
    }
    // The trailer moves before size changes, because its old place is found through the old size.
    // The two places may overlap.
    memmove(dataof(b) + want, dataof(b) + b->size, trailer);
    b->size = (uint32_t)want;
    if (room - needed > SPLITMIN) {
        uint32_t rest = off + HDR + (uint32_t)needed;
        linkafter(c, off, rest, c->flags & MEMF_CLASS);
        insertfree(c, rest);
    }
    return data;
}

void* reservememstd(int32_t size)
{
    return reservememadr(nullptr, size, (uint32_t)defaultmemclass.load());
}

void purgememstd(void* data)
{
    purgememadr(data);
}

int32_t largestfreemem()
{
    return largestfreememclass((uint32_t)defaultmemclass.load());
}

int32_t largestfreememclass(uint32_t type)
{
    MEMCLASS* c = classof(type);
    return c ? largestin(c) : 0;
}

const char* memblockname(const void* data)
{
    MEMBLOCK* b = blockof(data);
    MEMCLASS* c = classof(b->flags);
    if (!c || !(b->flags & MEMF_NAME))
        return nullptr;
    return reinterpret_cast<const char*>(dataof(b) + b->size + c->extra);
}

uint32_t memblocksize(const void* data)
{
    return blockof(data)->size;
}

uint32_t memblockflags(const void* data)
{
    return blockof(data)->flags;
}

int memblockposition(const void* data, const char** file, int32_t* line)
{
    MEMBLOCK* b = blockof(data);
    if (!(b->flags & MEMF_POSITION) || (b->flags & MEMF_FREE))
        return 0;
    const uint8_t* t = dataof(b) + b->size;
    memcpy(file, t + 4, sizeof *file);
    memcpy(line, t + 4 + sizeof *file, 4);
    return 1;
}

// A free block can still carry the guard bit from its last use, because insertfree only adds the
// free flag; hence the test for MEMF_FREE.
int memblockstate(const void* data)
{
    MEMBLOCK* b = blockof(data);
    if (!(b->flags & MEMF_GUARD) || (b->flags & (MEMF_FREE | MEMF_SENTINEL)))
        return 2;
    return memcmp(dataof(b) + b->size, "BEND", 4) == 0 ? 1 : 0;
}

int validatemem(uint32_t type)
{
    MEMCLASS* c = classof(type);
    if (!c)
        return 0;
    ClassLock lock(c);
    int state = 2;
    MEMBLOCK* bad = nullptr;
    // Starts at the low sentinel and ends behind the high one. Requiring each next offset to be
    // higher than the last means the walk always ends. A sound class yields 2, the high sentinel's
    // state.
    for (uint32_t off = 0; off != MEM_NOLINK;) {
        MEMBLOCK* b = hdr(c, off);
        // A broken link counts as a broken block: the walk cannot go on.
        bool linkok = off == c->high || (b->next > off && b->next <= c->high);
        state = linkok ? memblockstate(dataof(b)) : 0;
        if (state == 0) {
            bad = b;
            break;
        }
        off = b->next;
    }
    if (!bad)
        return state;
    // Copy what the report shows while the class is still held.
    char name[64] = "";
    const char* n = memblockname(dataof(bad));
    uint8_t* limit = c->region + c->high;
    // The size or flags of a broken block may be wrong, so the copy stops at the high sentinel's
    // header and after 63 characters.
    for (size_t i = 0; n && i + 1 < sizeof name && (const uint8_t*)n + i < limit && n[i]; i++) {
        name[i] = n[i];
        name[i + 1] = 0;
    }
    uint8_t* guard = dataof(bad) + bad->size;
    char value[5] = "";
    if (guard + 4 <= limit + HDR)
        memcpy(value, guard, 4);
    long length = bad->size;
    lock.leave();
    if (abortonerror) {
        ABORTPOS();
        fatalabort("validatemem - SENTINEL CORRUPTED.  BLOCK '%s' ADR 0x%lx, LENGTH %ld\nSentinel ADR 0x%lx, VALUE '%4.4s'\n",
                   name, (unsigned long)(uintptr_t)dataof(bad), length, (unsigned long)(uintptr_t)guard, value);
    }
    return 0;
}

int validateallmem()
{
    for (int i = 0; i < 16; i++)
        if (memclasses[i].load() && !validatemem((uint32_t)i))
            return 0;
    return 1;
}

MEMBLOCK* memfirstblock(int number)
{
    MEMCLASS* c = number >= 0 && number < 16 ? memclasses[number].load() : nullptr;
    return c ? hdr(c, 0) : nullptr;
}

// Returns null behind the high sentinel, so a walk covers both sentinels as well as the blocks
// between them.
MEMBLOCK* memnextblock(const MEMBLOCK* block)
{
    MEMCLASS* c = classof(block->flags);
    return c && block->next != MEM_NOLINK ? hdr(c, block->next) : nullptr;
}
