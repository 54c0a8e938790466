// The texel conversions between formats: pixel loops, kept apart so that
// the fuzzing builds leave their comparisons untraced.
#include <cstring>

#include "scene/textures/dtexture.h"

namespace {

// Converts runs of texels into 16-bit formats. DTEX_convert picks a loop for the format pair, and
// eachTexel runs it n times, moving the destination on by 2 bytes while the converter advances the
// source by its own texel size. Texels are read and written through memcpy, so the pointers need
// no alignment. Channels are narrowed by dropping their low bits, without rounding.
uint32_t load32(const uint8_t* p)
{
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}
uint32_t load16(const uint8_t* p)
{
    uint16_t v;
    memcpy(&v, p, 2);
    return v;
}
void store16(uint8_t* p, uint32_t v)
{
    uint16_t x = (uint16_t)v;
    memcpy(p, &x, 2);
}

uint32_t fromIndex(uint32_t i, const uint32_t* palette, bool rgb565)
{
    // Without a palette the index itself becomes a grey: 200 gives 0xC8C8C8, which is 0xCE59 in
    // 5-6-5. A palette needs 256 entries, since the index is a full byte.
    uint32_t c = palette ? palette[i] : (i << 16 | i << 8 | i);
    uint32_t r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
    if (rgb565)
        return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
    // The unused top bit is set, and the palette entry's own top byte is ignored.
    return 0x8000 | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
}

// The texels of a texture, n of them, each converted by 'one'.
template <class One>
void eachTexel(int32_t n, const uint8_t* s, uint8_t* d, One one)
{
    // The converter gets s by reference and must advance it, or the same texel would be read
    // again. A count of 0 or less converts nothing.
    for (; n > 0; --n, d += 2)
        one(s, d);
}

} // namespace

// n destination texels from the source at s; none for a pair without a
// conversion.  The pair is looked at once, not at every texel.
void DTEX_convert(int32_t from, int32_t to, const uint8_t* s, uint8_t* d, int32_t n, const uint32_t* palette)
{
    if ((from == TEXTURE_RGB_888 || from == TEXTURE_ARGB_8888) && to == TEXTURE_RGB_565) {
        eachTexel(n, s, d, [](const uint8_t*& s, uint8_t* d) {
            uint32_t p = load32(s);
            s += 4;
            // 0xFF804020 becomes 0x8204: red 16, green 16, blue 4, with the top byte dropped.
            store16(d, ((p >> 8) & 0xF800) | ((p >> 5) & 0x07E0) | ((p >> 3) & 0x001F));
        });
    } else if (from == TEXTURE_ARGB_8888 && to == TEXTURE_ARGB_1555) {
        eachTexel(n, s, d, [](const uint8_t*& s, uint8_t* d) {
            uint32_t p = load32(s);
            s += 4;
            // Alpha keeps its highest bit: 128 and above turn opaque, 127 and below transparent.
            store16(d, ((p >> 16) & 0x8000) | ((p >> 9) & 0x7C00) | ((p >> 6) & 0x03E0) | ((p >> 3) & 0x001F));
        });
    } else if (from == TEXTURE_ARGB_8888 && to == TEXTURE_ARGB_4444) {
        eachTexel(n, s, d, [](const uint8_t*& s, uint8_t* d) {
            uint32_t p = load32(s);
            s += 4;
            // Keeps the upper four bits of the four channels: 0xFF804020 becomes 0xF842.
            store16(d, ((p >> 16) & 0xF000) | ((p >> 12) & 0x0F00) | ((p >> 8) & 0x00F0) | ((p >> 4) & 0x000F));
        });
    } else if (from == TEXTURE_RGB_565 && to == TEXTURE_XRGB_1555) {
        eachTexel(n, s, d, [](const uint8_t*& s, uint8_t* d) {
            uint32_t p = load16(s);
            s += 2;
            // Red and green move down one place and green loses its lowest bit, which the mask
            // keeps out of blue: 0x07E0 becomes 0x83E0.
            store16(d, 0x8000 | ((p >> 1) & 0xFFE0) | (p & 0x001F));
        });
    } else if (from == TEXTURE_XRGB_1555 && to == TEXTURE_RGB_565) {
        eachTexel(n, s, d, [](const uint8_t*& s, uint8_t* d) {
            uint32_t p = load16(s);
            s += 2;
            store16(d, ((p << 1) & 0xFFE0) | (p & 0x001F));
        });
    } else if (from == TEXTURE_INDEX_8 && (to == TEXTURE_XRGB_1555 || to == TEXTURE_RGB_565)) {
        const bool rgb565 = to == TEXTURE_RGB_565;
        eachTexel(n, s, d, [palette, rgb565](const uint8_t*& s, uint8_t* d) {
            store16(d, fromIndex(*s++, palette, rgb565));
        });
    } else if (from == TEXTURE_ARGB_1555 && to == TEXTURE_ARGB_4444) {
        eachTexel(n, s, d, [](const uint8_t*& s, uint8_t* d) {
            uint32_t p = load16(s);
            s += 2;
            // The single alpha bit spreads to 0 or 15 and the colours lose their lowest bit:
            // opaque red 0xFC00 becomes 0xFF00.
            store16(d, (p & 0x8000 ? 0xF000 : 0) | ((p >> 3) & 0x0F00) | ((p >> 2) & 0x00F0) | ((p >> 1) & 0x000F));
        });
    } else if (from == TEXTURE_ALPHAINTENSITY_44 && to == TEXTURE_ARGB_4444) {
        eachTexel(n, s, d, [](const uint8_t*& s, uint8_t* d) {
            uint32_t p = *s++;
            uint32_t a = p >> 4, i = p & 15;
            // The intensity is copied to the three colours: 0xA5 becomes 0xA555.
            store16(d, a << 12 | i << 8 | i << 4 | i);
        });
    }
}
