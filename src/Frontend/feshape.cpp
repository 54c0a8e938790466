// The front end's shape cache and team badges.
#include "Frontend/feshape.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Frontend/fefont.h"
#include "Frontend/fegfx.h"
#include "Frontend/feobj.h"
#include "cmn/shape.h"
#include "database/loadsave.h"
#include "platform/msgbox.h"
#include "system/arena.h"
#include "system/gamefile.h"
#include "system/session.h"
#include "win/abort.h"

// Keeps loaded shape banks in a fixed table of slots, finds shapes in them and draws the two team
// backdrops. A team id is mapped to a badge id, then to a bank code written into the backdrop
// object; drawing later fetches that bank and a mask bank through the cache and blends the two
// shapes. FE_shapeCache owns the banks, so a shape pointer lasts only until its bank is released.
// FE_badges carries the mapped ids from a set call to later refreshes.
ShapeCache FE_shapeCache;
// Until the first set call, a refresh outside a match shows the home backdrop as team 0 ("BBLG")
// and hides the away one.
FeBadgeState FE_badges = {{0, -1}, 0};
void (*FE_backdropCopier)(uint32_t code) = nullptr;
int (*FE_banghook)(const char* text) = nullptr;

namespace {

constexpr uint32_t BBG1 = FEOBJ_id("BBG1"), BBG2 = FEOBJ_id("BBG2");
constexpr uint8_t BADGEKIND = 9;

// The bank leaves the shape image list before its memory is purged, while its address still means
// this bank. Clearing the slot and lowering the count go together, so call this only for a slot
// that holds a bank.
void freeSlot(ShapeCacheSlot& slot)
{
    shapeimageremove(slot.bank);
    ARENA_purgememadr(slot.bank);
    slot = ShapeCacheSlot{};
    --FE_shapeCache.count;
}

// The code written out, upper-cased through the font's table, packed again.
uint32_t normalise(uint32_t code)
{
    // The slots hold codes only in this form, so "butt" and "BUTT" share one slot and one file
    // name.
    char text[5];
    FE_codeText(code, text);
    for (char* c = text; *c; ++c)
        *c = (char)FE_mapUpper((uint8_t)*c);
    return FE_packCode(text);
}

// The two decimal digits ("%.2d") of an id's last two places, so that a
// code never grows past four characters.
void twoDigits(int n, char* out)
{
    // Negating as unsigned keeps the lowest int from overflowing. The sign is dropped: -7 gives
    // "07", and 112 gives "12".
    const unsigned v = n < 0 ? 0u - (unsigned)n : (unsigned)n;
    out[0] = (char)('0' + v / 10 % 10);
    out[1] = (char)('0' + v % 10);
}

uint32_t codeOf(const char* prefix, int number)
{
    char text[5] = {};
    for (int i = 0; i < 2 && prefix && prefix[i]; ++i)
        text[i] = prefix[i];
    const size_t at = strlen(text);
    twoDigits(number, text + at);
    text[at + 2] = 0;
    return FE_packCode(text);
}

// The badge id a backdrop may show: -1 for none.
int badgeTeam(int team)
{
    if (FE_graphics.reducedEffects)
        return -1;
    // Mapping comes before the range check because a custom team may turn into an ordinary id.
    // Results 1 to 20 and 81 to 89 pass, 45 gives -1, and 0 or a negative id goes through
    // unchanged.
    team = FE_mapTeamId(team);
    if (team >= 1 && !(team <= 20 || (team >= 81 && team <= 89)))
        return -1;
    return team;
}

void hide(FeObject* o)
{
    if (!(o->flags & FEOBJ_HIDDEN))
        o->changed = 1;
    o->flags |= FEOBJ_HIDDEN;
}

void showBadge(FeObject* o, uint32_t code)
{
    // This must run before the fields are written, or no difference could be seen.
    if (o->flags & FEOBJ_HIDDEN || o->f.shapeFile != code || o->f.drawKind != BADGEKIND || o->f.alpha != 255)
        o->changed = 1;
    o->flags &= ~FEOBJ_HIDDEN;
    o->f.shapeFile = code;
    o->f.drawKind = BADGEKIND;
    o->f.alpha = 255;
}

// One backdrop: the new bank is loaded before the old one is let go.
void setBadge(FeObject* o, int team)
{
    if (!o)
        return;
    if (team < 0) {
        // The object keeps its bank code, so a later call with a real team still knows which bank
        // to release.
        hide(o);
        return;
    }
    const uint32_t code = FE_badgeShapeCode(team);
    const uint32_t old = o->f.shapeFile;
    // With an unchanged code the release would free the very bank the object shows. The load's
    // result is not checked; drawing asks the cache again.
    if (code != old) {
        FE_loadShapeFile(code);
        FE_releaseShapeFile(old);
    }
    showBadge(o, code);
}

const uint8_t* pixelRow(const SHAPEHDR* s, int32_t y)
{
    return reinterpret_cast<const uint8_t*>(s) + sizeof(SHAPEHDR) + (size_t)y * s->width * 4;
}

bool is32(const SHAPEHDR* s)
{
    return s && s->type == 0x7D;
}

// Whether the bank's directory names the shape (one whose offset or
// pixels lie past the file is listed but not found: it draws nothing).
bool listed(const void* file, const char* name)
{
    const uint32_t rest = shapeimagerest(file);
    // Limits the stated count to the entries that fit: 16 bytes, then 8 for each entry, so 40
    // bytes hold at most 3. Below 16 the unsigned subtraction would wrap, hence the 0.
    const int64_t entries = std::min<int64_t>(shapecount(file), rest < 16 ? 0 : (rest - 16) / 8);
    char found[4];
    for (int64_t i = 0; i < entries; ++i) {
        shapename(file, (int32_t)i, found);
        if (memcmp(found, name, 4) == 0)
            return true;
    }
    return false;
}

} // namespace

