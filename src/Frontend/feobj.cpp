// Front-end objects and their pool.
#include "Frontend/feobj.h"

#include <cstring>

#include "Frontend/fehooks.h"
#include "Frontend/fenav.h"
#include "Frontend/fescreen.h"
#include "Frontend/fetrace.h"
#include "Frontend/layman.h"
#include "system/arena.h"
#include "win/abort.h"

void (*FEOBJ_drawText)(const FeTextSetup* setup, const char* format, ...);

// Kinds not listed draw nothing: 2 and 6 never draw a picture; the others
// are filled by the modules that own them (pictures, movies, badges and
// backdrops by the renderer, polygons by the polygon module, player
// pictures by the picture module) when those are built.
FeDrawFn FEOBJ_opaqueKinds[FEOBJ_DRAWKINDS];
FeDrawFn FEOBJ_translucentKinds[FEOBJ_DRAWKINDS];

namespace {

FeObjectPool* pool;

struct Colour {
    uint32_t name;
    uint8_t red, green, blue;
};
const Colour COLOURS[] = {
    {FEOBJ_id("DULL"), 64, 64, 64},   {FEOBJ_id("BLAK"), 0, 0, 0},   {FEOBJ_id("WITE"), 128, 128, 128},
    {FEOBJ_id("CRDR"), 128, 0, 0},    {FEOBJ_id("CRDY"), 128, 128, 0},
};

// The four letters of an id upper-cased (a-z only, as names of colours and
// prefixes are plain letters).
uint32_t upperid(uint32_t id)
{
    uint32_t out = 0;
    for (int i = 0; i < 4; i++) {
        uint8_t c = (uint8_t)(id >> (8 * i));
        if (c >= 'a' && c <= 'z')
            c = (uint8_t)(c - 32);
        out |= (uint32_t)c << (8 * i);
    }
    return out;
}

// The id's first two letters are 'a' 'b', without regard to case.
bool beginswith(uint32_t id, char a, char b)
{
    return (upperid(id) & 0xFFFF) == ((uint32_t)(uint8_t)a | (uint32_t)(uint8_t)b << 8);
}

void linksnaming(uint32_t id, void (*fn)(FeObject& o, int dir, FeObject* named))
{
    if (!pool || id == 0)
        return;
    FeObject* named = FEOBJ_findObject(id);
    for (int i = 0; i < pool->count; i++) {
        FeObject& o = pool->objects[i];
        uint32_t* links[4] = {&o.f.up, &o.f.down, &o.f.left, &o.f.right};
        for (int d = 0; d < 4; d++)
            if (*links[d] == id)
                fn(o, d, named);
    }
}

uint32_t link(const FeObject& o, int dir)
{
    const uint32_t links[4] = {o.f.up, o.f.down, o.f.left, o.f.right};
    return links[dir];
}

void setlink(FeObject& o, int dir, uint32_t value)
{
    uint32_t* links[4] = {&o.f.up, &o.f.down, &o.f.left, &o.f.right};
    *links[dir] = value;
}

} // namespace

// ---- The pool ----

FeObjectPool* FEOBJ_createPool(int capacity)
{
    FEOBJ_freePool();
    if (capacity < 1)
        capacity = FEOBJ_POOLSIZE;
    const uint32_t bytes = (uint32_t)sizeof(FeObjectPool) + (uint32_t)capacity * (uint32_t)sizeof(FeObject);
    auto* block = (uint8_t*)ARENA_reservememadrz("FEOBJ", (int32_t)bytes, 0);
    if (!block)
        return nullptr;
    pool = reinterpret_cast<FeObjectPool*>(block);
    pool->objects = reinterpret_cast<FeObject*>(block + sizeof(FeObjectPool));
    pool->count = 0;
    pool->capacity = capacity;
    return pool;
}

void FEOBJ_freePool()
{
    if (pool)
        ARENA_purgememadr(pool);
    pool = nullptr;
}

void FEOBJ_clearPool()
{
    if (!pool)
        return;
    memset(pool->objects, 0, (size_t)pool->count * sizeof(FeObject));
    pool->count = 0;
}

FeObjectPool* FEOBJ_pool()
{
    return pool;
}

