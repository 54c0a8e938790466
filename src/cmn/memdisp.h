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
