/*
 * Turns bitmap shapes from one pixel format into another, and colour-table blocks into ARGB or
 * 5-6-5 palettes. convshp walks a shape towards its target type: convclass reduces types to
 * classes 0 to 7, NEXT names the type the coming step produces, and the row converter that table
 * picks for the same class pair fills a new shape. Steps from indexed to direct colour take their
 * colours from clut32 and clut16, shared globals that must be set before the converter runs. The
 * palette and single-pixel helpers serve those steps and can also be called alone.
 */
#include "win/convshp.h"

#include <cstdio>
#include <cstring>

#include "cmn/memstd.h"
#include "cmn/movemem.h"
#include "win/abort.h"
#include "win/window.h"

// Filled by fillclut16 in the format of the step at hand. nib16 and idx16 copy entries unchanged,
// so a table left over from another step gives wrong colours.
uint16_t clut16[256];
// A borrowed pointer, either to the library palette or to palettescratch, whose contents the next
// conversion from indexed colour may replace.
const uint32_t* clut32 = nullptr;

namespace {

uint32_t palettescratch[256];
uint8_t remaptable[256];

// The row is the source class, the column the class of the final target, and the entry the type
// the next step makes. A 0x7F shape bound for 0x7A goes through 0x7D, 0x78 and 0x7B. An entry must
// agree with the converter table() returns for the same pair, or the stored type would not match
// the pixels written.
const uint8_t NEXT[8][8] = {
    {0x7A, 0x7B, 0x7E, 0x78, 0x7B, 0x7B, 0x7B, 0x7E},
    {0x7A, 0x7B, 0x7E, 0x78, 0x7F, 0x7D, 0x6D, 0x7E},
    {0x78, 0x78, 0x7E, 0x78, 0x78, 0x7D, 0x7D, 0x42},
    {0x7B, 0x7B, 0x7E, 0x78, 0x7F, 0x7D, 0x6D, 0x7E},
    {0x7D, 0x7D, 0x7D, 0x7D, 0x7F, 0x7D, 0x7D, 0x7D},
    {0x78, 0x78, 0x7E, 0x78, 0x7F, 0x7D, 0x6D, 0x7E},
    {0x7D, 0x7D, 0x7D, 0x7D, 0x7D, 0x7D, 0x6D, 0x7D},
    {0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x42},
};

const uint8_t* B(const void* p) { return static_cast<const uint8_t*>(p); }
uint8_t* B(void* p) { return static_cast<uint8_t*>(p); }

// One routine per 16-bit-to-16-bit, 16-to-32 and 32-to-16 formula.
template <uint32_t (*F)(uint32_t)>
void each16to16(const void* s, void* d, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        pixst16(B(d) + 2 * i, F(pixld16(B(s) + 2 * i)));
}
template <uint32_t (*F)(uint32_t)>
void each16to32(const void* s, void* d, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        pixst32(B(d) + 4 * i, F(pixld16(B(s) + 2 * i)));
}
template <uint32_t (*F)(uint32_t)>
void each32to16(const void* s, void* d, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        pixst16(B(d) + 2 * i, F(pixld32(B(s) + 4 * i)));
}

template <int BYTESNUM, int BYTESDEN>
void copyrow(const void* s, void* d, int32_t n)
{
    movemem(s, d, (size_t)((int64_t)n * BYTESNUM / BYTESDEN));
}
// Rounds up so that an odd width keeps its last pixel: 5 pixels take 3 bytes.
void copy4(const void* s, void* d, int32_t n) { movemem(s, d, (size_t)(((int64_t)n + 1) / 2)); }

// The even pixel sits in the low half of the byte: 0x53 holds 3 for pixel 0 and 5 for pixel 1.
uint32_t nibble(const void* s, int32_t i)
{
    uint8_t v = B(s)[i / 2];
    return i & 1 ? v >> 4 : v & 15;
}

void unpack4(const void* s, void* d, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        B(d)[i] = (uint8_t)nibble(s, i);
}
void pack8(const void* s, void* d, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        uint8_t& o = B(d)[i / 2];
        uint8_t v = B(s)[i] & 15;
        // Leaves the other half of the byte alone. With an odd width the last high half keeps what
        // the target held before, which is 0 in convshp's cleared block.
        o = i & 1 ? (uint8_t)((o & 0x0F) | v << 4) : (uint8_t)((o & 0xF0) | v);
    }
}
void nib16(const void* s, void* d, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        pixst16(B(d) + 2 * i, clut16[nibble(s, i)]);
}
void idx16(const void* s, void* d, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        pixst16(B(d) + 2 * i, clut16[B(s)[i]]);
}
void idx24(const void* s, void* d, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        uint32_t c = clut32[B(s)[i]];
        B(d)[3 * i] = (uint8_t)c;
        B(d)[3 * i + 1] = (uint8_t)(c >> 8);
        B(d)[3 * i + 2] = (uint8_t)(c >> 16);
    }
}
void idx32(const void* s, void* d, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        pixst32(B(d) + 4 * i, clut32[B(s)[i]]);
}

