// The popup manager: loading, the picture of a message, the strips' corners
// and the state machine that opens, shows and closes them.
#include "scene/overlay/popup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "7limra/inithal.h"
#include "cmn/createw.h"
#include "cmn/shape.h"
#include "font/fontobj.h"
#include "scene/overlay/igpopup.h"
#include "scene/overlay/popkind.h"
#include "scene/textures/dtexture.h"
#include "scene/textures/texbank.h"
#include "system/arena.h"
#include "system/gamefile.h"
#include "system/gfxwin.h"
#include "system/settings.h"
#include "win/drawshp.h"
#include "win/window.h"

// Shows queued match messages one at a time on strips that roll open, stay and roll shut.
// POPUP_create loads the font and banks first, because the popups need both and the image needs
// bank 0. POPUP_update drives the state machine: an idle image takes the current message, has its
// popup composed into a window and uploads that to the texture, and later steps only move the
// strips' corners. POPUP_draw sends those corners out as quads and changes no state. shownKind, -1
// when nothing is on screen, is shared by them and decides whether the intro plays.
int32_t PresentationLineFlag = 0;

namespace {

const char FONTFILE[] = "artingame\\popups\\QRM15.ffn";
const char* const BANKFILES[POPUP_BANKS] = {
    "artingame\\popups\\popshp1.fsh", "artingame\\popups\\popshp2.fsh", "artingame\\popups\\popshp3.fsh",
    "artingame\\popups\\popshp4.fsh", "artingame\\popups\\popshp5.fsh",
};
const char TEXTURENAME[] = "PopupTexture";
const char* const INTROSTRIPS[3] = {"pre1", "pre2", "pre3"};
constexpr int32_t INTROROWS[3] = {92, 122, 152};
constexpr int32_t COLUMNSTYLE = 3;   // the shoot-out's: a right-hand column of strips

// Strip rows on the screen.
constexpr float STRIPTOP[3] = {379, 409, 439};
constexpr float STRIPBOTTOM[3] = {409, 439, 471};
constexpr float STRIPCENTRE[3] = {394, 424, 454};
constexpr float LEFT = 5;
constexpr float COLUMNLEFT = 247, COLUMNRIGHT = 331;
// Ten steps of 1.5 cover the 15 from a centre line to an edge: 394 - 15 = 379 and 394 + 15 = 409.
// The third strip reaches only 469 this way; POPUP_setGeometry then puts it at 471.
constexpr float ROLL = 1.5f;   // y a step moves each edge

// Texture coordinates: the content in window rows 0..92, the intro strips
// (or the shoot-out column) below them.
constexpr float U0 = 0.001953125f, U1 = 0.966796875f, U1COLUMNSTYLE = 0.943359375f, U1COLUMN = 0.326171875f;
// For a window 256 pixels high the first value is row 92.5, half a texel inside the strip that
// INTROROWS puts at 92.
constexpr float INTROV[3][2] = {{0.361328125f, 0.478515625f}, {0.478515625f, 0.595703125f}, {0.595703125f, 0.71875f}};
constexpr float CONTENTV[3][2] = {{0.001953125f, 0.119140625f}, {0.119140625f, 0.236328125f}, {0.236328125f, 0.359375f}};

enum Corner { TL = 0, TR = 1, BR = 2, BL = 3 };

float stripWidth(int32_t style)
{
    return style == COLUMNSTYLE ? 242.0f : 248.0f;
}

// A 28th of the width, the sideways shift of a corner over a whole roll: 248 gives about 8.86.
float rollWidth(int32_t style)
{
    return stripWidth(style) * 0.035714287f;
}

// The states whose strips begin at full height. Closing is one of them, since its roll starts from
// the open strip.
bool fullState(int32_t state)
{
    return state == POPUP_INTROSHOWING || state == POPUP_INTROCLOSING || state == POPUP_SHOWING ||
           state == POPUP_CLOSING;
}

void setStrip(R3DVertex* v, const float x[4], float top, float bottom, float u0, float u1, const float* rows)
{
    const float y[4] = {top, top, bottom, bottom};
    const float u[4] = {u0, u1, u1, u0};
    const float vv[4] = {rows[0], rows[0], rows[1], rows[1]};
    for (int c = 0; c < 4; ++c) {
        v[c].x = x[c];
        v[c].y = y[c];
        v[c].u = u[c];
        v[c].v = vv[c];
    }
}

// The file's failure, named, and no popups for this match.
bool cannotLoad(const char* file)
{
    printf("popups: cannot load %s\n", file);
    fflush(stdout);
    return false;
}

bool loadFont(PopupManager* m)
{
    uint32_t size = 0;
    void* file = FILE_LoadSized(FONTFILE, 0, &size);
    if (!file)
        return cannotLoad(FONTFILE);
    shapeimageadd(file, size);
    FONTOBJ* font = FONTcreate(file);
    m->font = font ? new (ARENA_NEW) PopupFont{font, file} : nullptr;
    if (m->font)
        return true;
    // Undone in reverse: the font, its image registration, then the file's memory.
    if (font)
        FONTfree(font);
    shapeimageremove(file);
    ARENA_free(file);
    return cannotLoad(FONTFILE);
}

bool loadBanks(PopupManager* m)
{
    m->banks = static_cast<TextureBank**>(ARENA_alloc(POPUP_BANKS * sizeof(TextureBank*), "popup banks", __FILE__));
    if (!m->banks)
        return false;
    // Cleared at once, so that POPUP_destroy can tell loaded banks from empty slots after a
    // failure.
    memset(m->banks, 0, POPUP_BANKS * sizeof(TextureBank*));
    for (int i = 0; i < POPUP_BANKS; ++i) {
        m->banks[i] = new (ARENA_NEW) TextureBank();
        if (!m->banks[i] || !m->banks[i]->load(BANKFILES[i]))
            return cannotLoad(BANKFILES[i]);
    }
    return true;
}

bool makePopups(PopupManager* m)
{
    m->popups = static_cast<Popup**>(ARENA_alloc(POPUP_KINDS * sizeof(Popup*), "popups", __FILE__));
    if (!m->popups)
        return false;
    memset(m->popups, 0, POPUP_KINDS * sizeof(Popup*));
    for (int32_t k = 0; k < POPUP_KINDS; ++k) {
        // Bank 0 holds the intro strips, so style s draws from bank s + 1: the shoot-out's style 3
        // uses bank 4.
        m->popups[k] = POPKIND_create(k);
        if (!m->popups[k])
            return false;
        // A popup whose pictures are missing stays, empty.
        m->popups[k]->init(m->font->font, m->banks[m->popups[k]->style + 1]);
    }
    return true;
}

bool makeImage(PopupManager* m)
{
    PopupImage* im = new (ARENA_NEW) PopupImage{};
    if (!im)
        return false;
    // Attached before the window and texture are made, so that POPUP_destroy finds it if either
    // fails.
    m->image = im;
    im->state = POPUP_IDLE;
    im->style = -1;
    im->introBank = m->banks[0];
    for (R3DVertex& v : im->vertices)
        v = R3DVertex{0, 0, 1.0f, 1.0f, 0xFFFFFFFFu, 0, 0, 0};
    im->window = GFX_CreateWindow(POPUP_WINDOWSIZE, POPUP_WINDOWSIZE, 32, 0);
    if (!im->window)
        return false;
    im->texture = DTEX_create(POPUP_WINDOWSIZE, POPUP_WINDOWSIZE, TEXTURE_ARGB_8888, 0, 0, TEXTURENAME);
    return im->texture != nullptr;
}

// The window's pixels into the texture.
void upload(PopupImage* im)
{
    WIND* w = im->window;
    const uint32_t rowBytes = POPUP_WINDOWSIZE * 4;
    // Rows without padding go up in one piece; otherwise they are packed into a buffer first.
    if (w->rowbytes == rowBytes) {
        DTEX_update(im->texture, w->base + w->rowtable[0], nullptr);
        return;
    }
    std::vector<uint8_t> pixels((size_t)rowBytes * POPUP_WINDOWSIZE);
    for (int32_t y = 0; y < POPUP_WINDOWSIZE; ++y)
        memcpy(&pixels[(size_t)y * rowBytes], w->base + w->rowtable[y], rowBytes);
    DTEX_update(im->texture, pixels.data(), nullptr);
}

// The picture of a message, for the image's (new) state.
void buildImage(PopupImage* im, Popup* p, const IgPopupMessage& msg)
{
    p->compose(im->window, msg);   // a part-drawn picture is shown all the same
    // These two kinds keep their own pictures in the lower rows. For the others the strips go in
    // after compose, which clears the window when the background is missing.
    if (p->kind() != POPUP_SHOOTOUT && p->kind() != POPUP_FORFEIT)
        for (int i = 0; i < 3; ++i)
            if (SHAPEHDR* s = im->introBank->shapeAt(im->introBank->indexOf(INTROSTRIPS[i])))
                drawshape(s, 0, INTROROWS[i]);
    upload(im);
    im->stepCount = 0;
    im->style = p->style;
    // Four corners a strip: three strips, or six with the shoot-out's column.
    im->vertexCount = im->style == COLUMNSTYLE ? 24 : 12;
    POPUP_setGeometry(im);
}

// One run of the state machine for the current message; true when the
// state changed.
bool runOnce(PopupManager* m, int32_t step)
{
    PopupImage* im = m->image;
    const IgPopupMessage* msg = IGPOPUP_current();
    if (!msg)
        return false;
    // States advance by ++, so their values must stay in the order opening, showing, closing,
    // first for the intro and then for the content.
    switch (im->state) {
    case POPUP_IDLE: {
        Popup* p = POPUP_find(m, msg->type);
        if (!p) {
            m->shownKind = -1;
            IGPOPUP_pop();
            return false;
        }
        // The intro plays only when no popup came just before; after one, the closing case has
        // already set shownKind. The state is set ahead of buildImage because POPUP_setGeometry
        // reads it.
        bool intro = m->shownKind == -1 && msg->type != IGPOPUP_TYPE_SHOOTOUTSCORE && msg->type != IGPOPUP_TYPE_FORFEIT;
        im->state = intro ? POPUP_INTROOPENING : POPUP_OPENING;
        buildImage(im, p, *msg);
        m->shownKind = p->kind();
        return true;
    }
    case POPUP_INTROOPENING:
    case POPUP_OPENING:
    case POPUP_INTROCLOSING:
        if (im->stepCount < POPUP_STEPS) {
            POPUP_animate(im);
            return false;
        }
        ++im->state;   // showing, or the content opening from the collapsed strips
        im->stepCount = 0;
        im->shownSince = step;
        // Replaces the rolled corners with exact ones. After the intro closes it also switches the
        // strips to the content's texture rows, collapsed again.
        POPUP_setGeometry(im);
        return true;
    case POPUP_INTROSHOWING:
    case POPUP_SHOWING: {
        int32_t stay = im->state == POPUP_INTROSHOWING ? POPUP_INTROSTEPS : POPUP_CONTENTSTEPS;
        // Widened so that the sum cannot overflow. The test is strict: shown since step 1000 with
        // a stay of 50, a strip starts closing at 1051.
        if ((int64_t)im->shownSince + stay < step) {
            ++im->state;
            im->stepCount = 0;
        }
        return true;
    }
    case POPUP_CLOSING: {
        if (im->stepCount < POPUP_STEPS) {
            POPUP_animate(im);
            return false;
        }
        // The next message's kind is recorded before the pop, so POPUP_isBusy stays true between
        // two popups and the next one skips the intro.
        const IgPopupMessage* next = IGPOPUP_peekNext();
        Popup* p = next ? POPUP_find(m, next->type) : nullptr;
        m->shownKind = p ? p->kind() : -1;
        IGPOPUP_pop();
        im->stepCount = 0;
        im->vertexCount = 0;
        im->state = POPUP_IDLE;
        return false;
    }
    default:
        im->state = POPUP_IDLE;
        return false;
    }
}

} // namespace

