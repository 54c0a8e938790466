/*
 * Reads shape files in place: finds directory entries by number or name, returns pointers into the
 * file's own bytes, and derives depths, row sizes and palettes from the type code. The file
 * lookups first ask which image holds the address, trying the registered images and then the
 * blocks of the memory classes, and check offsets against the bytes left in that image. The
 * registered list is shared under imagelock, while blocks are walked under their class's own lock.
 * No pixels are copied, so a returned shape pointer lasts only as long as its image.
 */
#include "cmn/shape.h"

#include <mutex>
#include <vector>

#include "cmn/memstd.h"
#include "win/abort.h"

namespace {

struct Image {
    const uint8_t* base;
    uint32_t size;
};
// Guards images. It is released before inblock takes a class lock, so the two kinds are not held
// together here.
std::mutex imagelock;
std::vector<Image> images;

// Links followed before a chain counts as looping.
constexpr int MAXLINKS = 64;

// The walk holds each class's lock: file device threads reserve and free
// blocks (asynchronous loads) while the game thread looks shapes up.
bool inblock(const uint8_t* p, const uint8_t** base, uint32_t* size)
{
    // Several class numbers can point to one MEMCLASS; remembering the earlier ones lets its
    // blocks be walked once.
    MEMCLASS* seen[16] = {};
    for (int n = 0; n < 16; ++n) {
        MEMCLASS* c = memclasses[n].load();
        // An empty slot starts as a duplicate, so one test skips both cases.
        bool dup = !c;
        for (int i = 0; i < n && !dup; ++i)
            dup = seen[i] == c;
        seen[n] = c;
        if (dup)
            continue;
        if (c->lock)
            enterlock(c->lock);
        bool found = false;
        for (MEMBLOCK* b = memfirstblock(n); b && !found; b = memnextblock(b)) {
            // Free blocks, sentinels and blocks without a signature hold no loaded data, so an
            // address in them belongs to no image.
            if (b->flags & (MEMF_FREE | MEMF_SENTINEL) || b->signature == 0)
                continue;
            const uint8_t* data = reinterpret_cast<const uint8_t*>(b) + sizeof(MEMBLOCK);
            uint32_t bytes = b->size;
            if (p >= data && p < data + bytes) {
                *base = data;
                *size = bytes;
                // Ends the loop through its condition instead of returning, because the class lock
                // must still be released below.
                found = true;
            }
        }
        if (c->lock)
            leavelock(c->lock);
        if (found)
            return true;
    }
    return false;
}

// The checks below take the bytes left in the file's image, looked up once
// a call (the lookup walks every image and block).
bool signatureok(const void* file, uint32_t rest)
{
    // The size test comes first and keeps memcmp inside the image; an address in no image has rest
    // 0 and fails here.
    return rest >= sizeof(SHAPEFILEHDR) && memcmp(file, "SHP", 3) == 0;
}

// Reports a bad signature (the message begins with the routine's name).
bool checksignature(const void* file, uint32_t rest, const char* routine)
{
    if (signatureok(file, rest))
        return true;
    // Zero-filled and one byte longer than the signature, so the text stays terminated even when
    // fewer than four bytes remain.
    char found[5] = {};
    memcpy(found, file, rest < 4 ? rest : 4);
    ABORTPOS();
    fatalabort("%s - UNRECOGNIZED SHAPE SIGNATURE AT 0x%x.\nFOUND %4.4s. SIGNATURE SHOULD BE SHPx\n", routine,
               (unsigned)(uintptr_t)file, found);
    return false;
}

const SHAPEFILEHDR* filehdr(const void* file)
{
    return static_cast<const SHAPEFILEHDR*>(file);
}

// Directory entries that lie inside the image.
uint32_t usableentries(const void* file, uint32_t rest)
{
    // Without this test the unsigned subtraction below would wrap for a short image.
    if (rest < sizeof(SHAPEFILEHDR))
        return 0;
    // The stored count is cut to what fits: with 40 bytes left, (40 - 16) / 8 gives 3 entries,
    // even if the header claims 10.
    uint32_t fit = (rest - (uint32_t)sizeof(SHAPEFILEHDR)) / (uint32_t)sizeof(SHAPEDIRENTRY);
    uint32_t count = filehdr(file)->count;
    return count < fit ? count : fit;
}

SHAPEDIRENTRY entryof(const void* file, uint32_t n)
{
    SHAPEDIRENTRY e;
    // Copied out because the file may lie at any address. Entry 2 starts at 16 + 8 * 2 = 32.
    memcpy(&e, static_cast<const uint8_t*>(file) + sizeof(SHAPEFILEHDR) + 8 * n, sizeof e);
    return e;
}

// The shape of entry n when its header and rows lie inside the image.
SHAPEHDR* checkedshape(const void* file, uint32_t rest, uint32_t n)
{
    SHAPEDIRENTRY e = entryof(file, n);
    // Added in 64 bits, so an offset near the 32-bit limit cannot wrap to a small one. The header
    // must be proved inside the image before shapebytes reads it.
    if ((uint64_t)e.offset + sizeof(SHAPEHDR) > rest)
        return nullptr;
    SHAPEHDR* s = reinterpret_cast<SHAPEHDR*>(const_cast<uint8_t*>(static_cast<const uint8_t*>(file)) + e.offset);
    if ((uint64_t)e.offset + (uint64_t)shapebytes(s) > rest)
        return nullptr;
    return s;
}

// Index of the last entry of that name, -1 when none.
int64_t searchname(const void* file, uint32_t rest, const char* name)
{
    uint32_t want;
    // All four bytes are read and compared as one word, so a shorter name must be padded the way
    // the file pads it.
    memcpy(&want, name, 4);
    // Runs from the back so that the last of several equal names wins; the signed index lets an
    // empty directory end the loop at once.
    for (int64_t i = (int64_t)usableentries(file, rest) - 1; i >= 0; --i)
        if (entryof(file, (uint32_t)i).name == want)
            return i;
    return -1;
}

} // namespace

