// Big-file archives: one file of many named entries with a directory at
// its start.  Two header forms, both big-endian: "BIGF" (type 2, 4-byte
// fields) and the older 0xC0 0xFB form (type 1, 3-byte fields).
//
// The look-ups walk the directory no further than the header size the
// archive states.  An archive from outside is checked once with
// bigfilecheck against the bytes actually held before it is used.
#pragma once
#include <cstdint>

// 1 or 2; 0 for a null header or a foreign file (which stops the program
// while abortonerror is on).
int typeofbigfile(const void* header);
uint32_t bigheadersize(const void* header);
uint32_t bigfilecount(const void* header);

// 1 when the archive's directory is sound for 'length' bytes of archive
// (header size within them, every entry's fields and name inside the
// header, every entry's data inside the archive).  'datalength' is the
// archive's whole size when only the header is held (else the same as
// length).  Quiet: the caller reports.
int bigfilecheck(const void* header, uint64_t length, uint64_t datalength);

// The quiet look-up: the address of the entry's name, or null.  A given
// name (compared without case) takes precedence over the number.
const char* findbigentry(const void* header, const char* name, int number, uint32_t* offset, uint32_t* size);
// The same, stopping the program when nothing is found while abortonerror is on.
const char* locatebigentry(const void* header, const char* name, int number, uint32_t* offset, uint32_t* size);
uint32_t bigentryoffset(const void* header, const char* name);
void* locatebig(const void* header, const char* name);
void* locatebignum(const void* header, int n);
// 'list' holds names separated by commas; it is given back unchanged.
void locatebigs(const void* header, char* list, void** addresses);
// Copies entry n's name (at most size - 1 characters); null when n is missing.
char* bigentryname(const void* header, int n, char* buffer, int size = 260);
