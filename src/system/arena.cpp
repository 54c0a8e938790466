// The game arena and its block table.
#include "system/arena.h"

#include <cstring>
#include <mutex>

#include "platform/msgbox.h"
#include "platform/pages.h"

namespace {

Arena arena{nullptr, nullptr, nullptr, nullptr, 0, 0, ARENA_BLOCKS};
ArenaBlock blocks[ARENA_BLOCKS];
// The game thread allocates; the 3D driver's callbacks may come from others.
std::mutex arenalock;
// The reservation's fresh pages come zeroed from the system: only what
// was handed out before (below lowdirty, from highdirty up) needs zeroing
// again, which spares start-up touching every page of its big blocks.
uint8_t* lowdirty = nullptr;
uint8_t* highdirty = nullptr;

// Zeroes the block [p, p + n), skipping the part never handed out.
void zeroblock(uint8_t* p, uint64_t n)
{
    uint8_t* end = p + n;
    if (p < lowdirty)
        memset(p, 0, size_t((end < lowdirty ? end : lowdirty) - p));
    if (end > highdirty) {
        uint8_t* from = p > highdirty ? p : highdirty;
        if (from < end)
            memset(from, 0, size_t(end - from));
    }
}

uint8_t* userpointer(uint8_t* raw)
{
    return (uint8_t*)(((uintptr_t)raw + 8) & ~(uintptr_t)7);
}

void giveback()
{
    if (arena.base)
        plat::pagefree(arena.base);
    uint32_t floor = arena.floor;
    arena = Arena{nullptr, nullptr, nullptr, nullptr, 0, (int32_t)floor, ARENA_BLOCKS};
    lowdirty = highdirty = nullptr;
}

bool reserve(uint32_t size)
{
    giveback();
    size_t rounded = size;
    void* p = plat::pagealloc(&rounded);
    if (!p) {
        plat::messagebox("Unable to reserve enough system memory.", "Cannot run Kesto", plat::MB_OK);
        return false;
    }
    uint8_t* base = (uint8_t*)p;
    arena = Arena{base, base + size, base, base + size, 0, 0, ARENA_BLOCKS};
    lowdirty = base;
    highdirty = base + size;
    return true;
}

// Room for a block of n bytes between the two ends and an entry for it.
bool fits(uint64_t n)
{
    if (arena.lowcount + (ARENA_BLOCKS - arena.highindex) >= ARENA_BLOCKS)
        return false;
    return n <= (uint64_t)(arena.high - arena.low);
}

// Trailing free blocks above the last one in use go back to the low end.
void trimlow()
{
    for (int i = arena.lowcount - 1; i >= arena.floor; i--) {
        if (blocks[i].inuse) {
            if (i + 1 < arena.lowcount) {
                arena.low = blocks[i + 1].raw;
                arena.lowcount = i + 1;
            }
            return;
        }
    }
}

} // namespace

const Arena& ARENA_state()
{
    return arena;
}

const ArenaBlock& ARENA_block(int index)
{
    return blocks[index];
}

int ARENA_reserve(uint32_t size)
{
    std::lock_guard<std::mutex> l(arenalock);
    if (size == 0) {
        giveback();
        return 1;
    }
    return reserve(size) ? 1 : 0;
}

void* ARENA_alloc(uint32_t size, const char*, const char*)
{
    std::lock_guard<std::mutex> l(arenalock);
    uint64_t n = (uint64_t)size + 8;
    if (!arena.base && !reserve(ARENA_SIZE))
        return nullptr;
    trimlow();
    for (int i = arena.floor; i < arena.lowcount; i++) {
        if (!blocks[i].inuse && blocks[i].size == n) {
            blocks[i].inuse = 1;
            return blocks[i].user;
        }
    }
    if (!fits(n))
        return nullptr;
    uint8_t* raw = arena.low;
    zeroblock(raw, n);
    if (raw + n > lowdirty)
        lowdirty = raw + n;
    blocks[arena.lowcount] = ArenaBlock{userpointer(raw), raw, (uint32_t)n, 1};
    arena.low += n;
    return blocks[arena.lowcount++].user;
}

void* ARENA_allochigh(uint32_t size)
{
    std::lock_guard<std::mutex> l(arenalock);
    uint64_t n = (uint64_t)size + 8;
    if (!arena.base && !reserve(ARENA_SIZE))
        return nullptr;
    if (!fits(n))
        return nullptr;
    arena.high -= n;
    zeroblock(arena.high, n);
    if (arena.high < highdirty)
        highdirty = arena.high;
    blocks[--arena.highindex] = ArenaBlock{userpointer(arena.high), arena.high, (uint32_t)n, 1};
    return blocks[arena.highindex].user;
}

int ARENA_free(void* p)
{
    std::lock_guard<std::mutex> l(arenalock);
    for (int i = 0; i < arena.lowcount; i++) {
        if (blocks[i].user == p) {
            blocks[i].inuse = 0;
            return 0;
        }
    }
    for (int i = arena.highindex; i < ARENA_BLOCKS; i++) {
        if (blocks[i].user == p) {
            blocks[i].inuse = 0;
            return 0;
        }
    }
    return 0;
}

void ARENA_mark(ArenaMark* mark)
{
    std::lock_guard<std::mutex> l(arenalock);
    *mark = ArenaMark{arena.lowcount, arena.floor, arena.low};
    arena.floor = arena.lowcount;
}

void ARENA_release(const ArenaMark* mark)
{
    std::lock_guard<std::mutex> l(arenalock);
    // A mark of another reservation, or one released out of order, would
    // bring back blocks that are gone: leave the arena as it is.
    // A mark taken before the first (lazy) reservation stands for its start.
    uint8_t* low = mark->low ? mark->low : arena.base;
    if (mark->lowcount > arena.lowcount || mark->floor > mark->lowcount || mark->floor < 0 ||
        low < arena.base || low > arena.low)
        return;
    arena.lowcount = mark->lowcount;
    arena.low = low;
    arena.floor = mark->floor;
}

void* ARENA_reservememadr(const char* name, int32_t size, uint32_t)
{
    return size < 0 ? nullptr : ARENA_alloc((uint32_t)size, name, "reservememadr");
}

void* ARENA_reservememadrz(const char* name, int32_t size, uint32_t)
{
    // A block of the same size given back earlier is handed out again as
    // it was left: clear it, as the name promises.
    void* p = size < 0 ? nullptr : ARENA_alloc((uint32_t)size, name, "reservememadrz");
    if (p)
        memset(p, 0, (size_t)size);
    return p;
}

int ARENA_purgememadr(void* p)
{
    return ARENA_free(p);
}

void* ARENA_glimraalloc(uint32_t size)
{
    return ARENA_alloc(size, "GLIMRA", "setup");
}

int ARENA_glimrafree(void* p)
{
    return ARENA_free(p);
}

void* operator new(size_t size, ArenaNewTag) noexcept
{
    return size > ARENA_SIZE ? nullptr : ARENA_alloc((uint32_t)size, "new", "operator new");
}

void* operator new[](size_t size, ArenaNewTag) noexcept
{
    return size > ARENA_SIZE ? nullptr : ARENA_alloc((uint32_t)size, "new", "operator new[]");
}

void operator delete(void* p, ArenaNewTag) noexcept
{
    ARENA_free(p);
}

void operator delete[](void* p, ArenaNewTag) noexcept
{
    ARENA_free(p);
}
