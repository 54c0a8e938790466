// Polygon objects and smooth outlines.
#include "Frontend/fepoly.h"

#include <algorithm>
#include <cstring>

#include "Frontend/fegfx.h"
#include "Frontend/feobj.h"
#include "Frontend/ferast.h"

// Turns front-end objects into flat triangles or textured quads and draws them, smoothing the
// triangles' outlines. The setters only record corners, colours, texture and flags in the object;
// pixels change later, when a draw function passes a copy of the corners to the rasteriser.
// Outlines share FE_lineRamp, which must be built for the wanted colour before FE_drawSmoothLine
// walks an edge and FE_blendPixel mixes ramp entries into the image.
uint32_t FE_lineRamp[32];
const uint8_t FE_gamma[64] = {0,  10, 14, 17, 19, 21, 23, 24, 26, 27, 28, 29, 31, 32, 33, 34, 35, 36, 37, 37, 38, 39,
                              40, 41, 41, 42, 43, 44, 44, 45, 46, 46, 47, 48, 48, 49, 49, 50, 51, 51, 52, 52, 53, 53,
                              54, 54, 55, 55, 56, 56, 57, 57, 58, 58, 59, 59, 60, 60, 61, 61, 62, 62, 63, 63};

namespace {

void setCorner(FeVertex& v, int x, int y, float u, float w)
{
    v = FeVertex{(float)x, (float)y, 1.0f, u, w};
}

bool onImage(int x, int y)
{
    return x >= 0 && x <= FE_WIDTH && y >= 0 && y <= FE_HEIGHT;
}

uint32_t* imagePixels(Image32 image)
{
    return reinterpret_cast<uint32_t*>(image->base + image->rowtable[0]);
}

bool drawingImage()
{
    return FE_graphics.image && FE_graphics.image->bpp == 32;
}

} // namespace

// Hides the object until FEOBJ_setTriangle gives it corners and drops any earlier outline, so
// FEOBJ_setOutlineColour must come after this call.
void FEOBJ_makeShadedPolygon(FeObject* object, int r, int g, int b, int a)
{
    FEOBJ_hide(object);
    const int fill[4] = {r, g, b, a};
    for (int i = 0; i < 4; ++i)
        object->poly.fill[i] = (uint8_t)fill[i];
    object->f.drawKind = FE_KIND_POLYGON;
    object->poly.flags &= ~FEPOLY_OUTLINE;
}

void FEOBJ_setTriangle(FeObject* object, int x1, int y1, int x2, int y2, int x3, int y3)
{
    object->changed = 1;
    if (!onImage(x1, y1) || !onImage(x2, y2) || !onImage(x3, y3)) {
        FEOBJ_hide(object);
        return;
    }
    FeVertex* c = object->poly.corner;
    // The rasteriser takes four corners, so the third point fills both ends. The order 3, 2, 1, 3
    // turns the caller's counter-clockwise points clockwise.
    setCorner(c[0], x3, y3, 0.001f, 0.002f);
    setCorner(c[1], x2, y2, 0.999f, 0.002f);
    setCorner(c[2], x1, y1, 0.999f, 0.998f);
    setCorner(c[3], x3, y3, 0.001f, 0.998f);
    object->f.shape = FEOBJ_id("TRI1");
    object->flags &= ~FEOBJ_HIDDEN;
}

void FEOBJ_setOutlineColour(FeObject* object, int r, int g, int b, int a)
{
    const int colour[4] = {r, g, b, a};
    for (int i = 0; i < 4; ++i)
        object->poly.outline[i] = (uint8_t)colour[i];
    object->poly.flags |= FEPOLY_OUTLINE;
}

void FEOBJ_makeTexturedQuad(FeObject* object)
{
    FEOBJ_hide(object);
    object->f.drawKind = FE_KIND_TEXTURED;
    FEOBJ_setTexture(object, nullptr, 0, 0);
    object->poly.flags &= ~FEPOLY_OUTLINE;
}