FeObject* FEOBJ_createFromLayout(LayoutObject* record)
{
    if (!pool || !record || pool->count >= pool->capacity)
        return nullptr;
    FeObject* o = &pool->objects[pool->count++];
    memset(o, 0, sizeof *o);
    record->object = o;
    o->parent = record->parent ? record->parent->object : nullptr;
    o->f = record->f;
    o->layoutWidth = record->f.width;
    o->layoutHeight = record->f.height;
    o->radioBase = record->radioBase;
    o->flags = FEOBJ_HIDDEN;
    if (o->f.subtype2 > 254)
        o->f.subtype2 = 0;
    if (record->preload && fehooks.loadShapeFile)
        fehooks.loadShapeFile(o->f.shapeFile);
    switch (o->f.type) {
    case FEOBJ_PLAIN:
    case FEOBJ_SELECTABLE:
        o->literalText = nullptr;
        o->flags &= ~FEOBJ_HIDDEN;
        break;
    case FEOBJ_DISABLED:
    case FEOBJ_CONTAINER:
        o->flags &= ~FEOBJ_HIDDEN;
        break;
    default:
        break;
    }
    return o;
}

FeObject* FEOBJ_find(uint32_t id)
{
    return FEOBJ_findObject(id);
}

FeObject* FEOBJ_findRequired(uint32_t id)
{
    FeObject* o = FEOBJ_findObject(id);
    if (!o)
        FE_traceMissing("object", FE_idToName(id));
    return o;
}

FeObject* FEOBJ_first()
{
    return pool && pool->count ? &pool->objects[0] : nullptr;
}

FeObject* FEOBJ_next(FeObject* object)
{
    return object ? object->next : nullptr;
}

void FEOBJ_linkPool()
{
    if (!pool)
        return;
    for (int i = 0; i < pool->count; i++)
        pool->objects[i].next = i + 1 < pool->count ? &pool->objects[i + 1] : nullptr;
}

int FEOBJ_index(const FeObject* object)
{
    if (!pool || object < pool->objects || object >= pool->objects + pool->count)
        return -1;
    return (int)(object - pool->objects);
}

// ---- Operations ----

FeObject* FEOBJ_select(uint32_t id)
{
    FeObject* o = FEOBJ_findObject(id);
    if (!o)
        return nullptr;
    if (id != FEOBJ_id("GO00"))
        o->flags |= FEOBJ_SELECTED;
    o->changed = 1;
    return o;
}

FeObject* FEOBJ_unselect(uint32_t id)
{
    FeObject* o = FEOBJ_findObject(id);
    if (!o)
        return nullptr;
    o->flags &= ~(FEOBJ_SELECTED | FEOBJ_PRESSED);
    o->changed = 1;
    return o;
}

void FEOBJ_disable(uint32_t id)
{
    linksnaming(id, [](FeObject& o, int d, FeObject*) {
        o.savedLinks[d] = link(o, d);
        setlink(o, d, 0);
    });
    if (FeObject* o = FEOBJ_findObject(id)) {
        o->savedType = o->f.type;
        o->f.type = FEOBJ_DISABLED;
    }
}

void FEOBJ_bypass(uint32_t id)
{
    linksnaming(id, [](FeObject& o, int d, FeObject* named) {
        setlink(o, d, named ? link(*named, d) : 0);
    });
    if (FeObject* o = FEOBJ_findObject(id)) {
        o->savedType = o->f.type;
        o->f.type = FEOBJ_DISABLED;
    }
}

void FEOBJ_enableAll()
{
    if (!pool)
        return;
    for (int i = 0; i < pool->count; i++) {
        FeObject& o = pool->objects[i];
        for (int d = 0; d < 4; d++)
            if (o.savedLinks[d]) {
                setlink(o, d, o.savedLinks[d]);
                o.savedLinks[d] = 0;
            }
        if (o.savedType) {
            o.f.type = (uint8_t)o.savedType;
            o.savedType = 0;
        }
    }
}

uint16_t FEOBJ_textId(uint32_t id, uint16_t newId)
{
    FeObject* o = FEOBJ_findObject(id);
    if (!o)
        return FEOBJ_NOTEXT;
    if (newId) {
        o->f.textId = newId;
        o->changed = 1;
    }
    return o->f.textId;
}

