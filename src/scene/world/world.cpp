// The match world: creation from the match settings and the stadium file,
// the sky, the light lists, the ground light lookup and destruction.
#include "scene/world/world.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "7limra/inithal.h"
#include "cmn/fvec.h"
#include "database/matchside.h"
#include "match/pitch.h"
#include "match/stat.h"
#include "match/team.h"
#include "scene/effects/goalnet.h"
#include "scene/meshes/meshmem.h"
#include "scene/meshes/object3d.h"
#include "scene/meshes/skin.h"
#include "scene/meshes/stadium.h"
#include "scene/effects/goalstar.h"
#include "scene/overlay/gamefont.h"
#include "scene/overlay/screenquad.h"
#include "scene/pipeline/r3dclip.h"
#include "scene/pipeline/r3dview.h"
#include "scene/players/blobshadow.h"
#include "scene/players/kits.h"
#include "scene/textures/batch.h"
#include "scene/textures/dtexture.h"
#include "scene/textures/texbank.h"
#include "scene/world/pitchlines.h"
#include "system/arena.h"
#include "system/gamefile.h"
#include "system/matchset.h"
#include "system/settings.h"
#include "win/cpu.h"
#include "win/window.h"

namespace {

// Builds a match world from the match settings and the stadium file, answers a few queries while
// it lives, and takes it down again. WORLD_create runs a fixed series of steps: settings and banks
// first, then WORLD_readStadium fills the ground, the sections and the light lists, then the
// ground is fitted and lights, sections and models are placed on it. Later steps read what earlier
// ones left in the MatchWorld, so their order matters. The font, current world, work bank and goal
// nets are file-level and belong to one world at a time. WORLD_groundLight is installed as a
// callback and finds its world through that shared pointer.
constexpr char STADS[] = "artingame\\stads\\";
constexpr int32_t HEADERBYTES = 20;
// One ground face on disk: three 4-byte corners, 24 bytes of uv, 24 of luv and two 4-byte codes,
// 12 + 24 + 24 + 4 + 4 = 68. WORLD_readStadium takes it apart at these offsets.
constexpr int32_t GROUNDFACEBYTES = 68;
constexpr int32_t RECORDBYTES = 16 * WORLD_SECTIONS;

GameFont* worldFont = nullptr;
MatchWorld* current = nullptr;
// Made by WORLD_create and released by WORLD_destroy, like the nets below; a second create without
// a destroy between them would overwrite the pointers.
TextureBank* workBank = nullptr;
GoalNet* nets[2] = {nullptr, nullptr};   // the -z goal's, then the +z goal's

// The score-board boxes: x, y, width, height, colour.
struct BoxRow {
    int32_t x, y, w, h;
    uint32_t colour;
};
constexpr BoxRow BOXES[WORLD_BOXES] = {
    {9, 9, 195, 20, 0xCC000000u},   {204, 9, 24, 20, 0xFF63A5CBu}, {260, 9, 195, 20, 0xCC000000u},
    {236, 9, 24, 20, 0xFF63A5CBu},  {584, 9, 47, 20, 0xCC000000u}, {455, 31, 128, 20, 0xFF63A5CBu},
    {584, 31, 47, 20, 0xCC000000u},
};

// These positions are already in world units. WORLD_create copies them in after WORLD_placeLights
// has run, so they do not go through the centring, scaling and turning that file records get.
const StadiumLight NIGHTLIGHTS[4] = {
    {2686.45f, 1841.15f, -3344.92f, 0, 0, 0, 1, 0, 0, 0, 0, 0},
    {-2689.62f, 1801.92f, -3344.92f, 0, 0, 0, 1, 0, 0, 0, 0, 0},
    {-2689.62f, 1801.92f, 3346.78f, 0, 0, 0, 1, 0, 0, 0, 0, 0},
    {2686.44f, 1846.04f, 3346.79f, 0, 0, 0, 1, 0, 0, 0, 0, 0},
};

bool night()
{
    return matchsettings.dayornight == WORLD_NIGHT;
}

bool training()
{
    return matchsettings.matchtype == 1;
}

// Takes the pointer by reference and leaves it null, so releasing the same member twice does
// nothing the second time.
template <class T>
void release(T*& p)
{
    if (p)
        ARENA_delete(p);
    p = nullptr;
}

// The list's contents go through free() before the object itself is deleted; releaseBank keeps the
// same order for a single bank.
void releaseList(TextureBankList*& list)
{
    if (list) {
        list->free();
        ARENA_delete(list);
    }
    list = nullptr;
}

void releaseBank(TextureBank*& bank)
{
    if (bank) {
        bank->free();
        ARENA_delete(bank);
    }
    bank = nullptr;
}

// Everything the stadium file gave, gone again.
void dropStadium(MatchWorld* w)
{
    MESH_free(w->ground.projection);
    MESH_free(w->ground.quads);
    w->ground.projectionPoints = 0;
    w->ground.pointCount = 0;
    w->ground.quadCount = 0;
    // The sections' contents are freed but the section objects stay, because WORLD_create goes on
    // to place and bind them even after a failed read.
    for (StadiumMesh* s : w->sections)
        if (s)
            s->free();
    MESH_free(w->lights);
    MESH_free(w->flares);
    w->lightCount = w->flareCount = 0;
    memset(w->sectionRecords, 0, sizeof w->sectionRecords);
}

// A zero-length read succeeds without touching the file, so counts of zero in the stadium file
// pass, also where the target is an empty vector's data.
bool readBytes(FILE* f, void* out, size_t n)
{
    return n == 0 || fread(out, 1, n, f) == n;
}

// Puts the value together byte by byte, low byte first, so it does not depend on the machine's
// byte order: 14 01 00 00 (hex) gives 0x114 = 276. On a short read *v keeps its old value.
bool readI32(FILE* f, int32_t* v)
{
    uint8_t b[4];
    if (!readBytes(f, b, 4))
        return false;
    *v = (int32_t)((uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24);
    return true;
}

// Measures by seeking to the end and back, so the read position is unchanged on success. The -1
// for failure makes the callers' "needed > left" test true even when nothing is needed, and the
// file is rejected.
int64_t bytesLeft(FILE* f)
{
    long at = ftell(f);
    if (at < 0 || fseek(f, 0, SEEK_END) != 0)
        return -1;
    long end = ftell(f);
    if (end < 0 || fseek(f, at, SEEK_SET) != 0)
        return -1;
    return end - at;
}

// The light records of one kind into a new array.
StadiumLight* pick(const std::vector<StadiumLight>& all, bool (*want)(const StadiumLight&), int32_t* count)
{
    // Counts first so the array has exactly the size needed. The count stays 0 when nothing
    // matches or the allocation fails, so a null list always goes with a count of 0.
    int32_t n = (int32_t)std::count_if(all.begin(), all.end(), want);
    *count = 0;
    if (n == 0)
        return nullptr;
    StadiumLight* out = MESH_alloc<StadiumLight>(n, "stadium lights");
    if (!out)
        return nullptr;
    for (const StadiumLight& l : all)
        if (want(l))
            out[(*count)++] = l;
    return out;
}

// A lamp is kept when its time matches the match: 0 at night, 1 by day. The choice is made once,
// when the file is read.
bool isLight(const StadiumLight& l)
{
    return l.light == 1 && l.time == (night() ? 0 : 1);
}

// A record marked as a light is left out even if its flare mark is set, so no record lands in both
// lists. The time of day plays no part here.
bool isFlare(const StadiumLight& l)
{
    return l.flare == 1 && l.light == 0;
}

// Moves records from file space to world space: subtract the ground's centre, scale x and z by
// scaleA and y by scaleB, then turn about x, y and z in that order. Angles come in degrees and are
// passed on as fractions of a turn, 270 becoming 0.75. The records are rewritten in place, so a
// second call would move them again.
void place(MatchWorld* w, StadiumLight* list, int32_t count, float a, float b, float c)
{
    float mx[9], my[9], mz[9];
    xrotmatrix(mx, a / 360.0f);
    yrotmatrix(my, b / 360.0f);
    zrotmatrix(mz, c / 360.0f);
    const float* turns[3] = {mx, my, mz};
    for (int32_t i = 0; list && i < count; ++i) {
        StadiumLight& l = list[i];
        float p[3] = {(l.x - w->ground.centre[0]) * w->ground.scaleA, (l.y - w->ground.centre[1]) * w->ground.scaleB,
                      (l.z - w->ground.centre[2]) * w->ground.scaleA};
        for (const float* m : turns) {
            // The result goes to a separate q because each output needs all three old coordinates;
            // writing straight into p would mix new values into the later rows.
            const float q[3] = {m[0] * p[0] + m[3] * p[1] + m[6] * p[2], m[1] * p[0] + m[4] * p[1] + m[7] * p[2],
                                m[2] * p[0] + m[5] * p[1] + m[8] * p[2]};
            memcpy(p, q, sizeof p);
        }
        l.x = p[0], l.y = p[1], l.z = p[2];
    }
}

// The user's side for the trophy: the first with a human controller.
int32_t userTeam()
{
    if (matchteams[0].humanCount > 0)
        return 0;
    // With no human on either side the answer is 0, so the result can always index the two team
    // setups.
    return matchteams[1].humanCount > 0 ? 1 : 0;
}

uint32_t code(const char* name)
{
    return R3D_nameToCode(name);
}

// Places, binds and builds each section that exists. It needs the fitted ground, the tints from
// WORLD_loadSky and the pitch and light map banks, so it runs after all of them. Section 0 takes
// the base tint and the rest take the stand tint.
void buildSections(MatchWorld* w)
{
    for (int32_t i = 0; i < WORLD_SECTIONS; ++i) {
        StadiumMesh* s = w->sections[i];
        if (!s)
            continue;
        s->colour = i == 0 ? w->baseTint : w->standTint;
        s->placeOnGround(&w->ground);
        // The same 270, 270, 0 turn that WORLD_create gives the lights and flares, which keeps
        // them lined up with the stands.
        s->rotate(270, 270, 0);
        // The pitch bank and light maps are handed over before bindTextures, so they are there
        // when the faces are bound.
        s->addBank(w->pitchBank);
        s->setLightMapList(w->lightMapBanks);
        s->bindTextures();
        s->buildParts(1);
        s->computeBounds();
        if (i == 0 && s->vertexCount >= 4) {
            // The ground's extent as xMin, zMin, xMax, zMax, from section 0's first four vertices.
            // It has to be taken after placing and turning, since setSampler, WORLD_groundLight
            // and the weather use it as world coordinates.
            float* r = w->ground.bounds[0];
            r[0] = r[2] = s->vertices[0];
            r[1] = r[3] = s->vertices[2];
            for (int k = 1; k < 4; ++k) {
                r[0] = std::min(r[0], s->vertices[3 * k]);
                r[2] = std::max(r[2], s->vertices[3 * k]);
                r[1] = std::min(r[1], s->vertices[3 * k + 2]);
                r[3] = std::max(r[3], s->vertices[3 * k + 2]);
            }
        }
    }
}

void buildGoalsAndFlags(MatchWorld* w)
{
    const PitchGeometry& g = pitchgeom;
    TextureBank* misc = w->miscBanks && w->miscBanks->bankCount > 0 ? w->miscBanks->banks[0] : nullptr;
    const float halfL = (float)g.length / 2, halfW = (float)g.width / 2;
    const float depth = (float)g.netDepth;
    w->netFrames[0] = new (ARENA_NEW) Object3D;
    if (Object3D* f = w->netFrames[0]) {
        f->load("artingame\\models\\filet.sdf", misc);
        f->addBank(misc);
        f->finish(270, -90, 0, (float)g.goalWidth + 6, (float)g.goalHeight + 3, depth);
        // The frame's position lies half a net depth behind the goal line, less 6 units toward the
        // pitch. With a length of 2000 and a net depth of 100, z is -(1000 + 50 - 6) = -1044; the
        // other goal mirrors it at 1044.
        const float at[3] = {0, (float)g.goalHeight / 2, -(halfL + depth / 2 - 6)};
        f->setRotation(0, 180, 0, at);
    }
    w->netFrames[1] = new (ARENA_NEW) Object3D;
    if (Object3D* f = w->netFrames[1]) {
        // The second frame borrows the first one's mesh, so it has to come after the first is
        // loaded and finished, and WORLD_destroy releases it first.
        f->shareMesh(w->netFrames[0] ? w->netFrames[0]->getMesh() : nullptr);
        const float at[3] = {0, (float)g.goalHeight / 2, halfL + depth / 2 - 6};
        f->setRotation(0, 0, 0, at);
    }
    for (int i = 0; i < 4; ++i)
        w->cornerFlags[i] = new (ARENA_NEW) Object3D;
    if (Object3D* f0 = w->cornerFlags[0]) {
        f0->load("artingame\\models\\flag.sdf", misc);
        if (SdfMesh* m = f0->getMesh()) {
            // The turn comes before the scaling, so the factors below act on the turned axes.
            // Binding and building parts follow once the vertices are final.
            m->rotate(270, 90, 0);
            for (int32_t v = 0; v < m->vertexCount; ++v) {
                m->vertices[3 * v] *= 0.4f;
                // Height is shrunk and then lowered: a vertex at y = 200 ends at 200 * 0.45 - 50 =
                // 40.
                m->vertices[3 * v + 1] = m->vertices[3 * v + 1] * 0.45f - 50.0f;
                m->vertices[3 * v + 2] *= 0.4f;
            }
            m->bindTextures();
            m->buildParts(1);
        }
    }
    const float spots[4][3] = {{halfW, 48, -halfL}, {-halfW, 48, -halfL}, {-halfW, 48, halfL}, {halfW, 48, halfL}};
    const float yaw[4] = {0, 0, 90, 90};
    for (int i = 0; i < 4; ++i) {
        Object3D* f = w->cornerFlags[i];
        if (!f)
            continue;
        // Flags 1 to 3 share flag 0's mesh, which has already been scaled above. Changing the
        // vertices of one would change all four.
        if (i > 0 && w->cornerFlags[0])
            f->shareMesh(w->cornerFlags[0]->getMesh());
        f->setRotation(0, yaw[i], 0, spots[i]);
    }
    w->ball = new (ARENA_NEW) Object3D;
    if (w->ball) {
        w->ball->load("artingame\\models\\mitre.sdf", misc);
        MATCHPLAYERS_prepareBall(&w->players, w->ball);   // while its faces are held
        w->ball->finish(0, 0, 0, 18, 18, 18);
        w->ball->setRotation(0, 0, 0, spots[3]);
    }
}

// Does nothing when WORLD_trophy names no cup. If the textures fail to load, the model is still
// loaded, with a null bank in that case.
void buildTrophy(MatchWorld* w)
{
    const char* base = WORLD_trophy();
    if (!base)
        return;
    char path[128];
    w->cupBanks = new (ARENA_NEW) TextureBankList;
    if (!w->cupBanks)
        return;
    snprintf(path, sizeof path, "%s.fsh", base);
    if (w->cupBanks->load(path, TEXBANK_MISC))
        w->cupBanks->buildAll();
    TextureBank* first = w->cupBanks->bankCount > 0 ? w->cupBanks->banks[0] : nullptr;
    w->cup = new (ARENA_NEW) Object3D;
    if (!w->cup)
        return;
    snprintf(path, sizeof path, "%s.sdf", base);
    w->cup->load(path, first);
    // This cup gets its own proportions, picked by its name in the path, so renaming the entry in
    // WORLD_trophy's table would silently give it the general size.
    if (strstr(base, "eurocup"))
        w->cup->finish(270, 90, -90, 20, 5, 20);
    else
        w->cup->finish(270, 90, -90, 25, 15, 15);
    w->cup->addBank(first);
    const float origin[3] = {0, 0, 0};
    w->cup->setRotation(0, 0, 0, origin);
}

// The array or a single box may fail to allocate, and both are tested before use. The show flag is
// set either way.
void buildScoreboard(MatchWorld* w)
{
    w->scoreboard = MESH_alloc<ScreenQuad*>(WORLD_BOXES, "score board");
    for (int i = 0; w->scoreboard && i < WORLD_BOXES; ++i) {
        w->scoreboard[i] = new (ARENA_NEW) ScreenQuad;
        if (w->scoreboard[i])
            w->scoreboard[i]->init(BOXES[i].x, BOXES[i].y, BOXES[i].w, BOXES[i].h, BOXES[i].colour);
    }
    w->showScoreboard = 1;
}

// The light map the players' shading samples: section 0's first light
// map when it is the ground's ("0###"), by day with light maps on.
void setSampler(MatchWorld* w)
{
    // Cleared before any test, so each early return below leaves the shading without a light map
    // rather than with one from an earlier world.
    SKIN_lighting.texels = nullptr;
    SKIN_lighting.width = SKIN_lighting.height = 0;
    StadiumMesh* s0 = w->sections[0];
    if (!gamesettings.lightmaps || night() || !s0 || !s0->lightMapList || s0->lightMapList->bankCount < 1)
        return;
    TextureBank* b = s0->lightMapList->banks[0];
    if (!b || b->codeAt(0) != code("0###"))
        return;
    SHAPEHDR* shape = b->shapeAt(0);
    if (!shape || shapetypebpp(shape->type & 0x7F) != 16)
        return;   // the sampler reads 16-bit texels only
    // An empty extent, as when section 0 had too few vertices, would make the scales below divide
    // by zero.
    const float* r = w->ground.bounds[0];
    if (r[2] <= r[0] || r[3] <= r[1])
        return;
    // The texels are read in place, 16 bytes past the start of the shape, not copied. They live as
    // long as the light map bank does, which is why WORLD_destroy clears the pointer.
    SKIN_lighting.texels = reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(shape) + 16);
    SKIN_lighting.width = shape->width;
    SKIN_lighting.height = shape->height;
    SKIN_lighting.xMin = r[0], SKIN_lighting.zMin = r[1], SKIN_lighting.xMax = r[2], SKIN_lighting.zMax = r[3];
    SKIN_lighting.xScale = (float)shape->width / (r[2] - r[0]);
    // Negative because the map's rows run against z, as in WORLD_groundLight where zMax is row 0.
    // With 256 rows over z from -1000 to 1000 the scale is -0.128 rows a unit.
    SKIN_lighting.zScale = -((float)shape->height / (r[3] - r[1]));
}

// Keeps the low 32 bits. Unsigned differences between two readings stay right across one wrap.
// Without a usable counter it gives 0.
uint32_t lowCounter(const MatchWorld* w)
{
    return w->hasCycleCounter ? (uint32_t)cpucounter.load()() : 0;
}

} // namespace

