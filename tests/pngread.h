// A reader of the PNG files the frame dump writes (stored and fixed-code
// deflate blocks only), for tests that look at dumped frames.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/framedump.h"

namespace pngread {

using plat::Frame;

inline uint32_t be32(const uint8_t* p)
{
    // The casts come first because a byte of 0x80 or more, shifted by 24 as a plain int, would run
    // into the sign bit.
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

inline uint32_t crc(const uint8_t* p, size_t n)
{
    // The bitwise form of CRC-32 needs no table: start from all ones, feed each byte lowest bit
    // first, and invert the sum at the end.
    uint32_t c = 0xFFFFFFFF;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k)
            c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return ~c;
}

// Inflates the two kinds of deflate block the writer makes: stored and
// fixed Huffman codes.  False on anything else or on bad data.
inline bool inflate(const std::vector<uint8_t>& z, size_t pos, std::vector<uint8_t>& out, size_t& end)
{
    size_t bit = pos * 8;
    bool bad = false;
    // Takes n bits, the first one read becoming the lowest. Past the end of the data it sets bad
    // and returns 0, and the loops below stop on that flag.
    auto get = [&](int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i, ++bit) {
            if (bit / 8 >= z.size()) {
                bad = true;
                return 0u;
            }
            v |= (uint32_t)((z[bit / 8] >> (bit % 8)) & 1) << i;
        }
        return v;
    };
    // Huffman codes are packed highest bit first, the reverse of plain numbers, so they are
    // gathered bit by bit.
    auto msb = [&](int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v = v << 1 | get(1);
        return v;
    };
    // Decodes one fixed-code symbol by growing the code from 7 to 8 to 9 bits. The 7-bit values up
    // to 0x17 give 256 to 279; a first part of 0x18 and a next bit of 0 make 0x30, literal 0.
    auto symbol = [&]() -> int {
        uint32_t c = msb(7);
        if (c <= 0x17)
            return 256 + (int)c;
        c = c << 1 | get(1);
        if (c >= 0x30 && c <= 0xBF)
            return (int)c - 0x30;
        if (c >= 0xC0 && c <= 0xC7)
            return 280 + (int)c - 0xC0;
        c = c << 1 | get(1);
        return 144 + (int)c - 0x190;
    };
    static const int lbase[29] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27,
                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const int lextra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    for (bool last = false; !last && !bad;) {
        last = get(1);
        uint32_t type = get(2);
        if (type == 0) {
            // A stored block starts on a byte boundary, so the rest of the header's byte is
            // skipped: bit 19 becomes 24.
            bit = (bit + 7) / 8 * 8;
            size_t p = bit / 8;
            if (p + 4 > z.size())
                return false;
            size_t len = z[p] | z[p + 1] << 8;
            if ((len ^ 0xFFFF) != (size_t)(z[p + 2] | z[p + 3] << 8) || p + 4 + len > z.size())
                return false;
            out.insert(out.end(), z.begin() + p + 4, z.begin() + p + 4 + len);
            bit = (p + 4 + len) * 8;
        } else if (type == 1) {
            for (int s; (s = symbol()) != 256 && !bad;) {
                if (s < 256) {
                    out.push_back((uint8_t)s);
                    continue;
                }
                // Symbols 286 and 287 can be decoded but have no entry in the 29-element length
                // tables.
                if (s > 285)
                    return false;
                // Symbol 266 has base 13 and one extra bit, for a length of 13 or 14.
                int len = lbase[s - 257] + (int)get(lextra[s - 257]);
                int d = (int)msb(5);
                if (d > 29)
                    return false;
                // For distance code 4 the steps add 1 four times, giving base 5 with one extra
                // bit: distances 5 and 6.
                int dbase = 1, dextra = 0;
                for (int k = 0; k < d; ++k) {   // rebuild the distance table step by step
                    dextra = k < 2 ? 0 : k / 2 - 1;
                    dbase += 1 << dextra;
                }
                dextra = d < 2 ? 0 : d / 2 - 1;
                size_t dist = dbase + get(dextra);
                if (dist > out.size())
                    return false;
                // Copied byte by byte because the source may overlap the bytes being added:
                // distance 1 repeats the last byte.
                for (int k = 0; k < len; ++k)
                    out.push_back(out[out.size() - dist]);
            }
        } else {
            return false;
        }
    }
    end = (bit + 7) / 8;
    return !bad;
}

// Reads back a PNG the writer made, checking every chunk's CRC, the zlib
// header and Adler-32 sum; returns false when anything is off.
inline bool readpng(const std::string& data, Frame& out)
{
    const uint8_t* p = (const uint8_t*)data.data();
    size_t n = data.size();
    if (n < 8 || memcmp(p, "\x89PNG\r\n\x1a\n", 8) != 0)
        return false;
    std::vector<uint8_t> idat;
    bool end = false;
    for (size_t pos = 8; pos + 12 <= n && !end;) {
        uint32_t len = be32(p + pos);
        // The loop condition keeps the subtraction from wrapping, so a huge length is refused here
        // before it is used as an offset.
        if (len > n - pos - 12)
            return false;
        std::string type((const char*)p + pos + 4, 4);
        if (be32(p + pos + 8 + len) != crc(p + pos + 4, len + 4))
            return false;
        const uint8_t* body = p + pos + 8;
        if (type == "IHDR") {
            if (len != 13 || body[8] != 8 || body[9] != 2)
                return false;
            out.width = (int)be32(body);
            out.height = (int)be32(body + 4);
        } else if (type == "IDAT") {
            // The zlib stream may be split over several chunks, so it is joined before inflating.
            idat.insert(idat.end(), body, body + len);
        } else if (type == "IEND") {
            end = true;
        }
        pos += 12 + len;
    }
    if (!end || idat.size() < 6 || idat[0] != 0x78 || (idat[0] * 256 + idat[1]) % 31 != 0)
        return false;
    std::vector<uint8_t> raw;
    size_t i;
    if (!inflate(idat, 2, raw, i))
        return false;
    uint32_t a = 1, b = 0;
    for (uint8_t c : raw)
        a = (a + c) % 65521, b = (b + a) % 65521;
    // The sum must be the last four bytes; testing that first keeps the read inside the buffer.
    if (i + 4 != idat.size() || be32(&idat[i]) != (b << 16 | a))
        return false;
    size_t row = (size_t)out.width * 3;
    // Each row is one filter byte and three bytes per pixel. Only filter 0 is taken, so the pixels
    // can be copied unchanged.
    if (raw.size() != (row + 1) * out.height)
        return false;
    out.rgb.clear();
    for (int y = 0; y < out.height; ++y) {
        if (raw[y * (row + 1)] != 0)
            return false;
        out.rgb.insert(out.rgb.end(), raw.begin() + y * (row + 1) + 1, raw.begin() + (y + 1) * (row + 1));
    }
    return true;
}

} // namespace pngread