void shapeimageadd(const void* base, uint32_t size)
{
    std::lock_guard<std::mutex> g(imagelock);
    images.push_back({static_cast<const uint8_t*>(base), size});
}

void shapeimageremove(const void* base)
{
    std::lock_guard<std::mutex> g(imagelock);
    // Removes one entry only, so a base added twice must be removed twice.
    for (size_t i = 0; i < images.size(); ++i)
        if (images[i].base == base) {
            images.erase(images.begin() + (long)i);
            return;
        }
}

int shapeimagebounds(const void* p, const uint8_t** base, uint32_t* size)
{
    const uint8_t* q = static_cast<const uint8_t*>(p);
    if (!q)
        return 0;
    {
        std::lock_guard<std::mutex> g(imagelock);
        for (const Image& im : images)
            if (q >= im.base && q < im.base + im.size) {
                *base = im.base;
                *size = im.size;
                return 1;
            }
    }
    return inblock(q, base, size) ? 1 : 0;
}

uint32_t shapeimagerest(const void* p)
{
    const uint8_t* base;
    uint32_t size;
    if (!shapeimagebounds(p, &base, &size))
        return 0;
    return (uint32_t)(base + size - static_cast<const uint8_t*>(p));
}

int32_t shapecount(const void* file)
{
    const uint32_t rest = shapeimagerest(file);
    if (!checksignature(file, rest, "shapecount"))
        return 0;
    // This is the count as stored. Entries beyond the image's end are included, and shapepointer
    // returns null for them.
    return (int32_t)filehdr(file)->count;
}

SHAPEHDR* shapepointer(const void* file, int32_t n)
{
    const uint32_t rest = shapeimagerest(file);
    if (!checksignature(file, rest, "shapepointer"))
        return nullptr;
    int32_t count = (int32_t)filehdr(file)->count;
    // Only a negative or very large number is reported. Any other number past the directory
    // returns null quietly, unlike in shapename.
    if (n < 0 || n > 1000000) {
        ABORTPOS();
        fatalabort("shapename - INVALID SHAPE NUMBER\n requested: %d, available: %lld\n", n, (long long)count - 1);
        return nullptr;
    }
    if ((uint32_t)n >= usableentries(file, rest))
        return nullptr;
    return checkedshape(file, rest, (uint32_t)n);
}

