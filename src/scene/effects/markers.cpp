// The player markers: a numbered square on the grass under every player a
// human controls, another mark for the one on the ball and one for the
// team-mate a pass would go to; small arrows at the screen's edge for
// those off the screen.
#include <cmath>
#include <initializer_list>

#include "7limra/inithal.h"
#include "cmn/fvec.h"
#include "match/ball.h"
#include "match/ctl.h"
#include "match/match.h"
#include "match/team.h"
#include "scene/camera/camera.h"
#include "scene/effects/goalstar.h"
#include "scene/pipeline/r3dclip.h"
#include "scene/pipeline/r3dview.h"
#include "scene/textures/dtexture.h"
#include "scene/textures/texbank.h"
#include "system/ctrl.h"
#include "system/scenesvc.h"

namespace {

// Marks controlled players by projecting each position and testing whether it falls on the screen:
// if so, a textured square is laid on the ground, otherwise an arrow goes to the edge. The quads
// are all built in the one g->quad, so each must be drawn before the next is placed. The pass
// receiver comes last because his arrow is only left in that quad, with markerBusy set, for
// GOALSTAR_drawArrow to draw later. GOALSTAR_drawMarkers therefore has to run first, and nothing
// may write the quad in between.
constexpr float SCREEN_RIGHT = 639.0f, SCREEN_BOTTOM = 479.0f;
constexpr float ARROW = 32.0f, HALF = 64.0f;

struct Marked {
    PlayerRecord* player;
    float pos[3];
    float angle;   // turns
};

enum Corner { TL, TR, BR, BL };

bool live()
{
    return svc_loopstate() == 0;
}

bool outOfPlayCamera()
{
    return camstate.current == &camrecords[CAM_OUTOFPLAY];
}

bool arrowsAllowed()
{
    return matchclock.periodKind != PERIOD_SHOOTOUT && !(matchclock.periodFlags & 0x20);
}

TextureBank* markerBank(const GoalStar* g)
{
    // May be null; the two public draw functions test for that, since texture() uses the bank
    // unchecked.
    return g->bankList && g->bankList->bankCount > 0 ? g->bankList->banks[0] : nullptr;
}

int32_t digitOf(const PlayerRecord* p)
{
    // A pass receiver may have no controller of his own; his team's slot then supplies the digit.
    int slot = p->controller ? p->controller->index : CTRL_findteam(team_indexof(p));
    return GOALSTAR_digit(CTRL_getpadicon(slot));
}

Marked marked(PlayerRecord* p)
{
    // facing counts 1024 to a turn and is reversed here: 256 becomes 0.75.
    Marked m{p, {(float)p->steer.x, (float)p->steer.y, (float)p->steer.z},
             1.0f - (float)p->steer.facing / 1024.0f};
    return m;
}

void corner(const TextureBank* bank, const char* name, Corner c, R3DVertex& v)
{
    switch (c) {
    case TL: bank->getUVTopLeft(name, &v.u, &v.v); break;
    case TR: bank->getUVTopRight(name, &v.u, &v.v); break;
    case BR: bank->getUVBottomRight(name, &v.u, &v.v); break;
    case BL: bank->getUVBottomLeft(name, &v.u, &v.v); break;
    }
}

void texture(GoalStar* g, const char* name, const Corner (&corners)[4])
{
    const TextureBank* bank = markerBank(g);
    for (int i = 0; i < 4; ++i)
        corner(bank, name, corners[i], g->quad[i]);
}

// Needs room for five characters and a single-digit number: "NON" with 3 gives "NON3".
void name(char* out, const char* kind, int32_t digit)
{
    out[0] = kind[0], out[1] = kind[1], out[2] = kind[2];
    out[3] = (char)('0' + digit);
    out[4] = 0;
}

// The arrow's screen quad placed at one edge; false when 'code' does not
// lie beyond that edge.
bool placeArrow(GoalStar* g, uint8_t code, uint8_t edge, float px, float py, const char* tex)
{
    if (!(code & edge))
        return false;
    float xs[4], ys[4];
    Corner c[4];
    // In each case the texture's right-hand corners go on the side touching the screen edge, so
    // one picture, turned or flipped, serves all four edges.
    switch (edge) {
    case R3D_LEFT:
        xs[0] = 0, xs[1] = ARROW, xs[2] = ARROW, xs[3] = 0;
        ys[0] = ys[1] = py - ARROW, ys[2] = ys[3] = py;
        c[0] = BR, c[1] = BL, c[2] = TL, c[3] = TR;
        break;
    case R3D_RIGHT:
        xs[0] = SCREEN_RIGHT - ARROW, xs[1] = SCREEN_RIGHT, xs[2] = SCREEN_RIGHT, xs[3] = SCREEN_RIGHT - ARROW;
        ys[0] = ys[1] = py - ARROW, ys[2] = ys[3] = py;
        c[0] = BL, c[1] = BR, c[2] = TR, c[3] = TL;
        break;
    case R3D_TOP:
        xs[0] = px, xs[1] = px + ARROW, xs[2] = px + ARROW, xs[3] = px;
        ys[0] = ys[1] = ARROW, ys[2] = ys[3] = 0;
        c[0] = TL, c[1] = BL, c[2] = BR, c[3] = TR;
        break;
    default:
        xs[0] = px, xs[1] = px + ARROW, xs[2] = px + ARROW, xs[3] = px;
        ys[0] = ys[1] = SCREEN_BOTTOM, ys[2] = ys[3] = SCREEN_BOTTOM - ARROW;
        c[0] = BR, c[1] = TR, c[2] = TL, c[3] = BL;
        break;
    }
    for (int i = 0; i < 4; ++i) {
        R3DVertex& v = g->quad[i];
        v.x = xs[i], v.y = ys[i], v.z = 0.001f, v.w = 0.999f;
        v.colour = 0xFFFFFFFFu, v.colour2 = 0;
    }
    texture(g, tex, {c[0], c[1], c[2], c[3]});
    return true;
}

// The top and bottom arrows wind the opposite way to the left and right ones, so the quad is sent
// in both orders to show whichever way it faces.
void drawBothSides(const GoalStar* g)
{
    const R3DVertex* q = g->quad;
    R3D_drawQuad(&q[0], &q[1], &q[2], &q[3]);
    R3D_drawQuad(&q[3], &q[2], &q[1], &q[0]);
}

// The square on the grass under a marked player, turned by his facing.
void drawGround(GoalStar* g, const Marked& m, const char* tex)
{
    float s, c;
    turnsincos(&m.angle, &s, &c);
    const float ab[4][2] = {{-HALF, -HALF}, {HALF, -HALF}, {HALF, HALF}, {-HALF, HALF}};
    for (int i = 0; i < 4; ++i) {
        const float a = ab[i][0], b = ab[i][1];
        // Turns the corner about the vertical axis. The height stays the player's own, so the
        // square lies flat, 128 units a side.
        g->groundCorners[i][0] = m.pos[0] + a * c - b * s;
        g->groundCorners[i][1] = m.pos[1];
        g->groundCorners[i][2] = m.pos[2] + a * s + b * c;
    }
    R3D_setOutputStride(32);
    // Relies on the camera that project() has just set; callers must project the player first.
    R3D_project(4, &g->groundCorners[0][0], g->quad);
    for (R3DVertex& v : g->quad)
        v.colour = 0xFFFFFFFFu, v.colour2 = 0;
    texture(g, tex, {BL, BR, TR, TL});
    R3D_drawQuad(&g->quad[0], &g->quad[1], &g->quad[2], &g->quad[3]);
}

uint8_t project(const GoalStar* g, const float* pos, float* px, float* py)
{
    R3D_setCamera(g->view->m, g->view->t);
    R3D_setOutputStride(32);
    R3DVertex v{};
    uint8_t code = 0;
    R3D_projectCoded(1, pos, &v, &code);
    *px = v.x, *py = v.y;
    // With the near bit dropped, a point flagged for that alone counts as on screen and gets a
    // ground square.
    return (uint8_t)(code & ~R3D_NEAR);
}

void drawReceiver(GoalStar* g)
{
    // Cleared before any return, so an arrow from an earlier frame is not drawn again.
    g->markerBusy = 0;
    PlayerRecord* owner = matchball.owner;
    PlayerRecord* receiver = matchstate.aimTarget;
    if (!owner || !owner->controller || !receiver)
        return;
    const Marked m = marked(receiver);
    float px, py;
    const uint8_t code = project(g, m.pos, &px, &py);
    char tex[8];
    if (!code) {
        name(tex, "PAS", digitOf(receiver));
        drawGround(g, m, tex);
        return;
    }
    if (!arrowsAllowed())
        return;
    g->markerBusy = 1;
    name(tex, "OFF", digitOf(receiver));
    // There is no break, so a later edge overwrites an earlier one: beyond both left and top, the
    // top arrow remains.
    for (uint8_t edge : {R3D_LEFT, R3D_RIGHT, R3D_TOP, R3D_BOTTOM})
        placeArrow(g, code, edge, px, py, tex);
}

} // namespace

