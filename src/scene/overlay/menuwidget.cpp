/*
 * Makes and draws the single pieces of a menu page: pictures, pulsing buttons, a turning emblem
 * and texts. init turns a layout record into frame rectangles, found by name in the texture banks,
 * and into a screen quad; it must come before the other calls. The state then picks one of three
 * frame sets, animate moves the frame on, and draw sends the quad through drawShape. The quad is
 * shared working data: setPosition, setFillPercent and setUV all write to it, so a later call can
 * undo an earlier one.
 */
#include "scene/overlay/menuwidget.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "7limra/inithal.h"
#include "cmn/fvec.h"
#include "database/fclg.h"
#include "scene/overlay/gamefont.h"
#include "scene/overlay/popelem.h"
#include "scene/pipeline/r3dclip.h"
#include "scene/textures/texbank.h"
#include "system/arena.h"
#include "system/session.h"

namespace {

constexpr float QUAD_W = 0.9f;
constexpr int BUTTON_LOOP = 12;      // frames of a pulsing button's repeating part
constexpr int BUTTON_INSET = 5;

// A bank entry's rectangle on its 256-pixel page.
MenuRect pageRect(const TextureBank* bank, int32_t index)
{
    // A missing entry gives an empty rectangle. Right and bottom lie one past the last pixel.
    const SHAPEHDR* s = bank->shapeAt(index);
    if (!s)
        return MenuRect{};
    int32_t x, y;
    shapegetposition(s, &x, &y);
    return MenuRect{x, y, x + s->width, y + s->height};
}

// The first of the banks holding the name: its index, and the entry's.
int32_t findShape(TextureBank** banks, int32_t bankCount, const char* name, int32_t* entry)
{
    for (int32_t b = 0; b < bankCount; ++b) {
        if (!banks[b])
            continue;
        const int32_t i = banks[b]->indexOf(name);
        if (i >= 0) {
            *entry = i;
            return b;
        }
    }
    return -1;
}

// The name of a layout record's frames, at most four characters.
void frameName(const MenuLayoutFrames& f, char out[5])
{
    // Layout names carry no terminator when all four characters are used, so one is added here.
    memcpy(out, f.name, 4);
    out[4] = 0;
}

} // namespace

MenuWidget::~MenuWidget()
{
    for (MenuFrameSlot& s : frames) {
        ARENA_free(s.rects);
        s.rects = nullptr;
    }
}

// May be run again on the same widget: the old rectangles are freed before new ones are made.
// Returns false only when memory runs out; a picture that isn't found leaves its frames in place
// with empty rectangles.
bool MenuWidget::init(const MenuLayoutItem& item, GameFont*, TextureBank** b, int32_t count)
{
    id = item.id;
    kind = item.kind;
    x = item.x;
    y = item.y;
    width = item.width;
    height = item.height;
    animMode = item.animMode;
    greyed = false;
    state = 0;
    frame = 0;
    mirror = item.mirror != 0;
    banks = b;
    // Without banks the count is forced to 0, so the search never touches the null array.
    bankCount = banks ? count : 0;
    for (int s = 0; s < 3; ++s) {
        MenuFrameSlot& slot = frames[s];
        ARENA_free(slot.rects);
        slot = MenuFrameSlot{};
        const int32_t n = item.frames[s].count;
        if (n <= 0)
            continue;
        slot.rects = static_cast<MenuRect*>(ARENA_alloc((uint32_t)(n * sizeof(MenuRect)), "menuw", __FILE__));
        if (!slot.rects)
            return false;
        memset(slot.rects, 0, (size_t)n * sizeof(MenuRect));
        slot.count = n;
        char name[5];
        frameName(item.frames[s], name);
        int32_t entry = 0;
        const int32_t bank = findShape(banks, bankCount, name, &entry);
        if (bank < 0)
            continue;
        slot.bank = bank;
        const int32_t entries = banks[bank]->count();
        // Frames are successive entries from the named one and wrap at the end of the bank.
        // Starting at entry 3 of 10, frame 8 uses entry 11 % 10 = 1.
        for (int32_t f = 0; f < n; ++f)
            slot.rects[f] = pageRect(banks[bank], (entry + f) % entries);
    }
    for (R3DVertex& v : quad) {
        v.z = 0.0f;
        v.w = QUAD_W;
        v.colour = MENUW_WHITE;
        v.colour2 = 0;
    }
    // Builds the corners from the position and size stored above, so it can't come earlier.
    setPosition(x, y);
    setUV(0, 0);
    return true;
}

