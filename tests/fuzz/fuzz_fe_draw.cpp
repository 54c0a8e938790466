// A shape bank from the input drawn the ways front-end objects draw their
// pictures: kind 0 (plain, scaled or fading blends), kind 1 (translucent),
// kind 9 (the badge blend through a mask from the same bank) and kind 10
// (a textured quadrilateral through the rasteriser), with arbitrary sizes,
// alpha, flip and clip rectangles.  Stops are cancelled so the paths behind
// each report run too.  Then the renderer: a set of objects over the
// 640 x 480 image, their pictures from the same bank (held in the cache as
// "FUZZ" and as the backdrop bank "BACK"), overlapping, hidden, shown and
// changed between frames drawn through the incremental path; every
// presented rectangle must lie on the screen.
//
// Input: 12 knob bytes, then the bank; the renderer's script is read
// round from the input's last 64 bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "../Frontend/femake.h"
#include "Frontend/feobj.h"
#include "Frontend/fepc.h"
#include "Frontend/fepoly.h"
#include "Frontend/festate.h"
#include "cmn/shape.h"
#include "fuzzfront.h"
#include "win/window.h"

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

// The renderer's script: the input's tail, read round.
struct Script {
    const uint8_t* p;
    size_t n, i;
    uint8_t next() { return n ? p[i++ % n] : 0; }
};

// Set up once: the screen image, the object pool, the renderer's block.
Image32 screenImage()
{
    static const Image32 screen = [] {
        FEOBJ_createPool(FEOBJ_POOLSIZE);
        FEPC_open();
        return IMG_create(FE_WIDTH, FE_HEIGHT);
    }();
    return screen;
}

// The input's bank in the cache under a code, as if loaded (0: no room).
ShapeCacheSlot* holdBank(const char* code, std::vector<uint8_t>& bank)
{
    FE_initShapeCache();
    for (ShapeCacheSlot& slot : FE_shapeCache.slots)
        if (!slot.bank) {
            slot = ShapeCacheSlot{FE_packCode(code), bank.data(), (uint32_t)bank.size()};
            FE_shapeCache.count++;
            return &slot;
        }
    return nullptr;
}

void dropBank(ShapeCacheSlot* slot)
{
    if (slot)
        *slot = ShapeCacheSlot{}, FE_shapeCache.count--;
}

uint32_t shapeCode(const void* bank, int32_t count, uint8_t pick)
{
    if (pick % 8 == 7 || count <= 0)
        return FE_packCode("NULL");
    if (pick % 8 == 6)
        return FE_packCode("BAK1");
    char name[5] = {};
    shapename(bank, pick % count, name);
    return FE_packCode(name);
}

// Every rectangle the last frame presented lies on the screen.
void checkPresented()
{
    const FePcDraw* b = FEPC_block();
    for (uint32_t k = 0; b && k < b->presentedCount; ++k) {
        const FeRect& r = b->presented[k];
        if (r.x0 < r.x1 && r.y0 < r.y1 && (r.x0 < 0 || r.y0 < 0 || r.x1 > FE_WIDTH || r.y1 > FE_HEIGHT))
            abort();
    }
}

void change(FeObject* o, Script& s, const void* bank, int32_t count, char* text)
{
    switch (s.next() % 8) {
    case 0: FEOBJ_show(o, !!(o->flags & FEOBJ_HIDDEN)); break;
    case 1: o->f.x = (uint16_t)(o->f.x + (int8_t)s.next()), o->f.y = (uint16_t)(o->f.y + (int8_t)s.next()); break;
    case 2: o->f.shape = shapeCode(bank, count, s.next()); break;
    case 3: o->f.alpha = s.next(); break;
    case 4: text[s.next() % 8] = (char)(' ' + s.next() % 90); break;       // in place
    case 5: o->f.width = (uint16_t)(s.next() * 3), o->f.height = (uint16_t)(s.next() * 2); break;
    case 6: FEPC_resetSnapshots(); break;
    default: FE_incrementalDrawing = s.next() & 1; break;
    }
}

void render(std::vector<uint8_t>& bank, Script s)
{
    static char texts[16][12];
    Image32 small = FE_graphics.image, screen = screenImage();
    ShapeCacheSlot* held[2] = {holdBank("FUZZ", bank), holdBank("BACK", bank)};
    FE_graphics.image = screen;
    setwindow(screen);
    FEOBJ_clearPool();
    FEPC_resetSnapshots();
    FE_incrementalDrawing = 1;
    const int32_t count = shapecount(bank.data());
    const int n = 1 + s.next() % 16;
    FeObject* objects[16];
    for (int i = 0; i < n; ++i) {
        const int x = s.next() * 3 - 64, y = s.next() * 2 - 32, w = s.next() * 3, h = s.next() * 2;
        const uint8_t kind = s.next() % 12, alpha = s.next();
        FeObject* o = fetest::makeObject("FZOB", "FUZZ", "NULL", x, y, w, h, [&](LayoutObject& r) {
            r.f.drawKind = kind, r.f.alpha = alpha > 200 ? 255 : alpha;
        });
        o->f.shape = shapeCode(bank.data(), count, s.next());
        snprintf(texts[i], sizeof texts[i], "Text %d", i);
        o->literalText = texts[i];
        if (kind == 10 && count > 0) {
            const SHAPEHDR* t = shapepointer(bank.data(), 0);
            if (t && t->type == 0x7D) {
                FEOBJ_makeTexturedQuad(o);
                FEOBJ_setTexture(o, reinterpret_cast<const uint32_t*>(t + 1), t->width, t->height);
                FEOBJ_setQuad(o, x, y, x, y + h, x + w, y + h, x + w, y);
            }
        }
        objects[i] = o;
    }
    for (int frame = 0; frame < 5; ++frame) {
        for (int k = frame ? 1 + s.next() % 4 : 0; k > 0; --k) {
            const int i = s.next() % n;
            change(objects[i], s, bank.data(), count, texts[i]);
        }
        int whole = 0;
        FEPC_drawFrame(&whole);
        checkPresented();
    }
    FEOBJ_clearPool();
    unsetwindow();
    FE_graphics.image = small;
    dropBank(held[0]), dropBank(held[1]);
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
    render(bank, Script{data + size - std::min<size_t>(size, 64), std::min<size_t>(size, 64), 0});
    shapeimageremove(bank.data());
    return 0;
}
