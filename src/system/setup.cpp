// Start-up, the match dispatcher and shutdown.
#include "system/setup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "7limra/glimrastate.h"
#include "7limra/img.h"
#include "7limra/inithal.h"
#include "mix/sndstrm.h"
#include "system/arena.h"
#include "system/cmdfile.h"
#include "system/ctrl.h"
#include "system/cpuinfo.h"
#include "system/dinput.h"
#include "system/gamefile.h"
#include "system/main.h"
#include "system/matchset.h"
#include "system/matchsvc.h"
#include "system/pace.h"
#include "system/pad.h"
#include "system/regopts.h"
#include "system/session.h"
#include "system/settings.h"
#include "system/shellsvc.h"
#include "win/initgrf.h"
#include "win/initlib.h"
#include "win/keys.h"
#include "win/madplay.h"
#include "win/pageflip.h"
#include "win/startup.h"
#include "win/timer.h"
#include "win/window.h"

namespace {

// The movie player's view of the game: the arena, the sound library's
// stream player, the front end's objects, the save image and the CD's data
// folder.
void bindmovies()
{
    MadHooks& h = madhooks;
    h.reserve = [](const char* name, int32_t size) { return ARENA_reservememadr(name, size, 0); };
    h.purge = [](void* block) { ARENA_purgememadr(block); };
    h.streamcalcmem = SNDSTRM_calcmemext;
    h.streamcreate = SNDSTRM_createext;
    h.streamqueue = SNDSTRM_queueext;
    h.streamstop = SNDSTRM_stop;
    h.streamdestroy = SNDSTRM_destroy;
    h.markobject = [](uint32_t id) { svc_setredraw(svc_findobject(id)); };
    h.saveimage = [] { return (const uint8_t*)svc_readsavefile(); };
    // The flag is read when the player asks for the prefix, not when the hook is bound, so a later
    // change still counts.
    h.dataprefix = [] { return installflags.otherdata ? "" : (const char*)cddataprefix; };
}

// The window is set only for the fill and unset straight after, so later drawing does not land on
// page two by accident.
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
    // The clear colour must be in place before clearwindow, which fills with it.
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

// Overrides whatever the earlier settings layers chose: for example, the default light map level
// of 2 becomes 0. Both software paths of SETUP_choosedriver come through here, so they end with
// the same options.
void softwaredriver(GameSettings& s)
{
    s.hwmodels = 0;
    s.card3d = 0;
    s.software = 1;
    s.lightmaplevel = 0;
    s.lightmaps = 0;
}

} // namespace

// Picks the driver and also rewrites the 3D options to suit it, so it has to run after all the
// settings layers. The two hardware kinds return the same driver and differ only in card3d, which
// SETUP_init uses to select the display and full screen.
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
        // With no display kind named, the software flag from the 3D options decides. On the
        // hardware path card3d keeps the value it already had.
        if (s.software) {
            softwaredriver(s);
            return GLIMRA_SOFTDRIVER;
        }
        s.hwmodels = 1;
        s.software = 0;
        return GLIMRA_D3DDRIVER;
    }
}