// Writes the texture corners, clockwise from the top left, and pulls each edge in by MENUW_INSET
// so that neighbouring pictures on the page don't bleed in. Mirroring swaps left and right only. A
// state or frame out of range keeps the old corners.
void MenuWidget::setUV(int32_t s, int32_t f)
{
    if (s < 0 || s > 2 || f < 0 || f >= frames[s].count)
        return;
    const MenuRect& r = frames[s].rects[f];
    float u0 = (float)r.left * MENUW_TEXEL + MENUW_INSET, u1 = (float)r.right * MENUW_TEXEL - MENUW_INSET;
    const float v0 = (float)r.top * MENUW_TEXEL + MENUW_INSET, v1 = (float)r.bottom * MENUW_TEXEL - MENUW_INSET;
    if (mirror) {
        const float t = u0;
        u0 = u1;
        u1 = t;
    }
    quad[0].u = u0, quad[0].v = v0;
    quad[1].u = u1, quad[1].v = v0;
    quad[2].u = u1, quad[2].v = v1;
    quad[3].u = u0, quad[3].v = v1;
}

bool MenuWidget::drawShape()
{
    if (!banks || bankCount <= 0)
        return false;
    // A state without frames is not an error: nothing is drawn and the result is still true. False
    // is kept for a widget without banks.
    if (state < 0 || state > 2 || frames[state].count == 0)
        return true;
    int32_t b = frames[state].bank;
    TextureBank* bank = banks[b];
    if (bank && frame >= bank->count()) {
        // Long animations run on into the following banks, four frames a bank.
        b += frame / 4;
        // With a bank of four entries, frame 9 moves two banks on. Past the last bank nothing is
        // drawn.
        if (b >= bankCount)
            return true;
        bank = banks[b];
    }
    if (!bank)
        return true;
    DTEX_select(bank->current);
    setUV(state, frame);
    R3D_drawQuad(&quad[0], &quad[1], &quad[2], &quad[3]);
    return true;
}

bool MenuWidget::draw()
{
    return drawShape();
}

// Moves the highlight on by a frame and returns true if it did. The gate makes the first call
// after MenuShape::setState do nothing, so frame 0 is seen; later calls each advance.
bool MenuWidget::animate()
{
    if (state != MENUW_HIGHLIGHT || !banks || bankCount <= 0 || frames[MENUW_HIGHLIGHT].count == 0 || !animGate) {
        animGate = !animGate;
        return false;
    }
    const int32_t last = frames[MENUW_HIGHLIGHT].count - 1;
    if (animating) {
        frame = frame >= last ? 0 : frame + 1;
        // A play-once animation stops on its last frame and is held there by the branch below;
        // eleven frames run up to frame 10.
        if (animMode == MENUW_ONCE && frame == last)
            animating = false;
    } else {
        frame = last;
    }
    return true;
}

// Always rebuilds the quad at full size, so a fill percentage has to be set again afterwards.
void MenuWidget::setPosition(int32_t nx, int32_t ny)
{
    x = nx;
    y = ny;
    const float l = (float)x, t = (float)y, r = (float)(x + width), b = (float)(y + height);
    quad[0].x = l, quad[0].y = t;
    quad[1].x = r, quad[1].y = t;
    quad[2].x = r, quad[2].y = b;
    quad[3].x = l, quad[3].y = b;
}

// The quad keeps its old size until setPosition is called.
void MenuWidget::setSize(int32_t w, int32_t h)
{
    width = w;
    height = h;
}

// Shapes have no words, so text sent to one is dropped; MenuText has its own version.
void MenuWidget::setText(const char*) {}

