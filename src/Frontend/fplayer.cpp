// The statistics pages' player portraits.
#include "Frontend/fplayer.h"

#include <cstdio>
#include <cstring>

#include "Frontend/fegfx.h"
#include "Frontend/feobj.h"
#include "Frontend/feshape.h"
#include "cmn/createw.h"
#include "cmn/shape.h"
#include "database/loadsave.h"
#include "system/arena.h"
#include "system/gamefile.h"

// Builds a player's portrait once into an image of its own and later blends that image wherever
// the bound object is drawn. FPLAYER_create loads the head bank and makes the slots; each slot
// then needs its object and team set before FPLAYER_setPlayer, because compose() does nothing
// without them. The appearance bytes become layer indices, layer() turns those into shape names,
// and blendat() stacks the shapes. All of it hangs off FPLAYER_data, which FPLAYER_destroy
// releases.
FPLAYER_Data_t* FPLAYER_data = nullptr;

namespace {

const char* const FOLDER = "artingame\\fescreens\\FSH\\FPlayer2D\\";
// Kit shapes by keeper and away kit.
const char* const KITS[2][2] = {{"plhm", "plaw"}, {"gkhm", "gkaw"}};

// A shape file read whole and registered for the shape routines; null when
// missing or not a shape bank.
void* loadbank(const char* name)
{
    char path[96];
    snprintf(path, sizeof path, "%s%s", FOLDER, name);
    uint32_t size = 0;
    void* bank = FILE_LoadSized(path, 0, &size);
    if (!bank)
        return nullptr;
    if (!FE_isShapeBank(bank, size)) {
        ARENA_purgememadr(bank);
        return nullptr;
    }
    // Registration is paired with shapeimageremove in freebank(), so a bank loaded here should be
    // released there.
    shapeimageadd(bank, size);
    return bank;
}

// Unregisters the bank before its memory goes, and clears the caller's pointer so that a second
// call does nothing.
void freebank(void*& bank)
{
    if (!bank)
        return;
    shapeimageremove(bank);
    ARENA_purgememadr(bank);
    bank = nullptr;
}

// Layer 'index' of the kind ("FA", "HA", ...): its shape, named by the
// index + 1 in two digits; null for none or one the bank does not hold.
const SHAPEHDR* layer(const void* bank, const char* kind, int32_t index)
{
    // The limit of 98 keeps index + 1 within two digits, so the name fits its five bytes: kind
    // "HA" with index 34 gives "HA35".
    if (!bank || index < 0 || index > 98)
        return nullptr;
    char name[5];
    snprintf(name, sizeof name, "%.2s%02d", kind, (int)index + 1);
    return findshape(bank, name);
}

void blendat(Image32 image, const SHAPEHDR* shape)
{
    // Missing layers and shapes that are not 32-bit are skipped, so a portrait can lack a part and
    // still be drawn.
    if (!shape || shapebpp(shape) != 32)
        return;
    int32_t x = 0, y = 0;
    shapegetposition(shape, &x, &y);
    IMG_blend(image, shape, x, y, 0);
}

void clear(Image32 image)
{
    for (int32_t y = 0; y < image->height; ++y)
        memset(image->base + image->rowtable[y], 0, (size_t)image->width * 4);
}

void compose(FPLAYER_Player_t& p)
{
    // Relies on live data; FPLAYER_setPlayer ensures that by getting the slot through
    // FPLAYER_portrait first.
    const FPLAYER_Data_t& d = *FPLAYER_data;
    // A team without a kit file is drawn without the kit.
    if (!p.hasPlayer || !p.hasTeam || !p.object || !p.image)
        return;
    p.keeper = p.hasTeam && FCDB_getPlayerRole(&p.player, &p.team) <= 0 ? 1 : 0;
    p.face = FPLAYER_faceIndex(&p.player);
    p.hair = FPLAYER_hairIndex(&p.player);
    p.beard = FPLAYER_beardIndex(&p.player);
    // Wipes the previous player, who could otherwise show through where the new layers are
    // transparent. The order below matters, as each layer covers the ones before: background,
    // face, beard, hair, kit.
    clear(p.image);
    const SHAPEHDR* back = layer(d.headBank, "BA", d.background);
    blendat(p.image, back ? back : layer(d.headBank, "BA", 0));
    blendat(p.image, layer(d.headBank, "FA", p.face));
    blendat(p.image, layer(d.headBank, "BE", p.beard));
    blendat(p.image, layer(d.headBank, "HA", p.hair));
    if (p.kitBank)
        blendat(p.image, findshape(p.kitBank, KITS[p.keeper][p.awayKit ? 1 : 0]));
    ++p.composed;
}

void redraw(const FPLAYER_Player_t& p)
{
    if (FeObject* o = p.object ? FEOBJ_findObject(p.object) : nullptr)
        FEOBJ_setRedraw(o);
}

} // namespace

