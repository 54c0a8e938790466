// The archive tree files' own LZ method.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Decodes 'insize' bytes of the LZ stream, appending to 'out' and never
// letting 'out' grow past 'cap' bytes.  Returns the bytes written, or -1
// when the stream is damaged: literals or a copy running past the input or
// past 'cap', a copy reaching before the first byte, or no end code.
int64_t tree_lz_decompress(const uint8_t* in, size_t insize, std::vector<uint8_t>& out, size_t cap);
