// Popup kinds, their styles and element lists, and composing a picture.
#include "scene/overlay/popkind.h"

#include <new>

#include "match/ref.h"
#include "scene/overlay/igpopup.h"
#include "scene/overlay/popelem.h"
#include "scene/textures/texbank.h"
#include "system/arena.h"
#include "win/drawshp.h"
#include "win/window.h"

// Maps a message type to a popup kind, and a kind to a layout and a list of elements, then draws
// the result. The style in KINDS picks a row of popupstyles, whose rectangles pair with the
// element list by position. init must come before compose: it finds the shapes and builds the
// elements once, and compose redraws them for each message into the caller's window. After a
// failed init a popup still composes, as an empty panel. The shoot-out and forfeit classes run the
// base version first, then add their pictures from window row 92 down.
const PopupStyle popupstyles[POPUP_STYLES] = {
    {3, {{6, 6, 236, 20}, {6, 36, 236, 20}, {6, 66, 236, 20}}},
    {5, {{6, 6, 26, 20}, {32, 6, 210, 20}, {6, 36, 26, 20}, {32, 36, 210, 20}, {6, 66, 236, 20}}},
    {5, {{6, 6, 236, 20}, {6, 36, 236, 20}, {6, 66, 143, 20}, {149, 66, 75, 20}, {224, 66, 18, 20}}},
    {5, {{6, 7, 30, 18}, {32, 7, 209, 18}, {6, 37, 30, 18}, {32, 37, 209, 18}, {6, 67, 311, 18}}},
};

namespace {

struct KindEntry {
    int32_t type;
    int32_t style;
    int32_t elements[POPUP_MAXELEMENTS + 1];   // ended by -1
};

// The row number is the kind, so POPUP_SHOOTOUT and POPUP_FORFEIT must match the positions of
// their rows, 11 and 19. A list needs as many entries before the -1 as its style has rectangles,
// or init refuses it: style 2 has five, so {31, 32, 15, 42, 1} puts texts 31 and 32 on the full
// rows and icon 1 in the 18-wide box.
const KindEntry KINDS[POPUP_KINDS] = {
    {IGPOPUP_TYPE_SUBOFF, 2, {31, 32, 15, 42, 1, -1}},
    {IGPOPUP_TYPE_SUBON, 2, {31, 32, 16, 42, 0, -1}},
    {IGPOPUP_TYPE_CARDYELLOW, 2, {31, 32, 14, 42, 6, -1}},
    {IGPOPUP_TYPE_CARDRED, 2, {31, 32, 21, 42, 7, -1}},
    {IGPOPUP_TYPE_FIRSTGOAL, 0, {31, 32, 19, -1}},
    {IGPOPUP_TYPE_SECONDGOAL, 0, {31, 32, 20, -1}},
    {IGPOPUP_TYPE_HATTRICKHERO, 0, {31, 32, 10, -1}},
    {IGPOPUP_TYPE_EQUALIZER, 2, {31, 32, 24, 42, 3, -1}},
    {IGPOPUP_TYPE_GOLDENGOAL, 2, {31, 32, 12, 42, 5, -1}},
    {IGPOPUP_TYPE_OWNGOAL, 2, {31, 32, 18, 42, 4, -1}},
    {IGPOPUP_TYPE_SCORCHER, 2, {31, 32, 25, 42, 5, -1}},
    {IGPOPUP_TYPE_SHOOTOUTSCORE, 3, {33, 29, 34, 30, 26, -1}},
    {IGPOPUP_TYPE_CORNERSWON, 1, {37, 29, 38, 30, 9, -1}},
    {IGPOPUP_TYPE_INJURY, 2, {31, 32, 11, 42, 2, -1}},
    {IGPOPUP_TYPE_MANOFTHEMATCH, 0, {31, 32, 13, -1}},
    {IGPOPUP_TYPE_OFFSIDE, 0, {31, 32, 23, -1}},
    {IGPOPUP_TYPE_POSSESSION, 1, {35, 29, 36, 30, 22, -1}},
    {IGPOPUP_TYPE_SHOTSONTARGET, 1, {39, 29, 40, 30, 17, -1}},
    {IGPOPUP_TYPE_CLEANSHEET, 0, {31, 32, 8, -1}},
    {IGPOPUP_TYPE_FORFEIT, 1, {33, 29, 34, 30, 27, -1}},
};

// Second rows of the window: the intro strips, the kick marks or the panel.
constexpr int32_t LOWERROW = 92;
constexpr int32_t MARKROWS[2] = {100, 130};
constexpr int32_t MARKCOLUMNS[5] = {2, 17, 32, 47, 62};

// The forfeit panel: its elements, and its strip on the screen and in the window.
constexpr int32_t FORFEITKINDS[ForfeitPopup::EXTRAS] = {43, 44, 45};
constexpr PopupRect FORFEITRECTS[ForfeitPopup::EXTRAS] = {{6, 99, 235, 27}, {6, 126, 235, 27}, {6, 153, 235, 27}};
constexpr float PANEL_X0 = 385, PANEL_X1 = 633, PANEL_Y0 = 379, PANEL_Y1 = 472;
constexpr float PANEL_U0 = 0, PANEL_U1 = 0.96875f, PANEL_V0 = 0.359375f, PANEL_V1 = 0.72265625f;

SHAPEHDR* find(TextureBank* bank, const char* name)
{
    return bank ? bank->shapeAt(bank->indexOf(name)) : nullptr;
}

R3DVertex corner(float x, float y, float u, float v)
{
    return R3DVertex{x, y, 1.0f, 1.0f, 0xFFFFFFFFu, 0, u, v};
}

// The message's texts into the elements that show one, then every element
// drawn; stops at the first that cannot be.
bool drawElements(PopupElement* const* elements, int32_t count, WIND* window, const IgPopupMessage& m)
{
    for (int32_t i = 0; i < count; ++i) {
        PopupElement* e = elements[i];
        if (!e)
            continue;
        // Only kinds above 28 change with the message; captions keep their text.
        if (!e->isShape() && e->elementKind > POPELEM_NONE) {
            char text[POPELEM_TEXTLEN];
            POPELEM_messageText(e->elementKind, m, text);
            e->setText(text);
        }
        if (!e->draw(window))
            return false;
    }
    return true;
}

} // namespace