void FEOBJ_setTexture(FeObject* object, const uint32_t* pixels, uint32_t width, uint32_t height)
{
    // Only the pointer is kept, so the pixels must stay in memory for as long as the object may be
    // drawn.
    object->poly.texture = pixels;
    object->poly.texWidth = width;
    object->poly.texHeight = height;
}

void FEOBJ_setQuad(FeObject* object, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    FeVertex* c = object->poly.corner;
    // Stored as points 1, 4, 3, 2, the reverse of the argument order. Unlike FEOBJ_setTriangle, no
    // range is tested.
    setCorner(c[0], x1, y1, 0.1f, 0.1f);
    setCorner(c[1], x4, y4, 0.9f, 0.1f);
    setCorner(c[2], x3, y3, 0.9f, 0.9f);
    setCorner(c[3], x2, y2, 0.1f, 0.9f);
    object->flags &= ~FEOBJ_HIDDEN;
    object->changed = 1;
}

void FEOBJ_hide(FeObject* object)
{
    object->flags |= FEOBJ_HIDDEN;
}

void FE_drawShadedPolygon(const FeObject* object)
{
    const FePolygon& p = object->poly;
    FeVertex corners[4];
    memcpy(corners, p.corner, sizeof corners);
    FERAST_drawShadedQuad(corners, p.fill[0], p.fill[1], p.fill[2], FE_fadeLevel() * 255 / 256);
    if (!(p.flags & FEPOLY_OUTLINE))
        return;
    FE_buildLineRamp(p.outline[0], p.outline[1], p.outline[2], p.outline[3]);
    // Corner 3 repeats corner 0, so edges 0-1, 1-2 and 2-0 close the triangle.
    for (int i = 0; i < 3; ++i) {
        const FeVertex &a = p.corner[i], &b = p.corner[(i + 1) % 3];
        FE_drawSmoothLine((int)a.x, (int)a.y, (int)b.x, (int)b.y);
    }
}

void FE_drawTexturedPolygon(const FeObject* object)
{
    const FePolygon& p = object->poly;
    if (!p.texture || !drawingImage())
        return;
    FeVertex corners[4];
    memcpy(corners, p.corner, sizeof corners);
    FERAST_selectMode(FERAST_TEXTURED);
    FERAST_setColour(0, 0, 0, 0);
    FERAST_setTexture(p.texture, (int32_t)p.texWidth, (int32_t)p.texHeight);
    Image32 image = FE_graphics.image;
    FERAST_setTarget(imagePixels(image), image->width, image->height);
    FERAST_setClip(image->minx, image->miny, image->maxx, image->maxy);
    FERAST_fill(corners);
}

void FE_buildLineRamp(int r, int g, int b, int a)
{
    const int colour[3] = {std::clamp(b, 0, 255), std::clamp(g, 0, 255), std::clamp(r, 0, 255)};
    for (int i = 0; i < 32; ++i) {
        const double f = 1.0 - i / 31.0;
        uint32_t entry = (uint32_t)(uint8_t)a << 24;
        for (int c = 0; c < 3; ++c) {
            // Bytes are scaled to the gamma table's 0..63, then back by 4.0477. Red 200 gives 49,
            // gamma 56 and byte 226 in entry 0; in entry 31 f is 0, so the channel ends at 0.
            const int k = (int)((int)(colour[c] * 0.24705998616464078) * f + 0.5);
            entry |= (uint32_t)(FE_gamma[k] * 4.0477) << (8 * c);
        }
        FE_lineRamp[i] = entry;
    }
}

