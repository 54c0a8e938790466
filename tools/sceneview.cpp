// sceneview DATADIR OUTDIR: pictures of the match scene's overlays from the
// data a folder holds (as mkdata writes it).  For every popup kind it
// composes a fixture message into the popup window (OUTDIR/popup-KK.png,
// content on top, the intro strips or second panel below) and draws the
// popup fully open on a cleared screen through the software 3D driver
// (OUTDIR/screen-KK.png).  Then the player model view: the medium model in
// the rest pose and in the generated motions' standing, running and kicking
// poses, dressed from generated kit sheets, drawn from the front and the
// back on the hardware path (OUTDIR/model-hardware-front.png, ...) and the
// software path (OUTDIR/model-software-front.png, ...).  Last it builds the
// match world and draws it from a fixed camera in the stand: the first
// stadium by day, at night, in rain and in snow (OUTDIR/world-day.png,
// -night, -rain, -snow), and every stadium of the data set by day
// (OUTDIR/stadium-NN.png, by the stadium table's row), and the opening
// tour's camera every 120 steps (OUTDIR/tour-N.png) after a frame through
// each camera record (OUTDIR/camera-NN.png).  Then every
// in-match menu page on a cleared screen (OUTDIR/menu-N.png, the
// confirmation box over the pause page).  Last the heads-up display over
// the first stadium: a goal's stars flying in and its letters standing
// (OUTDIR/goal-stars.png, goal-letters.png), every end-of-match banner
// (OUTDIR/banner-KK.png), and the bars with one human controller and his
// marker (OUTDIR/hud-bars.png), and four players under the four pads
// (OUTDIR/markers.png).  Last the data set's default match played
// by the engine to its kick-off and drawn: the line-up, and close views of
// both sides' players from the front and the back, the keeper, the referee
// and the ball (OUTDIR/kit-*.png).  Headless; runs in the data folder.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../tools/mkdata/mkpcmodel.h"
#include "matchsim/simrun.h"

#include "7limra/glimrastate.h"
#include "7limra/initgrf.h"
#include "7limra/inithal.h"
#include "cmn/fvec.h"
#include "cmn/memstd.h"
#include "cmn/row.h"
#include "database/fclg.h"
#include "database/matchside.h"
#include "match/match.h"
#include "match/pitch.h"
#include "cmn/bigfile.h"
#include "match/mo.h"
#include "match/moframe.h"
#include "match/mopose.h"
#include "match/ref.h"
#include "match/stat.h"
#include "platform/framedump.h"
#include "match/ball.h"
#include "match/ctl.h"
#include "match/team.h"
#include "scene/effects/goalstar.h"
#include "scene/overlay/banner.h"
#include "scene/overlay/igpopup.h"
#include "scene/overlay/pbar.h"
#include "system/session.h"
#include "scene/overlay/popkind.h"
#include "scene/overlay/popup.h"
#include "scene/camera/camera.h"
#include "match/squad.h"
#include "scene/overlay/gamefont.h"
#include "scene/overlay/menu.h"
#include "scene/pipeline/r3dclip.h"
#include "scene/pipeline/r3dmath.h"
#include "scene/pipeline/r3dview.h"
#include "scene/replay/replay.h"
#include "scene/world/world.h"
#include "system/cpuinfo.h"
#include "system/ctrl.h"
#include "system/scenesvc.h"
#include "scene/players/plrdraw.h"
#include "scene/textures/batch.h"
#include "scene/textures/texbank.h"
#include "scene/textures/dtexture.h"
#include "system/arena.h"
#include "system/gamefile.h"
#include "system/matchset.h"
#include "system/settings.h"
#include "win/abort.h"