// Returns 1 when the game is ready and 0 when the arena cannot be reserved or the command file is
// not accepted. The order matters throughout, since later steps use the memory, settings and
// driver set up by earlier ones.
int SETUP_init(int argc, char** argv)
{
    // First, because the driver's blocks, the movie buffers and the input object all come from the
    // arena.
    if (!ARENA_reserve(ARENA_SIZE))
        return 0;
    setkeyfilter(1, nullptr);
    // Each layer overwrites the one before: defaults, then the 3D options file, then the command
    // file. Moving the defaults later would wipe what the files set.
    SETUP_defaults();
    SETUP_read3doptions();
    gamesettings.sideflagptr = &gamesettings.sideflag;
    gamesettings.sideflag = 0;
    svc_resetpadslots();
    // Without an argument the defaults stand, and the game mode stays GAMEMODE_FE.
    if (argc > 1 && !SETUP_readcommandfile(argv[1])) {
        printf("Invalid command line \n");
        fflush(stdout);
        return 0;
    }
    GLIMRA_setdriver(SETUP_choosedriver());
    // The driver gets the arena's allocators before inithal and the start-up state, so that its
    // memory comes from the arena from the start.
    GLIMRA_TABLE.setstate(GLS_ALLOC, (intptr_t)ARENA_glimraalloc);
    GLIMRA_TABLE.setstate(GLS_FREE, (intptr_t)ARENA_glimrafree);
    inithal();
    GLIMRA_TABLE.selectdisplay((int)gamesettings.card3d);
    if (gamesettings.card3d == 1)
        displayflags |= DISPLAY_FULLSCREEN;
    GLIMRA_TABLE.setstate(GLS_STARTUP, 1);
    // The game's clock is chosen before the library starts its timer; a
    // command file that asks for a link makes real pace the default.
    PACE_setup(gamesettings.soundoff & SOUNDOFF_AUDIO, (int)gamesettings.linkasked);
    initlibrary();
    clearpage2();
    initdrawingstate();
    IMG_initblit((setupcpuinfo.features & CPUFEAT_MMX) ? 1 : 0, 0);
    // Built inside the arena, so SETUP_shutdown must destroy it with ARENA_delete before the arena
    // is given up.
    gamesettings.input = new (ARENA_NEW) CDirectInput;
    bindmovies();
    PAD_initmaps();
    PAD_setjoytypes();
    svc_audinit();
    getmousehooks().hide1();
    return 1;
}

namespace {


void notplayed(const char* why)
{
    const GameSettings& s = gamesettings;
    // Indexed by game mode, so the order must follow the GAMEMODE_ values: mode 2 gives "training
    // session". A mode above GAMEMODE_TRAINING_PK prints nothing.
    static const char* const MODES[] = {"front-end match", "match", "training session", "penalty practice"};
    const char* what = s.gamemode <= GAMEMODE_TRAINING_PK ? MODES[s.gamemode] : nullptr;
    if (!what)
        return;
    printf("Kesto: %s; no %s (home team %u, away team %u) is played.\n", why, what, (unsigned)s.hometeam,
           (unsigned)s.awayteam);
    fflush(stdout);
}

// The end of every session, in fast pace (or with
// KESTO_MATCH_HASH=1): the score and the running hash.
void printresult(int status)
{
    const char* hash = getenv("KESTO_MATCH_HASH");
    // Outside fast pace the variable must be exactly "1"; any other text counts as unset. A
    // session that could not run has no score worth printing.
    if (status != SESSION_CANNOTRUN && sessionengine.score && (PACE_isfast() || (hash && strcmp(hash, "1") == 0))) {
        SessionResult r{};
        sessionengine.score(&r.score[0], &r.score[1]);
        r.hash = sessionhash.h;
        r.restarts = sessionhash.restarts;
        SESSION_printresult(r);
    }
    fflush(stdout);
}

// The session's failure: one line on standard output and the box.
int cannotrun(int status)
{
    // Any other status passes through untouched. The line is flushed before the box is raised, so
    // it is already out while the box waits.
    if (status != SESSION_CANNOTRUN)
        return status;
    printf("Cannot run Kesto: %s\n", SESSION_failtext());
    fflush(stdout);
    MAIN_cannotrun(SESSION_failtext());
    return status;
}

} // namespace

