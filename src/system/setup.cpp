// Start-up, the match dispatcher and shutdown.
#include "system/setup.h"

#include <cstdio>

#include "7limra/glimrastate.h"
#include "7limra/img.h"
#include "7limra/inithal.h"
#include "system/arena.h"
#include "system/cmdfile.h"
#include "system/cpuinfo.h"
#include "system/dinput.h"
#include "system/pace.h"
#include "system/pad.h"
#include "system/regopts.h"
#include "system/settings.h"
#include "system/shellsvc.h"
#include "win/initgrf.h"
#include "win/initlib.h"
#include "win/keys.h"
#include "win/pageflip.h"
#include "win/startup.h"
#include "win/window.h"

namespace {

void clearpage2()
{
    setwindow(getpage2window());
    fillwindow(rgbcolour(0xFF000000));
    unsetwindow();
}

// The driver's drawing state the game starts from: back page, whole
// screen, black, dithered, no culling, perspective-correct, filtered on
// the hardware drivers.
void initdrawingstate()
{
    const GLIMRA_ENTRIES& t = GLIMRA_TABLE;
    t.window(2);
    t.clip(0, 0, 640, 480);
    t.setstate(GLS_CLEARCOLOUR, 0);
    t.setstate(GLS_DITHER, 1);
    t.clearwindow();
    t.setstate(GLS_CULL, 0);
    t.setstate(GLS_PERSPECTIVE, 1);
    t.setstate(GLS_FILTER, gamesettings.software ? 0 : 1);
    svc_preferindexed(0);
    t.settexture(0);
    t.flushwindow();
    pageflip();
}

void softwaredriver(GameSettings& s)
{
    s.hwmodels = 0;
    s.card3d = 0;
    s.software = 1;
    s.lightmaplevel = 0;
    s.lightmaps = 0;
}

} // namespace

const char* SETUP_choosedriver()
{
    GameSettings& s = gamesettings;
    switch (s.displaykind) {
    case DISPLAY_VOODOO:
        s.hwmodels = 1;
        s.software = 0;
        s.card3d = 1;
        return GLIMRA_D3DDRIVER;
    case DISPLAY_D3D:
        s.hwmodels = 1;
        s.software = 0;
        s.card3d = 0;
        return GLIMRA_D3DDRIVER;
    case DISPLAY_SOFTTRI:
        softwaredriver(s);
        return GLIMRA_SOFTDRIVER;
    default:
        if (s.software) {
            softwaredriver(s);
            return GLIMRA_SOFTDRIVER;
        }
        s.hwmodels = 1;
        s.software = 0;
        return GLIMRA_D3DDRIVER;
    }
}

int SETUP_init(int argc, char** argv)
{
    if (!ARENA_reserve(ARENA_SIZE))
        return 0;
    setkeyfilter(1, nullptr);
    SETUP_defaults();
    SETUP_read3doptions();
    gamesettings.sideflagptr = &gamesettings.sideflag;
    gamesettings.sideflag = 0;
    svc_resetpadslots();
    if (argc > 1 && !SETUP_readcommandfile(argv[1])) {
        printf("Invalid command line \n");
        fflush(stdout);
        return 0;
    }
    GLIMRA_setdriver(SETUP_choosedriver());
    GLIMRA_TABLE.setstate(GLS_ALLOC, (intptr_t)ARENA_glimraalloc);
    GLIMRA_TABLE.setstate(GLS_FREE, (intptr_t)ARENA_glimrafree);
    inithal();
    GLIMRA_TABLE.selectdisplay((int)gamesettings.card3d);
    if (gamesettings.card3d == 1)
        displayflags |= DISPLAY_FULLSCREEN;
    GLIMRA_TABLE.setstate(GLS_STARTUP, 1);
    // The game's clock is chosen before the library starts its timer.
    PACE_setup(gamesettings.soundoff & SOUNDOFF_AUDIO);
    initlibrary();
    clearpage2();
    initdrawingstate();
    IMG_initblit((setupcpuinfo.features & CPUFEAT_MMX) ? 1 : 0, 0);
    gamesettings.input = new (ARENA_NEW) CDirectInput;
    PAD_initmaps();
    PAD_setjoytypes();
    svc_audinit();
    getmousehooks().hide1();
    return 1;
}

void SETUP_runmatch()
{
    // The match session (its runners and their quit flag) is not built
    // yet: say so rather than pretend to play.
    const GameSettings& s = gamesettings;
    static const char* const MODES[] = {"front-end match", "match", "training session", "penalty practice"};
    const char* what = s.gamemode <= GAMEMODE_TRAINING_PK ? MODES[s.gamemode] : nullptr;
    if (!what)
        return;
    printf("Kesto: the match session is not built yet; no %s (home team %u, away team %u) is played.\n", what,
           (unsigned)s.hometeam, (unsigned)s.awayteam);
    fflush(stdout);
}

void SETUP_shutdown()
{
    if (gamesettings.input) {
        ARENA_delete(gamesettings.input);
        gamesettings.input = nullptr;
    }
    svc_audshutdown();
    if (gamesettings.playaudiocd)
        SETUP_restorecdverb();
    GLIMRA_TABLE.restore();
    ARENA_reserve(0);
    exitprogram();
}