// Indexed by the chosen stadium number: 0 to 19 cycle through the five named grounds, 20 to 30
// through the generic ones, and 31 is the training ground.
const char* const WORLD_stadiumByNumber[WORLD_STADIUMROWS] = {
    "ALDERGATE", "BRINKMOOR", "COLDHARBOUR", "DUNMERE",   "EASTFOLD",  "ALDERGATE", "BRINKMOOR", "COLDHARBOUR",
    "DUNMERE",   "EASTFOLD",  "ALDERGATE",   "BRINKMOOR", "COLDHARBOUR", "DUNMERE", "EASTFOLD",  "ALDERGATE",
    "BRINKMOOR", "COLDHARBOUR", "DUNMERE",   "EASTFOLD",  "GENERIC1",  "GENERIC2",  "GENERIC3",  "GENERIC4",
    "GENERIC5",  "GENERIC1",  "GENERIC2",    "GENERIC3",  "GENERIC4",  "GENERIC5",  "GENERIC1",  "TRAINING",
};

namespace {
// Computes the team-to-stadium names at compile time. Teams 0 to 38 and 85 to 89 cycle through the
// named grounds by id modulo 5, while 39 to 84 get generic ones. Team 41 gives (41 - 39) % 5 = 2,
// "Generic3"; the cycle restarts at 81, so team 80 has "Generic2" and 81 "Generic1".
struct TeamTable {
    const char* rows[WORLD_TEAMROWS];
    constexpr TeamTable() : rows()
    {
        const char* clubs[5] = {"ALDERGATE", "BRINKMOOR", "COLDHARBOUR", "DUNMERE", "EASTFOLD"};
        const char* generic[5] = {"Generic1", "Generic2", "Generic3", "Generic4", "Generic5"};
        for (int i = 0; i <= 38; ++i)
            rows[i] = clubs[i % 5];
        for (int i = 39; i <= 80; ++i)
            rows[i] = generic[(i - 39) % 5];
        for (int i = 81; i <= 84; ++i)
            rows[i] = generic[i - 81];
        for (int i = 85; i <= 89; ++i)
            rows[i] = clubs[i % 5];
    }
};
constexpr TeamTable TEAMTABLE{};
} // namespace