PopupManager* POPUP_new()
{
    PopupManager* m = new (ARENA_NEW) PopupManager{};
    // Zero would mean kind 0, a real popup.
    if (m)
        m->shownKind = -1;
    return m;
}

void POPUP_delete(PopupManager* m)
{
    if (!m)
        return;
    POPUP_destroy(m);
    ARENA_delete(m);
}

bool POPUP_create(PopupManager* m)
{
    if (!m)
        return false;
    // With popups switched off, loading nothing counts as success; POPUP_update and POPUP_draw
    // test the same setting.
    if (!gamesettings.popups)
        return true;
    m->shownKind = -1;
    POPUP_destroy(m);
    if (loadFont(m) && loadBanks(m) && makePopups(m) && makeImage(m))
        return true;
    POPUP_destroy(m);
    return false;
}

// Works on a half-loaded manager, as each part is tested, and can be repeated, as each pointer is
// nulled.
void POPUP_destroy(PopupManager* m)
{
    if (!m)
        return;
    if (PopupFont* f = m->font) {
        if (f->font)
            FONTfree(f->font);
        shapeimageremove(f->file);
        ARENA_free(f->file);
        ARENA_delete(f);
        m->font = nullptr;
    }
    if (m->banks) {
        for (int i = 0; i < POPUP_BANKS; ++i)
            if (m->banks[i]) {
                m->banks[i]->free();
                ARENA_delete(m->banks[i]);
            }
        ARENA_free(m->banks);
        m->banks = nullptr;
    }
    if (m->popups) {
        for (int32_t k = 0; k < POPUP_KINDS; ++k)
            POPKIND_free(m->popups[k]);
        ARENA_free(m->popups);
        m->popups = nullptr;
    }
    if (PopupImage* im = m->image) {
        im->stepCount = 0;
        im->vertexCount = 0;
        if (im->window)
            GFX_RemoveWindow(im->window);
        ARENA_delete(im);   // the texture stays with the texture manager
        m->image = nullptr;
    }
    m->shownKind = -1;
}

