// The reference renderer: the plain, slow, exact form of what the software
// driver draws, for its tests.  Every pixel is tested against the three
// edges on its own; depth, texture coordinates and perspective are worked
// out per pixel in double precision from the snapped vertices; texels are
// decoded from the texture's own bytes.  It keeps the driver's rules: the
// top-left fill rule at 1/16 pixel, depth less or equal, colours as 16.16
// planes anchored at the first vertex, the combine, alpha and page
// operations.
//
// Beside each pixel it keeps the range each 5-6-5 channel could take had
// every textured fragment sampled any texel within one step of the exact
// one, so a comparison can allow exactly that.
#pragma once
#include "drivers/glimra_soft/gsscene.h"

#include <cstdint>
#include <vector>

struct GsRef {
    static constexpr int W = 640, H = 480;
    std::vector<uint16_t> page = std::vector<uint16_t>(W * H, 0);
    std::vector<float> depth = std::vector<float>(W * H, 3.4028235e38f);
    std::vector<uint8_t> lo = std::vector<uint8_t>(W * H * 3, 0), hi = std::vector<uint8_t>(W * H * 3, 0);
    std::vector<uint8_t> textured = std::vector<uint8_t>(W * H, 0);   // drawn by a textured fragment
    int cx0 = 0, cy0 = 0, cx1 = W, cy1 = H;

    void clear(uint32_t colour);
    // Draws the scene (its clear included) with every batch's states.
    void draw(const GsScene& s);
    void triangle(const GsSceneBatch& b, const GsSceneTexture* tex, const R3DVertex& a, const R3DVertex& c1,
                  const R3DVertex& c2);
};

// The texel (x, y) of a scene texture as 0xAARRGGBB.
uint32_t gsref_texel(const GsSceneTexture& t, int x, int y);

struct GsRefDiff {
    size_t outside = 0;        // pixels outside the allowed range
    size_t differ = 0;         // pixels not equal to the exact result
    size_t texturedpixels = 0;
    int firstx = -1, firsty = -1;
};

// Compares a driver page (640 x 480, rows 640 apart) with the reference.
GsRefDiff gsref_compare(const GsRef& ref, const std::vector<uint16_t>& page);