// Exchanges the outer five-bit fields, so 0x7C00 becomes 0x001F. Bit 15 is dropped; a second call
// restores the low 15 bits.
uint32_t swaprb(uint32_t v) { return (v & 31) << 10 | (v >> 5 & 31) << 5 | (v >> 10 & 31); }
// Zero stays wholly transparent and other values get alpha 15: 0xF800 gives 0xFF00.
uint32_t r565to4444(uint32_t v)
{
    if (v == 0)
        return 0;
    return 0xF000 | ((v >> 11) >> 1) << 8 | ((v >> 5 & 63) >> 2) << 4 | ((v & 31) >> 1);
}
// The row templates take a function of one argument, so these wrappers fix the keep flag.
uint32_t plain565(uint32_t c) { return argbto565(c, 0); }
uint32_t keep565(uint32_t c) { return argbto565(c, 1); }
uint32_t plain555(uint32_t c) { return argbto555(c, 0); }
uint32_t keep555(uint32_t c) { return argbto555(c, 1); }

void r565toidx(const void* s, void* d, int32_t n)
{
    // r565toargb makes 0 transparent; forcing the alpha on has a zero pixel matched as opaque
    // black.
    for (int32_t i = 0; i < n; ++i)
        B(d)[i] = (uint8_t)nearestcolour(r565toargb(pixld16(B(s) + 2 * i)) | 0xFF000000);
}
void r565tobgr(const void* s, void* d, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        uint32_t v = pixld16(B(s) + 2 * i);
        // The channels move up with zero low bits, so full red, 31, becomes 248.
        B(d)[3 * i] = (uint8_t)((v & 31) << 3);
        B(d)[3 * i + 1] = (uint8_t)((v >> 5 & 63) << 2);
        B(d)[3 * i + 2] = (uint8_t)((v >> 11) << 3);
    }
}
void bgrtoargb(const void* s, void* d, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t* p = B(s) + 3 * i;
        pixst32(B(d) + 4 * i, 0xFF000000u | (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0]);
    }
}
void argbtobgr(const void* s, void* d, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        uint32_t c = pixld32(B(s) + 4 * i);
        B(d)[3 * i] = (uint8_t)c;
        B(d)[3 * i + 1] = (uint8_t)(c >> 8);
        B(d)[3 * i + 2] = (uint8_t)(c >> 16);
    }
}

