// File calls on POSIX for the game library's file layer.
//
// Names are Windows-style and resolve through plat::mappath.  Failures set
// a per-thread last error in the Windows numbering the game logs; errno is
// turned into it in one place (errorfromerrno).
#pragma once
#include <cstdint>
#include <string>

namespace plat {

// Error codes (the numbers the game's logs show).
enum FileError : int {
    FERR_NONE = 0,
    FERR_FILE_NOT_FOUND = 2,
    FERR_PATH_NOT_FOUND = 3,
    FERR_TOO_MANY_OPEN = 4,
    FERR_ACCESS_DENIED = 5,
    FERR_INVALID_HANDLE = 6,
    FERR_NOT_ENOUGH_MEMORY = 8,
    FERR_INVALID_DRIVE = 15,
    FERR_WRITE_PROTECT = 19,
    FERR_NOT_READY = 21,
    FERR_GEN_FAILURE = 31,
    FERR_SHARING = 32,
    FERR_HANDLE_EOF = 38,
    FERR_FILE_EXISTS = 80,
    FERR_INVALID_PARAMETER = 87,
    FERR_DISK_FULL = 112,
    FERR_INVALID_NAME = 123,
    FERR_DIR_NOT_EMPTY = 145,
    FERR_BUSY = 170,
    FERR_ALREADY_EXISTS = 183,
    FERR_IO_PENDING = 997,
    FERR_FILE_INVALID = 1006,
};

int lasterror();
void setlasterror(int code);
// The one errno -> FileError table.
int errorfromerrno(int e);

// Dispositions of hcreate.
enum Disposition : int {
    DISP_CREATE_NEW = 1,         // fails when the file exists
    DISP_CREATE_ALWAYS = 2,      // an existing file is emptied
    DISP_OPEN_EXISTING = 3,
    DISP_OPEN_ALWAYS = 4,
    DISP_TRUNCATE_EXISTING = 5,  // must exist; emptied
};

// Opens a file; a descriptor, or -1 with the last error set.
int hcreate(const std::string& winname, bool read, bool write, int disposition);
// Bytes moved, or -1 with the last error set.
int64_t hread(int fd, void* buf, uint64_t count);
int64_t hwrite(int fd, const void* buf, uint64_t count);
// The new position from the start, or -1.
int64_t hseek(int fd, int64_t pos);
int64_t htell(int fd);
int64_t hsize(int fd);
// Cuts the file at the current position.
bool hsetend(int fd);
bool hclose(int fd);
// A shared mapping of the first 'size' bytes (null and the last error on
// failure; an empty file cannot be mapped).
void* hmap(int fd, uint64_t size, bool writable);
void hunmap(void* adr, uint64_t size);
bool hdelete(const std::string& winname);
// Replaces 'to' by 'from' in one step.
bool hrename(const std::string& from, const std::string& to);

// The full Windows-style path of a name: drive paths and host paths are
// folded ("." and ".."); a relative name hangs below the current
// directory, written with its drive when it lies in a drive's folder.
// False for an empty name.
bool fullpath(const std::string& winname, std::string& out);
// The stored name of the last component when it exists.
bool storedname(const std::string& winname, std::string& out);
// "X:\" for each drive letter that is mapped, in letter order; bit n of the
// mask is drive 'A' + n.
uint32_t logicaldrives();
// Bytes per sector of the drive whose root is given; false when the drive
// is not mapped.
bool drivegeometry(const std::string& root, uint32_t& bytespersector);
// Free bytes under a root (64 bits); false when it cannot be asked.
bool freebytes(const std::string& root, uint64_t& bytes);

bool setcurdir(const std::string& winpath);
// The current directory in the full-path form above.
std::string getcurdir();

// Directory search over one folder with a wildcard pattern.
struct FindEntry {
    std::string name;
    uint64_t size;
    bool directory;
};
// A search handle (null when nothing matches, with the last error set).
void* findfirst(const std::string& winpattern, FindEntry& out);
bool findnext(void* search, FindEntry& out);
void findclose(void* search);

} // namespace plat
