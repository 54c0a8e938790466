// Memory reports: the plain block map of a memory class on standard output
// (the fatal-error OK hook prints the default class's).
#pragma once
#include <cstdint>

struct MEMBLOCK;

void printmemmap(int number);
// The abort OK hook: printmemmap of the default class.
void printdefaultmemmap();

// The guard state text of a block: bad, intact or without a guard.
const char* memguardtext(const MEMBLOCK* b, const char* bad, const char* ok, const char* none);
// CRC-16 of a reserved block's data; 0 for free space, sentinels and empty blocks.
uint16_t memblockcrc(const MEMBLOCK* b);

// ---- The interactive memory display ----

// Output driver: the display draws only through these.
struct MEMDRIVER {
    void (*begin)();
    void (*end)();
    // 0 columns, 1 rows, 2 pixel width, 3 pixel height, 4 graphics flag.
    int (*geometry)(int what);
    void (*print)(int column, int row, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void (*debugprint)(int column, int row, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void (*showshape)(const void* shape, int x, int y);
    // Waits for a key through the substituting key source; a..z upper-case.
    uint32_t (*getkey)();
    void (*clear)();
    void (*fill)(int x, int y, int width, int height, int colour);
    void (*colours)(int fore, int back);
};
extern const MEMDRIVER memdrivergame;
extern const MEMDRIVER memdrivermono;

// 8 KB the application may lend the display (else it takes them on the stack).
extern void* MEMSIZEDISPLAYSPACE;
constexpr int MEMDISPLAYSPACE = 8192;

// Runs the display until Esc (Ctrl+D: the game driver, Ctrl+E: mono).
void memsizedisplay(const MEMDRIVER* driver);
using MEMVIEWER = void (*)(const MEMDRIVER* driver, MEMBLOCK* block);
constexpr int MEMVIEWERS = 8;
int registerviewer(const char* name, MEMVIEWER handler);
// "MEMMAP??.TXT" of the shown class in the current folder; 0 when it failed.
int memmapreport();
// The keys' routines.
void memdisplaygame();
void memdisplaymono();
