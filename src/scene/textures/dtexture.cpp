// Texture types, the pool, format choice, and the sharing
// of the driver's textures per type.
#include "scene/textures/dtexture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "7limra/inithal.h"
#include "platform/pages.h"

namespace {

// Keeps the scene's textures in one reserved address range, carved from both ends, and shares the
// driver's textures among them. DTEX_create files a texture under a type, DTEX_update brings
// pixels into its pool copy, and DTEX_uploadAll hands out driver textures and goes live, after
// which updates reach the driver too. DTEX_select loads a texture that has none by taking over the
// least recently used one of its type. That works because the evicted texture's texels stay in the
// pool. DTEX_reset and DTEX_clear end the life of the DTexture pointers handed out.
constexpr uint32_t POOLSTEP = 256 * 1024;
constexpr uint32_t POOLMIN = 512 * 1024;
constexpr uint32_t PALETTEBYTES = 256 * 4;

// Both tables are indexed by the format number and must keep the order of the TEXTURE_ enum.
const int texelBytes[TEXTURE_FORMATS] = {0, 1, 1, 2, 2, 3, 4, 2, 1, 2, 2, 2};
const uint8_t shapeTypes[TEXTURE_FORMATS] = {0, 0x7A, 0x7B, 0x7E, 0x78, 0x7F, 0x7D, 0x6D, 0x6C, 0x6B, 0, 0};

// Formats to try for data of each class, zero-terminated.  The first entry
// of class 2 follows DTEX_setPreferIndexed.
int32_t preferences[11][8] = {
    {0},
    {1, 2, 4, 3, 7, 5, 0},
    {2, 4, 3, 7, 5, 0},
    {3, 7, 7, 6, 0},
    {4, 11, 5, 3, 7, 6, 0},
    {4, 11, 5, 3, 7, 6, 0},
    {7, 6, 3, 0},
    {7, 6, 3, 0},
    {8, 7, 6, 3, 0},
    {0},
    {0},
};
const bool hasList[11] = {true, true, true, true, true, true, true, true, true, false, false};

// Keeps base <= low <= high <= end; the gap between low and high is what is left to carve.
struct Pool {
    uint8_t* base = nullptr;
    uint8_t* end = nullptr;
    uint8_t* low = nullptr;    // grows up: shape blocks and palettes
    uint8_t* high = nullptr;   // grows down: texture records
};

Pool pool;
// A texture stores its index into this array, so entries must not move while textures exist.
DTexType types[DTEX_TYPES];
int32_t typeCount = 0;
int32_t textureCount = 0;
int live = 0;

[[noreturn]] void poolFailure(const char* cause)
{
    printf("[DTEXTURE] %s\n", cause);
    fflush(stdout);
    exit(-1);
}

// The type lists point into the pool, so this goes together with releasing or rewinding it.
void clearState()
{
    memset(types, 0, sizeof types);
    typeCount = 0;
    textureCount = 0;
    live = 0;
}

void releasePool()
{
    if (pool.base)
        plat::pagerelease(pool.base);
    pool = Pool{};
}

bool reservePool(uint32_t size)
{
    size_t bytes = size;
    void* p = plat::pagereserve(&bytes);
    if (!p)
        return false;
    // The end comes from the byte count as pagereserve left it, not from the size asked for.
    pool.base = pool.low = static_cast<uint8_t*>(p);
    pool.end = pool.high = pool.base + bytes;
    return true;
}

// 12 MB, then 256 KB less each time down to 512 KB.
void ensurePool()
{
    if (pool.base)
        return;
    for (uint32_t size = DTEX_POOLSIZE; size >= POOLMIN; size -= POOLSTEP)
        if (reservePool(size))
            return;
    poolFailure("dtexture Error no address space for the texture pool");
}

void commit(void* p, size_t n)
{
    // Reserved addresses can't be touched until they are committed. A failure ends the program, so
    // the callers have nothing to check.
    if (!plat::pagecommit(p, n))
        poolFailure("dtexture Error the texture pool could not be committed");
}

// From the bottom: null when it does not fit below the records.  Each
// carve starts on 8 bytes, so palettes and texels are aligned words.
uint8_t* carveLow(uint64_t n)
{
    // Rounds the offset up to a multiple of 8: 1051 becomes 1056. The rounding can carry p past
    // high, so that is tested first; the subtraction would otherwise wrap to a huge amount of
    // room.
    uint8_t* p = pool.base + ((size_t)(pool.low - pool.base) + 7) / 8 * 8;
    if (p > pool.high || n > (uint64_t)(pool.high - p))
        return nullptr;
    pool.low = p + n;
    commit(p, (size_t)n);
    return p;
}

DTexture* carveRecord()
{
    if ((size_t)(pool.high - pool.low) <= sizeof(DTexture))
        poolFailure("dtexture Error the texture pool is full of texture records");
    pool.high -= sizeof(DTexture);
    commit(pool.high, sizeof(DTexture));
    DTexture* t = reinterpret_cast<DTexture*>(pool.high);
    // DTEX_create counts on the zeroes: null links and palette, and the padding of the name.
    memset(t, 0, sizeof *t);
    return t;
}

bool powerOfTwo(int32_t n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

uint64_t byteSize(int32_t format, int32_t width, int32_t extraLevels)
{
    // Worked out in 64 bits so a large width can't overflow. A smaller level takes a quarter of
    // the one before: 256 wide at 2 bytes with 2 extra levels is 131072 + 32768 + 8192 = 172032.
    uint64_t level = (uint64_t)DTEX_texelBytes(format) * (uint64_t)width * (uint64_t)width, total = level;
    for (int32_t i = 0; i < extraLevels; ++i) {
        level /= 4;
        total += level;
    }
    return total;
}

// The type of (width, format, levels), made when new.
int findType(int32_t width, int32_t format, int32_t extraLevels)
{
    for (int i = 0; i < typeCount; ++i)
        if (types[i].width == width && types[i].format == format && types[i].extraLevels == extraLevels)
            return i;
    if (typeCount == DTEX_TYPES) {
        printf("[DTEXTURE] dtexture Error too many different texture types used\n Try using more textures of "
               "the same width/mipmap levels/ pixel format\n");
        fflush(stdout);
        exit(-1);
    }
    uint64_t bytes = byteSize(format, width, extraLevels);
    // Checked before the size is narrowed to the int32_t field.
    if (bytes > 0x7FFFFFFF)
        poolFailure("dtexture Error a texture does not fit in the texture pool");
    DTexType& t = types[typeCount];
    t = DTexType{};
    t.width = width;
    t.format = format;
    t.extraLevels = extraLevels;
    t.byteSize = (int32_t)bytes;
    return typeCount++;
}

void unlinkResident(DTexType& type, DTexture* t)
{
    // The texture must be in the list. One that isn't has two null links, and both ends of the
    // list would be cleared, losing the residents.
    if (t->prevResident)
        t->prevResident->nextResident = t->nextResident;
    else
        type.mru = t->nextResident;
    if (t->nextResident)
        t->nextResident->prevResident = t->prevResident;
    else
        type.lru = t->prevResident;
    t->prevResident = t->nextResident = nullptr;
}

void appendMru(DTexType& type, DTexture* t)
{
    t->prevResident = nullptr;
    t->nextResident = type.mru;
    if (type.mru)
        type.mru->prevResident = t;
    type.mru = t;
    if (!type.lru)
        type.lru = t;
}

int allocDriverTexture(const DTexType& type)
{
    return GLIMRA_TABLE.talloc(type.width, type.width, type.format, type.driverArg, type.extraLevels);
}

// Makes the texture resident; true when it has a driver texture now.
// 'loaded' tells whether its texels went into that texture on the way.
bool makeResident(DTexture* t, bool selecting, bool& loaded)
{
    DTexType& type = types[t->type];
    loaded = false;
    // A texture has a handle exactly while it is in its type's resident list. Here it just moves
    // to the most recently used end.
    if (t->handle) {
        unlinkResident(type, t);
        appendMru(type, t);
        return true;
    }
    // The victim comes from the same type, so its driver texture already has the right width,
    // format and level count.
    DTexture* victim = type.lru;
    int handle;
    if (victim) {
        handle = victim->handle;
        victim->handle = 0;
        unlinkResident(type, victim);
    } else {
        // The type got no driver texture at upload: ask for one now.
        handle = allocDriverTexture(type);
        if (!handle)
            return false;
    }
    t->handle = handle;
    appendMru(type, t);
    // The handle taken over may be the one still selected from an earlier draw, so it is
    // deselected before its texels are replaced.
    if (selecting)
        GLIMRA_TABLE.settexture(0);
    GLIMRA_TABLE.tupdate(handle, t->texels, t->palette);
    loaded = true;
    return true;
}

} // namespace

int DTEX_texelBytes(int32_t format)
{
    return format >= 0 && format < TEXTURE_FORMATS ? texelBytes[format] : 0;
}

void DTEX_setPreferIndexed(int32_t prefer)
{
    // Zero makes the list start 4, 4, 3 and non-zero 2, 4, 3. Textures already created keep their
    // format.
    preferences[TEXTURE_INDEX_8][0] = prefer ? TEXTURE_INDEX_8 : TEXTURE_RGB_565;
}

int DTEX_createPool(uint32_t size)
{
    if (pool.base) {
        // The driver lets go of its textures first, then the pool and the types that point into it
        // are dropped. With size 0 no pool is left, and the next DTEX_create reserves one.
        GLIMRA_TABLE.treset();
        releasePool();
        clearState();
    }
    if (size == 0)
        return 0;
    return reservePool(size) ? 1 : 0;
}

int32_t DTEX_chooseFormat(int32_t cls)
{
    if (cls < 0 || cls >= 11 || !hasList[cls])
        return 0;
    const GLIMRA_ABOUT* about = GLIMRA_TABLE.about();
    if (!about || !about->caps)
        return 0;
    for (const int32_t* f = preferences[cls]; *f; ++f) {
        uint32_t caps = about->caps[*f];
        // One-bit alpha data passes over formats the driver marks as unable to show it, even when
        // they are supported.
        if (cls == TEXTURE_ARGB_1555 && (caps & GLIMRA_CAP_NO_ONEBIT_ALPHA))
            continue;
        if (caps & GLIMRA_CAP_SUPPORTED)
            return *f;
    }
    return 0;
}

DTexture* DTEX_create(int32_t width, int32_t height, int32_t sourceFormat, int32_t preferredClass,
                      int32_t extraLevels, const char* name)
{
    // Tested before the pool is touched, so a refused call takes no room.
    if (width != height || !powerOfTwo(width))
        return nullptr;
    extraLevels &= 15;   // the shape header keeps four bits of it
    ensurePool();
    DTexture* t = carveRecord();
    if (name)
        memcpy(t->name, name, strnlen(name, sizeof t->name));   // NUL-padded by the clear
    t->sourceFormat = sourceFormat;

    // The preferred class is tried first, then the source format's own list. If both fail the
    // format stays 0: the texture still gets a record and a header, but no texel bytes.
    int32_t format = preferredClass ? DTEX_chooseFormat(preferredClass) : 0;
    if (!format)
        format = DTEX_chooseFormat(sourceFormat);
    int ti = findType(width, format, extraLevels);
    DTexType& type = types[ti];
    t->type = ti;

    // The 27 extra bytes cover the step to the next 8-byte boundary and the 16-byte header. From
    // an aligned block the header starts at 8 and the texels at 24.
    uint8_t* block = carveLow((uint64_t)type.byteSize + 27);
    if (!block)
        poolFailure("dtexture Error a texture does not fit in the texture pool");
    uint8_t* shape = reinterpret_cast<uint8_t*>(((uintptr_t)block & ~(uintptr_t)7) + 8);
    t->shape = reinterpret_cast<SHAPEHDR*>(shape);
    t->texels = shape + sizeof(SHAPEHDR);
    SHAPEHDR h{};
    h.type = format ? shapeTypes[format] : DTEX_NOFORMAT;
    h.width = (uint16_t)width;
    h.height = (uint16_t)height;
    // The level count sits in the top four bits: 3 becomes 0x30000000.
    h.position = (uint32_t)extraLevels << 28;
    memcpy(shape, &h, sizeof h);

    if (format == TEXTURE_INDEX_4 || format == TEXTURE_INDEX_8)
        t->palette = reinterpret_cast<uint32_t*>(carveLow(PALETTEBYTES));

    t->changed = 0;
    t->handle = 0;
    t->next = type.all;
    type.all = t;
    // Serials count from 0 within the type, so textures of different types can share one.
    t->serial = type.count++;
    ++textureCount;
    return t;
}

void DTEX_update(DTexture* t, const void* pixels, const uint32_t* palette)
{
    if (!t)
        return;
    const DTexType& type = types[t->type];
    // Null pixels leave the pool copy as it is, but the texture is still marked and refreshed, as
    // by DTEX_markChanged.
    if (pixels) {
        const uint8_t* s = static_cast<const uint8_t*>(pixels);
        if (t->sourceFormat == type.format) {
            memcpy(t->texels, s, (size_t)type.byteSize);
            if (palette && t->palette)
                memcpy(t->palette, palette, PALETTEBYTES);
        } else if (DTEX_texelBytes(type.format) == 2) {
            // Half the byte size is the texel count over all the levels, so one run converts them
            // together: 172032 bytes are 86016 texels.
            DTEX_convert(t->sourceFormat, type.format, s, t->texels, type.byteSize / 2, palette);
        }
    }
    t->changed = 1;
    // Before going live the pool copy is enough, since DTEX_uploadAll sends it later.
    if (live)
        DTEX_refresh(t);
}

void DTEX_markChanged(DTexture* t)
{
    if (!t)
        return;
    t->changed = 1;
    if (live)
        DTEX_refresh(t);
}

int DTEX_getInfo(const DTexture* t, DTexInfo* out)
{
    if (!t)
        return 0;
    *out = DTexInfo{t->serial, t->shape, t->texels, t->palette, types[t->type].format, t->sourceFormat};
    return 1;
}

int32_t DTEX_getFormat(const DTexture* t)
{
    return t ? types[t->type].format : TEXTURE_NA;
}

void DTEX_uploadAll()
{
    DTexture* cursor[DTEX_TYPES];
    for (int i = 0; i < typeCount; ++i)
        cursor[i] = types[i].all;
    // Takes one texture of each type per round, newest first, so when the driver runs out the
    // types have had a roughly even share. Types with 3 and 1 textures upload in the order A, B,
    // A, A.
    for (bool more = typeCount > 0; more;) {
        more = false;
        for (int i = 0; i < typeCount; ++i) {
            DTexture* t = cursor[i];
            if (!t)
                continue;
            more = true;
            if (!t->handle) {
                int handle = allocDriverTexture(types[i]);
                if (!handle) {
                    // One refusal ends the whole upload, not just this type. Textures left without
                    // a handle get one when they are selected or refreshed.
                    more = false;
                    break;
                }
                t->handle = handle;
                GLIMRA_TABLE.tupdate(handle, t->texels, t->palette);
                appendMru(types[i], t);
            }
            cursor[i] = t->next;
        }
    }
    live = 1;
}

void DTEX_select(DTexture* t)
{
    if (!t) {
        GLIMRA_TABLE.settexture(0);
        return;
    }
    bool loaded;
    // With no driver texture to be had, the draw goes on untextured rather than with the previous
    // texture.
    if (!makeResident(t, true, loaded)) {
        GLIMRA_TABLE.settexture(0);
        return;
    }
    GLIMRA_TABLE.settexture(t->handle);
}

void DTEX_refresh(DTexture* t)
{
    if (!t)
        return;
    bool loaded;
    // When makeResident had to load the texture, the new texels have already gone to the driver,
    // so they aren't sent twice.
    if (makeResident(t, false, loaded) && !loaded)
        GLIMRA_TABLE.tupdate(t->handle, t->texels, t->palette);
}

void DTEX_reset()
{
    GLIMRA_TABLE.treset();
    releasePool();
    clearState();
}

void DTEX_clear()
{
    GLIMRA_TABLE.treset();
    // The used ends zeroed, as a new reservation's pages come.
    if (pool.base) {
        // Covers just the two carved stretches; the gap between them may not be committed and must
        // not be written.
        memset(pool.base, 0, (size_t)(pool.low - pool.base));
        memset(pool.high, 0, (size_t)(pool.end - pool.high));
    }
    pool.low = pool.base;
    pool.high = pool.end;
    clearState();
}

const DTexType& DTEX_type(int index)
{
    // The index isn't checked and must be below DTEX_TYPES. The reference is to the live entry, so
    // its contents change as textures come and go.
    return types[index];
}

int32_t DTEX_typeCount()
{
    return typeCount;
}

int32_t DTEX_textureCount()
{
    return textureCount;
}

int DTEX_isLive()
{
    return live;
}
