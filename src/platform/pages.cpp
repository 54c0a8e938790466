// Page allocation over mmap; the sizes are kept so a free needs only the
// address.
#include "platform/pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <mutex>

namespace plat {

// Hands out whole pages from mmap and remembers each mapping's rounded size by its first address.
// pagealloc and pagereserve record an entry, and pagefree, which pagerelease also uses, looks it
// up to know how much to unmap. One mutex guards the table; pagecommit only changes protection and
// never consults it.
static std::mutex& pagelock()
{
    static std::mutex m;
    return m;
}

// Allocated once and never deleted, so the table still exists while static objects are being
// destroyed.
static std::map<void*, size_t>& pagesizes()
{
    static std::map<void*, size_t>* m = new std::map<void*, size_t>;
    return *m;
}

size_t pagesize()
{
    static const size_t size = (size_t)sysconf(_SC_PAGESIZE);
    return size;
}

void* pagealloc(size_t* size)
{
    size_t page = pagesize();
    // Keeps the rounding below from wrapping round to a small size.
    if (*size > (size_t)-1 - page)
        return nullptr;
    size_t rounded = (*size + page - 1) / page * page;
    if (rounded == 0)
        rounded = page;
    void* p = mmap(nullptr, rounded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    *size = rounded;
    std::lock_guard<std::mutex> l(pagelock());
    pagesizes()[p] = rounded;
    return p;
}

void pagefree(void* p)
{
    size_t size;
    {
        std::lock_guard<std::mutex> l(pagelock());
        auto it = pagesizes().find(p);
        if (it == pagesizes().end())
            return;
        size = it->second;
        // The entry goes before the unmapping: once unmapped, the address may be handed to another
        // thread, whose new entry would otherwise be the one erased.
        pagesizes().erase(it);
    }
    munmap(p, size);
}

void* pagereserve(size_t* size)
{
    size_t page = pagesize();
    if (*size == 0 || *size > (size_t)-1 - page)
        return nullptr;
    size_t rounded = (*size + page - 1) / page * page;
    void* p = mmap(nullptr, rounded, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    *size = rounded;
    std::lock_guard<std::mutex> l(pagelock());
    pagesizes()[p] = rounded;
    return p;
}

bool pagecommit(void* p, size_t size)
{
    if (size == 0)
        return true;
    // Rounds outwards. With 4096-byte pages, 100 bytes at offset 5000 commit offsets 4096 to 8192.
    uintptr_t page = pagesize();
    uintptr_t from = (uintptr_t)p / page * page;
    uintptr_t to = ((uintptr_t)p + size + page - 1) / page * page;
    return mprotect(reinterpret_cast<void*>(from), to - from, PROT_READ | PROT_WRITE) == 0;
}

void pagerelease(void* p)
{
    pagefree(p);
}

} // namespace plat