// The nine groups of ten spell out rows 0 to 89. Raising WORLD_TEAMROWS without adding a group
// would leave null names at the end.
const char* const WORLD_stadiumByTeam[WORLD_TEAMROWS] = {
#define R(i) TEAMTABLE.rows[i]
#define R10(i) R(i), R(i + 1), R(i + 2), R(i + 3), R(i + 4), R(i + 5), R(i + 6), R(i + 7), R(i + 8), R(i + 9)
    R10(0), R10(10), R10(20), R10(30), R10(40), R10(50), R10(60), R10(70), R10(80),
#undef R10
#undef R
};

// Training wins over any choice, then -1 means the home team's ground, then the number is looked
// up. Ids and numbers outside their tables fall back to GENERIC1. The result has no extension,
// since WORLD_create appends a different ending for each file it loads.
void WORLD_stadiumPath(char* out, int32_t size)
{
    const char* name;
    if (training())
        name = "TRAINING";
    else if (matchsettings.stadiumindex == -1) {
        const int32_t id = WORLD_homeId();
        name = id >= 0 && id < WORLD_TEAMROWS ? WORLD_stadiumByTeam[id] : "GENERIC1";
    } else {
        const int32_t n = matchsettings.stadiumindex;
        name = n >= 0 && n < WORLD_STADIUMROWS ? WORLD_stadiumByNumber[n] : "GENERIC1";
    }
    snprintf(out, (size_t)size, "%s%s", STADS, name);
}

