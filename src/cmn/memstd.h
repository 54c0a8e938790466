// Memory classes and named blocks: up to 16 contiguous regions, each a
// first-fit allocator of blocks with a 16-byte header in front of the data
// and, behind it, an optional "BEND" guard, source position and name.
//
// Reserving sites record their position first, so the block remembers it:
//     ABORTPOS();
//     void* p = reservememadr("REPLAY", size, defaultmemclass);
// (RESERVEMEMADR does both.)
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "win/abort.h"
#include "win/threads.h"

// Neighbour links are 32-bit offsets from the class's region start, so the
// header stays 16 bytes and every size in the class holds on 64-bit builds.
constexpr uint32_t MEM_NOLINK = 0xFFFFFFFF;

// Packed: a class may use any alignment, so a header may lie anywhere
// (copy a field out before binding it to a reference).
struct __attribute__((packed)) MEMBLOCK {
    uint16_t signature;     // "MB" reserved or sentinel, "FB" free, 0 being taken
    uint16_t flags;         // MEMF_ below, class number in bits 0-3
    uint32_t size;          // asked size; free: distance to the next header - 16
    uint32_t next;          // next header in address order (MEM_NOLINK: none)
    uint32_t prev;
};
static_assert(sizeof(MEMBLOCK) == 16);
static_assert(alignof(MEMBLOCK) == 1);

constexpr uint32_t MEMF_CLASS = 0x000F;
constexpr uint32_t MEMF_HIGH = 0x0010;       // taken from the high end
constexpr uint32_t MEMF_LARGEST = 0x0020;    // found by the largest-block search
constexpr uint32_t MEMF_NAME = 0x0100;
constexpr uint32_t MEMF_GUARD = 0x0200;
constexpr uint32_t MEMF_POSITION = 0x0400;
constexpr uint32_t MEMF_RESERVED = 0x0800;
constexpr uint32_t MEMF_FREE = 0x4000;
constexpr uint32_t MEMF_SENTINEL = 0x8000;

// The class record: the 64-byte data of the class's low sentinel.
struct MEMCLASS {
    char name[8];
    uint8_t* region;        // where the low sentinel's header lies
    uint32_t high;          // offset of the high sentinel's header
    MEMBLOCK anchor;        // "SB", size 0x7FFFFFFF; its free links follow:
    uint32_t firstfree;     // lowest free block (the anchor's offset: none)
    uint32_t lastfree;      // highest free block
    uint32_t align;         // allocation alignment
    uint32_t firstalign;    // first-block alignment
    uint16_t extra;         // per-block extra room behind the data
    uint16_t flags;         // class number | MEMF_NAME | MEMF_GUARD | MEMF_POSITION
    LOCK lock;              // 0: an unlocked class
};
static_assert(sizeof(MEMCLASS) == 64);

// Class table (entry 1 shares entry 0's record after initmemadr) and the
// class library modules reserve from.
extern std::atomic<MEMCLASS*> memclasses[16];
extern std::atomic<int> defaultmemclass;
// The region initmem took from the heap (null: none).
extern std::atomic<void*> memregion;

// Returns the size of the class's first free block, 0 on failure.
uint32_t creatememclass(int number, const char* name, void* region, size_t size, uint32_t align,
                        uint32_t firstalign, uint32_t extra, int guard, int position, int names, int lock);
void removememclass(int number);
// Lowest unused class number 1..15 (16 and a report when none).
int getfreememclass();

// Class 0 "RAM" over a region (alignment 8, first block 32, extra room 16,
// everything on); class 1 refers to the same record.
uint32_t initmemadr(void* region, size_t size);
uint32_t initmem(size_t size);
uint32_t initmemdefault();
void restoremem();

// type: class in bits 0-3, MEMF_HIGH, MEMF_LARGEST; other bits are kept.
void* reservememadr(const char* name, int32_t size, uint32_t type);
int purgememadr(void* data);
// New size (-1: as large as possible); the block never moves.
void* resize(void* data, int32_t size);
void* reservememstd(int32_t size);
void purgememstd(void* data);

#define RESERVEMEMADR(name, size, type) (ABORTPOS(), reservememadr((name), (size), (type)))

int32_t largestfreemem();
int32_t largestfreememclass(uint32_t type);

const char* memblockname(const void* data);
uint32_t memblocksize(const void* data);
uint32_t memblockflags(const void* data);
// The reserving site, when the block records it: 1 and the two values.
int memblockposition(const void* data, const char** file, int32_t* line);

// 2 no guard (or free, or a sentinel), 1 guard intact, 0 guard broken.
int memblockstate(const void* data);
// 0 when a block of the class has a broken guard (reported while
// abortonerror is set), else the last block's state.
int validatemem(uint32_t type);
int validateallmem();

// Walking a class in address order (memory display and reports).
MEMBLOCK* memfirstblock(int number);
MEMBLOCK* memnextblock(const MEMBLOCK* block);