uint32_t FE_packCode(const char* text)
{
    uint32_t code = 0;
    // "BBG1" packs to 0x31474242. The cast to uint8_t stops a character above 127 from spreading
    // its sign over the higher bytes.
    for (int i = 0; i < 4 && text && text[i]; ++i)
        code |= (uint32_t)(uint8_t)text[i] << (8 * i);
    return code;
}

bool FE_isShapeBank(const void* file, uint32_t size)
{
    return file && size >= sizeof(SHAPEFILEHDR) && memcmp(file, "SHP", 3) == 0;
}

void FE_codeText(uint32_t code, char out[5])
{
    int n = 0;
    for (; n < 4 && (code >> (8 * n) & 0xFF); ++n)
        out[n] = (char)(code >> (8 * n));
    out[n] = 0;
}

void FE_initShapeCache()
{
    // FE_loadShapeFile calls this each time; without the early return the memset would lose the
    // banks held.
    if (FE_shapeCache.state & 1)
        return;
    memset(&FE_shapeCache, 0, sizeof FE_shapeCache);
    FE_shapeCache.state = 1;
}

void* FE_loadShapeFile(uint32_t code)
{
    if (code == 0)
        return nullptr;
    FE_initShapeCache();
    code = normalise(code);
    ShapeCacheSlot* free = nullptr;
    for (ShapeCacheSlot& slot : FE_shapeCache.slots) {
        if (slot.bank && slot.code == code)
            return slot.bank;
        // The first empty slot is only noted. The scan goes on because the code may sit in a later
        // slot once an earlier one was released.
        if (!slot.bank && !free)
            free = &slot;
    }
    char text[5], path[64];
    FE_codeText(code, text);
    if (!free) {
        logprintf(nullptr, 0, "FE_loadShapeFile - no free slot for bank %s\n", text);
        return nullptr;
    }
    // Codes come from layout files: one that would leave the bank folder
    // names no bank.
    if (strpbrk(text, "./\\:"))
        return nullptr;
    snprintf(path, sizeof path, "artingame\\fescreens\\fsh\\%s.fsh", text);
    uint32_t size = 0;
    void* bank = FILE_LoadSized(path, 0, &size);
    if (!bank)
        return nullptr;
    if (!FE_isShapeBank(bank, size)) {
        ARENA_purgememadr(bank);
        char text[96];
        snprintf(text, sizeof text, "Damaged shape file %s\n", path);
        FE_bang(text);
        return nullptr;
    }
    shapeimageadd(bank, size);
    *free = ShapeCacheSlot{code, bank, size};
    ++FE_shapeCache.count;
    return bank;
}