int32_t GOALSTAR_digit(int32_t icon)
{
    // Icon 2 gives 3, while 0 or 7 gives 1, so the result stays within 1 to 4.
    return icon >= 1 && icon <= 3 ? 1 + icon : 1;
}

void GOALSTAR_drawMarkers(GoalStar* g, const R3DTransform* view, float)
{
    g->view = view;
    Marked list[CTL_RECORDS];
    int n = 0;
    for (const ControllerRecord& c : controllers)
        if (c.player)
            list[n++] = marked(c.player);
    TextureBank* bank = markerBank(g);
    if (!live() || outOfPlayCamera() || !bank || !view)
        return;
    // Selected once for the whole loop, as the marker textures all come from this bank.
    DTEX_select(bank->current);
    for (int i = 0; i < n; ++i) {
        const Marked& m = list[i];
        float px, py;
        const uint8_t code = project(g, m.pos, &px, &py);
        char tex[8];
        const int32_t d = digitOf(m.player);
        if (code) {
            // The option covers the arrows and the receiver's mark; ground squares for controlled
            // players are drawn without it.
            if (!sceneoptions.markers || !arrowsAllowed())
                continue;
            name(tex, "OFF", d);
            // Stops at the first edge that fits, so a player beyond both left and top gets the
            // left arrow.
            for (uint8_t edge : {R3D_LEFT, R3D_RIGHT, R3D_TOP, R3D_BOTTOM})
                if (placeArrow(g, code, edge, px, py, tex))
                    break;
            drawBothSides(g);
            continue;
        }
        // The controller test also keeps the on-ball mark from a player whose controller link is
        // gone.
        const bool onBall = matchball.owner == m.player && m.player->controller;
        name(tex, onBall ? "PIS" : "NON", d);
        drawGround(g, m, tex);
    }
    if (sceneoptions.markers)
        drawReceiver(g);
}

void GOALSTAR_drawArrow(GoalStar* g, const R3DTransform*, float)
{
    TextureBank* bank = markerBank(g);
    if (!sceneoptions.markers || !live() || outOfPlayCamera() || !bank || !g->markerBusy)
        return;
    // The waiting quad holds texture coordinates from this bank, so it has to be selected again in
    // case other drawing has changed the texture since.
    DTEX_select(bank->current);
    drawBothSides(g);
}
