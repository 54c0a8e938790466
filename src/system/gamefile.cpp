// Game file routines over the platform's Windows path mapping.
#include "system/gamefile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cmn/systask.h"
#include "platform/path.h"
#include "system/arena.h"

// Static storage starts it all zero, which FILE_MapPath reads as nothing installed until the flags
// are filled.
InstallFlags installflags;
char cddataprefix[FILE_PATHMAX];

namespace {

constexpr uint32_t CHUNK = 32768;

std::string lowered(const char* path)
{
    std::string s = path;
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    return s;
}

// The file name a mapped loader opens: CD prefix (when it lies there) and
// the lower-cased path.
std::string mappedname(const char* path)
{
    // Lower-casing comes first because FILE_MapPath compares case-sensitively with lower-case
    // names; "Data\Audio" would otherwise match no branch.
    std::string low = lowered(path);
    // Must start empty: FILE_MapPath writes only when the file lies on the CD.
    char prefix[FILE_PATHMAX] = "";
    FILE_MapPath(prefix, low.c_str());
    return std::string(prefix) + low;
}

FILE* openhost(const std::string& winname, const char* mode)
{
    // An empty host path counts as a file that cannot be opened.
    std::string host = plat::hostpath(winname);
    return host.empty() ? nullptr : fopen(host.c_str(), mode);
}

// Length of an open stream, or -1.
long streamlength(FILE* f)
{
    if (fseek(f, 0, SEEK_END) != 0)
        return -1;
    long len = ftell(f);
    // Rewinds so that the caller's first read starts at byte 0.
    if (fseek(f, 0, SEEK_SET) != 0)
        return -1;
    return len;
}

void* load(const char* path, bool high, uint32_t* size = nullptr)
{
    FILE* f = openhost(mappedname(path), "rb");
    if (!f)
        return nullptr;
    long len = streamlength(f);
    uint8_t* block = nullptr;
    // A failed length (-1) or one larger than the whole arena leaves the block null, which skips
    // the read loop and returns null.
    if (len >= 0 && len <= (long)ARENA_SIZE)
        block = (uint8_t*)(high ? ARENA_allochigh((uint32_t)len) : ARENA_alloc((uint32_t)len, path, "FILE_Load"));
    // Reads in pieces so that system tasks keep running during a long load: 70000 bytes go as
    // 32768, 32768 and 4464. A block nulled by a short read ends the loop too.
    for (uint32_t done = 0; block && done < (uint32_t)len;) {
        runsystemtasks(0);
        uint32_t n = std::min<uint32_t>(CHUNK, (uint32_t)len - done);
        if (fread(block + done, 1, n, f) != n) {
            // The file shrank under us: no half-read block.
            ARENA_free(block);
            block = nullptr;
        }
        done += n;
    }
    fclose(f);
    // The size is written on success only, so FILE_LoadSized zeroes it beforehand.
    if (block && size)
        *size = (uint32_t)len;
    return block;
}

bool has(const char* path, const char* what)
{
    return strstr(path, what) != nullptr;
}

} // namespace

void FILE_MapPath(char* prefix, const char* path)
{
    const InstallFlags& fl = installflags;
    // A full install never needs the prefix, whatever the other flags say.
    if (fl.all)
        return;
    int32_t flag;
    // Speech has its own flag only within audio paths: "data\audio\speech" follows fl.speech,
    // while a "data\" path without "audio" follows fl.otherdata.
    if (strncmp(path, "data\\", 5) == 0) {
        if (has(path, "audio"))
            flag = has(path, "speech") ? fl.speech : fl.audio;
        else
            flag = fl.otherdata;
    } else if (strncmp(path, "artingame\\", 10) == 0) {
        // The first match wins, so a path holding both names counts as a front-end screen.
        if (has(path, "fescreens"))
            flag = fl.fescreens;
        else if (has(path, "stads"))
            flag = fl.stadiums;
        else
            flag = fl.otherart;
    } else {
        return;
    }
    if (!flag)
        snprintf(prefix, FILE_PATHMAX, "%s", cddataprefix);
}

void* FILE_Load(const char* path)
{
    return load(path, false);
}

void* FILE_LoadHigh(const char* path)
{
    return load(path, true);
}

// The flags are ignored, so even FILE_HIGH gives a low-end block.
void* FILE_LoadUnflagged(const char* path, uint32_t)
{
    return FILE_Load(path);
}

void* FILE_LoadFlagged(const char* path, uint32_t flags)
{
    return flags & FILE_HIGH ? FILE_LoadHigh(path) : FILE_Load(path);
}

void* FILE_LoadSized(const char* path, uint32_t flags, uint32_t* size)
{
    if (size)
        *size = 0;
    return load(path, (flags & FILE_HIGH) != 0, size);
}

void* FILE_LoadInto(const char* path, void* buffer, uint32_t capacity)
{
    if (FILE* f = openhost(mappedname(path), "rb")) {
        (void)!fread(buffer, 1, capacity, f);
        fclose(f);
    }
    // The buffer comes back whether or not the file opened, so the result tells nothing about
    // success or the count read.
    return buffer;
}

uint32_t FILE_Size(const char* path)
{
    FILE* f = openhost(mappedname(path), "rb");
    if (!f)
        return 0;
    long len = streamlength(f);
    fclose(f);
    // An empty file and one whose length cannot be found both give 0, as a missing one does.
    return len > 0 ? (uint32_t)len : 0;
}

FILE* FILE_Open(const char* path)
{
    return openhost(mappedname(path), "rb");
}

FILE* FILE_OpenText(const char* path)
{
    return openhost(mappedname(path), "r");
}

void FILE_Close(FILE* f)
{
    if (f)
        fclose(f);
}

int FILE_Exists(const char* path)
{
    FILE* f = openhost(path, "rb");
    if (!f)
        return 0;
    fclose(f);
    return 1;
}

uint32_t FILE_Length(const char* path)
{
    FILE* f = openhost(path, "rb");
    if (!f) {
        printf("File Error");
        fflush(stdout);
        exit(-1);
    }
    long len = streamlength(f);
    fclose(f);
    // An empty file gives 0 here; only a failed open ends the process.
    return len > 0 ? (uint32_t)len : 0;
}

uint32_t FILE_ReadAll(const char* path, void* buffer, uint32_t capacity)
{
    FILE* f = openhost(path, "rb");
    if (!f)
        return 0;
    size_t n = fread(buffer, 1, capacity, f);
    fclose(f);
    return (uint32_t)n;
}
