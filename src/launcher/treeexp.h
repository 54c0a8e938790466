// The imploded method of archive tree files (the PKWARE Data Compression
// Library's implode stream format), decoded here.
//
// Stream: a byte saying whether literals are coded (1) or raw (0), a byte
// giving the dictionary bits (4, 5 or 6), then a bit stream read from the
// low bit of each byte up.  Each token starts with one bit: 0 a literal
// (8 raw bits or a literal code), 1 a copy (a length code with extra bits,
// then a distance code and 2 raw bits when the length is 2, else the
// dictionary bits).  The length 519 ends the stream.  The three fixed
// Huffman codes are canonical, shorter codes first, and their bits are
// stored inverted.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Decodes 'insize' bytes, appending to 'out' and never letting 'out' grow
// past 'cap' bytes.  Returns the bytes written, or -1 for a bad header, a
// stream that ends before its end code, a distance reaching before the
// first byte, or output that would pass 'cap'.
int64_t tree_explode(const uint8_t* in, size_t insize, std::vector<uint8_t>& out, size_t cap);

// The code lengths of the three fixed codes, by symbol (256 literals, 16
// lengths, 64 distance high parts), for encoders that write this format.
enum ExplodeCode { EXPLODE_LITERALS, EXPLODE_LENGTHS, EXPLODE_DISTANCES };
std::vector<uint8_t> tree_explode_code_lengths(ExplodeCode code);

// Length symbols: base length and extra bits, by symbol.
extern const uint16_t kExplodeLengthBase[16];
extern const uint8_t kExplodeLengthExtra[16];