int POPUP_update(PopupManager* m, int32_t step)
{
    if (!gamesettings.popups || !IGPOPUP_current())
        return 1;
    if (!m || !m->image || !m->popups) {
        // Nothing can be shown: the queue still drains, so the match never
        // waits on it.
        IGPOPUP_pop();
        if (m)
            m->shownKind = -1;
        return 1;
    }
    // The second run lets a new state act in the same step: an image just built makes its first
    // roll step at once. A showing state returns true even while it waits, and the repeated test
    // gives the same answer.
    if (runOnce(m, step))
        runOnce(m, step);
    return 1;
}

int POPUP_draw(PopupManager* m)
{
    if (!gamesettings.popups || !m || m->shownKind == -1 || !m->image || m->image->vertexCount <= 0 ||
        !GLIMRA_TABLE.drawquad)
        return 1;
    PopupImage* im = m->image;
    DTEX_select(im->texture);
    int32_t n = std::min(im->vertexCount, POPUP_VERTICES);
    for (int32_t i = 0; i + 3 < n; i += 4)
        GLIMRA_TABLE.drawquad(&im->vertices[i], &im->vertices[i + 1], &im->vertices[i + 2], &im->vertices[i + 3]);
    // The second panel has no roll of its own: it appears once the strips are fully open and goes
    // when they start to close.
    if (m->shownKind == POPUP_FORFEIT && im->state == POPUP_SHOWING && m->popups)
        if (const R3DVertex* s = m->popups[POPUP_FORFEIT]->extraStrip())
            GLIMRA_TABLE.drawquad(&s[0], &s[1], &s[2], &s[3]);
    return 1;
}

