// Whole pages of committed read-write memory straight from the system.
#pragma once
#include <cstddef>

namespace plat {

size_t pagesize();
// Rounds *size up to whole pages, writes it back and returns the memory,
// or nullptr.
void* pagealloc(size_t* size);
void pagefree(void* p);

} // namespace plat
