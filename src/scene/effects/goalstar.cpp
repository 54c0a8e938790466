// The goal celebration: the moving letters, loading, reset and the
// per-frame step.
#include "scene/effects/goalstar.h"

#include <cmath>
#include <cstring>

#include "7limra/inithal.h"
#include "match/match.h"
#include "match/stat.h"
#include "scene/pipeline/r3dclip.h"
#include "scene/pipeline/r3dview.h"
#include "scene/textures/batch.h"
#include "scene/textures/dtexture.h"
#include "scene/textures/texbank.h"
#include "system/arena.h"
#include "system/matchset.h"
#include "system/settings.h"
#include "system/shellsvc.h"

// Plays the goal celebration by comparing the match score with a remembered total on each update.
// A new total above zero starts it; GOALSTAR_update then releases the four letters half a second
// apart, and moves and draws each one in the same call. The letters share the record's four glow
// objects, so each must set and flush its glow before the next letter takes its turn. The last
// letter's return value ends the run, and GOALSTAR_reset restores paths, timers and flags.
// GOALSTAR_init has to come before GOALSTAR_create, as it wipes the whole record.
int32_t GOALSTAR_rememberedGoals = -1;
int32_t GOALSTAR_running = 0;

namespace {

// Borrowed, not owned. GOALSTAR_free clears it when that record goes, so GOALSTAR_resetCurrent
// cannot reach a freed one.
GoalStar* current = nullptr;

constexpr float PATH_SECONDS = 2.0f;
constexpr float LETTER_GAP = 0.5f;
// 3200 / 65536 is about 0.049 of a turn, or 17.6 degrees, for half the view angle.
constexpr int32_t FOV_FIXED = 3200;
constexpr const char* BIG[GOALSTAR_LETTERS] = {"Gbig", "Obig", "Abig", "Lbig"};
constexpr float HALFWIDTH[GOALSTAR_LETTERS] = {3.4375f, 3.203125f, 3.28125f, 2.9296875f};
constexpr float FROM[GOALSTAR_LETTERS][3] = {{300, 100, 200}, {100, 300, 200}, {-100, 300, 200}, {-300, 100, 200}};
// The landing centres are 10 units apart and the widest letter is 2 x 3.4375 = 6.875 units wide,
// so neighbours do not overlap.
constexpr float TO[GOALSTAR_LETTERS][3] = {{15, 0, 0}, {5, 0, 0}, {-5, 0, 0}, {-15, 0, 0}};

void state(int id, intptr_t value)
{
    GLIMRA_TABLE.setstate(id, value);
}

void click(int patch)
{
    // The volume goes first so that it already applies when the sound starts. Each service pointer
    // may be null and is tested separately.
    if (shellservices.AUD_setuivolume)
        shellservices.AUD_setuivolume(shellservices.AUD_getoption ? shellservices.AUD_getoption(0) : 0);
    if (shellservices.AUD_playuisound)
        shellservices.AUD_playuisound(patch);
}

// The celebration's view: along (22.5, 0, -110) from 110 units back.
R3DTransform celebrationView()
{
    // d comes out near (0.200, 0, -0.980). r is horizontal and at right angles to it, and u = r x
    // d works out as (0, 1, 0), so the view stays upright.
    const float len = std::sqrt(22.5f * 22.5f + 110.0f * 110.0f);
    const float d[3] = {22.5f / len, 0.0f, -110.0f / len};
    const float r[3] = {-d[2], 0.0f, d[0]};
    const float u[3] = {r[1] * d[2] - r[2] * d[1], r[2] * d[0] - r[0] * d[2], r[0] * d[1] - r[1] * d[0]};
    R3DTransform v{};
    for (int i = 0; i < 3; ++i) {
        v.m[3 * i + 0] = r[i];
        v.m[3 * i + 1] = u[i];
        v.m[3 * i + 2] = d[i];
    }
    // Puts the world origin, around which the letters land, 110 units deep in the view.
    v.t[2] = 110.0f;
    return v;
}

// The glow or star objects made and bound; null when the arena is full.
Object3D* glowObject(TextureBank* bank, int k)
{
    Object3D* o = new (ARENA_NEW) Object3D;
    if (!o)
        return nullptr;
    o->load(GOALSTAR_GLOWSDF, bank);
    // The four glows load the same mesh and differ only in this face code: k = 0 gives "01gl", k =
    // 3 gives "04gl".
    const char code[5] = {'0', (char)('1' + k), 'g', 'l', 0};
    if (SdfMesh* m = o->getMesh())
        for (int32_t f = 0; f < m->faceCount; ++f)
            m->setFaceCode(f, R3D_nameToCode(code));
    o->setColour(0xFFFFFFFFu);
    o->finish(0, 0, 0, 20, 20, 20);
    const float origin[3] = {};
    o->setRotation(0, 0, 0, origin);
    return o;
}

TextureBank* bankWithBigLetters(TextureBankList* list)
{
    // A null or empty list leaves this null; the stars and glows still play then, but draw() skips
    // the letter quads.
    TextureBank* found = nullptr;
    for (int32_t i = 0; list && i < list->bankCount; ++i) {
        found = list->banks[i];
        if (found && found->hasName("Gbig"))
            break;
    }
    return found;
}

TextureBank* starBankFrom(const char* path)
{
    TextureBank* b = new (ARENA_NEW) TextureBank(path, TEXBANK_GENERAL);
    // Only a loaded bank is built, but the record gets the bank either way, so GOALSTAR_free can
    // release it.
    if (b && b->loaded)
        b->build();
    return b;
}

// The object's batches drawn now, while the driver states set for it hold.
void flushNow(const Object3D* o)
{
    const SdfMesh* m = o->getMesh();
    for (int32_t i = 0; m && i < m->bankCount; ++i)
        if (TextureBank* b = m->banks[i]) {
            if (b->batchA)
                b->batchA->flush();
            if (b->batchB)
                b->batchB->flush();
        }
}

void releaseBank(TextureBank*& b)
{
    if (b) {
        // Has to run while the object still exists, before its memory goes back to the arena.
        b->free();
        ARENA_delete(b);
    }
    b = nullptr;
}

bool allowed()
{
    return matchsettings.matchtype != MATCHTYPE_TRAINING && !gamesettings.replaysdisabled && matchstate.scorer;
}

bool shownInThisPeriod()
{
    const int32_t p = matchclock.periodIndex;
    // The range test comes first because periodIndex is used as an array index; outside the range
    // only the forfeit flags decide.
    if (p >= 0 && p < MATCH_PERIODS && periodschedule[p].kind == PERIOD_SHOOTOUT)
        return false;
    return !(matchlog.teams[0].stats.forfeitFlags & 1) && !(matchlog.teams[1].stats.forfeitFlags & 1);
}

} // namespace