const char* FEOBJ_textPointer(uint32_t id, const char* text)
{
    FeObject* o = FEOBJ_findObject(id);
    if (!o)
        return nullptr;
    if (text) {
        o->literalText = text;
        o->changed = 1;
    }
    return o->literalText;
}

void FEOBJ_setRedraw(FeObject* object)
{
    if (object)
        object->changed = 1;
}

void FEOBJ_show(FeObject* object, int shown)
{
    if (!object)
        return;
    if (shown)
        object->flags &= ~FEOBJ_HIDDEN;
    else
        object->flags |= FEOBJ_HIDDEN;
    object->changed = 1;
}

// ---- Drawing ----

int FEOBJ_textColour(uint32_t name, int* red, int* green, int* blue)
{
    const uint32_t upper = upperid(name);
    for (const Colour& c : COLOURS)
        if (c.name == upper) {
            *red = c.red;
            *green = c.green;
            *blue = c.blue;
            return 1;
        }
    return 0;
}

int FEOBJ_noPicture(const FeObject* object)
{
    return upperid(object->f.shape) == FEOBJ_id("NULL");
}

namespace {

bool hastext(const FeObject& o)
{
    const bool literal = o.literalText && o.literalText != (const char*)-1;
    return o.f.textId != FEOBJ_NOTEXT || literal;
}

void drawtext(const FeObject& o)
{
    FeTextSetup t{};
    t.keepColour = o.f.textColour == 0 || o.f.textColour == 0xFFFFFFFFu;
    if (!t.keepColour && !FEOBJ_textColour(o.f.textColour, &t.red, &t.green, &t.blue)) {
        logprintf(nullptr, 0, "GLOW ID %.4s not found\n", FE_idToName(o.f.textColour));
        // An unknown colour draws white.
        t.red = t.green = t.blue = 128;
    }
    t.x = o.f.x;
    t.y = o.f.y;
    t.width = o.f.width;
    t.height = o.f.height;
    t.alignment = o.f.textAlign;
    t.upper = (o.f.textOptions & FEOBJ_OPTUPPER) || (o.f.textCase & FEOBJ_CASEUPPER);
    t.lower = (o.f.textOptions & FEOBJ_OPTLOWER) || (o.f.textCase & FEOBJ_CASELOWER);
    // The text offsets are signed, as the renderer reads them.
    t.offsetX = (int16_t)o.f.textX;
    t.offsetY = (int16_t)o.f.textY;
    t.style = o.f.textStyle;
    if (!FEOBJ_drawText)
        return;
    t.args = o.literalText && o.literalText != (const char*)-1 ? 0 : 1;
    if (!t.args)
        FEOBJ_drawText(&t, o.literalText);
    else if (o.flags & FEOBJ_NUMBER)
        FEOBJ_drawText(&t, "%d", (int)o.f.textId);
    else
        FEOBJ_drawText(&t, "%s", FE_languageString(o.f.textId));
}

} // namespace

void FEOBJ_draw(FeObject* object)
{
    if (!object)
        return;
    FeObject& o = *object;
    const int slot = o.f.controllerSlot;
    if (beginswith(o.f.id, 'C', 'E') || (o.flags & FEOBJ_HIDDEN) || !FE_isControllerEnabled(slot))
        return;
    int32_t dx = 0, dy = 0;
    if (slot >= 1 && slot <= 16)
        FE_getControllerOffset(slot, &dx, &dy);
    o.f.x = (uint16_t)(o.f.x + dx);
    o.f.y = (uint16_t)(o.f.y + dy);
    if (!FEOBJ_noPicture(&o) && o.f.drawKind < FEOBJ_DRAWKINDS) {
        FeDrawFn fn = o.f.alpha >= 255 ? FEOBJ_opaqueKinds[o.f.drawKind] : FEOBJ_translucentKinds[o.f.drawKind];
        if (fn)
            fn(&o);
    }
    if (hastext(o))
        drawtext(o);
    o.f.x = (uint16_t)(o.f.x - dx);
    o.f.y = (uint16_t)(o.f.y - dy);
}
