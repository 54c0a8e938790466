// Big-file archive directories.
#include "cmn/bigfile.h"

#include "cmn/memcopy.h"
#include "platform/path.h"
#include "win/abort.h"

#include <cstring>

namespace {

// Where a directory's entries start and end, and their field width.
struct BigDir {
    const uint8_t* start;
    const uint8_t* end;
    int field;
};

// Returns 1 for a header starting with the bytes C0 FB, 2 for one starting with "BIGF" and 0 for
// anything else. Up to four bytes are read, so the caller must have at least that many.
int bigtype(const void* header)
{
    auto* h = static_cast<const uint8_t*>(header);
    if (getbe(h, 2) == 0xC0FB)
        return 1;
    if (memcmp(h, "BIGF", 4) == 0)
        return 2;
    return 0;
}

bool bigdir(const void* header, BigDir& d)
{
    auto* h = static_cast<const uint8_t*>(header);
    int type = bigtype(header);
    // Type 1 stores its header size without the first four bytes, so a stored 60 means 64; type 2
    // stores the full size at byte 12.
    uint32_t hsize = type == 1 ? getbe(h + 2, 2) + 4 : type == 2 ? getbe(h + 12, 4) : 0;
    uint32_t first = type == 1 ? 6 : 16;
    // A header no longer than its fixed part has no entries and is reported like an unknown type,
    // so callers treat false as nothing to walk.
    if (type == 0 || hsize <= first)
        return false;
    // Offsets and sizes are three bytes wide in type 1 and four in type 2.
    d = {h + first, h + hsize, type == 1 ? 3 : 4};
    return true;
}

// The entry after the one at p (its name ends before 'end'), or null.
const uint8_t* nextentry(const BigDir& d, const uint8_t* p)
{
    // An entry is an offset, a size and a name with its ending zero, so the smallest takes 7 bytes
    // in type 1 and 9 in type 2.
    if (d.end - p < 2 * d.field + 1)
        return nullptr;
    const uint8_t* name = p + 2 * d.field;
    const void* nul = memchr(name, 0, (size_t)(d.end - name));
    return nul ? static_cast<const uint8_t*>(nul) + 1 : nullptr;
}

} // namespace

int typeofbigfile(const void* header)
{
    if (!header) {
        if (abortonerror) {
            ABORTPOS();
            fatalabort("typeofbigfile - NO BIG FILE SET (NULL POINTER)\n");
        }
        return 0;
    }
    int t = bigtype(header);
    if (t == 0 && abortonerror) {
        ABORTPOS();
        fatalabort("typeofbigfile - FILE IS NOT A BIG FILE\n");
    }
    return t;
}

uint32_t bigheadersize(const void* header)
{
    // typeofbigfile gives 0 for a null or unknown header, so the fields are read only once the
    // type is known.
    auto* h = static_cast<const uint8_t*>(header);
    switch (typeofbigfile(header)) {
    case 1: return getbe(h + 2, 2) + 4;
    case 2: return getbe(h + 12, 4);
    default: return 0;
    }
}

uint32_t bigfilecount(const void* header)
{
    auto* h = static_cast<const uint8_t*>(header);
    switch (typeofbigfile(header)) {
    case 1: return getbe(h + 4, 2);
    case 2: return getbe(h + 8, 4);
    default: return 0;
    }
}

// Checks a directory before use: length is how much of the header is at hand, datalength the size
// of the whole archive. Returns 1 when every entry can be walked and its data ends inside the
// archive.
int bigfilecheck(const void* header, uint64_t length, uint64_t datalength)
{
    if (!header || length < 6 || length > datalength)
        return 0;
    int type = bigtype(header);
    if (type == 0 || (type == 2 && length < 16))
        return 0;
    auto* h = static_cast<const uint8_t*>(header);
    uint64_t hsize = type == 1 ? getbe(h + 2, 2) + 4ull : getbe(h + 12, 4);
    // Must come before the walk, which trusts the stored header size as its end.
    if (hsize > length)
        return 0;
    BigDir d;
    if (!bigdir(header, d))
        return 1;   // no entries
    for (const uint8_t* p = d.start; p < d.end;) {
        const uint8_t* next = nextentry(d, p);
        if (!next)
            return 0;
        // Held in 64 bits so that the sum cannot wrap: offset FFFFFFF0 plus size 20 (hex) would
        // come out as 10 in 32 bits and pass.
        uint64_t off = getbe(p, d.field), size = getbe(p + d.field, d.field);
        if (off + size > datalength)
            return 0;
        p = next;
    }
    return 1;
}