// Returns a path without extension, or null when no trophy is due. The text sits in a static
// buffer that the next successful call overwrites.
const char* WORLD_trophy()
{
    static const char* const CUPS[4] = {"worldcup", "1cup", "eurocup", "3cup"};
    static char path[64];
    const int32_t cls = matchsettings.compfamily, round = matchsettings.stagevalue;
    const MatchTeamSetup& side = matchteamsetup[userTeam()];
    if (cls == 2 && (side.decidingFlags & DECIDE_LASTLEAGUEMATCH)) {
        snprintf(path, sizeof path, "artingame\\models\\Cups\\velteng");
        return path;
    }
    // The cup number is tested because it indexes the four names; cup 2 in round 8 of family 3
    // gives the "eurocup" path that buildTrophy looks for.
    if (cls == 3 && round == 8 && matchsettings.cup >= 0 && matchsettings.cup <= 3) {
        snprintf(path, sizeof path, "artingame\\models\\Cups\\%s", CUPS[matchsettings.cup]);
        return path;
    }
    return nullptr;
}

GameFont* WORLD_font()
{
    return worldFont;
}

MatchWorld* WORLD_current()
{
    return current;
}

// Chooses sky, tints and a device colour from day or night and the weather. The tints and the
// colour are set even with the sky dome switched off, because the ground and the stands take their
// colours from here. Training's forced weather must be in place before the call.
void WORLD_loadSky(MatchWorld* w)
{
    w->standTint = w->lightMapTint = w->baseTint = 0xFFFFFFFFu;
    const uint8_t weather = matchsettings.weather;
    const char* file;
    const char* name;
    if (night()) {
        GLIMRA_TABLE.setstate(3, (intptr_t)0xFF3A456Bu);
        // At night, weather 2 to 4 shares one cloudy sky and the stand tint stays white; by day
        // the same values also darken the stands.
        const bool cloudy = weather >= 2 && weather <= 4;
        file = cloudy ? "artingame\\models\\cnight.fsh" : "artingame\\models\\stars.fsh";
        name = cloudy ? "cnig" : "star";
    } else {
        GLIMRA_TABLE.setstate(3, (intptr_t)0xFF82D1FDu);
        if (weather == 1)
            file = "artingame\\models\\bluesky.fsh", name = "blue";
        else if (weather == 2 || weather == 3)
            file = "artingame\\models\\rainy.fsh", name = "rain", w->standTint = 0xFFD2D2D2u;
        else if (weather == 4)
            file = "artingame\\models\\snowy.fsh", name = "snow", w->standTint = 0xFFF0F0F0u;
        else
            file = "artingame\\models\\skyblue2.fsh", name = "skyb";
    }
    if (!gamesettings.skydome)
        return;
    w->skyBank = new (ARENA_NEW) TextureBank(file, TEXBANK_SKY);
    if (w->skyBank)
        w->skyBank->build();
    w->skyDome = new (ARENA_NEW) Object3D;
    if (!w->skyDome)
        return;
    w->skyDome->load("artingame\\models\\skydome.sdf", w->skyBank);
    // One dome model serves all the skies: each face's texture code is replaced by the chosen
    // sky's before finish() runs.
    if (SdfMesh* m = w->skyDome->getMesh())
        for (int32_t i = 0; i < m->faceCount; ++i)
            m->setFaceCode(i, code(name));
    w->skyDome->finish(270, 90, 0, 50000, 25000, 50000);
    const float origin[3] = {0, 0, 0}, high[3] = {0, 10000, 0};
    w->skyDome->setRotation(0, 0, 0, origin);
    w->skyDome->setPosition(high);
}