// The initialisers read the argument because kind_ is set last, in declaration order. A kind out
// of range gets style -1 and no list, which init rejects.
Popup::Popup(int32_t kind)
    : style(POPKIND_style(kind)), elementKinds(kind >= 0 && kind < POPUP_KINDS ? KINDS[kind].elements : nullptr),
      kind_(kind)
{
}

Popup::~Popup()
{
    freeElements();
}

int32_t Popup::type() const
{
    return POPKIND_type(kind_);
}

// Leaves a null array and a count of 0, so it can be called again and compose finds nothing to
// draw.
void Popup::freeElements()
{
    if (elements) {
        for (int32_t i = 0; i < elementCount; ++i)
            POPELEM_free(elements[i]);
        ARENA_free(elements);
    }
    elements = nullptr;
    elementCount = 0;
}

bool Popup::init(FONTOBJ* font, TextureBank* bank)
{
    freeElements();
    background = find(bank, "pbgd");
    if (!background || !elementKinds || style < 0)
        return false;
    int32_t n = 0;
    // The bound keeps the scan inside the six entries; a list without its -1 would count 6 and
    // fail the test against the style.
    while (n <= POPUP_MAXELEMENTS && elementKinds[n] != -1)
        ++n;
    const PopupStyle& s = popupstyles[style];
    if (n != s.count) {
        background = nullptr;
        return false;
    }
    elements = static_cast<PopupElement**>(ARENA_alloc((uint32_t)(n * sizeof(PopupElement*)), "popup elements", __FILE__));
    if (!elements) {
        background = nullptr;
        return false;
    }
    elementCount = n;
    // Nulled before any is built, because a failure half way makes freeElements walk all
    // elementCount slots.
    for (int32_t i = 0; i < n; ++i)
        elements[i] = nullptr;
    const PopupContext context{font, bank};
    for (int32_t i = 0; i < n; ++i) {
        const PopupRect& r = s.rects[i];
        elements[i] = POPELEM_create(elementKinds[i]);
        if (!elements[i] || !elements[i]->init(r.x, r.y, r.width, r.height, elementKinds[i], context)) {
            freeElements();
            background = nullptr;
            return false;
        }
    }
    return true;
}

bool Popup::compose(WIND* window, const IgPopupMessage& m)
{
    setwindow(window);
    // A popup without its pictures shows an empty panel.
    if (background)
        drawshape(background, 0, 0);
    else
        fillwindow(0);
    return drawElements(elements, elementCount, window, m);
}