FPLAYER_Player_t* FPLAYER_portrait(int slot)
{
    if (!FPLAYER_data || slot < 0 || slot >= FPLAYER_data->count)
        return nullptr;
    return &FPLAYER_data->portraits[slot];
}

int FPLAYER_kitNumber(int team)
{
    // Ids from 81 up are custom teams, looked up by their place from 0: team 83 asks for entry 2.
    if (team >= 81)
        team = LOADSAVE_getCustomBadgeTeam(LOADSAVE_getImage(), team - 81);
    // The test for a positive team keeps id 0 from matching the zeros that fill the unused end of
    // the table.
    for (int i = 0; team > 0 && i < FPLAYER_KITTABLE; ++i)
        if (FPLAYER_kitTeams[i] == team)
            return i + 1;
    return FPLAYER_PLAINKIT;
}

int32_t FPLAYER_faceIndex(const PlayerView* player)
{
    int t = PV_byte(player, 17);
    const int f = PV_byte(player, 15);
    // Folds type 6 onto 2 and moves 7 and 8 down to 6 and 7. Each type has three faces, and f
    // values 0 and 1 give the same one: type 7 with f 2 becomes 3 * 6 + 1 = 19, shape "FA20".
    t = t == 6 ? 2 : t == 7 || t == 8 ? t - 1 : t;
    return f == 0 ? 3 * t : 3 * t + f - 1;
}

int32_t FPLAYER_hairIndex(const PlayerView* player)
{
    int h = PV_byte(player, 19);
    const int colour = PV_byte(player, 18);
    // Style 8 shares the four colours of style 6, at 24 to 27. The styles from 9 to 11 therefore
    // move down by one: style 9 with colour 2 gives 2 + 4 * 8 = 34.
    if (h == 8)
        return colour + 24;
    if (h == 12 || h == 13)
        return -1;
    if (h >= 9 && h <= 11)
        --h;
    return colour + 4 * h;
}

int32_t FPLAYER_beardIndex(const PlayerView* player)
{
    const int b = PV_byte(player, 20), colour = PV_byte(player, 21);
    // Styles 4 and 5 reuse the shapes of styles 0 and 1, and 3 and 6 have no beard. Style 2 with
    // colour 3 gives 11, shape "BE12".
    switch (b) {
    case 3:
    case 6: return -1;
    case 4: return colour;
    case 5: return colour + 4;
    default: return colour + 4 * b;
    }
}

