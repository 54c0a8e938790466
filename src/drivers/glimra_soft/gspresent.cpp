// Headless presenter and an uncompressed PNG writer (stored deflate blocks),
// so a person can open the frames without any outside library.
#include "drivers/glimra_soft/gspresent.h"

#include "drivers/glimra_soft/gsraster.h"
#include "platform/framedump.h"
#include "platform/hostfs.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void put32be(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back((uint8_t)(v >> 24));
    out.push_back((uint8_t)(v >> 16));
    out.push_back((uint8_t)(v >> 8));
    out.push_back((uint8_t)v);
}

// The length field counts only the data, while the CRC also covers the four type bytes, so 'start'
// is taken after the length has gone in.
void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    put32be(out, (uint32_t)data.size());
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32be(out, gspres_crc32(0, out.data() + start, out.size() - start));
}

// zlib stream of stored blocks.
std::vector<uint8_t> zstore(const std::vector<uint8_t>& raw)
{
    std::vector<uint8_t> z = {0x78, 0x01};
    size_t pos = 0;
    // Tested at the end so that empty input still gets one block, of length 0 and marked last; a
    // stream needs a final block.
    do {
        // A stored block's length field has 16 bits, so 70000 bytes become blocks of 65535 and
        // 4465.
        size_t n = std::min<size_t>(65535, raw.size() - pos);
        bool last = pos + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back((uint8_t)n);
        z.push_back((uint8_t)(n >> 8));
        // The length again with its bits inverted, low byte first, as the stored format requires.
        z.push_back((uint8_t)~n);
        z.push_back((uint8_t)(~n >> 8));
        z.insert(z.end(), raw.begin() + pos, raw.begin() + pos + n);
        pos += n;
    } while (pos < raw.size());
    // Adler-32 of the raw bytes, not of the blocks. Reducing at each step keeps both sums below
    // 65521, so each fits its 16-bit half.
    uint32_t a = 1, b = 0;
    for (uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    put32be(z, (b << 16) | a);
    return z;
}

} // namespace

uint32_t gspres_crc32(uint32_t crc, const void* data, size_t n)
{
    // Slicing by eight: a checksum a frame must stay cheap next to drawing it.
    static uint32_t table[8][256];
    // The initialiser of a local static runs once, even when threads make the first call together.
    static bool made = [] {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[0][i] = c;
        }
        // table[t][i] carries byte i past t further zero bytes, which lets eight lookups replace
        // eight dependent steps. It needs table[0] complete.
        for (uint32_t i = 0; i < 256; ++i)
            for (int t = 1; t < 8; ++t)
                table[t][i] = (table[t - 1][i] >> 8) ^ table[0][table[t - 1][i] & 255];
        return true;
    }();
    (void)made;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    // This undoes the inversion at the previous call's return, so feeding A and then B gives the
    // CRC of both joined; a fresh run starts from 0.
    crc = ~crc;
    for (; n >= 8; n -= 8, p += 8) {
        uint32_t lo = crc ^ ((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
        crc = table[7][lo & 255] ^ table[6][(lo >> 8) & 255] ^ table[5][(lo >> 16) & 255] ^ table[4][lo >> 24] ^
              table[3][p[4]] ^ table[2][p[5]] ^ table[1][p[6]] ^ table[0][p[7]];
    }
    for (; n > 0; --n, ++p)
        crc = table[0][(crc ^ *p) & 255] ^ (crc >> 8);
    return ~crc;
}

// The pitch counts pixels, not bytes. Each row continues the CRC of the one before.
uint32_t gspres_pagecrc(const uint16_t* pixels, int pitch, int width, int height)
{
    uint32_t crc = 0;
    for (int y = 0; y < height; ++y)
        crc = gspres_crc32(crc, pixels + (size_t)y * pitch, (size_t)width * 2);
    return crc;
}

bool gspres_writepng(const std::string& path, const uint16_t* pixels, int pitch, int width, int height)
{
    std::vector<uint8_t> raw;
    raw.reserve((size_t)height * (1 + 3 * (size_t)width));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);   // no filter
        const uint16_t* row = pixels + (size_t)y * pitch;
        for (int x = 0; x < width; ++x) {
            uint32_t c = gs_unpack565(row[x]);
            raw.push_back((uint8_t)(c >> 16));
            raw.push_back((uint8_t)(c >> 8));
            raw.push_back((uint8_t)c);
        }
    }
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    put32be(ihdr, (uint32_t)width);
    put32be(ihdr, (uint32_t)height);
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});   // 8 bits, RGB
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", zstore(raw));
    chunk(png, "IEND", {});
    return plat::writefile_atomic(path, png);
}

// Clears the folder and interval first, so a null or empty setting turns dumping off; the counters
// keep their values.
void gspres_configure(GsHeadless& h, const char* setting)
{
    h.dumpdir.clear();
    h.every = 1;
    if (!setting || !*setting)
        return;
    std::string s = setting;
    // Only a last colon followed by nothing but digits splits off N: "a:b:5" gives folder "a:b"
    // and 5, while "a:b" stays whole.
    size_t colon = s.rfind(':');
    if (colon != std::string::npos && colon + 1 < s.size()) {
        bool digits = true;
        for (size_t i = colon + 1; i < s.size(); ++i)
            digits = digits && std::isdigit((unsigned char)s[i]);
        if (digits) {
            unsigned long n = std::strtoul(s.c_str() + colon + 1, nullptr, 10);
            // Zero would divide by zero in gspres_present; overflow in strtoul yields its maximum
            // and so also falls back to 1.
            h.every = n == 0 || n > 1000000 ? 1 : (uint32_t)n;
            s.resize(colon);
        }
    }
    if (s.empty())
        return;
    plat::host_makefolder(s);   // an existing folder is fine
    h.dumpdir = s;
}

void gspres_present(GsHeadless& h, const uint16_t* pixels, int pitch, int width, int height)
{
    // Counted before the test, so with every = 3 the frames written are 3, 6, 9.
    ++h.frames;
    h.checksum = gspres_pagecrc(pixels, pitch, width, height);
    if (h.dumpdir.empty() || h.frames % h.every != 0)
        return;
    // Even a 20-digit count fits: 6 + 20 + 4 characters and the terminator make 31.
    char name[32];
    std::snprintf(name, sizeof name, "/frame%06llu.png", (unsigned long long)h.frames);
    if (gspres_writepng(h.dumpdir + name, pixels, pitch, width, height))
        ++h.dumped;
}