bool POPUP_isBusy(const PopupManager* m)
{
    return IGPOPUP_current() != nullptr || (m && m->shownKind != -1);
}

// Drops the shown popup and those queued straight behind it, one message a pass. With A shown and
// B and C waiting, three passes pop all three. It stops at a message that has no popup, leaving
// that one for POPUP_update to discard.
void POPUP_advance(PopupManager* m)
{
    if (!m)
        return;
    while (m->shownKind != -1) {
        const IgPopupMessage* next = IGPOPUP_peekNext();
        Popup* p = next ? POPUP_find(m, next->type) : nullptr;
        m->shownKind = p ? p->kind() : -1;
        IGPOPUP_pop();
        if (PopupImage* im = m->image) {
            im->stepCount = 0;
            im->vertexCount = 0;
            im->state = POPUP_IDLE;
        }
    }
}

// Null for a type no kind shows, and before the popups are made.
Popup* POPUP_find(const PopupManager* m, int32_t type)
{
    int32_t kind = POPKIND_ofType(type);
    return m && m->popups && kind >= 0 ? m->popups[kind] : nullptr;
}

void POPUP_setGeometry(PopupImage* im)
{
    const bool full = fullState(im->state);
    const bool intro = im->state <= POPUP_INTROCLOSING;
    const bool column = im->style == COLUMNSTYLE;
    const float W = stripWidth(im->style), d = rollWidth(im->style), right = W + LEFT;
    const float u1 = intro || !column ? U1 : U1COLUMNSTYLE;
    for (int k = 0; k < 3; ++k) {
        const float top = full ? STRIPTOP[k] : STRIPCENTRE[k];
        const float bottom = full ? STRIPBOTTOM[k] : STRIPCENTRE[k];
        float x[4] = {LEFT, right, right, LEFT};
        if (!full) {
            // A collapsed strip is a slanted line, its top edge narrower than its bottom: at width
            // 248 the top runs from 13.86 to 244.14 and the bottom from -3.86 to 261.86.
            x[TL] = LEFT + d, x[BL] = LEFT - d;
            // Beside the column the right edge stays upright at 247, which is COLUMNLEFT, so the
            // two parts meet.
            if (!column)
                x[TR] = right - d, x[BR] = right + d;
        }
        setStrip(&im->vertices[4 * k], x, top, bottom, U0, u1, intro ? INTROV[k] : CONTENTV[k]);
        if (!column)
            continue;
        float cx[4] = {COLUMNLEFT, COLUMNRIGHT, COLUMNRIGHT, COLUMNLEFT};
        if (!full)
            cx[TR] = COLUMNRIGHT - d, cx[BR] = COLUMNRIGHT + d;
        // The column picture lies where other popups have their intro strips, hence INTROV in
        // every state.
        setStrip(&im->vertices[12 + 4 * k], cx, top, bottom, U0, U1COLUMN, INTROV[k]);
    }
}

void POPUP_animate(PopupImage* im)
{
    if (im->stepCount >= POPUP_STEPS)
        return;
    int32_t s = im->state;
    bool opening = s == POPUP_INTROOPENING || s == POPUP_OPENING;
    bool closing = s == POPUP_INTROCLOSING || s == POPUP_CLOSING;
    if (!opening && !closing)
        return;
    const bool column = im->style == COLUMNSTYLE;
    // Only dy changes sign. While closing, the corners keep moving sideways the same way, so the
    // top edge ends wide and the bottom narrow, as if the strip rolled on.
    const float dx = rollWidth(im->style) / 10.0f, dy = opening ? ROLL : -ROLL;
    for (int k = 0; k < 6; ++k) {
        if (k >= 3 && !column)
            break;
        R3DVertex* v = &im->vertices[4 * k];
        bool main = k < 3;
        if (main)
            v[TL].x -= dx, v[BL].x += dx;
        // With a column, the main strips move only their left corners and the column strips only
        // their right ones, which keeps the seam still.
        if (!main || !column)
            v[TR].x += dx, v[BR].x -= dx;
        v[TL].y -= dy, v[TR].y -= dy;
        v[BR].y += dy, v[BL].y += dy;
    }
    ++im->stepCount;
}
