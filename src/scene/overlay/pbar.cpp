// The player bars: descriptors, the element kinds and the manager.
#include "scene/overlay/pbar.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "7limra/inithal.h"
#include "database/fclg.h"
#include "match/ball.h"
#include "match/ctl.h"
#include "match/match.h"
#include "match/team.h"
#include "scene/meshes/meshmem.h"
#include "scene/overlay/gamefont.h"
#include "scene/overlay/textovl.h"
#include "scene/pipeline/r3dmath.h"
#include "scene/textures/dtexture.h"
#include "scene/textures/texbank.h"
#include "system/ctrl.h"
#include "system/session.h"

// Draws the in-match bars and panels of the human players as textured quads and game-font text.
// build turns the number of humans into a list of element kinds, makes each element from its
// descriptor and stores it in the manager; PBAR_draw then calls update on them in list order. An
// element reads the match through pbarqueries and the shared match records, resizes its sub-bars
// with setBarFill and draws them with drawBar. Elements only borrow the manager's texture bank, so
// it must outlive them. PBAR_init has to come before the first PBAR_create, because build starts
// by freeing what the manager holds.
PbarQueries pbarqueries{};

namespace {

constexpr uint32_t END = PBAR_id("0000");
constexpr uint32_t WHITE = 0xFFFFFFFFu, BLACK = 0xFF000000u;
constexpr int32_t MATCH_CONTROLLERS = 16;   // the controller records a match assigns

// Ends a sub-bar list, since init counts sub-bars up to the first END id. Its null shape also
// makes it a bar without a quad, which drawBar skips.
constexpr BarShapeDesc none{END, 0, 0, 0, 0, nullptr};

// Indexed by kind, so the rows must stay in kind order. A shape is id, x, y, width, height and
// picture name; a null name leaves a bare rectangle that only places text. The update methods look
// sub-bars up by id, so an id changed here must change there too. Row 4 is empty and serves as the
// fallback of PBAR_descriptor.
const BarDescriptor DESCRIPTORS[PBAR_KINDS] = {
    {0,
     {PBAR_id("shbg"), 453, 395, 176, 20, "powr"},
     {{PBAR_id("hlbl"), 471, 397, 157, 17, "spd2"},
      {PBAR_id("hlor"), 471, 397, 157, 17, "spd3"},
      {PBAR_id("hlrd"), 471, 397, 157, 17, "pwrr"},
      {PBAR_id("shbr"), 625, 391, 2, 28, "slid"}}},
    {1,
     {PBAR_id("imbg"), 9, 31, 174, 20, "csel"},
     {{PBAR_id("hglt"), 11, 33, 56, 16, "cyel"},
      {PBAR_id("tdef"), 11, 33, 56, 16, nullptr},
      {PBAR_id("tnrm"), 69, 33, 56, 16, nullptr},
      {PBAR_id("tatt"), 127, 33, 54, 16, nullptr}}},
    {2,
     {PBAR_id("imbg"), 281, 31, 174, 20, "csel"},
     {{PBAR_id("hglt"), 283, 33, 56, 16, "cyel"},
      {PBAR_id("tdef"), 283, 33, 56, 16, nullptr},
      {PBAR_id("tnrm"), 341, 33, 56, 16, nullptr},
      {PBAR_id("tatt"), 399, 33, 54, 16, nullptr}}},
    {3,
     {PBAR_id("sta1"), 453, 425, 186, 20, "sta1"},
     {{PBAR_id("txnm"), 471, 424, 125, 20, nullptr}, {PBAR_id("txst"), 596, 424, 43, 20, nullptr}, none, none}},
    {4, none, {none, none, none, none}},
    {5,
     {PBAR_id("inb1"), 257, 395, 94, 20, "sped"},
     {{PBAR_id("inhl"), 275, 397, 74, 16, "spd1"}, {PBAR_id("inbr"), 347, 391, 2, 28, "slid"}, none, none}},
    {6,
     {PBAR_id("inb1"), 355, 395, 94, 20, "sped"},
     {{PBAR_id("inhl"), 373, 397, 74, 16, "spd2"}, {PBAR_id("inbr"), 445, 391, 2, 28, "slid"}, none, none}},
    {7,
     {PBAR_id("inb3"), 257, 425, 94, 20, "sped"},
     {{PBAR_id("inhl"), 275, 427, 74, 16, "spd3"}, {PBAR_id("inbr"), 347, 421, 2, 28, "slid"}, none, none}},
    {8,
     {PBAR_id("inb4"), 355, 425, 94, 20, "sped"},
     {{PBAR_id("inhl"), 373, 427, 74, 16, "spd4"}, {PBAR_id("inbr"), 445, 421, 2, 28, "slid"}, none, none}},
};

// The element lists by the number of human players (4: the next human
// controller's sprint bar).
const int32_t LISTS[4][8] = {
    {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4, 4}, {0, 1, 2, 3, 4, 4, 4}, {0, 1, 2, 3, 4, 4, 4, 4}};

bool playing()
{
    return sessionstate.framestate == FRAME_PLAY;
}

// A bar's rectangle and picture from its descriptor; false for a shape
// the bank lacks.
bool makeBar(PlayerBar& b, const BarShapeDesc& d, TextureBank* bank)
{
    // Overwrites the bar without freeing an old quad, so the caller has to free that first.
    b = PlayerBar{d.id, d.x, d.y, d.width, d.height, bank, nullptr};
    if (!d.shape)
        return true;
    if (!(b.quad = MESH_alloc<R3DVertex>(4, "player bar quad")))
        return false;
    // setBarFill writes position and colour, setBarShape only the texture corners, so a new quad
    // needs both. If the shape is missing the quad stays allocated, and the element's own cleanup
    // has to free it.
    setBarFill(&b, 100.0f);
    return setBarShape(&b, d.shape);
}

void freeBar(PlayerBar& b)
{
    MESH_free(b.quad);
}

// The right edge of a bar's fill, whole pixels.
int32_t rightEdge(const PlayerBar& b)
{
    // The cast drops the fraction: a fill that ends at 580.9 gives 580. A bar without a quad
    // counts as zero pixels wide.
    return b.quad ? (int32_t)b.quad[1].x : b.x;
}

class ShotPowerBar : public PlayerBarElement {
public:
    // Set once the three-part bar has been chosen, and kept after the command bit or the phase
    // changes, until ownerPower reports no player or powerLimit is null.
    uint8_t held = 0;
    bool update() override;
};

class TacticsBar : public PlayerBarElement {
public:
    GameFont* font = nullptr;
    // In the order of the boxes in update: tdef, tnrm, tatt.
    char texts[3][PBAR_TEXTLEN] = {};
    bool init(const BarDescriptor& d, TextureBank* bank, GameFont* font) override;
    bool update() override;
};

class StaminaBar : public PlayerBarElement {
public:
    GameFont* font = nullptr;
    bool init(const BarDescriptor& d, TextureBank* bank, GameFont* font) override;
    bool update() override;
};

class SprintBar : public PlayerBarElement {
public:
    bool update() override;
};

// Returns true when there is no power to show. False means a sub-bar id is absent, and makes
// PBAR_draw skip the remaining elements of that frame.
bool ShotPowerBar::update()
{
    int32_t q = 0;
    PlayerRecord* p = pbarqueries.ownerPower ? pbarqueries.ownerPower(&q) : nullptr;
    if (!p) {
        held = 0;
        return true;
    }
    PlayerBar *blue = sub(PBAR_id("hlbl")), *orange = sub(PBAR_id("hlor")), *red = sub(PBAR_id("hlrd")),
              *mark = sub(PBAR_id("shbr"));
    if (!blue || !orange || !red || !mark)
        return false;
    drawBar(own);
    const int32_t phase = matchstate.phase;
    const bool setPiece = phase == 4 || phase == 5 || phase == 6 || phase == 9;
    const bool power = p->controller && (p->controller->command & 0x40);
    // The three-part bar starts only in one of the set-piece phases with the command bit down;
    // from then on held alone keeps it. Without a limit function the plain bar is drawn.
    if (pbarqueries.powerLimit && (held || (setPiece && power))) {
        held = 1;
        const int32_t attribute = p->view ? p->view->attributes[11] : 0;
        // Blue ends 10 below the engine's limit, orange covers those 10 and red takes the rest.
        // With powerLimit 80, limit is 70, so a power of 85 splits into 70, 10 and 5. A limit
        // below 10, or an attribute of 0, leaves no blue part.
        const int32_t limit = attribute ? std::max(pbarqueries.powerLimit(std::min(attribute, 15)), 10) - 10 : 0;
        setBarFill(blue, (float)std::min(q, limit));
        drawBar(*blue);
        // Each part starts where the one before ends, so x must be set before setBarFill, which
        // computes the corners from it. For 70, 10 and 5 of the 157 pixels from x 471, orange
        // starts at 580, red at 595 and the marker stands at 602.
        orange->x = rightEdge(*blue);
        setBarFill(orange, limit > q ? 0.0f : (float)std::min(q - limit, 10));
        drawBar(*orange);
        red->x = rightEdge(*orange);
        setBarFill(red, limit + 10 < q ? (float)(q - limit - 10) : 0.0f);
        drawBar(*red);
        mark->x = rightEdge(*red);
    } else {
        held = 0;
        setBarFill(blue, (float)q);
        drawBar(*blue);
        mark->x = rightEdge(*blue);
    }
    setBarFill(mark, 100.0f);
    drawBar(*mark);
    return true;
}

bool TacticsBar::init(const BarDescriptor& d, TextureBank* b, GameFont* f)
{
    if (!PlayerBarElement::init(d, b, f))
        return false;
    font = f;
    for (int i = 0; i < 3; ++i) {
        // Strings 25 to 27 are cut to 7 characters to fit PBAR_TEXTLEN with the end; a null string
        // becomes an empty text.
        const char* s = FCLG_getString(25 + i);
        snprintf(texts[i], sizeof texts[i], "%.7s", s ? s : "");
        WORLD_upperCase(texts[i]);
    }
    return true;
}

bool TacticsBar::update()
{
    // Kind 1 reads team 0 and kind 2 reads team 1.
    const TeamRecord& team = matchteams[(kind - 1) & 1];
    if (!playing() || team.tacticTicks == 0 || team.sheet.tacticFlag == 3)
        return true;
    drawBar(own);
    const uint32_t boxes[3] = {PBAR_id("tdef"), PBAR_id("tnrm"), PBAR_id("tatt")};
    const uint8_t s = team.sheet.sheets[team.sheet.currentSheet % 3].style;
    // Styles 3 and 4 select the first box, 2 the middle one, 0 and 1 the last. A higher style
    // gives -1: no highlight, and all three texts white.
    const int selected = s == 3 || s == 4 ? 0 : s == 2 ? 1 : s <= 1 ? 2 : -1;
    PlayerBar* light = sub(PBAR_id("hglt"));
    if (selected >= 0 && light) {
        if (const PlayerBar* box = sub(boxes[selected])) {
            // The one highlight bar is moved onto the selected box. setBarFill must follow,
            // because the quad keeps absolute corners, and the texts are drawn later so that they
            // lie on top.
            light->x = box->x, light->y = box->y, light->width = box->width, light->height = box->height;
            setBarFill(light, 100.0f);
            drawBar(*light);
        }
    }
    for (int i = 0; i < 3; ++i)
        if (const PlayerBar* box = sub(boxes[i]); box && font)
            font->drawTextInBox(box->x, box->y, box->width, box->height, texts[i], GFONT_CENTRE,
                                i == selected ? BLACK : WHITE, 1.0f, 1.0f);
    return true;
}

bool StaminaBar::init(const BarDescriptor& d, TextureBank* b, GameFont* f)
{
    font = f;
    return PlayerBarElement::init(d, b, f);
}

bool StaminaBar::update()
{
    int32_t s = 0;
    PlayerRecord* p = pbarqueries.ownerStamina ? pbarqueries.ownerStamina(&s) : nullptr;
    if (!p)
        return true;
    // The picture changes at 40 and 70. A value outside 0 to 100 keeps the picture of the last
    // draw, as own is not rebuilt between frames.
    if (s >= 0 && s < 40)
        setBarShape(&own, "sta1");
    else if (s >= 40 && s < 70)
        setBarShape(&own, "sta2");
    else if (s >= 70 && s <= 100)
        setBarShape(&own, "sta3");
    drawBar(own);
    // Both sub-bars of this kind have no shape and so no quad; drawBar skips them, and they serve
    // as text boxes below.
    for (int i = 0; i < subCount; ++i)
        drawBar(subs[i]);
    if (!font)
        return true;
    // One byte longer than the surname field, and the precision below stops at the field's size,
    // so a surname that fills it without a NUL is still read and ended correctly. sizeof does not
    // evaluate p->view, so a null view is fine here and gives an empty name.
    char name[sizeof p->view->surname + 1] = {};
    if (p->view)
        snprintf(name, sizeof name, "%.*s", (int)sizeof p->view->surname, p->view->surname);
    WORLD_upperCase(name);
    if (const PlayerBar* b = sub(PBAR_id("txnm")))
        font->drawTextInBox(b->x, b->y, b->width, b->height, name, GFONT_RIGHT, WHITE, 0.95f, 0.95f);
    char percent[16];
    snprintf(percent, sizeof percent, "%d%%", (int)s);
    if (const PlayerBar* b = sub(PBAR_id("txst")))
        font->drawTextInBox(b->x, b->y, b->width, b->height, percent, GFONT_CENTRE, BLACK, 0.95f, 0.95f);
    return true;
}

bool SprintBar::update()
{
    int32_t p = 0;
    // The returned player only tells whether there is something to show; the percentage comes back
    // in p.
    if (!pbarqueries.sprintPercent || !pbarqueries.sprintPercent(controller, &p))
        return true;
    p = std::max(p, 0);
    // With the energy switch off the bar stays full, whatever the query gave. A null energyOn
    // leaves the percentage as it is.
    if (pbarqueries.energyOn && !pbarqueries.energyOn())
        p = 100;
    PlayerBar *fill = sub(PBAR_id("inhl")), *mark = sub(PBAR_id("inbr"));
    if (!fill || !mark)
        return false;
    drawBar(own);
    setBarFill(fill, (float)p);
    // The marker sits at the end of the fill: for kind 5 at 50 percent, 37 of 74 pixels from x 275
    // put it at 312.
    mark->x = rightEdge(*fill);
    setBarFill(mark, 100.0f);
    drawBar(*fill);
    drawBar(*mark);
    return true;
}

} // namespace