// The converter of each (source class, target class); the two tables
// differ in the ARGB to 5-6-5 and 5-5-5 entries only.
ROWCONV table(int s, int t, int keep)
{
    switch (s) {
    case 0:
        if (t == 0) return copy4;
        return t == 2 || t == 3 || t == 7 ? nib16 : unpack4;
    case 1:
        if (t == 0) return pack8;
        if (t == 1) return copyrow<1, 1>;
        if (t == 4) return idx24;
        if (t == 5) return idx32;
        return idx16;
    case 2:
        if (t == 2) return copyrow<2, 1>;
        if (t == 5 || t == 6) return each16to32<r555toargb>;
        if (t == 7) return each16to16<swaprb>;
        return each16to16<r555to565>;
    case 3:
        if (t == 0 || t == 1) return r565toidx;
        if (t == 2 || t == 7) return each16to16<r565to555>;
        if (t == 3) return copyrow<2, 1>;
        if (t == 4) return r565tobgr;
        if (t == 5) return each16to32<r565toargb>;
        return each16to16<r565to4444>;
    case 4:
        return t == 4 ? copyrow<3, 1> : bgrtoargb;
    case 5:
        if (t == 0 || t == 1 || t == 3) return keep ? each32to16<keep565> : each32to16<plain565>;
        if (t == 2 || t == 7) return keep ? each32to16<keep555> : each32to16<plain555>;
        if (t == 4) return argbtobgr;
        if (t == 5) return copyrow<4, 1>;
        return each32to16<argbto4444>;
    case 6:
        return t == 6 ? copyrow<2, 1> : each16to32<r4444toargb>;
    default:
        return t == 7 ? copyrow<2, 1> : each16to16<swaprb>;
    }
}

// The 16-bit colour table from the current 32-bit palette, for a step
// producing 'next'.
void fillclut16(int entries, int next, int keep)
{
    for (int i = 0; i < entries; ++i) {
        uint32_t c = clut32[i];
        if (next == 0x6D)
            clut16[i] = (uint16_t)argbto4444(c);
        else if (shapetypebpp(next) == 15)
            clut16[i] = (uint16_t)argbto555(c, keep);
        else
            clut16[i] = (uint16_t)argbto565(c, keep);
    }
}

// The block's width is its entry count, capped because the buffers filled from it hold 256
// entries.
int clutcount(const SHAPEHDR* clut)
{
    return clut->width < 256 ? clut->width : 256;
}

const uint8_t* clutdata(const SHAPEHDR* clut)
{
    return reinterpret_cast<const uint8_t*>(clut) + sizeof(SHAPEHDR);
}

void unsupported(const char* routine, int type)
{
    ABORTPOS();
    fatalabort("%s - UNSUPPORTED CLUT TYPE 0x%x\n", routine, type);
}

} // namespace

// With keep, 0 is reserved for transparent pixels: alpha under 0x40 gives 0, and a visible colour
// that would reduce to 0 becomes 1, the darkest blue. So 0xFF000000 gives 1 with keep and 0
// without.
uint32_t argbto565(uint32_t c, int keep)
{
    if (keep && (c >> 24) < 0x40)
        return 0;
    uint32_t v = ((c >> 19) & 31) << 11 | ((c >> 10) & 63) << 5 | ((c >> 3) & 31);
    return keep && v == 0 ? 1 : v;
}

// Bit 15 marks a drawn pixel, so opaque black becomes 0x8000 and stays apart from the transparent
// 0. Without keep, just the all-zero word counts as transparent.
uint32_t argbto555(uint32_t c, int keep)
{
    if (keep && (c >> 24) < 0x40)
        return 0;
    if (c == 0)
        return 0;
    return 0x8000 | ((c >> 19) & 31) << 10 | ((c >> 11) & 31) << 5 | ((c >> 3) & 31);
}

// Reads 0 as transparent, matching argbto565 with keep. The low bits become zero: 0xFFFF gives
// 0xFFF8FCF8, and 1 gives 0xFF000008, which converts back to 1.
uint32_t r565toargb(uint32_t v)
{
    if (v == 0)
        return 0;
    return 0xFF000000u | (v >> 11 & 31) << 19 | (v >> 5 & 63) << 10 | (v & 31) << 3;
}

// The zero test includes bit 15, so 0x8000 is opaque black while 0 is transparent.
uint32_t r555toargb(uint32_t v)
{
    if (v == 0)
        return 0;
    return 0xFF000000u | (v >> 10 & 31) << 19 | (v >> 5 & 31) << 11 | (v & 31) << 3;
}