// Changes the rectangle only. The slot keeps its bank, so the new picture must be in the same bank
// as the one it replaces. An unknown name leaves the old picture.
void MenuWidget::setFrameShape(const char* name, int32_t slot, int32_t f)
{
    if (slot < 0 || slot > 2 || f < 0 || f >= frames[slot].count || !banks)
        return;
    int32_t entry = 0;
    const int32_t b = findShape(banks, bankCount, name, &entry);
    if (b >= 0)
        frames[slot].rects[f] = pageRect(banks[b], entry);
}

void MenuWidget::setState(int32_t s)
{
    state = s;
}

// Moves the two right corners and leaves the texture corners alone, so the picture is squeezed,
// not cropped. A width of 216 at 25 percent becomes 54.
void MenuWidget::setFillPercent(float p)
{
    const float r = quad[0].x + (float)width * 0.01f * p;
    quad[1].x = r;
    quad[2].x = r;
}

// Has an effect on texts only. A colour of 0 takes the override away again.
void MenuWidget::setColourOverride(uint32_t colour)
{
    if (auto* t = dynamic_cast<MenuText*>(this))
        t->colourOverride = colour;
}

void MenuWidget::setAlignment(int32_t a)
{
    if (auto* t = dynamic_cast<MenuText*>(this))
        t->alignment = a;
}

void MenuShape::setState(int32_t s)
{
    state = s;
    animating = true;
    frame = 0;
    animGate = false;
    setUV(s, 0);
}

bool MenuButton::init(const MenuLayoutItem& item, GameFont* font, TextureBank** b, int32_t count)
{
    if (!MenuWidget::init(item, font, b, count))
        return false;
    memcpy(overlay, quad, sizeof overlay);
    if (frames[MENUW_PRESSED].count > 0) {
        // setUV can only write to the quad, so the quad is lent to it for the overlay's corners
        // and then restored.
        const R3DVertex saved[4] = {quad[0], quad[1], quad[2], quad[3]};
        setUV(MENUW_PRESSED, 0);
        for (int i = 0; i < 4; ++i) {
            overlay[i].u = quad[i].u;
            overlay[i].v = quad[i].v;
        }
        memcpy(quad, saved, sizeof quad);
    }
    loopFrame = 0;
    inset = BUTTON_INSET;
    // Six steps reach from an edge to the centre, so the starting inset of 5 leaves a small
    // overlay in the middle.
    stepX = (float)width * 0.5f / 6.0f;
    stepY = (float)height * 0.5f / 6.0f;
    return true;
}

void MenuButton::placeOverlay()
{
    const float dx = (float)inset * stepX, dy = (float)inset * stepY;
    overlay[0].x = quad[0].x + dx, overlay[0].y = quad[0].y + dy;
    overlay[1].x = quad[1].x - dx, overlay[1].y = quad[1].y + dy;
    overlay[2].x = quad[2].x - dx, overlay[2].y = quad[2].y - dy;
    overlay[3].x = quad[3].x + dx, overlay[3].y = quad[3].y - dy;
}

// Once the frame reaches count - 12, the animation repeats from there and the overlay pulses with
// it. With 17 frames, frames 5 to 11 place the overlay at insets 5 down to -1, a step beyond the
// button's edge, and 12 to 16 bring it back from 0 to 4. A button needs more than twelve highlight
// frames for this to start.
bool MenuButton::animate()
{
    if (!MenuWidget::animate())
        return false;
    const int32_t t = frames[state].count - BUTTON_LOOP;
    if (frame == t)
        loopFrame = t;
    if (frame == 0 && loopFrame)
        frame = loopFrame;
    if (loopFrame) {
        placeOverlay();
        if (frame < loopFrame + 6)
            --inset;
        else
            ++inset;
    }
    return true;
}

bool MenuButton::draw()
{
    // The overlay goes first, so the button's own picture lies on top of it.
    if (loopFrame && banks && bankCount > 0 && frames[MENUW_PRESSED].count > 0) {
        const int32_t b = frames[MENUW_PRESSED].bank;
        if (b < bankCount && banks[b])
            DTEX_select(banks[b]->current);
        if (GLIMRA_TABLE.drawquad)
            GLIMRA_TABLE.drawquad(&overlay[0], &overlay[1], &overlay[2], &overlay[3]);
    }
    return drawShape();
}

