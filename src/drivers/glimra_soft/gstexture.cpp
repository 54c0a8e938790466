// Texture handles; texels kept as 5-6-5, 1-5-5-5 or 4-4-4-4 where the format
// is one of those, every other format converted to ARGB.
#include "drivers/glimra_soft/gstexture.h"

#include "7limra/glimradrv.h"

#include <cstring>

namespace {

// Keeps textures in numbered slots and turns caller texels into one of four layouts the rasteriser
// samples. Allocation checks size and format, charges the budget and returns a handle; an update
// then fills the slot's texels, palette or both, and a lookup hands out the slot's view. The view
// points into the slot's own array, so it is good only while the slot lives.
constexpr int MAXSIDE = 1024;

bool pow2(int n)
{
    // Clearing the lowest set bit leaves zero only for a power of two: 8 & 7 is 0, but 6 & 5 is 4.
    return n > 0 && (n & (n - 1)) == 0;
}

int log2i(int n)
{
    int s = 0;
    while ((1 << s) < n)
        ++s;
    return s;
}

inline uint32_t expand5(uint32_t c)
{
    // Repeating the top bits below makes the range reach both ends: 31 gives 248 | 7 = 255, and 0
    // stays 0.
    return (c << 3) | (c >> 2);
}
inline uint32_t expand6(uint32_t c)
{
    return (c << 2) | (c >> 4);
}
inline uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

uint16_t rd16(const uint8_t* p)
{
    // Reads low byte first, one byte at a time, so p needs no alignment.
    return (uint16_t)(p[0] | (p[1] << 8));
}

// One texel of the format at p as ARGB.
uint32_t convert(int format, const uint8_t* p, const uint32_t* pal)
{
    // The palette formats read pal unchecked, so it must not be null for them.
    switch (format) {
    case GLIMRA_TEX_INDEX_4:
        return pal[p[0] & 15];
    case GLIMRA_TEX_INDEX_8:
        return pal[p[0]];
    case GLIMRA_TEX_ARGB_1555: {
        uint16_t v = rd16(p);
        return argb(v & 0x8000 ? 255 : 0, expand5((v >> 10) & 31), expand5((v >> 5) & 31), expand5(v & 31));
    }
    case GLIMRA_TEX_RGB_565: {
        uint16_t v = rd16(p);
        return argb(255, expand5(v >> 11), expand6((v >> 5) & 63), expand5(v & 31));
    }
    case GLIMRA_TEX_RGB_888:
        return argb(255, p[2], p[1], p[0]);
    case GLIMRA_TEX_ARGB_8888:
        return argb(p[3], p[2], p[1], p[0]);
    case GLIMRA_TEX_ARGB_4444: {
        uint16_t v = rd16(p);
        // Multiplying by 17 repeats the four bits: 15 becomes 255, 8 becomes 136.
        return argb((v >> 12) * 17, ((v >> 8) & 15) * 17, ((v >> 4) & 15) * 17, (v & 15) * 17);
    }
    case GLIMRA_TEX_AI_44: {
        uint32_t i = (p[0] & 15) * 17;
        return argb((p[0] >> 4) * 17, i, i, i);
    }
    case GLIMRA_TEX_AI_88:
        // Colour comes from the palette, alpha from the second byte; the palette's own alpha is
        // dropped.
        return (pal[p[0]] & 0x00FFFFFFu) | ((uint32_t)p[1] << 24);
    case GLIMRA_TEX_RGB_555:
    case GLIMRA_TEX_XRGB_1555: {
        uint16_t v = rd16(p);
        return argb(255, expand5((v >> 10) & 31), expand5((v >> 5) & 31), expand5(v & 31));
    }
    default:
        return 0;
    }
}

GsTexKind kindof(int format)
{
    switch (format) {
    case GLIMRA_TEX_RGB_565: return GSTEX_565;
    case GLIMRA_TEX_ARGB_1555:
    case GLIMRA_TEX_RGB_555:
    case GLIMRA_TEX_XRGB_1555: return GSTEX_1555;
    case GLIMRA_TEX_ARGB_4444: return GSTEX_4444;
    default: return GSTEX_8888;
    }
}

bool indexed(int format)
{
    return format == GLIMRA_TEX_INDEX_4 || format == GLIMRA_TEX_INDEX_8 || format == GLIMRA_TEX_AI_88;
}

} // namespace