void FE_blendPixel(int x, int y, int index)
{
    if (!drawingImage() || index < 0 || index > 31)
        return;
    Image32 image = FE_graphics.image;
    // The clip rectangle is narrowed to the image, so a clip reaching past it cannot index
    // rowtable out of range.
    if (x < std::max(0, image->minx) || x >= std::min(image->width, image->maxx) || y < std::max(0, image->miny) ||
        y >= std::min(image->height, image->maxy))
        return;
    // The ends are exact: no fade leaves the picture, a full one the ramp.
    const uint32_t level = (uint32_t)FE_fadeLevel(), ramp = FE_lineRamp[index];
    if (level == 0)
        return;
    uint8_t* d = image->base + image->rowtable[y] + (size_t)x * 4;
    for (int c = 0; c < 3; ++c) {
        const uint32_t r = ramp >> (8 * c) & 0xFF;
        // At level 255 the formula would turn 255 into 255 * 255 >> 8 = 254, hence the direct
        // copy. The fourth byte, alpha, is not written.
        d[c] = (uint8_t)(level >= 255 ? r : (r * level >> 8) + (d[c] * (255 - level) >> 8));
    }
}

void FE_drawSmoothLine(int x0, int y0, int x1, int y1)
{
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    // Positions walk in 64 bits: at most 32767 steps from a 32-bit start.
    int64_t x = x0, y = y0;
    FE_blendPixel(x0, y0, 0);
    int32_t dx = (int16_t)(uint16_t)((int64_t)x1 - x0);
    const int32_t dy = (int16_t)(uint16_t)((int64_t)y1 - y0);
    const int dir = dx < 0 ? -1 : 1;
    dx = dx < 0 ? -dx : dx;
    if (dy < 0)
        return;   // further apart than a 16-bit step reaches
    // Horizontal, vertical and 45-degree lines hit pixels exactly, so one pixel per step at entry
    // 0 is enough.
    if (dy == 0 || dx == 0 || dx == dy) {
        const int32_t steps = dy == 0 ? dx : dy;
        for (int32_t i = 0; i < steps; ++i) {
            x += dy == 0 || dx == dy ? dir : 0;
            y += dy == 0 ? 0 : 1;
            FE_blendPixel((int)x, (int)y, 0);
        }
        return;
    }
    uint16_t error = 0;
    const bool xMajor = dy < dx;
    // The minor distance is above zero and below the major one, so the quotient fits 16 bits and
    // is never 0. For dx 4 and dy 1 it is 16384, a quarter pixel per step.
    const uint16_t step = (uint16_t)(xMajor ? ((uint32_t)dy << 16) / (uint32_t)dx : ((uint32_t)dx << 16) / (uint32_t)dy);
    for (int32_t i = (xMajor ? dx : dy) - 1; i > 0; --i) {
        const uint16_t before = error;
        error = (uint16_t)(error + step);
        const bool wrapped = error <= before;
        // A wrapped error has moved the line one pixel along the minor axis. The top five bits
        // pick the entry: error 16384 gives 8 here and 23 for the neighbour, so the nearer pixel
        // is stronger.
        const int level = error >> 11;
        if (xMajor) {
            y += wrapped;
            x += dir;
            FE_blendPixel((int)x, (int)y, level);
            FE_blendPixel((int)x, (int)(y + 1), 31 - level);
        } else {
            x += wrapped ? dir : 0;
            ++y;
            FE_blendPixel((int)x, (int)y, level);
            FE_blendPixel((int)(x + dir), (int)y, 31 - level);
        }
    }
    FE_blendPixel(x1, y1, 0);
}

void FEOBJ_pointRows(FeObject* p, const FeObject* from, int fromX, const FeObject* to)
{
    if (!p)
        return;
    if (!from || !to) {
        FEOBJ_show(p, 0);
        return;
    }
    const int y0 = from->f.y + from->f.height / 2, x1 = to->f.x - 2, y1 = to->f.y + to->f.height / 2;
    // Comes before the outline call because it clears the outline flag. A source row at y 100 with
    // height 20 puts the base between y 104 and 116.
    FEOBJ_makeShadedPolygon(p, 255, 200, 0, 255);
    FEOBJ_setTriangle(p, fromX, y0 - 6, fromX, y0 + 6, x1, y1);
    FEOBJ_setOutlineColour(p, 0, 0, 0, 255);
    FEOBJ_show(p, 1);
}
