// Decoder of the imploded method.
#include "launcher/treeexp.h"

namespace {

// The fixed codes, compacted: each byte is (repeat - 1) << 4 | code length.
const uint8_t kLiteralLengths[] = {
    11, 124, 8, 7, 28, 7, 188, 13, 76, 4, 10, 8, 12, 10, 12, 10, 8, 23, 8, 9, 7, 6, 7, 8, 7, 6, 55, 8, 23,
    24, 12, 11, 7, 9, 11, 12, 6, 7, 22, 5, 7, 24, 6, 11, 9, 6, 7, 22, 7, 11, 38, 7, 9, 8, 25, 11, 8, 11, 9,
    12, 8, 12, 5, 38, 5, 38, 5, 11, 7, 5, 6, 21, 6, 10, 53, 8, 7, 24, 10, 27, 44, 253, 253, 253, 252, 252,
    252, 13, 12, 45, 12, 45, 12, 61, 12, 45, 44, 173};
const uint8_t kLengthLengths[] = {2, 35, 36, 53, 38, 23};
const uint8_t kDistanceLengths[] = {2, 20, 53, 230, 247, 151, 248};

const int kMaxCodeBits = 13;
// The largest length the last symbol can give: 264 plus eight extra bits all set, 255. No distance
// follows it.
const size_t kEndLength = 519;

// Unpacks a table to one length per symbol; a byte 0x42 would stand for five symbols of length 2.
std::vector<uint8_t> expand(const uint8_t* compact, size_t n)
{
    std::vector<uint8_t> lengths;
    for (size_t i = 0; i < n; ++i)
        lengths.insert(lengths.end(), (compact[i] >> 4) + 1, compact[i] & 15);
    return lengths;
}

// A canonical code: how many codes each length has, and the symbols in
// code order.
struct Code {
    uint16_t count[kMaxCodeBits + 1] = {};
    std::vector<uint16_t> symbols;
};

// Goes through the lengths in rising order and the symbols in order within each, which is the
// order decode counts codes in. Lengths {2, 1, 2} give the symbols 1, 0, 2.
Code build(const std::vector<uint8_t>& lengths)
{
    Code c;
    for (uint8_t l : lengths)
        c.count[l]++;
    for (int l = 1; l <= kMaxCodeBits; ++l)
        for (size_t s = 0; s < lengths.size(); ++s)
            if (lengths[s] == l)
                c.symbols.push_back((uint16_t)s);
    return c;
}

const Code& code_of(ExplodeCode which)
{
    // Built once, on first use. The array order must match the ExplodeCode values, which index it.
    static const Code codes[3] = {
        build(tree_explode_code_lengths(EXPLODE_LITERALS)),
        build(tree_explode_code_lengths(EXPLODE_LENGTHS)),
        build(tree_explode_code_lengths(EXPLODE_DISTANCES)),
    };
    return codes[which];
}

struct Bits {
    const uint8_t* in;
    size_t size;
    size_t pos = 0;
    uint32_t buf = 0;
    int have = 0;

    // Takes 'n' (at most 16) bits, the first read in the lowest place.
    bool take(int n, uint32_t& v)
    {
        // At most 15 bits are held when a byte is added, so 'buf' never needs more than 23. Asking
        // for 0 bits succeeds even at the end of the input, as symbols without extra bits require.
        while (have < n) {
            if (pos >= size)
                return false;
            buf |= (uint32_t)in[pos++] << have;
            have += 8;
        }
        v = buf & ((1u << n) - 1);
        buf >>= n;
        have -= n;
        return true;
    }

    // One symbol of 'c': code bits arrive first bit first and inverted.
    bool decode(const Code& c, uint32_t& sym)
    {
        // 'first' is the lowest code of the current length and 'index' the place of its symbol.
        // With lengths {2, 1, 2}, input bits 0, 1 invert to code 10: it is past the one code of
        // length 1, then equals first = 2 with index = 1, giving symbol 0.
        uint32_t code = 0, first = 0, index = 0;
        for (int len = 1; len <= kMaxCodeBits; ++len) {
            uint32_t bit;
            if (!take(1, bit))
                return false;
            code |= bit ^ 1;
            uint32_t count = c.count[len];
            if (code < first + count) {
                sym = c.symbols[index + (code - first)];
                return true;
            }
            index += count;
            first = (first + count) << 1;
            code <<= 1;
        }
        return false;
    }
};

} // namespace

// Symbols 0 and 1 are out of size order. Each later base follows the previous range: symbol 8 has
// one extra bit and covers 10 and 11, so symbol 9 starts at 12.
const uint16_t kExplodeLengthBase[16] = {3, 2, 4, 5, 6, 7, 8, 9, 10, 12, 16, 24, 40, 72, 136, 264};
const uint8_t kExplodeLengthExtra[16] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};

std::vector<uint8_t> tree_explode_code_lengths(ExplodeCode which)
{
    switch (which) {
    case EXPLODE_LITERALS:
        return expand(kLiteralLengths, sizeof kLiteralLengths);
    case EXPLODE_LENGTHS:
        return expand(kLengthLengths, sizeof kLengthLengths);
    default:
        return expand(kDistanceLengths, sizeof kDistanceLengths);
    }
}

int64_t tree_explode(const uint8_t* in, size_t insize, std::vector<uint8_t>& out, size_t cap)
{
    size_t start = out.size();
    // Refusing start > cap here keeps the later cap - out.size() from wrapping.
    if (insize < 2 || in[0] > 1 || in[1] < 4 || in[1] > 6 || start > cap)
        return -1;
    bool coded = in[0] == 1;
    int dictbits = in[1];
    Bits bits{in + 2, insize - 2};
    for (;;) {
        uint32_t flag, v;
        if (!bits.take(1, flag))
            return -1;
        if (flag == 0) {
            bool ok = coded ? bits.decode(code_of(EXPLODE_LITERALS), v) : bits.take(8, v);
            if (!ok || out.size() >= cap)
                return -1;
            out.push_back((uint8_t)v);
            continue;
        }
        uint32_t sym, extra;
        if (!bits.decode(code_of(EXPLODE_LENGTHS), sym) || !bits.take(kExplodeLengthExtra[sym], extra))
            return -1;
        size_t length = kExplodeLengthBase[sym] + extra;
        if (length == kEndLength)
            return (int64_t)(out.size() - start);
        uint32_t high, low;
        int lowbits = length == 2 ? 2 : dictbits;
        if (!bits.decode(code_of(EXPLODE_DISTANCES), high) || !bits.take(lowbits, low))
            return -1;
        // The added 1 means a distance is never 0. With high 5, two low bits and low 3 it is 20 +
        // 3 + 1 = 24.
        size_t distance = ((size_t)high << lowbits) + low + 1;
        // Distances are measured from 'start', so a copy cannot reach bytes that were in 'out'
        // before the call.
        if (distance > out.size() - start || length > cap - out.size())
            return -1;
        // The source may overlap the bytes being written: distance 2 and length 5 after "ab"
        // append "ababa". The growing out.size() moves the source along.
        for (size_t i = 0; i < length; ++i)
            out.push_back(out[out.size() - distance]);
    }
}