void FE_releaseShapeFile(uint32_t code)
{
    if (code == 0)
        return;
    // No users are counted: one release frees the bank however often it was loaded. A code has at
    // most one slot, so the first match ends the search.
    for (ShapeCacheSlot& slot : FE_shapeCache.slots)
        if (slot.bank && slot.code == code) {
            freeSlot(slot);
            return;
        }
}

void FE_releaseAllShapeFiles()
{
    for (ShapeCacheSlot& slot : FE_shapeCache.slots)
        if (slot.bank)
            freeSlot(slot);
}

void FE_preloadShapeFiles()
{
    static const char* const BANKS[] = {"ar01", "bbfl", "bbfr", "bi01", "bi02", "buan", "butt", "cl01",
                                        "da01", "go01", "ic01", "lg01", "mous", "null", "pi01"};
    for (const char* name : BANKS)
        FE_loadShapeFile(FE_packCode(name));
}

uint32_t FE_badgeShapeCode(int team)
{
    return team == 0 ? FEOBJ_id("BBLG") : codeOf("BB", team);
}

int FE_mapTeamId(int team)
{
    if (team < 81)
        return team;
    const SaveImage* image = LOADSAVE_getImage();
    const int k = team - 81;
    // Team 83 is record 2: owner 5 gives 86, while 0xFFFF means no owner and gives the base team.
    // The result is not mapped a second time.
    const int owner = LOADSAVE_getCustomBadgeOwner(image, k);
    return owner != 0xFFFF ? 81 + owner : LOADSAVE_getCustomBadgeTeam(image, k);
}

void FE_setTeamBadges(int home, int away)
{
    FE_setTeamBadgeObjects(FEOBJ_findObject(BBG1), FEOBJ_findObject(BBG2), home, away);
}

void FE_setTeamBadgeObjects(FeObject* home, FeObject* away, int homeTeam, int awayTeam)
{
    // The ids are stored even when an object is null, so a later refresh can still show them.
    FE_badges.team[0] = badgeTeam(homeTeam);
    FE_badges.team[1] = badgeTeam(awayTeam);
    setBadge(home, FE_badges.team[0]);
    setBadge(away, FE_badges.team[1]);
}

void FE_refreshTeamBadges()
{
    FE_refreshTeamBadgeObjects(FEOBJ_findObject(BBG1), FEOBJ_findObject(BBG2));
}

void FE_refreshTeamBadgeObjects(FeObject* home, FeObject* away)
{
    if (!home || !away)
        return;
    FeObject* objects[2] = {home, away};
    for (int i = 0; i < 2; ++i) {
        if (FE_badges.team[i] >= 0 && !SESSION_inmatch())
            showBadge(objects[i], FE_badgeShapeCode(FE_badges.team[i]));
        else
            hide(objects[i]);
    }
}

void FE_setBadgeShape(int number, FeObject* object, const char* prefix)
{
    if (!object)
        return;
    object->f.shapeFile = codeOf(prefix, number);
    object->f.shape = FEOBJ_id("BADG");
    object->changed = 1;
}

void FE_setBackdropFile(uint32_t code)
{
    // The code is recorded even without a copier, so one installed later is not called until a
    // different code comes.
    if (code != FE_badges.backdrop && FE_backdropCopier)
        FE_backdropCopier(code);
    FE_badges.backdrop = code;
}

namespace {

// A badge backdrop's shape and the mask it is blended through; false when
// its bank is not to be had.
bool filteredShapes(const FeObject* object, const SHAPEHDR** shape, const SHAPEHDR** mask)
{
    void* bank = FE_loadShapeFile(object->f.shapeFile);
    if (!bank)
        return false;
    char name[4];
    memcpy(name, &object->f.shape, 4);
    *shape = FE_locateshape(bank, name);
    // A missing mask bank reaches FE_locateshape as null and so FE_bang, whereas a missing shape
    // bank just returns false.
    void* masks = FE_loadShapeFile(FEOBJ_id(object->f.id == BBG1 ? "BBFL" : "BBFR"));
    *mask = FE_locateshape(masks, "FILT");
    return *shape && *mask;
}

} // namespace

void FE_drawFilteredShape(const FeObject* object)
{
    const SHAPEHDR *shape = nullptr, *mask = nullptr;
    if (filteredShapes(object, &shape, &mask))
        FE_blendShapeMasked(FE_graphics.image, shape, object->f.x, object->f.y, mask);
}