// Prepares the length, speed and unit direction that GoalLetter::update uses up. From (300, 100,
// 200) to (15, 0, 0) the length is about 362, so over 2 seconds the speed is about 181 a second.
// Equal ends give a zero direction instead of a division by zero, and the first update then counts
// as the arrival.
void MovingObject3D::setPath(const float* from, const float* to, float steps)
{
    float d[3];
    for (int i = 0; i < 3; ++i) {
        d[i] = to[i] - from[i];
        position[i] = from[i];
        end[i] = to[i];
    }
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    remaining = length;
    speed = steps > 0 ? length / steps : 0.0f;
    for (int i = 0; i < 3; ++i)
        direction[i] = length > 0 ? d[i] / length : 0.0f;
}

void MovingObject3D::setView(const R3DTransform* matrix, int32_t fieldOfViewFixed)
{
    viewMatrix = *matrix;
    fieldOfView = (float)fieldOfViewFixed / 65536.0f;
}

int MovingObject3D::update(float)
{
    return 0;
}

// Leaves position and remaining alone, so setPath must be called as well to send the star back to
// its start; GOALSTAR_reset does both.
void GoalLetter::reset()
{
    running = 0;
    starWhole = 1;
    glowVisible = letterVisible = 0;
    // The effect ends when this falls below 3.5, so only about 1.5 of the 5 seconds are used.
    countdown = 5.0f;
    spin = 0;
    glowIndex = 0;
    glowScale = 1.0f;
    glowAlpha = 1.0f;
    if (glows[0] && glows[0]->getTransform())
        glowMatrix = *glows[0]->getTransform();
}

