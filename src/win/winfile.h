// The file layer: a table of open files with their position, size and
// transfer unit; reads and writes in pieces; mapped files and memory files
// (archive entries); paths, drives, the current folder, free space and a
// small directory search.  The threaded file system (win/file.h) is its
// only user apart from the path, drive and search calls.
#pragma once
#include <atomic>
#include <cstdint>

#include "win/threads.h"

// Open flags of fileopen.
enum : uint32_t {
    FO_READ = 0x1,
    FO_WRITE = 0x2,
    FO_SHAREREAD = 0x4,
    FO_SHAREWRITE = 0x8,
    FO_CREATE = 0x10,
    FO_TRUNCATE = 0x20,
    FO_NOBUFFER = 0x100,
    FO_SEQUENTIAL = 0x200,
    FO_WRITETHROUGH = 0x400,
    FO_MAP = 0x800,
};

constexpr uint32_t FILE_DEFAULTUNIT = 16384;
constexpr int FILE_MAXPATH = 260;

struct FILESLOT {
    uint8_t inuse;
    uint8_t drive;                  // 1 for 'A'; 0 without a drive letter
    std::atomic<uint8_t> reading;   // cleared to stop a read after its piece
    uint32_t flags;
    int fd;                         // -1 for a memory file
    uint32_t unit;
    uint64_t mapsize;               // bytes mapped (0: no mapping of ours)
    uint8_t* view;                  // mapping or memory range; null when unmapped
    int32_t position;
    int32_t size;
};

struct FINDREC {
    uint32_t attributes;            // 0x10 folder, 0x80 normal file
    uint32_t size;                  // low 32 bits
    void* search;
    char name[FILE_MAXPATH];
};

// Log level of the layer's "[FILE] " lines (printed at 1 and above).
extern int filelogging;

void initfiletable(int slots);
void freefiletable();
// The first free slot's index, or the slot count when the table is full.
int allocfileslot();

// The disposition (plat::Disposition) the create and truncate bits ask for.
int filedisposition(uint32_t flags);
// The transfer unit for an asked unit and the drive's bytes per sector.
uint32_t fileunit(uint32_t asked, uint32_t bytespersector);

int fileopen(const char* name, uint32_t flags, uint32_t unit, int32_t* handle);
int filememopen(const void* address, int32_t size, int drive, uint32_t unit, int32_t* handle);
int32_t fileread(int32_t handle, void* buffer, int32_t count);
int32_t filewrite(int32_t handle, const void* buffer, int32_t count);
int fileseek(int32_t handle, int32_t position);
int32_t filetell(int32_t handle);
int filesetend(int32_t handle, int32_t position);
int fileclose(int32_t handle);
int fileinfo(int32_t handle, uint32_t* flags, uint32_t* unit, int32_t* size);
void* filemapaddress(int32_t handle);
int filedrive(int32_t handle);
int fileabortread(int32_t handle);
int filelock(int32_t handle);
int fileunlock(int32_t handle);
int filedelete(const char* name);

int fullpathname(const char* name, char* buffer, int size);
void pathroot(const char* path, char* root);
int pathdriveletter(const char* path);
int pathdrive(const char* path);
int drivefrompath(const char* path, char* root);
uint32_t diskfreespace(const char* root);
void setdirectory(const char* path);
void getdirectory(char* buffer);

int filefindfirst(const char* pattern, FINDREC* rec);
int filefindnext(FINDREC* rec);
void filefindclose(FINDREC* rec);