int FE_filteredShapeSize(const FeObject* object, int32_t* width, int32_t* height)
{
    const SHAPEHDR *shape = nullptr, *mask = nullptr;
    if (!filteredShapes(object, &shape, &mask))
        return 0;
    *width = std::min(shape->width, mask->width);
    *height = std::min(shape->height, mask->height);
    return 1;
}

namespace {

// One pixel: mixed by the shape's alpha times the mask's; a clear one
// keeps what it held.
inline void maskedPixel(uint8_t* d, const uint8_t* s, const uint8_t* m)
{
    const uint32_t sp = pixld32(s), op = pixld32(d);
    // The weight runs from 0 to 127: two full alphas give 65025 / 512 = 127, and a product below
    // 512 gives 0.
    const uint32_t weight = (sp >> 24) * (pixld32(m) >> 24) / 512;
    pixst32(d, weight ? (op & 0xFF000000u) | pixmix(sp, op, weight) : op);
}

// Four pixels as maskedPixel draws them.
inline void maskedFour(uint8_t* dst, const uint8_t* src, const uint8_t* msk)
{
    const PixWords s = pixload4(src), d = pixload4(dst), m = pixload4(msk);
    // Each alpha in the low half of its word: the product is the word.
    const PixWords weight = (PixWords)((PixLanes)(s >> 24) * (PixLanes)(m >> 24)) >> 9;
    // All ones where the weight is 0, so the store picks the old pixel there and the mixed one
    // elsewhere.
    const PixWords clear = (PixWords)(weight == 0);
    const PixWords mixed = (d & 0xFF000000u) | pixmix4(s, d, pixweights4(weight));
    pixstore4(dst, (d & clear) | (mixed & ~clear));
}

} // namespace

int FE_blendShapeMasked(Image32 window, const SHAPEHDR* shape, int32_t x, int32_t y, const SHAPEHDR* mask)
{
    if (!window || window->bpp != 32 || !is32(shape) || !is32(mask))
        return 0;
    // The part of the shape inside the clip rectangle, the window and the mask.
    const int64_t x0 = std::max<int64_t>({x, window->minx, 0}), y0 = std::max<int64_t>({y, window->miny, 0});
    // The sums are 64-bit so that a large x cannot overflow. With x = -10, shape width 64 and mask
    // width 48, an unclipped window gets columns 0 to 37, read from shape column 10 on.
    const int64_t x1 = std::min<int64_t>({(int64_t)x + std::min(shape->width, mask->width), window->maxx, window->width});
    const int64_t y1 =
        std::min<int64_t>({(int64_t)y + std::min(shape->height, mask->height), window->maxy, window->height});
    for (int64_t py = y0; py < y1; ++py) {
        const uint8_t* s = pixelRow(shape, (int32_t)(py - y)) + (x0 - x) * 4;
        const uint8_t* m = pixelRow(mask, (int32_t)(py - y)) + (x0 - x) * 4;
        uint8_t* d = window->base + window->rowtable[py] + x0 * 4;
        int64_t n = x1 - x0;
        // A span of 38 pixels takes 9 groups of four and 2 single pixels; an empty or negative
        // span skips both loops.
        for (; n >= 4; n -= 4, s += 16, m += 16, d += 16)
            maskedFour(d, s, m);
        for (; n > 0; --n, s += 4, m += 4, d += 4)
            maskedPixel(d, s, m);
    }
    return 1;
}

SHAPEHDR* FE_locateshape(const void* file, const char* name)
{
    SHAPEHDR* shape = file ? findshape(file, name) : nullptr;
    // The directory is searched only after findshape failed, to tell a partly held shape from an
    // absent one.
    if (!shape && !(file && listed(file, name))) {
        char text[96];
        if (file)
            snprintf(text, sizeof text, "Can't find shape %.4s\n", name);
        else
            snprintf(text, sizeof text, "NULL Shapefile Ptr in locateshape looking for shape %.4s\n", name);
        FE_bang(text);
    }
    return shape;
}

void FE_bang(const char* text)
{
    if (FE_banghook && FE_banghook(text) == 0)
        return;
    plat::messagebox(text, "BANG", plat::MB_OK);
    fflush(nullptr);
    exit(3);
}
