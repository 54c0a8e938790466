// The driver's textures: handles from talloc, texels loaded at tupdate (the
// 16-bit formats as they are, the others widened to ARGB), a budget of
// texture memory counted in the formats' own bytes.
#pragma once
#include "drivers/glimra_soft/gsraster.h"

#include <cstdint>
#include <vector>

struct GsTexSlot {
    GsTexture view;               // what the rasteriser samples
    std::vector<uint16_t> t16;    // full level, row-major, for the 16-bit kinds
    std::vector<uint32_t> t32;    // ... for the ARGB kind
    std::vector<uint32_t> palette;
    int format;
    int levels;
    uint32_t bytes;               // the format's bytes, all levels
};

struct GsTextures {
    std::vector<GsTexSlot> slots;   // handle n is slots[n - 1]
    uint32_t used = 0;
    uint32_t budget = 8u << 20;
};

// Bytes one texel of the format takes; 0 for formats this driver lacks.
int gstex_texelbytes(int format);

// A handle, or 0 for a bad size or format or when the budget is used up.
int gstex_alloc(GsTextures& t, int width, int height, int format, int levels);
// Loads the full level; a null palette keeps the one loaded before.
bool gstex_update(GsTextures& t, int handle, const void* texels, const uint32_t* palette);
// The texture of a handle, or null.
const GsTexture* gstex_get(const GsTextures& t, int handle);
void gstex_reset(GsTextures& t);