// Reads, in order: a 20-byte header, the ground points, the ground faces, the sections, the
// section records and the lights. Any failure breaks out of the single-pass loop to one place that
// closes the file, drops what was already stored and returns false. The light lists are made only
// after the whole file has been read.
bool WORLD_readStadium(MatchWorld* w, const char* path)
{
    FILE* f = FILE_Open(path);
    if (!f)
        return false;
    bool ok = false;
    std::vector<StadiumLight> all;
    do {
        uint8_t header[HEADERBYTES];
        int32_t p = 0, q = 0, n = 0;
        // The count is checked against GROUND_POINTS because the points are read into a fixed
        // array. The header's bytes are read to get past them and not examined.
        if (!readBytes(f, header, sizeof header) || !readI32(f, &p) || p < 0 || p > GROUND_POINTS)
            break;
        float pts[GROUND_POINTS * 3] = {};
        if (!readBytes(f, pts, (size_t)p * 12))
            break;
        w->ground.pointCount = p;
        memcpy(w->ground.points, pts, sizeof pts);
        if (p > 0 && !w->ground.allocProjection(p))
            break;
        // The count is held against the bytes left before memory is asked for. The product is
        // 64-bit: 100,000,000 faces need 6,800,000,000 bytes, which would not fit in 32 bits.
        if (!readI32(f, &q) || q < 0 || (int64_t)q * GROUNDFACEBYTES > bytesLeft(f))
            break;
        if (q > 0 && !w->ground.allocQuads(q))
            break;
        w->ground.quadCount = q;
        bool faces = true;
        for (int32_t i = 0; i < q && faces; ++i) {
            uint8_t b[GROUNDFACEBYTES];
            faces = readBytes(f, b, sizeof b);
            SdfFace& face = w->ground.quads[i];
            uint32_t corners[3];
            memcpy(corners, b, 12);
            memcpy(face.uv, b + 12, 24);
            memcpy(face.luv, b + 36, 24);
            memcpy(&face.code, b + 60, 4);
            memcpy(&face.lightCode, b + 64, 4);
            for (int k = 0; k < 3; ++k) {
                // Corners are compared as unsigned, so a stored -1 becomes 4294967295 and is
                // rejected along with other indices past the point count.
                faces = faces && corners[k] < (uint32_t)p;   // the ground's points
                face.v[k] = corners[k];
            }
            face.bank = -1;
            face.lightBank = -1;
        }
        if (!faces)
            break;
        bool sections = true;
        for (int32_t i = 0; i < WORLD_SECTIONS && sections; ++i) {
            StadiumMesh* s = w->sections[i];
            if (!s)
                break;
            s->sectionIndex = i;
            s->setName(path);
            sections = s->read(f);
            if (sections && i == 0) {
                // The light map extent of the ground as uMin, vMin, uMax, vMax, over section 0's
                // first two faces. The huge seeds give way to the first coordinate seen; a section
                // with no faces gets zeros instead.
                float* r = w->ground.bounds[1];
                r[0] = r[1] = 1e30f;
                r[2] = r[3] = -1e30f;
                for (int32_t k = 0; k < std::min(s->faceCount, 2) && s->faces; ++k)
                    for (int c = 0; c < 3; ++c) {
                        r[0] = std::min(r[0], s->faces[k].luv[2 * c]);
                        r[1] = std::min(r[1], s->faces[k].luv[2 * c + 1]);
                        r[2] = std::max(r[2], s->faces[k].luv[2 * c]);
                        r[3] = std::max(r[3], s->faces[k].luv[2 * c + 1]);
                    }
                if (s->faceCount == 0)
                    r[0] = r[1] = r[2] = r[3] = 0;
            }
        }
        // Light records are read straight into StadiumLight, so the struct's layout is the file's
        // layout and a new field would break the reading. The count is checked against the bytes
        // left before the vector grows.
        if (!sections || !readBytes(f, w->sectionRecords, RECORDBYTES) || !readI32(f, &n) || n < 0 ||
            (int64_t)n * (int64_t)sizeof(StadiumLight) > bytesLeft(f))
            break;
        all.resize((size_t)n);
        if (!readBytes(f, all.data(), all.size() * sizeof(StadiumLight)))
            break;
        ok = true;
    } while (false);
    FILE_Close(f);
    if (!ok) {
        fprintf(stderr, "Stadium file %s is short or bad\n", path);
        dropStadium(w);
        return false;
    }
    w->lights = pick(all, isLight, &w->lightCount);
    w->flares = pick(all, isFlare, &w->flareCount);
    return true;
}