int GoalLetter::update(float dt)
{
    // Set on each call and cleared again below once the countdown is under 3.5, so a finished
    // letter keeps returning 0 while it is still drawn.
    running = 1;
    const float step = dt * speed;
    // A step that would reach or pass the end snaps to it, so rounding cannot leave the star
    // short. remaining then stays 0 and later calls land here again.
    if (remaining - step <= 0) {
        remaining = 0;
        memcpy(position, end, sizeof position);
    } else {
        remaining -= step;
        for (int i = 0; i < 3; ++i)
            position[i] += step * direction[i];
    }
    float angle = spin;
    if (remaining > 0) {
        spin += 400.0f * dt;
        if (spin >= 360.0f)
            spin = 0;
        angle = spin;
        setYaw(angle, position);
    } else {
        // True only on the first frame after landing, so the sound plays once per flight.
        if (starWhole) {
            click(64);
            starWhole = 0;
        }
        glowVisible = 1;
        countdown -= dt;
        letterVisible = 1;
        // Counted from landing, glow 1 shows for 0.2 s, glow 2 until 0.5 s and glow 3 until 0.9 s,
        // then glow 3 fades until 1.5 s. The fade lasts 0.6 s, and 0.6 x 1.666667 = 1 takes the
        // alpha from full to nothing.
        if (countdown >= 4.8f) {
            glowIndex = 1, glowAlpha = 1.0f;
        } else if (countdown >= 4.5f) {
            glowIndex = 2, glowAlpha = 1.0f;
        } else if (countdown >= 4.1f) {
            glowIndex = 3, glowAlpha = 1.0f;
        } else if (countdown >= 3.5f) {
            glowIndex = 3;
            glowAlpha = std::fmax(glowAlpha - 1.666667f * dt, 0.0f);
        } else {
            running = 0, glowVisible = 0, glowIndex = 0, glowAlpha = 1.0f;
        }
        // Adds 5 in 0.9 s, so the glow is about six times its size when the fade begins.
        glowScale += 5.555555f * dt;
        angle = 0;
        setYaw(0, position);
    }
    // The glow object is shared, so its yaw is set for this letter just before draw() reads it.
    if (Object3D* glow = glows[glowIndex & 3])
        glow->setYaw(angle, position);
    draw();
    return running;
}

void GoalLetter::draw()
{
    state(4, 0);
    state(104, 1);
    R3D_setFieldOfView(fieldOfView);
    R3D_setOutputStride(32);
    R3D_setCamera(viewMatrix.m, viewMatrix.t);
    Object3D* glow = glows[glowIndex & 3];
    if (glowVisible && glow && glow->getTransform()) {
        const R3DTransform* own = glow->getTransform();
        // Scales a copy and leaves the glow's own matrix as it is; otherwise the growth would
        // multiply up from frame to frame and carry over to the other letters.
        for (int i = 0; i < 9; ++i)
            glowMatrix.m[i] = glowScale * own->m[i];
        memcpy(glowMatrix.t, position, sizeof glowMatrix.t);
        // An alpha of 0.5 becomes 127, which makes the colour 0x7FFFFFFF: white at half strength.
        const uint32_t alpha = (uint32_t)(int32_t)(glowAlpha * 255.0f);
        glow->setColour(alpha << 24 | 0xFFFFFFu);
        glow->renderWith(&glowMatrix, &viewMatrix);
        flushNow(glow);   // added onto the picture, not blended later
    }
    state(104, 0);
    if (letterVisible && letterBank) {
        // The glow's mesh left its own transform and a 16-byte stride
        // behind: the letter is projected in the letter's view, into whole
        // vertices (it was drawn scaled by the glow, from two corners).
        R3D_setOutputStride(32);
        R3D_setCamera(viewMatrix.m, viewMatrix.t);
        DTEX_select(letterBank->current);
        const float w = halfWidth, h = halfHeight;
        const float pts[12] = {position[0] - w, position[1] - h, position[2], position[0] + w, position[1] - h,
                               position[2], position[0] + w, position[1] + h, position[2], position[0] - w,
                               position[1] + h, position[2]};
        R3DVertex v[4] = {};
        R3D_project(4, pts, v);
        // Swaps left and right: the vertex at x - w takes a right-hand texture corner. The
        // letter's left edge so lies toward higher x, which matches the word, with G at x = 15 and
        // L at x = -15.
        const int corner[4] = {1, 0, 3, 2};   // bottom-right, bottom-left, top-left, top-right
        for (int i = 0; i < 4; ++i) {
            v[i].colour = 0xFFFFFFFFu;
            v[i].colour2 = 0;
            v[i].u = corners[corner[i]][0];
            v[i].v = corners[corner[i]][1];
        }
        R3D_drawQuad(&v[0], &v[1], &v[2], &v[3]);
    }
    if (starWhole) {
        render(&viewMatrix);
        // Flushed before state 4 goes back to 1, so the star is drawn under the states set above.
        flushNow(this);
    }
    state(4, 1);
}

void GOALSTAR_init(GoalStar* g)
{
    // Null pointers are what GOALSTAR_free takes to mean there is nothing to release, so a record
    // that was never loaded can still be freed.
    memset(g, 0, sizeof *g);
}

void GOALSTAR_initQuad(GoalStar* g)
{
    for (R3DVertex& v : g->quad) {
        v = R3DVertex{};
        v.z = 0.001f;
        v.w = 0.999f;
        v.colour = 0xFFFFFFFFu;
    }
}

void GOALSTAR_create(GoalStar* g, TextureBankList* bankList, TextureBankList* overlayBanks)
{
    // Kept for the marker code, which takes its textures from the first bank. overlayBanks is only
    // searched while loading.
    g->bankList = bankList;
    GOALSTAR_initQuad(g);
    GOALSTAR_load(g, overlayBanks);
}