namespace {

// The engine's steps from the start of the default match to its kick-off.
constexpr int64_t KIT_STEPS = 60;

TeamView teams[2];
PlayerView players[2][SQUAD_MAX];
PlayerStatsView season[2][SQUAD_MAX];

bool fail(const char* what)
{
    fprintf(stderr, "sceneview: %s\n", what);
    return false;
}

bool startDriver()
{
    GLIMRA_host = GLIMRA_defaulthost();
    GLIMRA_host.addexitfunc = [](void (*)()) {};
    if (!GLIMRA_setdriver("!GlimraSoftwareR") || !inithal() || !GLIMRA_initgraphics(0, 0, 0))
        return fail("cannot start the software 3D driver");
    GLIMRA_TABLE.window(2);
    GLIMRA_TABLE.clip(0, 0, 640, 480);
    return true;
}

bool loadStrings()
{
    uint32_t size = 0;
    void* image = FILE_LoadSized("dataingame\\fceng.bin", 0, &size);
    if (!image || FCLG_reserveIndex(FCLG_STRINGS, 0) != 0)
        return fail("cannot load dataingame\\fceng.bin");
    FCLG_buildIndex(image, size);
    return true;
}

// Two sides, a 2-1 score, statistics and a shoot-out under way.
void fixtureMatch()
{
    const char* names[2] = {"Harbour Athletic", "Vale Rovers"};
    for (int t = 0; t < 2; ++t) {
        snprintf(teams[t].name, sizeof teams[t].name, "%s", names[t]);
        MatchTeamSetup& side = matchteamsetup[t];
        side.view = &teams[t];
        side.squadSize = 16;
        for (int i = 0; i < 16; ++i) {
            snprintf(players[t][i].surname, sizeof players[t][i].surname, "%s%02d", t ? "Zorn" : "Abel", i);
            side.squad[i] = &players[t][i];
            side.stats[i] = &season[t][i];
        }
    }
    matchsettings.halflength = 5;
    matchlog.score[0] = 2;
    matchlog.score[1] = 1;
    matchlog.teams[0].stats.corners = 6;
    matchlog.teams[1].stats.corners = 3;
    matchlog.teams[0].stats.shots = 7;
    matchlog.teams[1].stats.shots = 4;
    stat_ratings(0, 4)->possessionTicks = 1100;
    stat_ratings(1, 7)->possessionTicks = 900;
    const uint32_t kicks[2][5] = {{SHOT_SCORED, SHOT_SCORED, SHOT_MISSED, 0, 0}, {SHOT_SCORED, SHOT_MISSED, 0, 0, 0}};
    memcpy(shootoutrecord.marks, kicks, sizeof kicks);
}

IgPopupMessage fixtureMessage(int32_t type)
{
    IgPopupMessage m{};
    m.type = type;
    snprintf(m.name, sizeof m.name, "Abel09");
    m.team = 0;
    m.time = 2040;   // 34 minutes
    m.goalsInMatch = 2;
    m.goalsTotal = 11;
    return m;
}

bool writePng(const std::string& path, const uint8_t* pixels, uintptr_t pitch, int width, int height, int bits,
              int depth)
{
    plat::Frame f;
    if (!plat::frame_convert(pixels, (int)pitch, width, height, bits, depth, nullptr, f) ||
        !plat::writefile_atomic(path, plat::png_encode(f)))
        return fail(("cannot write " + path).c_str());
    return true;
}

bool writeScreen(const std::string& path)
{
    GLIMRA_LOCK* lock = GLIMRA_TABLE.lockwindow();
    if (!lock)
        return fail("cannot lock the driver's page");
    int depth = lock->format == GLIMRA_FMT_32 ? 32 : lock->format == GLIMRA_FMT_555 ? 15 : 16;
    bool ok = writePng(path, static_cast<const uint8_t*>(lock->pixels), lock->pitch, (int)lock->width,
                       (int)lock->height, depth == 32 ? 32 : 16, depth);
    GLIMRA_TABLE.unlockwindow(lock);
    return ok;
}

// One kind: composed, then shown until its content is fully open.
bool showKind(PopupManager* m, int32_t kind, const std::string& out)
{
    char name[32];
    IgPopupQueue& q = igpopupqueue;
    q.count = 1;
    q.messages[0] = fixtureMessage(POPKIND_type(kind));
    m->shownKind = -1;
    POPUP_update(m, 0);
    WIND* w = m->image->window;
    snprintf(name, sizeof name, "/popup-%02d.png", kind);
    if (!writePng(out + name, w->base + w->rowtable[0], w->rowbytes, POPUP_WINDOWSIZE, POPUP_WINDOWSIZE, 32, 32))
        return false;
    for (int32_t step = 1; step < 200 && m->image->state != POPUP_SHOWING; ++step)
        POPUP_update(m, step);
    GLIMRA_TABLE.setstate(GLS_CLEARCOLOUR, (intptr_t)0xFF206020u);
    GLIMRA_TABLE.clearwindow();
    POPUP_draw(m);
    snprintf(name, sizeof name, "/screen-%02d.png", kind);
    bool ok = writeScreen(out + name);
    POPUP_advance(m);
    q.count = 0;
    return ok;
}

// The camera parked at a fixed eye in the stand at the halfway line.
void parkCamera()
{
    camstate = CameraState{};
    camstate.tourTimer = 1;   // parked: the eye stays where it is put
    camstate.eye[0] = 2700, camstate.eye[1] = 650, camstate.eye[2] = -900;
    camstate.rest[0] = 9000;
    camstate.fov = camstate.fovTarget = CAM_FOVPLAY;
}

// The world of the current match settings drawn from a fixed eye in the
// stand at the halfway line.
bool showWorld(const std::string& path)
{
    static MatchWorld world;
    // The session's order: the font before the world, freed before it (the
    // world's end releases every driver texture).
    GameFont* font = GFONT_create();
    WORLD_setTeamNames(0, 1);
    WORLD_create(&world, font);
    parkCamera();
    GLIMRA_TABLE.setstate(GLS_CLEARCOLOUR, (intptr_t)0xFF000000u);
    GLIMRA_TABLE.clearwindow();
    for (int i = 0; i < 2; ++i)   // the second frame knows the sky flag of the first
        WORLD_draw(&world);
    bool ok = writeScreen(path);
    GFONT_destroy(font);
    WORLD_destroy(&world);
    return ok;
}

bool showWorlds(const std::string& out)
{
    pitch_init(2);
    gamesettings.software = 1;
    gamesettings.skydome = 1;
    gamesettings.lightmaps = 0;
    gamesettings.sideflagptr = &gamesettings.sideflag;
    gamesettings.stadiumnamed = 0;
    matchsettings.matchtype = 0;
    matchclock.periodLength = 300;
    matchclock.periodSeconds = 174;
    // A full shower or snowfall: every particle, falling at the tables'
    // usual speed in the usual wind.
    matchsettings.ndropscount = matchsettings.speedscount = matchsettings.windcount = 1;
    matchsettings.ndrops[0] = matchsettings.speeds[0] = 100;
    matchsettings.wind[0][0] = matchsettings.wind[0][1] = 50;
    struct Look {
        const char* name;
        int night, weather;
    } looks[] = {{"day", 0, 0}, {"night", 2, 0}, {"rain", 0, 2}, {"snow", 0, 4}};
    bool ok = true;
    for (const Look& l : looks) {
        matchsettings.stadiumindex = 0;
        matchsettings.dayornight = l.night;
        matchsettings.weather = (uint8_t)l.weather;
        ok = ok && showWorld(out + "/world-" + l.name + ".png");
    }
    matchsettings.dayornight = 0;
    matchsettings.weather = 0;
    const int rows[] = {0, 1, 2, 3, 4, 20, 21, 22, 23, 24, 31};
    for (int row : rows) {
        char name[32];
        snprintf(name, sizeof name, "/stadium-%02d.png", row);
        matchsettings.stadiumindex = row;
        ok = ok && showWorld(out + name);
    }
    return ok;
}

// The camera over the first stadium by day, the camera script loaded: a
// frame through each record, then the opening tour started as the match
// starts it (16 seconds) and stepped 480 times, a frame every 120 steps
// (OUTDIR/tour-0.png .. tour-4.png).
bool showTour(const std::string& out)
{
    static MatchWorld world;
    matchsettings.stadiumindex = 0;
    GameFont* font = GFONT_create();
    WORLD_setTeamNames(0, 1);
    WORLD_create(&world, font);
    CAM_loadScript();
    bool ok = true;
    // Every record of the script on the ball at the centre spot, the eye
    // jumped to its rest place, the half-time one where the end of a
    // period puts it (OUTDIR/camera-NN.png).
    for (int32_t r = 0; r < CAM_RECORDS && ok; ++r) {
        camstate.current = &camrecords[r];
        camstate.tourTimer = 0;
        camstate.snap = 1;
        camstate.fov = camstate.fovTarget = r == CAM_OUTOFPLAY || r == CAM_HALFTIME ? CAM_FOVWIDE : CAM_FOVPLAY;
        if (r == CAM_HALFTIME)
            CAM_onEvent(38);   // placed as the end of a period places it
        GLIMRA_TABLE.setstate(GLS_CLEARCOLOUR, (intptr_t)0xFF000000u);
        GLIMRA_TABLE.clearwindow();
        WORLD_draw(&world);
        char name[32];
        snprintf(name, sizeof name, "/camera-%02d.png", (int)r);
        ok = writeScreen(out + name);
    }
    CAM_setOpenPlay(1, 1);
    camstate.current = &camrecords[CAM_INPLAY1 + 4];
    CAM_initPitch(16);
    for (int step = 0; step <= 480 && ok; ++step) {
        if (step % 120 == 0) {
            GLIMRA_TABLE.setstate(GLS_CLEARCOLOUR, (intptr_t)0xFF000000u);
            GLIMRA_TABLE.clearwindow();
            WORLD_draw(&world);
            ok = writeScreen(out + "/tour-" + std::to_string(step / 120) + ".png");
        }
        CAM_update();
    }
    CAM_unhookEvents();
    GFONT_destroy(font);
    WORLD_destroy(&world);
    return ok;
}

// ---- the heads-up display over the world ----

// The first stadium by day made on the software path (the path the world
// views use), with the font it is made with.
GameFont* firstStadiumByDay(MatchWorld& world)
{
    gamesettings.software = 1;
    matchsettings.stadiumindex = 0;
    matchsettings.dayornight = 0;
    matchsettings.weather = 0;
    GameFont* font = GFONT_create();
    WORLD_setTeamNames(0, 1);
    WORLD_create(&world, font);
    return font;
}

PlayerRecord* hudOwner = nullptr;

// The first stadium by day from the fixed eye, one frame drawn, then the
// extra drawing; the picture written.
bool hudFrame(MatchWorld& world, const std::string& path, void (*extra)(MatchWorld&, void*), void* arg)
{
    GLIMRA_TABLE.setstate(GLS_CLEARCOLOUR, (intptr_t)0xFF000000u);
    GLIMRA_TABLE.clearwindow();
    WORLD_draw(&world);
    if (extra)
        extra(world, arg);
    return writeScreen(path);
}

bool showHud(const std::string& out)
{
    static MatchWorld world;
    GameFont* font = firstStadiumByDay(world);
    parkCamera();
    world.frameRate = 20.0f;
    sceneservices.SessionLoopState = [] { return (int32_t)0; };
    sessionstate.framestate = FRAME_PLAY;
    matchstate.phase = PHASE_OPENPLAY;
    bool ok = true;
    // The celebration of a fixed goal: the stars flying in, then the four
    // letters standing.
    static PlayerRecord scorer{};
    matchstate.scorer = &scorer;
    matchlog.score[0] = matchlog.score[1] = 0;
    GOALSTAR_rememberedGoals = -1;
    GOALSTAR_reset(world.goalStar);
    WORLD_draw(&world);
    matchlog.score[0] = 1;
    for (int frame = 1; frame <= 98 && ok; ++frame) {
        if (frame == 39 || frame == 98)
            ok = hudFrame(world, out + (frame == 39 ? "/goal-stars.png" : "/goal-letters.png"), nullptr, nullptr);
        else
            WORLD_draw(&world);
    }
    matchstate.scorer = nullptr;
    GOALSTAR_reset(world.goalStar);
    // Every banner, spelled out whole.
    for (int kind = 0; kind < BANNER_KINDS && ok; ++kind) {
        MatchBanner* b = BANNER_new(kind, &world.overlay);
        if (!b)
            return fail("cannot build a banner");
        while (!BANNER_step(b))
            ;
        char name[32];
        snprintf(name, sizeof name, "/banner-%02d.png", kind);
        ok = hudFrame(world, out + name, [](MatchWorld&, void* a) { BANNER_draw(static_cast<MatchBanner*>(a)); }, b);
        BANNER_delete(b);
    }
    // One human controller on the player at the centre spot, who has the
    // ball: his marker and the bars.
    memset(controllers, 0, sizeof controllers);
    for (int i = 0; i < CTL_RECORDS; ++i)
        controllers[i].index = i;
    hudOwner = &matchplayers[9];
    hudOwner->steer.x = hudOwner->steer.y = hudOwner->steer.z = 0;
    hudOwner->controller = &controllers[0];
    controllers[0].player = hudOwner;
    matchball.owner = hudOwner;
    matchteams[0].humanCount = 1;
    matchteams[0].tacticTicks = 120;
    pbarqueries.ownerStamina = [](int32_t* v) { *v = 64; return hudOwner; };
    pbarqueries.ownerPower = [](int32_t* v) { *v = 55; return hudOwner; };
    pbarqueries.sprintPercent = [](int, int32_t* v) { *v = 37; return hudOwner; };
    PlayerBars* bars = PBAR_new(font);
    DTEX_uploadAll();
    if (ok)
        ok = hudFrame(world, out + "/hud-bars.png", [](MatchWorld&, void* a) { PBAR_drawBars(static_cast<PlayerBars*>(a)); },
                      bars);
    PBAR_delete(bars);
    pbarqueries = PbarQueries{};
    // Four players under the four pads near the eye, the second on the
    // ball: each pad's square in its colour and number.
    for (int pad = 0; pad < 4 && ok; ++pad) {
        PlayerRecord* p = &matchplayers[1 + pad];
        p->steer.x = 1000, p->steer.y = 0, p->steer.z = -1000 + 320 * pad;
        p->controller = &controllers[pad];
        controllers[pad].player = p;
        CTRL_setpadicon(pad, pad);
    }
    matchball.owner = &matchplayers[2];
    if (ok)
        ok = hudFrame(world, out + "/markers.png", nullptr, nullptr);
    for (int pad = 0; pad < 4; ++pad)
        matchplayers[1 + pad].controller = nullptr;
    matchball.owner = nullptr;
    memset(controllers, 0, sizeof controllers);
    GFONT_destroy(font);
    WORLD_destroy(&world);
    return ok;
}

// ---- the player model view ----

std::vector<uint8_t> motionArchive;

// The generated motion archive, bound under its entry names.
bool loadMotions()
{
    std::ifstream in("dataingame/moai.viv", std::ios::binary);
    motionArchive.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (motionArchive.empty() || !bigfilecheck(motionArchive.data(), motionArchive.size(), motionArchive.size()))
        return fail("no motion archive dataingame/moai.viv");
    static std::vector<MotionDescriptor> descs;
    const uint32_t count = bigfilecount(motionArchive.data());
    descs.assign(count + 1, MotionDescriptor{});
    for (uint32_t i = 0; i < count && i < MO_HASHSLOTS - 1; ++i) {
        char n[260];
        if (bigentryname(motionArchive.data(), int(i), n, sizeof n))
            memcpy(descs[i].name, n, std::min(strlen(n), size_t(MO_NAMELEN)));
    }
    MO_init(4, 0);
    MO_markmissing(descs.data(), int32_t(descs.size()));
    MO_bindnames(descs.data(), int32_t(descs.size()));
    MO_loadarchive(motionArchive.data(), motionArchive.size());
    MO_restpose(nullptr);
    return true;
}

// The pose of a motion a third of the way through (the rest pose for
// "AAAAAA"), turned by the heading.
Pose motionPose(const char* name, int32_t heading)
{
    Pose p = molib.restPose;
    FrameCache cache{};
    cache.tag = -1;
    const MotionDescriptor* d = MO_find(name);
    if (d && MO_lockheader(d)) {
        MO_sampleframe(d, MO_duration(d) / 3, 0, heading, &p, &cache);
        MO_normalizequats(&p);
        MO_unlockheader(d);
    }
    return p;
}

TextureBank* sheetBank(const std::string& path, const std::vector<uint8_t>& bytes, int32_t kind)
{
    if (!plat::writefile_atomic(path, bytes))
        return nullptr;
    auto* b = new (ARENA_NEW) TextureBank(path.c_str(), kind);
    if (b)
        b->build();
    return b;
}

bool showModels(const std::string& out)
{
    if (!loadMotions())
        return false;
    TextureBank* kit[KIT_WORDS] = {};
    kit[KIT_KIT] = sheetBank(out + "/kit.fsh", mkpc::kitSheet(0xFFC81818u, 0xFFF0F0F0u, 0xFFC81818u), TEXBANK_KITS);
    kit[KIT_SKIN] = sheetBank(out + "/skin.fsh", mkpc::skinSheet(0xFFD8A070u), TEXBANK_GENERAL);
    kit[KIT_COMMON] = sheetBank(out + "/common.fsh", mkpc::commonSheet(), TEXBANK_GENERAL);
    kit[KIT_HANDS] = kit[KIT_SKIN];
    if (!kit[KIT_KIT] || !kit[KIT_SKIN] || !kit[KIT_COMMON])
        return fail("cannot build the kit banks");
    DTEX_uploadAll();
    R3D_setViewport(0, 0, 640, 480, 55000.0f, 0.125f);
    R3D_setVertexFormat(0);
    static const char* const motions[4] = {"AAAAAA", "STAND1", "RUN1", "KDRIVE1"};
    bool ok = true;
    for (int software = 0; software < 2 && ok; ++software) {
        gamesettings.software = (uint32_t)software;
        SkinnedPlayerModel* m =
            software ? new (ARENA_NEW) BatchedPlayerModel : new (ARENA_NEW) SkinnedPlayerModel;
        if (!m || !m->open("artingame\\models\\player_med.pc")) {
            ARENA_delete(m);
            return fail("cannot open artingame/models/player_med.pc");
        }
        m->bindKitTextures(kit[KIT_KIT], kit[KIT_SKIN], kit[KIT_COMMON]);
        m->prepareLighting();
        m->kit = kit;
        for (int side = 0; side < 2 && ok; ++side) {
            GLIMRA_TABLE.setstate(GLS_CLEARCOLOUR, (intptr_t)0xFF306830u);
            GLIMRA_TABLE.clearwindow();
            R3DTransform view;
            const float eye[3] = {0, 60, -170}, target[3] = {0, 45, 0};
            R3D_lookAt(&view, eye, target);
            for (int k = 0; k < 4; ++k) {
                const Pose p = motionPose(motions[k], side ? 512 : 0);   // 1024 a turn
                m->setPose(&p);
                R3DTransform root;
                R3D_identity(&root);
                root.t[0] = 67.5f - 45.0f * (float)k;
                root.t[1] = 0;
                root.t[2] = 0;
                m->updateMatrices(&view, &root);
                const uint32_t flags = PLRDRAW_depthFlags(m);
                if (flags & PLRDRAW_CLIP)
                    m->drawClipped(k, k, 3 * k, flags);
                else
                    m->draw(k, k, 3 * k, flags);
                for (int b = KIT_KIT; b < KIT_WORDS; ++b) {
                    kit[b]->batchA->flush();
                    kit[b]->batchB->flush();
                }
            }
            ok = writeScreen(out + "/model-" + (software ? "software" : "hardware") + (side ? "-front" : "-back") +
                             ".png");
        }
        ARENA_delete(m);
    }
    for (int b = KIT_KIT; b < KIT_HANDS; ++b)
        ARENA_delete(kit[b]);
    return ok;
}

// ---- the teams in their kits ----

// The camera at an eye looking at a point, nothing tracked.
void lookFrom(const float* eye, const float* at, float fov)
{
    camstate = CameraState{};
    memcpy(camstate.eye, eye, sizeof camstate.eye);
    memcpy(camstate.look, at, sizeof camstate.look);
    camstate.fov = camstate.fovTarget = fov;
}

// One frame of the world from an eye (drawn twice: the second knows the
// sky flag of the first).
bool kitFrame(MatchWorld& world, const float* eye, const float* at, float fov, const std::string& path)
{
    lookFrom(eye, at, fov);
    GLIMRA_TABLE.setstate(GLS_CLEARCOLOUR, (intptr_t)0xFF000000u);
    GLIMRA_TABLE.clearwindow();
    WORLD_draw(&world);
    WORLD_draw(&world);
    return writeScreen(path);
}

// The sample database's default match (ids 9 and 1) played by the engine
// to the kick-off's line-up, then drawn: the whole line-up from behind a
// goal, and close to people so faces, numbers and kit detail show: the
// home and away players nearest the centre spot from both sides, the home
// keeper, the referee and the ball with its shadow (OUTDIR/kit-*.png).
bool showKits(const std::string& out)
{
    std::string error;
    if (!sim_playtomoment(".", KIT_STEPS, &error))
        return fail(error.c_str());
    if (!REPLAY_create(0x20000, 0))
        return fail("no replay store for the kick-off");
    REPLAY_recordFrame();
    static MatchWorld world;
    pitch_init(2);
    gamesettings.skydome = 1;
    GameFont* font = firstStadiumByDay(world);
    PitchPoint home[11], away[11], referee{}, ball{};
    REPLAY_getScene(home, away, &referee, &ball, nullptr, nullptr, nullptr);
    // The outfield player of a side nearest the centre spot.
    auto nearest = [](const PitchPoint* side) {
        int best = 1;
        for (int i = 1; i < 11; ++i)
            if (std::abs(side[i].x) + std::abs(side[i].z) < std::abs(side[best].x) + std::abs(side[best].z))
                best = i;
        return best;
    };
    const int h = nearest(home), a = nearest(away);
    struct Shot {
        const char* name;
        PitchPoint at;
        const PlayerRecord* who;   // the eye ahead of him (behind with a negative distance); none: along z
        float height, distance;    // of the look point; of the eye from him
    };
    const Shot shots[] = {
        {"home-front", home[h], matchteams[0].players[h], 70, 220},
        {"home-back", home[h], matchteams[0].players[h], 70, -220},
        {"away-front", away[a], matchteams[1].players[a], 70, 220},
        {"away-back", away[a], matchteams[1].players[a], 70, -220},
        {"keeper", home[0], matchteams[0].players[0], 70, -300},
        {"referee", referee, nullptr, 70, 300},
        {"ball", ball, nullptr, 10, 260},
    };
    const float lineEye[3] = {0, 900, -3400}, lineAt[3] = {0, 0, 0};
    bool ok = kitFrame(world, lineEye, lineAt, CAM_FOVWIDE, out + "/kit-lineup.png");
    for (const Shot& s : shots) {
        const float at[3] = {(float)s.at.x, s.height, (float)s.at.z};
        // A little to his right and above, ahead of or behind him by his
        // facing (1024 a turn, z ahead), or toward the nearer end.
        float off[3] = {60, 40, s.distance};
        if (s.who) {
            float m[9];
            yrotmatrix(m, (float)s.who->steer.facing / 1024.0f);
            const float v[3] = {off[0], off[1], off[2]};
            for (int k = 0; k < 3; ++k)
                off[k] = v[0] * m[k] + v[1] * m[3 + k] + v[2] * m[6 + k];
        } else if (s.at.z < 0) {
            off[2] = -off[2];
        }
        const float eye[3] = {at[0] + off[0], at[1] + off[1], at[2] + off[2]};
        ok = ok && kitFrame(world, eye, at, CAM_FOVPLAY, out + "/kit-" + s.name + ".png");
    }
    GFONT_destroy(font);
    WORLD_destroy(&world);
    REPLAY_destroy();
    return ok;
}

} // namespace