int gstex_texelbytes(int format)
{
    static const int bytes[GLIMRA_TEX_COUNT] = {0, 1, 1, 2, 2, 3, 4, 2, 1, 2, 2, 2};
    return format > 0 && format < GLIMRA_TEX_COUNT ? bytes[format] : 0;
}

int gstex_alloc(GsTextures& t, int width, int height, int format, int levels)
{
    int tb = gstex_texelbytes(format);
    if (tb == 0 || !pow2(width) || !pow2(height) || width > MAXSIDE || height > MAXSIDE || levels < 0 || levels > 10)
        return 0;
    // The charge counts source bytes for the top level and each smaller one, though only the top
    // level gets storage. A 256 by 256 texture of 2 bytes with 2 levels costs 131072 + 32768 +
    // 8192 = 172032.
    uint64_t level = (uint64_t)width * height * tb, bytes = level;
    for (int i = 0; i < levels; ++i) {
        level /= 4;
        bytes += level;
    }
    if (t.used + bytes > t.budget)
        return 0;
    GsTexSlot s;
    s.format = format;
    s.levels = levels;
    s.bytes = (uint32_t)bytes;
    s.view.kind = kindof(format);
    s.view.opaque = s.view.kind == GSTEX_565;
    // One spare texel: wide loads of the last one read past it.
    if (s.view.kind == GSTEX_8888)
        s.t32.assign((size_t)width * height + 1, 0);
    else
        s.t16.assign((size_t)width * height + 1, 0);
    if (indexed(format)) {
        s.palette.resize(256);
        for (uint32_t i = 0; i < 256; ++i)
            s.palette[i] = argb(255, i, i, i);   // a grey ramp until a palette comes
    }
    s.view.width = width;
    s.view.height = height;
    s.view.wshift = log2i(width);
    t.slots.push_back(std::move(s));
    GsTexSlot& in = t.slots.back();   // moving a vector keeps its buffer
    in.view.texels = in.view.kind == GSTEX_8888 ? (const void*)in.t32.data() : (const void*)in.t16.data();
    t.used += (uint32_t)bytes;
    // Handles are slot positions counted from 1, which leaves 0 to mean failure.
    return (int)t.slots.size();
}

bool gstex_update(GsTextures& t, int handle, const void* texels, const uint32_t* palette)
{
    if (handle < 1 || (size_t)handle > t.slots.size())
        return false;
    GsTexSlot& s = t.slots[handle - 1];
    // Copies 256 entries whatever the format, so a caller's palette must be that long even for
    // 4-bit indices. Colours are looked up during conversion, so a palette sent alone leaves
    // stored texels as they are.
    if (palette && !s.palette.empty())
        std::memcpy(s.palette.data(), palette, 256 * sizeof(uint32_t));
    if (!texels)
        return true;
    const uint8_t* p = static_cast<const uint8_t*>(texels);
    int tb = gstex_texelbytes(s.format);
    const uint32_t* pal = s.palette.empty() ? nullptr : s.palette.data();
    size_t n = (size_t)s.view.width * s.view.height;
    uint16_t top = s.format == GLIMRA_TEX_ARGB_1555 ? 0 : 0x8000;   // 5-5-5 formats are opaque
    // Whether any texel can fall below an alpha reference of 255.
    uint32_t alpha = 0xFFFFFFFFu;
    // Source rows are read tightly packed, with no padding between them.
    for (size_t i = 0; i < n; ++i, p += tb) {
        if (s.view.kind == GSTEX_8888) {
            s.t32[i] = convert(s.format, p, pal);
            alpha &= s.t32[i] | 0x00FFFFFFu;
        } else {
            s.t16[i] = (uint16_t)(rd16(p) | (s.view.kind == GSTEX_1555 ? top : 0));
            // Bits that are not alpha are forced to 1, so one texel with a clear alpha bit clears
            // it in the running AND for good.
            alpha &= s.t16[i] | (s.view.kind == GSTEX_1555 ? 0xFFFF7FFFu : s.view.kind == GSTEX_4444 ? 0xFFFF0FFFu : 0xFFFFFFFFu);
        }
    }
    s.view.opaque = alpha == 0xFFFFFFFFu;
    return true;
}

const GsTexture* gstex_get(const GsTextures& t, int handle)
{
    if (handle < 1 || (size_t)handle > t.slots.size())
        return nullptr;
    return &t.slots[handle - 1].view;
}

void gstex_reset(GsTextures& t)
{
    // Views handed out earlier dangle after this, and handles start again from 1.
    t.slots.clear();
    t.used = 0;
}