// Call it once per list, after the ground is fitted, since it uses the ground's centre and scales
// and changes the records in place.
void WORLD_placeLights(MatchWorld* w, float a, float b, float c)
{
    place(w, w->lights, w->lightCount, a, b, c);
}

void WORLD_placeFlares(MatchWorld* w, float a, float b, float c)
{
    place(w, w->flares, w->flareCount, a, b, c);
}

// Expects raw memory: it wipes the whole block and then constructs the CPU info by hand, so
// calling it on a live world would lose all it owns. Pieces that cannot be allocated stay null and
// the world is still returned, so users of its members must test them.
MatchWorld* WORLD_create(MatchWorld* w, GameFont* font)
{
    memset(static_cast<void*>(w), 0, sizeof *w);
    // 1. Timing.
    new (&w->cpu) CCpuInfo();
    // Set before the first stamp, because lowCounter returns 0 until this flag is on.
    w->hasCycleCounter = w->cpu.counterusable;
    w->cyclesPerMs = w->cpu.MeasureTicksPerMs(1000);
    w->cycleStamp = lowCounter(w);
    // 2. The embedded ground, the weather and the text overlay.
    w->ground.init();
    WEATHER_reset();
    OVERLAY_init(&w->overlay);
    // 3. Pipeline.
    R3D_setViewport(0, 0, 640, 480, 55000.0f, 0.125f);
    R3D_setVertexFormat(0);
    GLIMRA_TABLE.setstate(0xDAC3, (intptr_t)&BATCH_device);
    // 4. The work bank.
    workBank = new (ARENA_NEW) TextureBank(0, TEXBANK_WORKSHEET);
    if (workBank)
        workBank->build();
    // 5.
    worldFont = font;
    // Set before WORLD_groundLight is installed as the callback below, since the callback looks
    // the world up here.
    current = w;
    TEXBANK_clearLarge();
    w->dayNight = (uint32_t)matchsettings.dayornight;
    MATCHPLAYERS_init(&w->players);
    w->players.dayNight = w->dayNight;
    MATCHPLAYERS_groundLight = WORLD_groundLight;
    PLRDRAW_shadowStep = BLOBSHADOW_personStep;
    // 6. "STADIUM:" replaces the home team id.
    if (gamesettings.stadiumnamed)
        WORLD_setHomeId((int32_t)strtol(gamesettings.stadiumname, nullptr, 10));
    // 7. Training forces sunny weather before anything is chosen by it.
    if (training())
        matchsettings.weather = WEATHER_SUNNY;
    char base[160];
    // Comes after the home id override and the training rule, as the path depends on the id and
    // later file choices on the weather. The stadium name is parsed as a number, so text without
    // leading digits gives home id 0.
    WORLD_stadiumPath(base, sizeof base);
    // 8. Sections.
    for (StadiumMesh*& s : w->sections) {
        if (gamesettings.software)
            s = new (ARENA_NEW) SoftwareStadiumMesh;
        else if ((s = new (ARENA_NEW) StadiumMesh))
            s->lightMapsOn = gamesettings.lightmapson;
    }
    // 9. Stadium textures.
    char path[192];
    w->stadiumBanks = new (ARENA_NEW) TextureBankList;
    snprintf(path, sizeof path, "%s.fsh", base);
    if (w->stadiumBanks)
        w->stadiumBanks->load(path, TEXBANK_STADIUM);
    for (StadiumMesh* s : w->sections)
        if (s)
            s->bankList = w->stadiumBanks;
    // 10. Misc textures.
    w->miscBanks = new (ARENA_NEW) TextureBankList;
    if (w->miscBanks) {
        const char* misc = matchsettings.weather == WEATHER_SNOW ? "artingame\\models\\miscSNOWENG.fsh"
                                                                 : "artingame\\models\\miscENG.fsh";
        if (w->miscBanks->load(misc, TEXBANK_MISC))
            w->miscBanks->buildAll();
    }
    // 11. Goal nets, settled now.
    TextureBank* netBank = w->miscBanks ? w->miscBanks->findByName("net1") : nullptr;
    GOALNET_forgetBall();
    for (int i = 0; i < 2; ++i)
        if ((nets[i] = GoalNet::make()))
            nets[i]->create(20.0f, 0.04f, 0.85f, 0.04f, i == 0 ? -1.0f : 1.0f, netBank);
    // 12. Markings.
    w->pitchLines = new (ARENA_NEW) PitchLines(w->miscBanks);
    // 13. Player shadows.  14. Sky.
    BLOBSHADOW_init(w->miscBanks ? w->miscBanks->findByName("sbod") : nullptr);
    WORLD_loadSky(w);
    // 15. Stadium file.
    snprintf(path, sizeof path, "%s%s", base, night() ? "N.ssf" : "D.ssf");
    // The result is not tested. A missing or bad file leaves a ground without faces and emptied
    // sections, and creation carries on.
    WORLD_readStadium(w, path);
    // 16. Pitch texture on a two-quad ground.
    if (w->ground.quadCount == 2) {
        // Snow is tested first, so a snowy night gets the snow pitch and not the night one.
        const char* pitch = matchsettings.weather == WEATHER_SNOW ? "artingame\\models\\pitch0.fsh"
                            : night()                             ? "artingame\\models\\pitch1.fsh"
                                                                  : "artingame\\models\\pitch2.fsh";
        w->pitchBank = new (ARENA_NEW) TextureBank(pitch, TEXBANK_GENERAL);
        if (w->pitchBank) {
            w->pitchBank->levelCount = 3;
            w->pitchBank->build();
        }
        // Both faces get the pitch's code in place of the one read from the file, whether or not
        // the bank could be made.
        w->ground.quads[0].code = w->ground.quads[1].code = code("GRAS");
    }
    // 17.
    if (w->stadiumBanks)
        w->stadiumBanks->buildAll();
    // 18. Light maps.
    if (!gamesettings.software && gamesettings.lightmaps == 1) {
        w->lightMapBanks = new (ARENA_NEW) TextureBankList;
        snprintf(path, sizeof path, "%s%s", base, night() ? "LMN.FSH" : "LMD.FSH");
        if (w->lightMapBanks && w->lightMapBanks->load(path, TEXBANK_LIGHTMAPS))
            w->lightMapBanks->buildAll();
    }
    // 19. The ground fitted to the pitch and its surround.
    w->ground.fit((float)pitchgeom.length + 512, (float)pitchgeom.width + 512);
    w->ground.tint = w->baseTint;
    // 20. Lights and flares.
    WORLD_placeLights(w, 270, 270, 0);
    if (night()) {
        // A night match swaps the file's lamps for the four fixed ones. If the allocation fails
        // the count is 0, so it still matches the list.
        MESH_free(w->lights);
        w->lights = MESH_alloc<StadiumLight>(4, "stadium lights");
        w->lightCount = w->lights ? 4 : 0;
        if (w->lights)
            memcpy(w->lights, NIGHTLIGHTS, sizeof NIGHTLIGHTS);
    }
    // Flares still come from the file at night and are placed separately from the lamps.
    WORLD_placeFlares(w, 270, 270, 0);
    // 21. Sections placed, bound and built.
    buildSections(w);
    // 22 to 25. Goal frames, trophy, corner flags and ball.
    buildGoalsAndFlags(w);
    buildTrophy(w);
    // 26. Kits, then the player models that map their parts onto them.
    if ((w->kits = new (ARENA_NEW) KitManager(&w->players))) {
        w->kits->mode = 1;
        w->kits->build();
    }
    MATCHPLAYERS_loadModels(&w->players);
    // 27. Score board.
    buildScoreboard(w);
    // 28. The text overlay.  29. The goal celebration and markers.
    OVERLAY_load(&w->overlay);
    // Follows OVERLAY_load because the celebration is handed the overlay's banks.
    if ((w->goalStar = new (ARENA_NEW) GoalStar)) {
        GOALSTAR_init(w->goalStar);
        GOALSTAR_create(w->goalStar, w->miscBanks, w->overlay.banks);
        GOALSTAR_setCurrent(w->goalStar);
    }
    // 30.
    if (w->hasCycleCounter)
        w->cycleStamp = lowCounter(w);
    // 31. The ball shadow's bank and the weather.
    TextureBank* misc = w->miscBanks && w->miscBanks->bankCount > 0 ? w->miscBanks->banks[0] : nullptr;
    MATCHPLAYERS_setShadowBank(&w->players, misc);
    WEATHER_init(misc);
    // Needs the extent that buildSections stored, so the weather comes after the sections.
    WEATHER_setGround(w->ground.bounds[0]);
    DTEX_uploadAll();
    // 32.
    setSampler(w);
    return w;
}