void shapename(const void* file, int32_t n, char* name)
{
    // Cleared first, so a failed call leaves four zero bytes. The name fills exactly four bytes
    // and gets no terminator.
    memset(name, 0, 4);
    const uint32_t rest = shapeimagerest(file);
    if (!checksignature(file, rest, "shapename"))
        return;
    int32_t count = (int32_t)filehdr(file)->count;
    if (n < 0 || n >= count) {
        ABORTPOS();
        fatalabort("shapename - INVALID SHAPE NUMBER\n requested: %d, available: %lld\n", n, (long long)count - 1);
        return;
    }
    if ((uint32_t)n < usableentries(file, rest)) {
        uint32_t v = entryof(file, (uint32_t)n).name;
        memcpy(name, &v, 4);
    }
}

SHAPEHDR* findshape(const void* file, const char* name)
{
    const uint32_t rest = shapeimagerest(file);
    // Without a signature check, a file in no image still ends in null: rest is 0, so no entry is
    // usable.
    int64_t i = searchname(file, rest, name);
    return i < 0 ? nullptr : checkedshape(file, rest, (uint32_t)i);
}

SHAPEHDR* locateshape(const void* file, const char* name)
{
    const uint32_t rest = shapeimagerest(file);
    int64_t i = searchname(file, rest, name);
    SHAPEHDR* s = i < 0 ? nullptr : checkedshape(file, rest, (uint32_t)i);
    if (!s && abortonerror) {
        const uint8_t* base;
        uint32_t size;
        const char* block = "";
        // Only a block of a memory class has a name; for an image added by shapeimageadd the
        // message shows an empty one.
        if (inblock(static_cast<const uint8_t*>(file), &base, &size) && memblockname(base))
            block = memblockname(base);
        ABORTPOS();
        if (i < 0)
            fatalabort("locateshape - '%-4.4s' SHAPE NOT FOUND IN '%s'\n", name, block);
        else
            fatalabort("locateshape - '%-4.4s' SHAPE DAMAGED IN '%s'\n", name, block);
    }
    return s;
}

int shapetypebpp(int type)
{
    // Bit 7 is masked off, so a packed shape has the depth of its plain type. The codes from 0x22
    // to 0x2E give the depth of a palette colour, which is why callers wanting a picture also ask
    // clutentrybytes.
    switch (type & 0x7F) {
    case 0x79: case 0x44: return 1;
    case 0x7A: case 0x40: return 4;
    case 0x7B: case 0x41: return 8;
    case 0x7E: case 0x42: return 15;
    case 0x78: case 0x6D: return 16;
    case 0x7F: case 0x43: return 24;
    case 0x7D: return 32;
    case 0x22: case 0x24: return 24;
    case 0x29: return 16;
    case 0x2A: case 0x2C: case 0x2E: return 32;
    case 0x2D: return 15;
    default: return 0;
    }
}

uint8_t shapetypeofdepth(int depth)
{
    switch (depth) {
    case 1: return 0x79;
    case 4: return 0x7A;
    case 8: return 0x7B;
    case 15: return 0x7E;
    case 16: return 0x78;
    case 24: return 0x7F;
    case 32: return 0x7D;
    default: return 0;
    }
}

int shapebpp(const SHAPEHDR* shape)
{
    return shapetypebpp(shape->type);
}

int32_t shaperowbytes(const SHAPEHDR* shape)
{
    if (shape->type == 0x7B)
        return shape->width;
    // Packed rows have no fixed length to compute. Type 0xFB also ends here, since the test above
    // compares the whole byte.
    if (shape->type & 0x80) {
        ABORTPOS();
        fatalabort("shaperowbytes - PACKED SHAPES NOT SUPPORTED. PACKTYPE %02x\n", shape->type);
        return 0;
    }
    int depth = shapebpp(shape);
    // A 15-bit pixel is stored in 16 bits, so 5 pixels make 80 bits, or 10 bytes.
    int64_t bits = (int64_t)shape->width * (depth == 15 ? 16 : depth);
    // Types 0x40 to 0x4F round each row up to 16 bits, the others to a byte: 5 pixels of 8 bits
    // take 6 bytes in type 0x41 but 5 in 0x7B.
    if (shape->type >= 0x40 && shape->type <= 0x4F)
        return (int32_t)((bits + 15) / 16 * 2);
    return (int32_t)((bits + 7) / 8);
}