namespace {

// The session's loader takes a null block as failure. A block it does get goes back through
// io.unload, which frees it to the arena.
void* loadwhole(const char* path, uint32_t* size)
{
    return FILE_LoadSized(path, 0, size);
}

// Reads the key state as last stored, without refreshing it. Bit 0x80 marks a key that is down; a
// code outside 0 to 255, or no input object, counts as up.
int keyboarddown(int scancode)
{
    const CDirectInput* in = gamesettings.input;
    return in && scancode >= 0 && scancode < 256 && (in->keystate[scancode] & 0x80);
}

// Any key of the keyboard held, after the input script's due events (in
// fast pace they follow the game clock, which the waits move).
int anykeydown()
{
    PACE_catchupinput();
    const CDirectInput* in = gamesettings.input;
    // A failed read reports no key, which the name test's wait sees as a release.
    if (!in || !PAD_updatekeyboard())
        return 0;
    for (uint8_t k : in->keystate)
        if (k & 0x80)
            return 1;
    return 0;
}

void overlaystate(int on)
{
    GLIMRA_TABLE.setstate(4, on);
}

void present()
{
    GLIMRA_TABLE.flushwindow();
    pageflip();
}

void systemtasks()
{
    // The pointer is loaded once into a local, so the test and the call use the same value even if
    // it is changed in between.
    if (auto f = winrunsystemtasks.load())
        f();
}

// The session's clock, loader, input and frame end are the game's.
void bindsessionio()
{
    SessionIO& io = sessionio;
    io.nowms = PACE_nowms;
    // Left null outside fast pace, and the session's key wait branches on that: with it, each pass
    // moves the game clock by one frame time; without it, the system tasks run instead.
    io.advance = PACE_isfast() ? PACE_advance : nullptr;
    io.frametime = PACE_frametime();
    io.load = loadwhole;
    io.unload = [](void* p) { ARENA_free(p); };
    io.clockseed = PACE_seed;
    io.receiveinput = CTRL_receiveinput;
    io.findpause = CTRL_findpause;
    io.getinput = CTRL_getinput;
    io.keydown = keyboarddown;
    io.driverstate = overlaystate;
    io.present = present;
    io.systemtasks = systemtasks;
    io.addtimer = addtimer;
    io.removetimer = removetimer;
    io.playmovie = [](const char* name) {
        const int played = MAIN_playmovie(name, 1);
        if (!played)
            fprintf(stderr, "Kesto: %s cannot be loaded; the movie is not shown\n", name);
        return played;
    };
    io.anykeydown = anykeydown;
    io.flushkeys = flushkeys;
}

} // namespace

// Runs one session of the current game mode. Only SESSION_CANNOTRUN reaches the caller; every
// other outcome returns 0, so a quit has to be read from sessiondata.sessionquit, which is cleared
// here first.
int SETUP_runsession()
{
    const GameSettings& g = gamesettings;
    sessiondata.sessionquit = 0;
    int status;
    switch (g.gamemode) {
    case GAMEMODE_FE:
        // Front-end matches use matchsettings as they stand, while the command file's modes below
        // call SESSION_setup before their runner.
        status = matchsettings.matchtype == 1 ? SESSION_runfetraining() : SESSION_runfe();
        break;
    case GAMEMODE_GAME:
        SESSION_setup();
        status = SESSION_rungame(1, g.hometeam, g.awayteam);
        break;
    case GAMEMODE_TRAINING:
    case GAMEMODE_TRAINING_PK:
        SESSION_setup();
        status = SESSION_runtraining(1, g.hometeam, g.awayteam, g.gamemode == GAMEMODE_TRAINING_PK);
        break;
    default:
        return 0;
    }
    printresult(status);
    return cannotrun(status) == SESSION_CANNOTRUN ? SESSION_CANNOTRUN : 0;
}

int SETUP_runmatch()
{
    // Bound on every call and before any runner starts, since the runners reach the clock, loader
    // and input only through this table.
    bindsessionio();
    if (!svc_enginebound()) {
        char why[1024];
        // The brackets appear only when there is a list of missing parts to put in them; snprintf
        // cuts a list too long for the buffer.
        snprintf(why, sizeof why, "the match session cannot run without the match engine and its sides%s%s%s",
                 svc_enginemissing ? " (" : "", svc_enginemissing ? svc_enginemissing : "",
                 svc_enginemissing ? ")" : "");
        notplayed(why);
        return 0;
    }
    return SETUP_runsession();
}

void SETUP_shutdown(int status)
{
    // The input object is null if start-up stopped early. Clearing the pointer makes later key
    // queries answer "up" instead of reading freed memory.
    if (gamesettings.input) {
        ARENA_delete(gamesettings.input);
        gamesettings.input = nullptr;
    }
    svc_audshutdown();
    if (gamesettings.playaudiocd)
        SETUP_restorecdverb();
    GLIMRA_TABLE.restore();
    // Comes after the input object is deleted and the driver restored, because both have memory in
    // the arena.
    ARENA_reserve(0);
    exitprogramstatus(status);
}