// Green gains a zero low bit, so 0x7FFF gives 0xFFDF; bit 15 is not carried over.
uint32_t r555to565(uint32_t v)
{
    return (v >> 10 & 31) << 11 | (v >> 5 & 31) << 6 | (v & 31);
}

// Green loses its lowest bit and bit 15 stays clear: 0xFFFF gives 0x7FFF.
uint32_t r565to555(uint32_t v)
{
    return (v >> 11 & 31) << 10 | ((v >> 5 & 63) >> 1) << 5 | (v & 31);
}

// Keeps the top four bits of each channel without rounding: 0xFF8040C0 gives 0xF84C.
uint32_t argbto4444(uint32_t c)
{
    return (c >> 28) << 12 | (c >> 20 & 15) << 8 | (c >> 12 & 15) << 4 | (c >> 4 & 15);
}

// Multiplying by 17 repeats the four bits, so 15 reaches the full 255: 0xF84C gives 0xFF8844CC.
uint32_t r4444toargb(uint32_t v)
{
    return (v >> 12 & 15) * 17u << 24 | (v >> 8 & 15) * 17u << 16 | (v >> 4 & 15) * 17u << 8 | (v & 15) * 17u;
}

void row565to555(const void* src, void* dst, int32_t count)
{
    each16to16<r565to555>(src, dst, count);
}

// Bit 0x80 is masked off, so a packed type gets the class of its unpacked form; convshp turns
// packed shapes away before asking. Types can share a class, as 0x41 and 0x7B do.
int convclass(int type)
{
    switch (type & 0x7F) {
    case 0x40: case 0x7A: return 0;
    case 0x41: case 0x7B: return 1;
    case 0x7E: return 2;
    case 0x78: return 3;
    case 0x43: case 0x7F: return 4;
    case 0x7D: return 5;
    case 0x6D: return 6;
    case 0x42: return 7;
    default: return -1;
    }
}

int nextshapetype(int s, int t)
{
    return s < 0 || s > 7 || t < 0 || t > 7 ? 0 : NEXT[s][t];
}

// Must be given the same pair as nextshapetype, whose 0 for a class out of range corresponds to
// the null here.
ROWCONV rowconverter(int s, int t, int keep)
{
    return s < 0 || s > 7 || t < 0 || t > 7 ? nullptr : table(s, t, keep);
}

int depthindex(int depth)
{
    switch (depth) {
    case 8: return 1;
    case 15: return 2;
    case 16: return 3;
    case 24: return 4;
    case 32: return 5;
    default: return 0;
    }
}

// Adding 32 rounds to the nearest value: 32 gives 8192 / 63 = 130. Inputs must lie in 0 to 63,
// since 64 gives 259 and wraps to 3. Bytes are handled singly, so src and dst may be the same.
void pal6to8(int count, const uint8_t* src, uint8_t* dst)
{
    for (int i = 0; i < count * 3; ++i)
        dst[i] = (uint8_t)((src[i] * 255 + 32) / 63);
}

// Adding 128 rounds likewise: 130 gives 8318 / 255 = 32, so 6-bit values survive the way through
// pal6to8 and back.
void pal8to6(int count, const uint8_t* src, uint8_t* dst)
{
    for (int i = 0; i < count * 3; ++i)
        dst[i] = (uint8_t)((src[i] * 63 + 128) / 255);
}

void pal6toargb(int count, const uint8_t* src, uint32_t* dst)
{
    for (int i = 0; i < count; ++i) {
        uint8_t rgb[3];
        pal6to8(1, src + 3 * i, rgb);
        // Entry 255 keeps its colour and loses just its alpha. The index counts from the start of
        // this call, so part of a palette must begin at entry 0 for the right entry to be cleared.
        dst[i] = (i == 255 ? 0u : 0xFF000000u) | (uint32_t)rgb[0] << 16 | (uint32_t)rgb[1] << 8 | rgb[2];
    }
}