const BarDescriptor& PBAR_descriptor(int32_t kind)
{
    // A kind out of range gets the empty row 4 instead of reading past the table.
    return DESCRIPTORS[kind >= 0 && kind < PBAR_KINDS ? kind : 4];
}

PlayerBarElement::~PlayerBarElement()
{
    freeBars();
}

void PlayerBarElement::freeBars()
{
    freeBar(own);
    for (int i = 0; subs && i < subCount; ++i)
        freeBar(subs[i]);
    MESH_free(subs);
    subCount = 0;
}

// Can be called again on a live element, since it first frees the bars it has. After a false
// return own may still hold its quad, which the destructor frees.
bool PlayerBarElement::init(const BarDescriptor& d, TextureBank* b, GameFont*)
{
    freeBars();
    kind = d.kind;
    bank = b;
    if (!makeBar(own, d.own, b))
        return false;
    int32_t n = 0;
    while (n < PBAR_SUBS && d.subs[n].id != END)
        ++n;
    if (n == 0)
        return true;
    if (!(subs = MESH_alloc<PlayerBar>(n, "player sub-bars")))
        return false;
    subCount = n;
    for (int32_t i = 0; i < n; ++i)
        if (!makeBar(subs[i], d.subs[i], b)) {
            // One failed sub-bar drops the whole list, and subCount goes back to 0 so that later
            // loops do not touch it.
            for (int32_t j = 0; j < n; ++j)
                freeBar(subs[j]);
            MESH_free(subs);
            subCount = 0;
            return false;
        }
    return true;
}