// All or nothing: when one of the three extra shapes is missing, the base elements and background
// are given up too.
bool ShootoutPopup::init(FONTOBJ* font, TextureBank* bank)
{
    column = scored = missed = nullptr;
    if (!Popup::init(font, bank))
        return false;
    column = find(bank, "bgd2");
    scored = find(bank, "phit");
    missed = find(bank, "pmis");
    if (column && scored && missed)
        return true;
    column = scored = missed = nullptr;
    freeElements();
    background = nullptr;
    return false;
}

bool ShootoutPopup::compose(WIND* window, const IgPopupMessage& m)
{
    bool ok = Popup::compose(window, m);
    if (!ok || !column)
        return ok;
    drawshape(column, 0, LOWERROW);
    for (int team = 0; team < 2; ++team)
        for (int kick = 0; kick < 5; ++kick) {
            // Any other mark value draws nothing over the column. Team 1, kick 2 lands at x 32, y
            // 130.
            uint32_t mark = shootoutrecord.marks[team][kick];
            SHAPEHDR* s = mark == SHOT_SCORED ? scored : mark == SHOT_MISSED ? missed : nullptr;
            if (s)
                drawshape(s, MARKCOLUMNS[kick], MARKROWS[team]);
        }
    return true;
}

// Frees the extras only; the base destructor runs next and frees the elements.
ForfeitPopup::~ForfeitPopup()
{
    freeExtras();
}

void ForfeitPopup::freeExtras()
{
    for (PopupElement*& e : extras) {
        POPELEM_free(e);
        e = nullptr;
    }
}

bool ForfeitPopup::init(FONTOBJ* font, TextureBank* bank)
{
    // Cleared ahead of the base init, so that if it fails extraStrip returns null.
    freeExtras();
    panel = nullptr;
    if (!Popup::init(font, bank))
        return false;
    const PopupContext context{font, bank};
    for (int i = 0; i < EXTRAS; ++i) {
        const PopupRect& r = FORFEITRECTS[i];
        extras[i] = POPELEM_create(FORFEITKINDS[i]);
        if (!extras[i] || !extras[i]->init(r.x, r.y, r.width, r.height, FORFEITKINDS[i], context))
            break;
    }
    panel = find(bank, "forf");
    if (panel && extras[EXTRAS - 1])
        return true;
    panel = nullptr;
    freeExtras();
    freeElements();
    background = nullptr;
    return false;
}

bool ForfeitPopup::compose(WIND* window, const IgPopupMessage& m)
{
    bool ok = Popup::compose(window, m);
    if (!ok || !panel)
        return ok;
    // Drawn before the extras, whose texts it would otherwise cover.
    drawshape(panel, 0, LOWERROW);
    // Clockwise from the top left. In a window 256 pixels square the coordinates span 248 columns
    // and rows 92 to 185, the same 248 by 93 as on the screen, so the panel is not scaled.
    strip[0] = corner(PANEL_X0, PANEL_Y0, PANEL_U0, PANEL_V0);
    strip[1] = corner(PANEL_X1, PANEL_Y0, PANEL_U1, PANEL_V0);
    strip[2] = corner(PANEL_X1, PANEL_Y1, PANEL_U1, PANEL_V1);
    strip[3] = corner(PANEL_X0, PANEL_Y1, PANEL_U0, PANEL_V1);
    return drawElements(extras, EXTRAS, window, m);
}

Popup* POPKIND_create(int32_t kind)
{
    if (kind < 0 || kind >= POPUP_KINDS)
        return nullptr;
    // These two kinds add pictures of their own and so need their own classes.
    if (kind == POPUP_SHOOTOUT)
        return new (ARENA_NEW) ShootoutPopup();
    if (kind == POPUP_FORFEIT)
        return new (ARENA_NEW) ForfeitPopup();
    return new (ARENA_NEW) Popup(kind);
}

void POPKIND_free(Popup* popup)
{
    ARENA_delete(popup);
}

int32_t POPKIND_style(int32_t kind)
{
    return kind >= 0 && kind < POPUP_KINDS ? KINDS[kind].style : -1;
}

int32_t POPKIND_type(int32_t kind)
{
    return kind >= 0 && kind < POPUP_KINDS ? KINDS[kind].type : -1;
}

// Searches the table from the top, so a type listed twice would give the lower kind.
int32_t POPKIND_ofType(int32_t type)
{
    for (int32_t k = 0; k < POPUP_KINDS; ++k)
        if (KINDS[k].type == type)
            return k;
    return -1;
}
