// Language strings: one loaded file of NUL-terminated strings back to back,
// string k being the k-th, and one index of string addresses over it.
#pragma once
#include <cstdint>

constexpr int FCLG_STRINGS = 1900;     // the strings the game uses, 0..1899 (the sample's own from 1600 on)

// "fcdut.bin" .. "fcswe.bin" for languages 0..7, else null.
const char* FCLG_getFileName(int language);
// 0, or -1 when the index exists already or cannot be reserved.
int FCLG_reserveIndex(int count, int memoryClass);
// Indexes the image's strings; a string missing from a short file, or one
// without its terminator, reads as "".  Returns 0.
int FCLG_buildIndex(const void* image, uint32_t size);
// The string, or null for a number outside the index.
const char* FCLG_getString(int number);
// 0 after freeing the index; -1 when no image was indexed or no index
// exists.  The image is forgotten either way.
int FCLG_freeIndex();
int FCLG_getCount();