void GOALSTAR_load(GoalStar* g, TextureBankList* overlayBanks)
{
    for (GoalLetter*& l : g->letters)
        l = new (ARENA_NEW) GoalLetter;
    TextureBank* letterBank = bankWithBigLetters(overlayBanks);
    g->starBank = starBankFrom(GOALSTAR_STARFSH);
    g->glowBank = starBankFrom(GOALSTAR_GLOWFSH);
    for (int k = 0; k < 4; ++k)
        g->glows[k] = glowObject(g->glowBank, k);
    const float origin[3] = {};
    for (int i = 0; i < GOALSTAR_LETTERS; ++i) {
        GoalLetter* l = g->letters[i];
        // A full arena leaves a null slot; reset, update and free skip it in the same way.
        if (!l)
            continue;
        l->load(GOALSTAR_STARSDF, g->starBank);
        if (SdfMesh* m = l->getMesh())
            m->fitToSize(20, 20, 20);
        l->setColour(0xFFFFFFFFu);
        l->finish(0, 0, 0, 20, 20, 20);
        l->setRotation(0, 0, 0, origin);
        // Copies pointers only. The record owns the glows, and a letter must not delete them.
        memcpy(l->glows, g->glows, sizeof l->glows);
        if (g->glows[0] && g->glows[0]->getTransform())
            l->glowMatrix = *g->glows[0]->getTransform();
        l->halfWidth = HALFWIDTH[i];
        l->halfHeight = 5.0f;
        l->letterBank = letterBank;
        if (letterBank) {
            letterBank->getUVBottomLeft(BIG[i], &l->corners[0][0], &l->corners[0][1]);
            letterBank->getUVBottomRight(BIG[i], &l->corners[1][0], &l->corners[1][1]);
            letterBank->getUVTopRight(BIG[i], &l->corners[2][0], &l->corners[2][1]);
            letterBank->getUVTopLeft(BIG[i], &l->corners[3][0], &l->corners[3][1]);
        }
    }
    // Comes last because it copies the first glow's transform into the letters and lays their
    // paths.
    GOALSTAR_reset(g);
}

void GOALSTAR_free(GoalStar* g)
{
    releaseBank(g->starBank);
    for (Object3D*& o : g->glows)
        if (o) {
            ARENA_delete(o);
            o = nullptr;
        }
    releaseBank(g->glowBank);
    // letterBank is borrowed from the overlay's list, so it is not released with the letters.
    for (GoalLetter*& l : g->letters)
        if (l) {
            ARENA_delete(l);
            l = nullptr;
        }
    if (current == g)
        current = nullptr;
}

void GOALSTAR_reset(GoalStar* g)
{
    const R3DTransform view = celebrationView();
    for (int i = 0; i < GOALSTAR_LETTERS; ++i)
        if (GoalLetter* l = g->letters[i]) {
            l->setPath(FROM[i], TO[i], PATH_SECONDS);
            l->setView(&view, FOV_FIXED);
            l->reset();
        }
    g->celebrating = 0;
    g->timer = 0;
    g->lastLetter = 0;
}

void GOALSTAR_update(GoalStar* g, const R3DTransform*, float dt)
{
    const int32_t total = matchlog.score[0] + matchlog.score[1];
    // A new match or a restart starts counting again from its own total.
    if (total < GOALSTAR_rememberedGoals)
        GOALSTAR_rememberedGoals = total;
    // The remembered total is left alone here, so a goal counted while this gate is shut can still
    // start the celebration once it opens.
    if (!allowed() || !shownInThisPeriod()) {
        GOALSTAR_reset(g);
        return;
    }
    if (total != GOALSTAR_rememberedGoals) {
        GOALSTAR_rememberedGoals = total;
        // From the initial -1, a total of 0 is stored without starting anything.
        if (total > 0) {
            g->celebrating = 1;
            GOALSTAR_running = 1;
        }
    }
    if (!g->celebrating)
        return;
    g->timer += dt;
    // The first letter moves at once and L joins after about 1.5 s. With 2 s of flight and 1.5 s
    // of glow, the whole run takes about 5 s.
    if (g->timer >= LETTER_GAP && g->lastLetter < 4) {
        g->timer = 0;
        ++g->lastLetter;
    }
    for (int k = 0; k <= g->lastLetter && k < GOALSTAR_LETTERS; ++k)
        if (GoalLetter* l = g->letters[k]) {
            const int r = l->update(dt);
            // The letters before L finish earlier but stay on screen, so only L's result may end
            // the run.
            if (k == 3)
                GOALSTAR_running = r;
        }
    if (GOALSTAR_running)
        return;
    g->celebrating = 0;
    GOALSTAR_reset(g);
}

void GOALSTAR_setCurrent(GoalStar* g)
{
    current = g;
}

void GOALSTAR_resetCurrent()
{
    if (current)
        GOALSTAR_reset(current);
}
