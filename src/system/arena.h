// The game arena: all of the game's memory comes from one 80 MB region with
// a low end growing up and a high end growing down.  Whatever a front-end
// run or a match allocates at the low end goes at once when a mark taken
// before it is released.
//
//     ArenaMark m;
//     ARENA_mark(&m);
//     ... ARENA_alloc / new (ARENA_NEW) T ...
//     ARENA_release(&m);
//
// Game objects are created on the arena with the arena's operator new, not
// the process-wide one: the C++ runtime and the library's own threads keep
// the system heap, since a release would pull memory from under them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>

constexpr uint32_t ARENA_SIZE = 0x5000000;    // 80 MB
constexpr int ARENA_BLOCKS = 4352;            // entries for both ends together

struct Arena {
    uint8_t* base;          // null when nothing is reserved
    uint8_t* end;
    uint8_t* low;           // next free byte at the low end
    uint8_t* high;          // lowest used byte at the high end
    int32_t lowcount;       // low-end entries in use in the block table
    int32_t floor;          // first low-end entry that may be reused or given back
    int32_t highindex;      // first high-end entry; ARENA_BLOCKS when none
};

struct ArenaBlock {
    uint8_t* user;          // (raw + 8) rounded down to a multiple of 8
    uint8_t* raw;
    uint32_t size;          // requested size + 8
    uint8_t inuse;
};

struct ArenaMark {
    int32_t lowcount;
    int32_t floor;
    uint8_t* low;
};

// Read-only views for reports and tests.
const Arena& ARENA_state();
const ArenaBlock& ARENA_block(int index);

// size > 0: give back any old reservation, then reserve size bytes; 0 gives
// the reservation back.  1 on success; a failure shows a message box.
int ARENA_reserve(uint32_t size);
// Low-end block of 'size' bytes, 8-byte aligned; null when full.  The tag
// and source only document the caller.
void* ARENA_alloc(uint32_t size, const char* tag, const char* source);
void* ARENA_allochigh(uint32_t size);
int ARENA_free(void* p);
void ARENA_mark(ArenaMark* mark);
void ARENA_release(const ArenaMark* mark);

// The game's replacements of the library's named-block calls (same
// argument order; flags ignored).
void* ARENA_reservememadr(const char* name, int32_t size, uint32_t flags);
void* ARENA_reservememadrz(const char* name, int32_t size, uint32_t flags);
int ARENA_purgememadr(void* p);

// The 3D driver's allocation callbacks.
void* ARENA_glimraalloc(uint32_t size);
int ARENA_glimrafree(void* p);

// The arena's operator new: new (ARENA_NEW) T(...) gives null, without
// constructing, when the arena is full; ARENA_delete destroys and frees.
struct ArenaNewTag {};
inline constexpr ArenaNewTag ARENA_NEW{};

template <class T>
void ARENA_delete(T* p)
{
    if (p) {
        p->~T();
        ARENA_free(p);
    }
}

void* operator new(size_t size, ArenaNewTag) noexcept;
void* operator new[](size_t size, ArenaNewTag) noexcept;
void operator delete(void* p, ArenaNewTag) noexcept;
void operator delete[](void* p, ArenaNewTag) noexcept;