int64_t shapebytes(const SHAPEHDR* shape)
{
    int type = shape->type & 0x7F;
    bool picture = shapetypebpp(type) && clutentrybytes(type) == 0;
    // Packed shapes must leave here, because shaperowbytes aborts on them. Only their header is
    // counted, so checkedshape does not check their packed data.
    if (!picture || (shape->type & 0x80))
        return (int64_t)sizeof(SHAPEHDR);
    return (int64_t)sizeof(SHAPEHDR) + (int64_t)shape->height * shaperowbytes(shape);
}

int clutentrybytes(int type)
{
    switch (type) {
    case 0x22: case 0x24: return 3;
    case 0x23: case 0x29: case 0x2D: return 2;
    case 0x2A: case 0x2C: case 0x2E: return 4;
    default: return 0;
    }
}

int32_t shapelink(const SHAPEHDR* shape)
{
    // The little-endian load puts the type in the low byte; the signed shift drops it and extends
    // the link's sign. Bytes 7B F0 FF FF load as 0xFFFFF07B and give -16.
    uint32_t word = pixld32(shape);
    return (int32_t)word >> 8;
}

SHAPEHDR* getshapeclut(const SHAPEHDR* shape)
{
    if (!shape)
        return nullptr;
    if (!shapebpp(shape)) {
        ABORTPOS();
        fatalabort("getshapeclut - INVALID SHAPE TYPE ($%02x)\n", shape->type);
        return nullptr;
    }
    const uint8_t* base;
    uint32_t size;
    if (!shapeimagebounds(shape, &base, &size))
        return nullptr;
    const uint8_t* end = base + size;
    const uint8_t* at = reinterpret_cast<const uint8_t*>(shape);
    // A chain that loops or leaves the image ends without a palette.
    for (int links = 0; links < MAXLINKS; ++links) {
        int32_t link = shapelink(reinterpret_cast<const SHAPEHDR*>(at));
        if (link == 0)
            return nullptr;
        // A backward link may not pass the image's start, and a forward one must leave room for a
        // 16-byte header. At 32 bytes into the image, a link of -48 fails because -32 > -48.
        if ((link < 0 && base - at > link) || (link > 0 && end - at < (int64_t)link + 16))
            return nullptr;
        at += link;
        const SHAPEHDR* b = reinterpret_cast<const SHAPEHDR*>(at);
        int entry = clutentrybytes(b->type);
        // Another kind of attached block is passed over; the next link counts from that block, not
        // from the shape.
        if (!entry)
            continue;
        // At most 256 entries are required to lie inside the image: 300 entries of 3 bytes need
        // 768 bytes after the header.
        int count = b->width < 256 ? b->width : 256;
        if (end - at - 16 < (int64_t)count * entry)
            return nullptr;
        return const_cast<SHAPEHDR*>(b);
    }
    return nullptr;
}

WIND* shapewindow(SHAPEHDR* shape, uint32_t memclass)
{
    int depth = shapebpp(shape);
    if (!depth || clutentrybytes(shape->type & 0x7F))
        return nullptr;
    // The window's rows must lie inside the shape's image.
    uint64_t rows = (uint64_t)shape->height * windowrowbytes(shape->width, depth);
    if (rows + sizeof(SHAPEHDR) > shapeimagerest(shape))
        return nullptr;
    WIND* w = createwindow(shape->width, shape->height, depth, memclass);
    if (!w)
        return nullptr;
    // The window now draws into the shape, and the block is cut down to its descriptor. The image
    // must therefore outlive the window.
    w->base = reinterpret_cast<uint8_t*>(shape);
    resize(w, (int32_t)sizeof(WIND));
    return w;
}

void shapesetposition(SHAPEHDR* shape, int32_t x, int32_t y)
{
    uint32_t old = pixld32(&shape->position);
    // The bits outside the two 12-bit fields are kept. Each coordinate holds -2048 to 2047; x =
    // 4095 is stored as 0xFFF and reads back as -1.
    pixst32(&shape->position, (old & 0xF000F000) | ((uint32_t)x & 0xFFF) | (((uint32_t)y & 0xFFF) << 16));
}

void shapegetposition(const SHAPEHDR* shape, int32_t* x, int32_t* y)
{
    // The shifts put each field at the top of the word and bring it down with its sign: 0x00050FFF
    // gives x = -1 and y = 5.
    uint32_t v = pixld32(&shape->position);
    *x = (int32_t)(v << 20) >> 20;
    *y = (int32_t)(v << 4) >> 20;
}