bool PlayerBarElement::update()
{
    drawBar(own);
    for (int32_t i = 0; i < subCount; ++i)
        drawBar(subs[i]);
    return true;
}

// A linear search over at most PBAR_SUBS bars; null when this element has no such id, so callers
// must test the result.
PlayerBar* PlayerBarElement::sub(uint32_t id)
{
    for (int32_t i = 0; i < subCount; ++i)
        if (subs[i].id == id)
            return &subs[i];
    return nullptr;
}

void PlayerBarElement::drawBar(const PlayerBar& b) const
{
    if (!b.quad)
        return;
    DTEX_select(bank ? bank->current : nullptr);
    GLIMRA_TABLE.drawquad(&b.quad[0], &b.quad[1], &b.quad[2], &b.quad[3]);
}

// Null for kind 4 or an unknown kind, and also when the arena is full. The element is still empty
// and needs init before update.
PlayerBarElement* PBAR_makeElement(int32_t kind)
{
    switch (kind) {
    case 0: return new (ARENA_NEW) ShotPowerBar;
    case 1:
    case 2: return new (ARENA_NEW) TacticsBar;
    case 3: return new (ARENA_NEW) StaminaBar;
    case 5:
    case 6:
    case 7:
    case 8: return new (ARENA_NEW) SprintBar;
    default: return nullptr;
    }
}

