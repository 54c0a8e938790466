#pragma once
// Overlap-safe memory move.
#include <cstddef>

// Copies count bytes from source to destination (note the order); the two
// ranges may overlap.
void movemem(const void *source, void *destination, std::size_t count);