// Releases what WORLD_create made but not the block holding the world; WORLD_delete frees that
// afterwards. A null world is ignored.
void WORLD_destroy(MatchWorld* w)
{
    if (!w)
        return;
    DTEX_reset();
    MESH_free(w->lights);
    MESH_free(w->flares);
    w->lightCount = w->flareCount = 0;
    releaseList(w->lightMapBanks);
    releaseList(w->stadiumBanks);
    releaseBank(w->pitchBank);
    releaseList(w->miscBanks);
    releaseBank(w->skyBank);
    release(w->skyDome);
    release(w->kits);
    MATCHPLAYERS_destroy(&w->players);
    // The hooks are cleared here so that nothing calls into a world that is being taken apart.
    MATCHPLAYERS_groundLight = nullptr;
    PLRDRAW_shadowStep = nullptr;
    release(w->pitchLines);
    MESH_free(w->ground.projection);
    w->ground.projectionPoints = 0;
    for (StadiumMesh*& s : w->sections)
        release(s);
    // Released in reverse, the borrowers before the object whose mesh they share; the corner flags
    // follow the same order, 3 down to 0.
    release(w->netFrames[1]);
    release(w->netFrames[0]);
    for (int i = 3; i >= 0; --i)
        release(w->cornerFlags[i]);
    release(w->cup);
    releaseList(w->cupBanks);
    release(w->ball);
    if (w->scoreboard) {
        for (int i = 0; i < WORLD_BOXES; ++i)
            release(w->scoreboard[i]);
        MESH_free(w->scoreboard);
    }
    if (w->goalStar) {
        GOALSTAR_free(w->goalStar);
        release(w->goalStar);
    }
    GoalNet::release(nets[0]);
    GoalNet::release(nets[1]);
    releaseBank(workBank);
    BatchRegistry::clear();
    // From here the stamp holds the time passed since the last stamp, not a moment. It is taken
    // while the CPU info still exists.
    if (w->hasCycleCounter)
        w->cycleStamp = lowCounter(w) - w->cycleStamp;
    OVERLAY_free(&w->overlay);
    w->ground.free();
    // The counterpart of the placement new in WORLD_create; the block is freed as plain memory, so
    // no delete would run this destructor.
    w->cpu.~CCpuInfo();
    // The texels lay inside the light map banks released above, so a pointer left set would have
    // the shading read freed memory.
    SKIN_lighting.texels = nullptr;
    if (current == w)
        current = nullptr;
}