// Changes only position, depth and colour, so a partial fill squeezes the whole picture into the
// narrower quad instead of cutting it off. percent is not clamped: above 100 the quad runs past
// the bar's width.
void setBarFill(PlayerBar* bar, float percent)
{
    if (!bar->quad)
        return;
    const float x0 = (float)bar->x, y0 = (float)bar->y;
    const float x1 = x0 + (float)bar->width * 0.01f * percent, y1 = y0 + (float)bar->height;
    const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    for (int i = 0; i < 4; ++i) {
        R3DVertex& v = bar->quad[i];
        v.x = xs[i];
        v.y = ys[i];
        v.z = 1.0f;
        v.w = 1.0f;
        v.colour = WHITE;
        v.colour2 = 0;
    }
}

// Leaves the old texture corners in place and still returns true when the rectangle is empty or
// the bar has no quad.
bool setBarShape(PlayerBar* bar, const char* name)
{
    int32_t w = 0, h = 0, x = 0, y = 0;
    if (!bar->bank || !bar->bank->getRect(R3D_nameToCode(name), &w, &h, &x, &y))
        return false;
    if (w <= 0 || h <= 0 || !bar->quad)
        return true;
    // The corners are pulled in by half of a 1/256 step, so filtering does not reach neighbouring
    // pictures. For x 10 and w 20 they run from 10.5/256 to 29.5/256.
    constexpr float k = 1.0f / 256.0f, e = 1.0f / 512.0f;
    const float left = (float)x * k + e, right = (float)(x + w) * k - e;
    const float top = (float)y * k + e, bottom = (float)(y + h) * k - e;
    const float us[4] = {left, right, right, left}, vs[4] = {top, top, bottom, bottom};
    for (int i = 0; i < 4; ++i) {
        bar->quad[i].u = us[i];
        bar->quad[i].v = vs[i];
    }
    return true;
}

