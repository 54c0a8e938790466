// The game's file routines: whole files loaded into arena blocks, plain
// streams, and the mapping of data paths between the installed folder and
// the CD.  Names are Windows-style ("dataingame\fceng.bin").
#pragma once
#include <cstdint>
#include <cstdio>

constexpr int FILE_PATHMAX = 260;

// Where each kind of data was installed; 1 installed, 0 on the CD only.
struct InstallFlags {
    int32_t all;
    int32_t fescreens;
    int32_t otherart;
    int32_t stadiums;
    int32_t audio;
    int32_t speech;
    int32_t otherdata;
};
extern InstallFlags installflags;
// Prefix of the data on the CD; nothing sets it, so it stays empty.
extern char cddataprefix[FILE_PATHMAX];

// Writes the CD prefix into 'prefix' (FILE_PATHMAX bytes) when 'path' lies
// on the CD; otherwise leaves it as it is.
void FILE_MapPath(char* prefix, const char* path);

// Whole file into a new low-end (high-end) block; null when it cannot be
// opened, read or fit.
void* FILE_Load(const char* path);
void* FILE_LoadHigh(const char* path);
void* FILE_LoadUnflagged(const char* path, uint32_t flags);
// flags 0x80: the high end.
void* FILE_LoadFlagged(const char* path, uint32_t flags);
constexpr uint32_t FILE_HIGH = 0x80;
// FILE_LoadFlagged that also gives the number of bytes loaded.
void* FILE_LoadSized(const char* path, uint32_t flags, uint32_t* size);
// The mapped file into the caller's buffer, at most 'capacity' bytes; a
// missing file leaves it untouched.
void* FILE_LoadInto(const char* path, void* buffer, uint32_t capacity);
// Length of the mapped file, 0 when missing.
uint32_t FILE_Size(const char* path);
FILE* FILE_Open(const char* path);
FILE* FILE_OpenText(const char* path);
void FILE_Close(FILE* f);

// These use the path as given.
int FILE_Exists(const char* path);
// A missing file prints "File Error" and ends the process.
uint32_t FILE_Length(const char* path);
// Reads at most 'capacity' bytes of the file; the count read.
uint32_t FILE_ReadAll(const char* path, void* buffer, uint32_t capacity);