MatchWorld* WORLD_new(GameFont* font)
{
    void* block = ARENA_alloc(sizeof(MatchWorld), "match world", __FILE__);
    return block ? WORLD_create(static_cast<MatchWorld*>(block), font) : nullptr;
}

void WORLD_delete(MatchWorld* w)
{
    if (!w)
        return;
    WORLD_destroy(w);
    ARENA_free(w);
}

void WORLD_setLive(MatchWorld* w, int on)
{
    if (w)
        w->showScoreboard = on ? 1 : 0;
}

void WORLD_setFrameRate(MatchWorld* w, float rate)
{
    if (w)
        w->frameRate = rate;
}

void WORLD_scorePair(const MatchWorld* w, int32_t score[2])
{
    (void)w;
    score[0] = matchlog.score[0];
    score[1] = matchlog.score[1];
}

// Gives whole milliseconds since the last stamp and stamps again, so two callers would split the
// time between them. The fraction of a millisecond is dropped at each call. The subtraction
// survives a wrap: a stamp of 0xFFFFFF00 and a reading of 0x100 give 512. At 1,000,000 counts a
// millisecond, gaps beyond about 4.29 seconds come out short.
uint32_t WORLD_bannerms(MatchWorld* w)
{
    if (!w || !w->hasCycleCounter || !w->cyclesPerMs)
        return 0;
    const uint32_t now = lowCounter(w);
    const uint32_t elapsed = now - w->cycleStamp;
    w->cycleStamp = now;
    return elapsed / w->cyclesPerMs;
}

void WORLD_updateNets(MatchWorld* w)
{
    (void)w;
    for (GoalNet* n : nets)
        if (n)
            n->step();
}

// Goal 0 is the one at -z and 1 the one at +z; other numbers give null, as does a net that could
// not be made.
GoalNet* WORLD_net(int32_t goal)
{
    return goal == 0 || goal == 1 ? nets[goal] : nullptr;
}

// Draws and flips a page by itself. Without a font the screen is still cleared and shown, just
// without the text.
void WORLD_showMessageScreen(const char* text)
{
    GLIMRA_TABLE.window(2);
    GLIMRA_TABLE.clearwindow();
    if (worldFont)
        worldFont->drawText(350, 450, text, 1.0f, 1.0f);
    GLIMRA_TABLE.flushwindow();
    GLIMRA_TABLE.pageflip();
}

// Looks up the ground light map's colour under a point for lighting a player. Use rgb only when it
// returns true: a bright texel is written there before the function declines with false. It also
// declines without a world, a usable extent or a light map in one of the two handled formats.
bool WORLD_groundLight(float x, float z, int32_t* rgb)
{
    MatchWorld* w = current;
    if (!w)
        return false;
    const float* r = w->ground.bounds[0];
    // Points off the ground are pulled one unit inside the edge: with xMax 2500, x = 3000 becomes
    // 2499. Points exactly on the edge stay, which is why the column and row are clamped later.
    if (x < r[0])
        x = r[0] + 1;
    else if (x > r[2])
        x = r[2] - 1;
    if (z < r[1])
        z = r[1] + 1;
    else if (z > r[3])
        z = r[3] - 1;
    if (r[2] <= r[0] || r[3] <= r[1])
        return false;
    const float u = (x - r[0]) / (r[2] - r[0]);
    // Flipped, because row 0 lies at zMax. A point three quarters of the way from zMin to zMax has
    // v = 0.25, which is row 64 of 256.
    const float v = 1.0f - (z - r[1]) / (r[3] - r[1]);
    StadiumMesh* s0 = w->sections[0];
    if (!s0 || !s0->lightMapList || s0->lightMapList->bankCount < 1 || !s0->lightMapList->banks[0])
        return false;
    TextureBank* b = s0->lightMapList->banks[0];
    DTexInfo info{};
    if (b->codeAt(0) != code("0###") || !b->current || !DTEX_getInfo(b->current, &info) || !info.shape ||
        !info.texels)
        return false;
    if (info.format != TEXTURE_RGB_565 && info.format != TEXTURE_RGB_888)
        return false;
    const int32_t width = info.shape->width, height = info.shape->height;
    if (width <= 0 || height <= 0)
        return false;
    // Clamped to the last row and column: u or v of exactly 1 names none.
    const int32_t col = std::clamp((int32_t)(width * u), 0, width - 1);
    const int32_t row = std::clamp((int32_t)(height * v), 0, height - 1);
    // Counts rows of exactly width texels, with no padding between them.
    const size_t at = (size_t)row * (size_t)width + (size_t)col;
    if (info.format == TEXTURE_RGB_565) {
        uint16_t t;
        memcpy(&t, info.texels + at * 2, 2);
        // Widens 5, 6 and 5 bits to the 0 to 255 scale by multiplying, so full white, 0xFFFF,
        // becomes 248, 252, 248 and not 255.
        rgb[0] = (t >> 11) * 8, rgb[1] = ((t >> 5) & 63) * 4, rgb[2] = (t & 31) * 8;
    } else {
        const uint8_t* t = info.texels + at * (size_t)DTEX_texelBytes(info.format);
        // These texels are stored blue first, so the bytes are reversed into red, green, blue.
        rgb[0] = t[2], rgb[1] = t[1], rgb[2] = t[0];
    }
    // Fully lit ground counts as no tint. All three channels must reach 175; one darker channel
    // keeps the colour in use.
    if (rgb[0] >= 175 && rgb[1] >= 175 && rgb[2] >= 175)
        return false;
    // Lifts each channel by 64 and caps it at 175, so results run from 64 to 175: 100, 150, 30
    // becomes 164, 175, 94.
    for (int k = 0; k < 3; ++k)
        rgb[k] = std::min(rgb[k] + 64, 175);
    return true;
}