// Overwrites the pointers without freeing them, so it is for a new manager only; use PBAR_free on
// one in use.
void PBAR_init(PlayerBarManager* m)
{
    *m = PlayerBarManager{0, 0, {-1, -1, -1, -1}, nullptr, 0, nullptr};
}

// With freeBank false the bank pointer survives, which is what lets PBAR_rebuild make new elements
// without loading the file again.
void PBAR_free(PlayerBarManager* m, bool freeBank)
{
    for (int32_t i = 0; m->elements && i < m->elementCount; ++i)
        if (m->elements[i])
            ARENA_delete(m->elements[i]);
    MESH_free(m->elements);
    m->elementCount = 0;
    m->homeHumans = m->awayHumans = 0;
    for (int32_t& c : m->controllers)
        c = -1;
    if (freeBank && m->bank) {
        m->bank->free();
        ARENA_delete(m->bank);
        m->bank = nullptr;
    }
}

namespace {

// A null path means rebuild with the bank already held. A failure frees everything including that
// bank, so after a failed rebuild only PBAR_create can bring the bars back.
bool build(PlayerBarManager* m, GameFont* font, const char* path)
{
    const bool load = path != nullptr;
    PBAR_free(m, load);
    m->homeHumans = matchteams[0].humanCount;
    m->awayHumans = matchteams[1].humanCount;
    // Takes the first four controller records that have a player; unused places keep the -1 from
    // PBAR_free.
    for (int32_t r = 0, n = 0; r < MATCH_CONTROLLERS && n < 4; ++r)
        if (controllers[r].player)
            m->controllers[n++] = controllers[r].index;
    if (load) {
        m->bank = new (ARENA_NEW) TextureBank;
        if (!m->bank || !m->bank->load(path)) {
            PBAR_free(m, true);
            return false;
        }
    }
    const uint32_t humans = m->homeHumans + m->awayHumans;
    if (humans == 0)
        return true;
    const int32_t* list = LISTS[std::min(humans, 4u) - 1];
    // Four fixed elements and one sprint bar a human, at most four: two humans use six entries of
    // row 1. The zeros that pad the shorter rows lie beyond count and are not read.
    const int32_t count = 4 + (int32_t)std::min(humans, 4u);
    if (!(m->elements = MESH_alloc<PlayerBarElement*>(count, "player bars"))) {
        PBAR_free(m, true);
        return false;
    }
    for (int32_t i = 0, sprint = 0; i < count; ++i) {
        int32_t kind = list[i], controller = -1;
        if (kind == 4) {
            controller = m->controllers[sprint++];
            // The pad icon picks the sprint descriptor, 0 to 3 giving kinds 5 to 8. An icon of -1
            // gives 4, which makes no element and fails the build below.
            kind = 5 + CTRL_getpadicon(controller);
        }
        PlayerBarElement* e = kind == 4 ? nullptr : PBAR_makeElement(kind);
        // Stored and counted before init, so that PBAR_free also deletes an element whose init
        // fails.
        if (e)
            m->elements[m->elementCount++] = e;
        if (!e || !e->init(PBAR_descriptor(kind), m->bank, font)) {
            PBAR_free(m, true);
            return false;
        }
        e->controller = controller;
    }
    if (load)
        m->bank->build();
    return true;
}

} // namespace

