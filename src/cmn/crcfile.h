// CRC-checked loading: a data file may end in a 12-byte trailer, "CRCF",
// four bytes nobody reads and the little-endian CRC-16 of everything
// before the trailer.  Installed as the load hook of loadfileadr.
#pragma once
#include <cstdint>

constexpr uint32_t CRCF_TRAILER = 12;

// The same tests on 'length' bytes at 'data'.
int hascrctrailerat(const void* data, uint32_t length);
int crcmatchesat(const void* data, uint32_t length);

// On a named block (its recorded size is the file's length).
int hascrctrailer(const void* block);
int crcmatches(const void* block);

// The load hook: a good trailer is cut off the block, a bad one refuses
// the file (stopping while abortonerror is on), no trailer keeps it whole.
void* loadfile(void* block, const char* name, uint32_t memtype);
void installcrccheck();