int FPLAYER_create(int count)
{
    // The old set goes first, so even a refused count leaves no portraits behind.
    FPLAYER_destroy();
    if (count <= 0 || count > 64)
        return 0;
    auto* d = (FPLAYER_Data_t*)ARENA_reservememadrz("FPLAYER_Data_t", (int32_t)sizeof(FPLAYER_Data_t), 0);
    if (!d)
        return 0;
    d->portraits = (FPLAYER_Player_t*)ARENA_reservememadrz(
        "FPLAYER_Player_t", (int32_t)(sizeof(FPLAYER_Player_t) * (size_t)count), 0);
    d->headBank = loadbank("HEAD.fsh");
    const SHAPEHDR* back = layer(d->headBank, "BA", 0);
    // A missing head bank also ends up here, since layer() returns null for it. FPLAYER_data is
    // not set yet, so a failure leaves it null.
    if (!d->portraits || !back) {
        freebank(d->headBank);
        if (d->portraits)
            ARENA_purgememadr(d->portraits);
        ARENA_purgememadr(d);
        return 0;
    }
    FPLAYER_data = d;
    d->count = count;
    for (int i = 0; i < count; ++i) {
        FPLAYER_Player_t& p = d->portraits[i];
        p.face = p.hair = p.beard = -1;
        p.image = trycreatewindow(back->width, back->height, 32, 0);
        // A slot without an image does not fail the call; compose() and FPLAYER_draw pass over it.
        if (p.image) {
            clear(p.image);
            blendat(p.image, back);
        }
    }
    return 1;
}

void FPLAYER_destroy()
{
    FPLAYER_Data_t* d = FPLAYER_data;
    if (!d)
        return;
    // Kit banks and images are reached through the portraits array, so they are released before
    // it.
    for (int i = 0; i < d->count; ++i) {
        FPLAYER_Player_t& p = d->portraits[i];
        freebank(p.kitBank);
        IMG_free(p.image);
        p.image = nullptr;
    }
    ARENA_purgememadr(d->portraits);
    freebank(d->headBank);
    ARENA_purgememadr(d);
    FPLAYER_data = nullptr;
}

// Does not recompose the portrait; the new kit appears with the next FPLAYER_setPlayer for this
// slot.
void FPLAYER_setTeam(const TeamView* team, int slot)
{
    FPLAYER_Player_t* p = FPLAYER_portrait(slot);
    if (!p || !team)
        return;
    p->team = *team;
    p->hasTeam = 1;
    freebank(p->kitBank);
    char name[16];
    snprintf(name, sizeof name, "%04d.fsh", FPLAYER_kitNumber(team->id));
    p->kitBank = loadbank(name);
}

void FPLAYER_bindObject(FeObject* object, int slot)
{
    FPLAYER_Player_t* p = FPLAYER_portrait(slot);
    if (!p || !object)
        return;
    // Keeps the id rather than the pointer, and redraw() looks the object up again by it.
    p->object = object->f.id;
    object->f.drawKind = FPLAYER_DRAWKIND;
    // A picture of its own: the renderer passes over objects with neither
    // a shape nor a text.
    if (FEOBJ_noPicture(object))
        object->f.shape = object->f.id;
    FEOBJ_setRedraw(object);
}

void FPLAYER_setPlayer(int slot, const PlayerView* player, int away)
{
    FPLAYER_Player_t* p = FPLAYER_portrait(slot);
    if (!p || !player)
        return;
    p->player = *player;
    p->hasPlayer = 1;
    p->awayKit = away ? 1 : 0;
    compose(*p);
    redraw(*p);
}

void FPLAYER_draw(FeObject* object)
{
    const FPLAYER_Data_t* d = FPLAYER_data;
    Image32 target = FE_graphics.image;
    if (!d || !object || !target)
        return;
    for (int i = 0; i < d->count; ++i) {
        const FPLAYER_Player_t& p = d->portraits[i];
        if (p.object != object->f.id || !p.image)
            continue;
        // The image's memory begins with a shape header, so the finished portrait can be blended
        // like a shape from a bank.
        const SHAPEHDR* shape = reinterpret_cast<const SHAPEHDR*>(p.image->base);
        int32_t x = 0, y = 0;
        shapegetposition(shape, &x, &y);
        IMG_blendfade(target, shape, object->f.x + x, object->f.y + y, object->f.flip, 256);
        return;
    }
}
