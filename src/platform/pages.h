// Whole pages of memory straight from the system: committed read-write at
// once, or reserved first and committed as it is used.
#pragma once
#include <cstddef>

namespace plat {

size_t pagesize();
// Rounds *size up to whole pages, writes it back and returns the memory,
// or nullptr.
void* pagealloc(size_t* size);
void pagefree(void* p);

// Address space without memory behind it: reserved once, committed in
// pieces as they are used, and given back whole.  pagereserve rounds *size
// up to whole pages and writes it back; nullptr when the system refuses.
void* pagereserve(size_t* size);
// Makes the pages covering [p, p + size) readable and writable; p must lie
// inside a reservation.  False when the system refuses.
bool pagecommit(void* p, size_t size);
// Gives back a whole reservation (its first address).
void pagerelease(void* p);

} // namespace plat