void MenuButton::setState(int32_t s)
{
    MenuShape::setState(s);
    // Ends the pulse; the overlay stays away until the highlight has reached its repeating part
    // again.
    loopFrame = 0;
    inset = BUTTON_INSET;
    placeOverlay();
}

bool MenuEmblem::init(const MenuLayoutItem& item, GameFont* font, TextureBank** b, int32_t count)
{
    if (!MenuWidget::init(item, font, b, count))
        return false;
    // Centre and corner offsets are fixed here and draw() works from them, so moving the emblem
    // later has no lasting effect.
    centreX = (float)x + (float)width * 0.5f;
    centreY = (float)y + (float)height * 0.5f;
    for (int i = 0; i < 4; ++i) {
        relative[i][0] = quad[i].x - centreX;
        relative[i][1] = quad[i].y - centreY;
    }
    angle = 0.0f;
    return true;
}

bool MenuEmblem::draw()
{
    float m[9];
    zrotmatrix(m, angle);
    // Turns the original offsets and not the last result, so rounding errors can't build up over
    // many frames.
    for (int i = 0; i < 4; ++i) {
        const float rx = relative[i][0], ry = relative[i][1];
        quad[i].x = rx * m[0] + ry * m[3] + centreX;
        quad[i].y = rx * m[1] + ry * m[4] + centreY;
    }
    const bool ok = drawShape();
    angle -= MENUW_stepAmount() * 0.25f;
    return ok;
}

bool MenuText::init(const MenuLayoutItem& item, GameFont* f, TextureBank** b, int32_t count)
{
    if (!MenuWidget::init(item, f, b, count))
        return false;
    font = f;
    // Id 0 marks a text that code fills in later; an id without words shows as invalid, so both
    // stand out on screen.
    const char* s = item.textId ? FCLG_getString(item.textId) : "ZERO TEXT ID";
    if (!s || !*s)
        s = "Invalid Text Id";
    setText(s);
    memcpy(textColour, item.textColour, sizeof textColour);
    colourOverride = 0;
    alignment = 0;
    return true;
}

bool MenuText::draw()
{
    // The backing picture first, then the words over it. Without a font only the picture is drawn.
    const bool ok = drawShape();
    if (font)
        font->drawTextInBox(x, y, width, height, text, alignment, MENUW_textColour(*this), 1.0f, 1.0f);
    return ok;
}

void MenuText::setText(const char* s)
{
    // Cut to the buffer's size, with null taken as empty. The "%s" keeps percent signs in the
    // words, as in "57%", from being read as formats.
    snprintf(text, sizeof text, "%s", s ? s : "");
    POPELEM_upper(text);
}

uint32_t MENUW_textColour(const MenuText& t)
{
    // The override beats the state's colour, and a state outside 0 to 2 falls back to white.
    if (t.colourOverride)
        return t.colourOverride;
    return t.state >= 0 && t.state <= 2 ? t.textColour[t.state] : MENUW_WHITE;
}

// The caller owns the widget, must call init before using it and gives it back through MENUW_free.
// An unknown kind gives null.
MenuWidget* MENUW_create(int32_t kind)
{
    switch (kind) {
    case MENUW_SHAPE:
        return new (ARENA_NEW) MenuShape();
    case MENUW_BUTTON:
        return new (ARENA_NEW) MenuButton();
    case MENUW_EMBLEM:
        return new (ARENA_NEW) MenuEmblem();
    case MENUW_TEXT:
        return new (ARENA_NEW) MenuText();
    default:
        return nullptr;
    }
}

void MENUW_free(MenuWidget* w)
{
    ARENA_delete(w);
}

float MENUW_stepAmount()
{
    // Scales with sessionstate.remainder, so movement follows time and not the number of draws: a
    // remainder of 30000 gives 0.01.
    return (float)sessionstate.remainder * 3.3333334e-05f * 0.01f;
}
