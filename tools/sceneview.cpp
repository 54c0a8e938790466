// sceneview DATADIR OUTDIR: pictures of the match scene's overlays from the
// data a folder holds (as mkdata writes it).  For every popup kind it
// composes a fixture message into the popup window (OUTDIR/popup-KK.png,
// content on top, the intro strips or second panel below) and draws the
// popup fully open on a cleared screen through the software 3D driver
// (OUTDIR/screen-KK.png).  Headless; runs in the data folder.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "7limra/glimrastate.h"
#include "7limra/initgrf.h"
#include "7limra/inithal.h"
#include "cmn/memstd.h"
#include "cmn/row.h"
#include "database/fclg.h"
#include "database/matchside.h"
#include "match/ref.h"
#include "match/stat.h"
#include "platform/framedump.h"
#include "scene/overlay/igpopup.h"
#include "scene/overlay/popkind.h"
#include "scene/overlay/popup.h"
#include "scene/pipeline/r3dmath.h"
#include "scene/textures/dtexture.h"
#include "system/arena.h"
#include "system/gamefile.h"
#include "system/matchset.h"
#include "system/settings.h"
#include "win/abort.h"

namespace {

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

} // namespace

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
    IGPOPUP_close();
    DTEX_reset();
    return 0;
}
