// A shape bank from the input drawn the ways front-end objects draw their
// pictures: kind 0 (plain, scaled or fading blends), kind 1 (translucent),
// kind 9 (the badge blend through a mask from the same bank) and kind 10
// (a textured quadrilateral through the rasteriser), with arbitrary sizes,
// alpha, flip and clip rectangles.  Stops are cancelled so the paths behind
// each report run too.
//
// Input: 12 knob bytes, then the bank.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Frontend/feobj.h"
#include "Frontend/fepoly.h"
#include "cmn/shape.h"
#include "fuzzfront.h"

namespace {

FeObject* const quad = new FeObject();

void clip(Image32 image, const uint8_t* k)
{
    image->minx = k[0] % (image->width + 1);
    image->miny = k[1] % (image->height + 1);
    image->maxx = image->minx + k[2] % (image->width - image->minx + 1);
    image->maxy = image->miny + k[3] % (image->height - image->miny + 1);
}

void draw(const SHAPEHDR* shape, const SHAPEHDR* mask, const uint8_t* k)
{
    Image32 image = FE_graphics.image;
    const int32_t x = (int8_t)k[4] * 2, y = (int8_t)k[5], w = (int8_t)k[6] * 3, h = (int8_t)k[7] * 2;
    const int flip = k[8] & 6, alpha = k[9];
    IMG_fade.blend = k[10];
    // Kind 0: unscaled at the shape's size, else scaled; fading blends.
    IMG_blend(image, shape, x, y, flip);
    IMG_blendscaled(image, shape, x, y, w, h, flip);
    IMG_blendfade(image, shape, x, y, flip, 256);
    // Kind 1: translucent with the object's alpha.
    IMG_blendfade(image, shape, x, y, flip, alpha);
    IMG_blendscaledfade(image, shape, x, y, w, h, flip, alpha);
    // Kind 9.
    FE_blendShapeMasked(image, shape, x, y, mask);
    // Kind 10: the shape as a texture when it is one.
    if (shape && shape->type == 0x7D) {
        FEOBJ_makeTexturedQuad(quad);
        FEOBJ_setTexture(quad, reinterpret_cast<const uint32_t*>(shape + 1), shape->width, shape->height);
        FEOBJ_setQuad(quad, x, y, x + (int8_t)k[11], y + h, x + w, y + h + (int8_t)k[11], x + w, y);
        FE_drawTexturedPolygon(quad);
    }
    IMG_fade.blend = 255;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzfront(160, 120);
    if (size < 12 + 16 || size > (1u << 18))
        return 0;
    std::vector<uint8_t> bank(data + 12, data + size);
    if (!FE_isShapeBank(bank.data(), (uint32_t)bank.size()))
        return 0;
    shapeimageadd(bank.data(), (uint32_t)bank.size());
    clip(FE_graphics.image, data);
    const int32_t count = std::min<int32_t>(shapecount(bank.data()), 4);
    for (int32_t i = 0; i < count; ++i) {
        char name[4];
        shapename(bank.data(), i, name);
        const SHAPEHDR* shape = FE_locateshape(bank.data(), name);
        const SHAPEHDR* mask = shapepointer(bank.data(), (i + 1) % count);
        draw(shape, mask, data);
    }
    shapeimageremove(bank.data());
    return 0;
}