bool PBAR_create(PlayerBarManager* m, GameFont* font, const char* path)
{
    return build(m, font, path ? path : PBAR_FILE);
}

bool PBAR_rebuild(PlayerBarManager* m, GameFont* font)
{
    return build(m, font, nullptr);
}

bool PBAR_draw(PlayerBarManager* m)
{
    const int32_t phase = matchstate.phase;
    // Outside play, in phase 8 and in phases above 9 nothing is drawn, and this counts as success.
    if (!playing() || phase == 8 || phase > 9 || !m->bank || !m->elements || m->elementCount == 0)
        return true;
    for (int32_t i = 0; i < m->elementCount; ++i)
        if (!m->elements[i]->update())
            return false;
    return true;
}

PlayerBars* PBAR_new(GameFont* font)
{
    PlayerBars* p = new (ARENA_NEW) PlayerBars;
    if (!p)
        return nullptr;
    PBAR_init(p);
    // The result is not passed on: after a failed create the manager is empty, so the caller still
    // gets a valid block that draws nothing.
    PBAR_create(p, font);
    return p;
}

void PBAR_delete(PlayerBars* p)
{
    if (!p)
        return;
    PBAR_free(p, true);
    ARENA_delete(p);
}

void PBAR_drawBars(PlayerBars* p)
{
    if (p)
        PBAR_draw(p);
}

void PBAR_rebuildBars(PlayerBars* p, GameFont* font)
{
    if (p)
        PBAR_rebuild(p, font);
}
