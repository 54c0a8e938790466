// Font files built in memory for the font and text tests.
#pragma once
#include <cstring>
#include <vector>

#include "cmn/memstd.h"
#include "font/font.h"
#include "font/text.h"
#include "../win/winfixture.h"

namespace fonttest {

struct GlyphDef {
    uint16_t code;
    uint8_t width, height;
    uint16_t u, v;
    int8_t advance, xoff, yoff;
};

// A font file in a block of class 0: header, records, then a glyph image
// of 'type' and the given size whose pixels are all 'fill'.
inline uint8_t* makefont(const std::vector<GlyphDef>& glyphs, uint8_t type, int w, int h, uint8_t fill = 0xFF,
                         uint32_t flags = 0, int8_t ascent = 0, int8_t descent = 10)
{
    const int depth = type == 0x79 ? 1 : 4;
    const uint32_t rowbytes = (depth * w + 7) / 8;
    const uint32_t image = 32 + (uint32_t)glyphs.size() * 11;
    const uint32_t size = image + 16 + rowbytes * h;
    auto* f = static_cast<uint8_t*>(reservememadr("font", (int32_t)size, 0));
    memset(f, 0, size);
    FONTHDR hd{};
    memcpy(hd.signature, "FNTx", 4);
    hd.size = size;
    hd.version = 100;
    hd.count = (uint16_t)glyphs.size();
    hd.flags = flags;
    hd.ascent = ascent;
    hd.descent = descent;
    hd.glyphtable = 32;
    hd.image = image;
    memcpy(f, &hd, sizeof hd);
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const GlyphDef& s = glyphs[i];
        GLYPH g{s.code, s.width, s.height, s.u, s.v, s.advance, s.xoff, s.yoff};
        memcpy(f + 32 + i * 11, &g, 11);
    }
    SHAPEHDR sh{};
    sh.type = type;
    sh.width = (uint16_t)w;
    sh.height = (uint16_t)h;
    memcpy(f + image, &sh, 16);
    memset(f + image + 16, fill, rowbytes * h);
    return f;
}

struct TextFixture : shapetest::WinFixture {
    void SetUp() override
    {
        WinFixture::SetUp();
        inittext();
    }
    void TearDown() override
    {
        exittext();
        WinFixture::TearDown();
    }
};

} // namespace fonttest