// Walks the entries in order and returns the first match, by name without regard to case, or by
// position from 0 when name is null. The result points into the header itself, so it lives only as
// long as the header does.
const char* findbigentry(const void* header, const char* name, int number, uint32_t* offset, uint32_t* size)
{
    // Cleared first, so a failed search leaves 0 in both, which bigentryoffset and locatebig rely
    // on as not found.
    if (offset)
        *offset = 0;
    if (size)
        *size = 0;
    BigDir d;
    if (!header || !bigdir(header, d))
        return nullptr;
    int i = 0;
    for (const uint8_t* p = d.start; p < d.end; ++i) {
        const uint8_t* next = nextentry(d, p);
        // A broken entry ends the search as not found, because the start of the next one cannot be
        // known.
        if (!next)
            return nullptr;
        auto* ename = reinterpret_cast<const char*>(p + 2 * d.field);
        if (name ? plat::casecmp(name, ename) == 0 : i == number) {
            if (offset)
                *offset = getbe(p, d.field);
            if (size)
                *size = getbe(p + d.field, d.field);
            return ename;
        }
        p = next;
    }
    return nullptr;
}

const char* locatebigentry(const void* header, const char* name, int number, uint32_t* offset, uint32_t* size)
{
    const char* e = findbigentry(header, name, number, offset, size);
    if (!e && abortonerror) {
        ABORTPOS();
        if (name)
            fatalabort("locatebigentry: ENTRY \"%s\" NOT FOUND\n", name);
        else
            fatalabort("locatebigentry: ENTRY #%d NOT FOUND\n", number);
    }
    return e;
}

uint32_t bigentryoffset(const void* header, const char* name)
{
    uint32_t off = 0;
    if (name)
        findbigentry(header, name, 0, &off, nullptr);
    return off;
}

void* locatebig(const void* header, const char* name)
{
    uint32_t off = bigentryoffset(header, name);
    // The offset counts from the start of the header, so this works only when the whole archive
    // lies in memory behind it.
    return off ? const_cast<uint8_t*>(static_cast<const uint8_t*>(header) + off) : nullptr;
}

void* locatebignum(const void* header, int n)
{
    uint32_t off = 0;
    if (!findbigentry(header, nullptr, n, &off, nullptr) || off == 0)
        return nullptr;
    return const_cast<uint8_t*>(static_cast<const uint8_t*>(header) + off);
}

// Looks up a comma-separated list and fills one address per name: "a,b" sets addresses[0] and
// addresses[1]. The list must be writable, as each comma is briefly replaced by a zero and then
// put back.
void locatebigs(const void* header, char* list, void** addresses)
{
    if (!list)
        return;
    char* p = list;
    for (int i = 0;; ++i) {
        char* comma = strchr(p, ',');
        if (comma)
            *comma = 0;
        addresses[i] = locatebig(header, p);
        // A missing name leaves null in its place and the walk goes on, so later addresses keep
        // their positions.
        if (!addresses[i] && abortonerror) {
            ABORTPOS();
            fatalabort("locatebigs - FILE NOT FOUND '%s'\n", p);
        }
        if (!comma)
            break;
        *comma = ',';
        p = comma + 1;
    }
}

char* bigentryname(const void* header, int n, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return nullptr;
    buffer[0] = 0;
    const char* e = findbigentry(header, nullptr, n, nullptr, nullptr);
    if (!e)
        return nullptr;
    // Longer names are cut to leave room for the ending zero: a buffer of 8 holds at most 7
    // characters.
    size_t len = strnlen(e, (size_t)size - 1);
    memcpy(buffer, e, len);
    buffer[len] = 0;
    return buffer;
}