// Every menu page opened and drawn over a dark green screen.
bool showMenus(const std::string& out)
{
    // Badges 5 and 44 from two of the badge sheets; open play on the
    // hardware path, so every button shows.
    teams[0].id = 5, teams[1].id = 44;
    gamesettings.software = 0;
    sceneservices.matchphase = [] { return (int32_t)9; };
    squads[0].subsLeft = squads[1].subsLeft = 3;
    GameFont* font = GFONT_create();
    MenuManager* m = MENU_new(font);
    if (!m || !m->pages)
        return fail("cannot make the menus");
    DTEX_uploadAll();
    bool ok = true;
    for (int32_t page = MENU_PAUSE; page <= MENU_REPLAY + 1 && ok; ++page) {
        const int32_t shown = page > MENU_REPLAY ? MENU_PAUSE : page;
        MENU_openPanel(m, shown);
        if (page > MENU_REPLAY) {   // the confirmation box over the pause page
            m->childPage = MENU_CONFIRM;
            m->pages[MENU_CONFIRM]->open();
        }
        GLIMRA_TABLE.setstate(GLS_CLEARCOLOUR, (intptr_t)0xFF204020u);
        GLIMRA_TABLE.clearwindow();
        for (int i = 0; i < 8; ++i)
            MENU_animate(m);
        MENU_draw(m);
        ok = writeScreen(out + "/menu-" + std::to_string(page > MENU_REPLAY ? 0 : page) + ".png");
        m->childPage = MENU_NONE;
        m->activePage = m->returnPage = MENU_NONE;
    }
    MENU_delete(m);
    GFONT_destroy(font);
    DTEX_reset();
    return ok;
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: sceneview DATADIR OUTDIR\n");
        return 2;
    }
    std::error_code ec;
    std::string out = std::filesystem::absolute(argv[2], ec).string();
    std::filesystem::create_directories(out, ec);
    setenv("KESTO_VIDEO", "null", 0);
    aborthook = [](const char*) { return 0; };
    const size_t memory = 32 << 20;
    initmemadr(aligned_alloc(64, memory), memory);
    initrow();
    if (!ARENA_reserve(ARENA_SIZE))
        return 1;
    R3D_initConstants();
    if (!startDriver())
        return 1;
    if (chdir(argv[1]) != 0) {
        fprintf(stderr, "sceneview: no folder %s\n", argv[1]);
        return 1;
    }
    if (!loadStrings())
        return 1;
    fixtureMatch();
    gamesettings.popups = 1;
    IGPOPUP_startMatch(0, nullptr);
    PopupManager* m = POPUP_new();
    if (!m || !POPUP_create(m))
        return fail("cannot make the popups"), 1;
    DTEX_uploadAll();
    for (int32_t kind = 0; kind < POPUP_KINDS; ++kind)
        if (!showKind(m, kind, out))
            return 1;
    printf("sceneview: %d popups drawn to %s\n", POPUP_KINDS, out.c_str());
    POPUP_delete(m);
    if (!showModels(out))
        return 1;
    printf("sceneview: the player model drawn to %s\n", out.c_str());
    IGPOPUP_close();
    DTEX_reset();
    if (!showWorlds(out))
        return 1;
    if (!showTour(out))
        return 1;
    printf("sceneview: match world frames drawn to %s\n", out.c_str());
    if (!showMenus(out))
        return 1;
    printf("sceneview: the menu pages drawn to %s\n", out.c_str());
    if (!showHud(out))
        return 1;
    printf("sceneview: the celebration, banners, bars and marker drawn to %s\n", out.c_str());
    if (!showKits(out))
        return 1;
    printf("sceneview: the teams in their kits drawn to %s\n", out.c_str());
    return 0;
}