void pal8toargb(int count, const uint8_t* src, uint32_t* dst)
{
    for (int i = 0; i < count; ++i) {
        const uint8_t* p = src + 3 * i;
        dst[i] = (i == 255 ? 0u : 0xFF000000u) | (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
    }
}

void palargbto8(int count, const uint32_t* src, uint8_t* dst)
{
    for (int i = 0; i < count; ++i) {
        dst[3 * i] = (uint8_t)(src[i] >> 16);
        dst[3 * i + 1] = (uint8_t)(src[i] >> 8);
        dst[3 * i + 2] = (uint8_t)src[i];
    }
}

void palargbto6(int count, const uint32_t* src, uint8_t* dst)
{
    for (int i = 0; i < count; ++i) {
        uint8_t rgb[3];
        palargbto8(1, src + i, rgb);
        pal8to6(1, rgb, dst + 3 * i);
    }
}

void palrgbtoargb(int count, const uint8_t* src, uint32_t* dst)
{
    for (int i = 0; i < count; ++i)
        dst[i] = 0xFF000000u | (uint32_t)src[3 * i] << 16 | (uint32_t)src[3 * i + 1] << 8 | src[3 * i + 2];
}

// Without a block the library palette itself is returned and buffer stays untouched, so callers
// must use the returned pointer. Otherwise buffer needs room for 256 entries, and an unsupported
// block type leaves them zero.
const uint32_t* clutargb(const SHAPEHDR* clut, uint32_t* buffer)
{
    if (!clut)
        return winlibrarypalette();
    // Whole buffer first: blocks of fewer than 256 entries leave no stale
    // entries to read.
    memset(buffer, 0, 256 * 4);
    int n = clutcount(clut);
    const uint8_t* d = clutdata(clut);
    switch (clut->type) {
    case 0x2A:
        memcpy(buffer, d, (size_t)n * 4);
        break;
    case 0x22:
        pal6toargb(n, d, buffer);
        break;
    case 0x24:
        pal8toargb(n, d, buffer);
        break;
    case 0x29:
        for (int i = 0; i < n; ++i)
            buffer[i] = r565toargb(pixld16(d + 2 * i));
        break;
    case 0x2D:
        for (int i = 0; i < n; ++i)
            buffer[i] = r555toargb(pixld16(d + 2 * i));
        break;
    // The top byte of an entry is alpha and the low half a 5-6-5 or 5-5-5 colour: 0x8000F800 in a
    // 0x2C block gives 0x80F80000.
    case 0x2C:
    case 0x2E:
        for (int i = 0; i < n; ++i) {
            uint32_t v = pixld32(d + 4 * i);
            // The alpha is the entry's own: the colour bits only expand.
            uint32_t c = clut->type == 0x2C ? (v >> 11 & 31) << 19 | (v >> 5 & 63) << 10 | (v & 31) << 3
                                            : (v >> 10 & 31) << 19 | (v >> 5 & 31) << 11 | (v & 31) << 3;
            buffer[i] = (v & 0xFF000000u) | c;
        }
        break;
    case 0x23:
        for (int i = 0; i < n; ++i)
            buffer[i] = r555toargb(swaprb(pixld16(d + 2 * i)));
        break;
    default:
        unsupported("getclutptr", clut->type);
        break;
    }
    return buffer;
}

const uint32_t* getclutptr(const SHAPEHDR* shape, uint32_t* buffer)
{
    return clutargb(getshapeclut(shape), buffer);
}

const uint16_t* getclut16ptr(const SHAPEHDR* shape, uint16_t* buffer)
{
    const SHAPEHDR* clut = getshapeclut(shape);
    if (!clut) {
        const uint32_t* pal = winlibrarypalette();
        for (int i = 0; i < 256; ++i)
            buffer[i] = (uint16_t)argbto565(pal[i], 1);
        return buffer;
    }
    memset(buffer, 0, 256 * 2);
    int n = clutcount(clut);
    const uint8_t* d = clutdata(clut);
    uint32_t argb[256];
    switch (clut->type) {
    case 0x29:
        memcpy(buffer, d, (size_t)n * 2);
        break;
    // The 32-bit entries lose their alpha here, so even an entry with alpha 0 keeps its colour.
    case 0x2C:
    case 0x2E:
    case 0x2D:
        for (int i = 0; i < n; ++i) {
            uint32_t v = clut->type == 0x2D ? pixld16(d + 2 * i) : pixld32(d + 4 * i) & 0xFFFF;
            buffer[i] = (uint16_t)(clut->type == 0x2C ? v : r555to565(v));
        }
        break;
    case 0x23:
        for (int i = 0; i < n; ++i)
            buffer[i] = (uint16_t)r555to565(swaprb(pixld16(d + 2 * i)));
        break;
    case 0x2A:
    case 0x22:
    case 0x24:
        // clut is not null here, so the result lands in argb. With keep on, entry 255 of a triplet
        // palette has alpha 0 and gives 0, while black in other entries gives 1.
        clutargb(clut, argb);
        for (int i = 0; i < n; ++i)
            buffer[i] = (uint16_t)argbto565(argb[i], 1);
        break;
    default:
        unsupported("getclut16ptr", clut->type);
        break;
    }
    return buffer;
}

// Result entries hold alpha in the top byte and a 5-6-5 colour in the low half. A 0x2C block has
// that layout already and is copied as it is.
const uint32_t* getclut16aptr(const SHAPEHDR* shape, uint32_t* buffer)
{
    const SHAPEHDR* clut = getshapeclut(shape);
    const uint32_t* argb = nullptr;
    uint32_t scratch[256];
    if (clut && clut->type == 0x2C) {
        memset(buffer, 0, 256 * 4);
        memcpy(buffer, clutdata(clut), (size_t)clutcount(clut) * 4);
        return buffer;
    }
    // Tested before clutargb, which would report the type under getclutptr's name.
    if (clut && !clutentrybytes(clut->type)) {
        unsupported("getclut16aptr", clut->type);
        return buffer;
    }
    argb = clutargb(clut, scratch);
    for (int i = 0; i < 256; ++i)
        buffer[i] = (argb[i] & 0xFF000000u) | rgbto565(argb[i]);
    return buffer;
}

// A single step must land exactly on target: 0x7B to 0x7D gives idx32, but 0x7A to 0x7D gives null
// because its first step stops at 0x7B. A converter from indexed to direct colour reads the shared
// clut32 and clut16, so it has to be used before another call here or to convshp refills them.
ROWCONV getrowconverter(const SHAPEHDR* shape, int target, int keep)
{
    int s = convclass(shape->type), t = convclass(target);
    if (s < 0 || t < 0 || nextshapetype(s, t) != target)
        return nullptr;
    int depth = shapebpp(shape);
    if (depth <= 8 && shapetypebpp(target) >= 9) {
        clut32 = getclutptr(shape, palettescratch);
        fillclut16(1 << depth, target, keep);
    }
    return rowconverter(s, t, keep);
}

// Until this is called the table is all zeros, and a remap sends every index to library entry 0.
void setremaptable(const uint8_t* t)
{
    memcpy(remaptable, t, 256);
}

// Each step builds a complete shape and then frees the intermediate before it. The caller's shape
// is neither changed nor freed, and null is returned on failure.
SHAPEHDR* convshp(const SHAPEHDR* shape, int target, int remap, int keep)
{
    if (shape->type & 0x80) {
        shaperowbytes(shape);   // reports the packed shape
        return nullptr;
    }
    // Taken from the source shape once, because the step that needs it may start from an
    // intermediate: 0x7A to 0x7D first unpacks to 0x7B and looks the colours up in its second
    // step.
    const SHAPEHDR* clut = getshapeclut(shape);
    const SHAPEHDR* cur = shape;
    SHAPEHDR* made = nullptr;   // the last shape made here
    for (int step = 0; step < 10; ++step) {
        int s = convclass(cur->type), t = convclass(target);
        const char* fault = s < 0 ? "convertshapedepth - INVALID SOURCE SHAPE TYPE ($%02x)\n"
                          : t < 0 ? "convertshapedepth - INVALID DESTINATION SHAPE TYPE SPECIFIED ($%02x)\n"
                                  : nullptr;
        int next = fault ? 0 : nextshapetype(s, t);
        if (fault || !next) {
            ABORTPOS();
            if (fault)
                fatalabort(fault, s < 0 ? cur->type : target);
            else
                fatalabort("convertshapetype - UNABLE TO CONVERT TO TARGET SHAPE TYPE.\nInitial shape type ($%02x). "
                           "Target shape type ($%02x)\n",
                           cur->type, target);
            purgememadr(made);
            return nullptr;
        }
        ROWCONV conv = rowconverter(s, t, keep);
        int depth = shapebpp(cur), newdepth = shapetypebpp(next);
        if (depth <= 8 && newdepth >= 9) {
            // With remap the shape's own palette is ignored, and index i takes the library colour
            // at remaptable[i].
            if (remap) {
                const uint32_t* lib = winlibrarypalette();
                for (int i = 0; i < (1 << depth); ++i)
                    palettescratch[i] = lib[remaptable[i]];
                clut32 = palettescratch;
                remap = 0;
            } else {
                clut32 = clutargb(clut, palettescratch);
            }
            fillclut16(1 << depth, next, keep);
        }
        uint32_t rowbytes = windowrowbytes(cur->width, newdepth);
        // A 16-byte header, the rows and the 4-byte guard: 4 rows of 40 bytes need 180. The 64-bit
        // sum keeps a huge shape from wrapping; a size above 0x7FFFFFFF is passed on as -1.
        int64_t bytes = (int64_t)cur->height * rowbytes + 20;
        char name[32];
        snprintf(name, sizeof name, "%dto%d", depth, newdepth);
        ABORTPOS();
        auto* out = static_cast<SHAPEHDR*>(
            reservememadr(name, bytes > 0x7FFFFFFF ? -1 : (int32_t)bytes, (uint32_t)defaultmemclass.load()));
        if (!out) {
            purgememadr(made);
            return nullptr;
        }
        // Also clears the row padding and the half byte that pack8 leaves alone at odd widths.
        memset(out, 0, (size_t)bytes);
        out->type = (uint8_t)next;
        out->width = cur->width;
        out->height = cur->height;
        out->hotx = cur->hotx;
        out->hoty = cur->hoty;
        int32_t px, py;
        shapegetposition(cur, &px, &py);
        shapesetposition(out, px, py);
        // The guard sits straight after the last row, so a converter that writes past the end
        // damages it.
        uint8_t* guard = reinterpret_cast<uint8_t*>(out) + 16 + (int64_t)cur->height * rowbytes;
        memcpy(guard, "CSHP", 4);
        int32_t srcrow = shaperowbytes(cur);
        const uint8_t* src = reinterpret_cast<const uint8_t*>(cur) + 16;
        uint8_t* dst = reinterpret_cast<uint8_t*>(out) + 16;
        for (int y = 0; y < cur->height; ++y)
            conv(src + (int64_t)y * srcrow, dst + (int64_t)y * rowbytes, cur->width);
        // Comes before the purge below because the message still reads cur.
        if (memcmp(guard, "CSHP", 4) != 0) {
            ABORTPOS();
            fatalabort("convshp - SENTINAL CORRUPTED. %dx%dx%d->%dx%dx%d\n", cur->width, cur->height, depth,
                       cur->width, cur->height, newdepth);
        }
        // Must wait until the rows are converted: from the second step on, made and cur are the
        // same block.
        purgememadr(made);
        made = out;
        cur = out;
        if (next == target)
            break;
    }
    return made;
}

// keep is on, so opaque black going from 32 to 16 bits becomes 1 rather than the transparent 0.
SHAPEHDR* convertshapetype(const SHAPEHDR* shape, int target)
{
    return convshp(shape, target, 0, 1);
}

SHAPEHDR* convertshapedepth(const SHAPEHDR* shape, int depth)
{
    return convertshapetype(shape, shapetypeofdepth(depth));
}
