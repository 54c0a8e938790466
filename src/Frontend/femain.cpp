// The front end's main loop.
#include "Frontend/femain.h"
#include "Frontend/feoptions.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Frontend/fechoice.h"
#include "Frontend/fectrl.h"
#include "Frontend/fedialog.h"
#include "Frontend/feobj.h"
#include "Frontend/fehooks.h"
#include "Frontend/fenav.h"
#include "Frontend/fepc.h"
#include "Frontend/feprepare.h"
#include "Frontend/fescreen.h"
#include "Frontend/fesession.h"
#include "Frontend/festate.h"
#include "Frontend/fetrace.h"
#include "Frontend/screens/fesc21.h"
#include "cmn/systask.h"
#include "cmn/ticks.h"
#include "database/fcdb.h"
#include "database/fcdbstat.h"
#include "database/fedb.h"
#include "database/season.h"
#include "platform/clock.h"
#include "system/arena.h"
#include "system/ctrl.h"
#include "system/gamefile.h"
#include "system/inputsvc.h"
#include "system/rand.h"
#include "system/sessionsvc.h"
#include "system/shellsvc.h"
#include "win/abort.h"
#include "win/keys.h"
#include "win/madplay.h"
#include "win/window.h"
#include "win/wintimer.h"

namespace {

// Runs the front end from opening to an exit code: it loads the database, opens graphics, sound
// and the first screen, then ticks and draws until a screen asks to leave, and closes it all
// again. A timer callback counts frames at a fixed pace, and FE_tick waits on that count in an
// unlinked game or on received input in a linked one. Everything shares the record S, whose exit
// code ends the loop. FE_resetState has to run before the first run, since it chooses the screens
// and marks the first entry.
constexpr uint32_t FRAMETICKS = 3;
constexpr int MAXLINKEDFRAMES = 101;
const char* const VERSIONFILE = "dataingame\\ver.bin";

// The timer callback writes framecounter and nexttick while the main loop runs, so both are
// atomic. lastframe belongs to the loop alone: it is the count the last unlinked frame was run
// for.
struct MainState {
    std::atomic<int> exitcode{0};
    std::atomic<uint32_t> framecounter{0};
    uint32_t lastframe;
    std::atomic<uint32_t> nexttick{0};
    uint16_t firstentry;
    uint32_t firstscreenshown;
    uint32_t open;
    uint32_t linkstate;
    char firstscreen[FE_NAMELEN] = "SC04";
    char laterscreen[FE_NAMELEN] = "SC05";
};
MainState S;

void framecallback()
{
    FE_frameCallback();
}

// The length is passed in because the first name may end at a comma and not at a terminator.
bool screenname(const char* s, size_t n)
{
    return n == 4 && s[0] == 'S' && s[1] == 'C' && s[2] >= '0' && s[2] <= '9' && s[3] >= '0' && s[3] <= '9';
}

// KESTO_FE_START=SCnn[,SCmm]: 1 when taken (or unset), 0 when bad.
int readstart(const char* value)
{
    // The defaults go in first, so a value with one name changes only the first screen: "SC21"
    // gives SC21 and then SC05, "SC21,SC07" gives SC21 and then SC07.
    snprintf(S.firstscreen, sizeof S.firstscreen, "SC04");
    snprintf(S.laterscreen, sizeof S.laterscreen, "SC05");
    if (!value)
        return 1;
    const char* comma = strchr(value, ',');
    const size_t first = comma ? (size_t)(comma - value) : strlen(value);
    // Both names are checked before either is copied, so a bad second name leaves both defaults in
    // place. "SC21," is bad too, its second name having length 0.
    if (!screenname(value, first) || (comma && !screenname(comma + 1, strlen(comma + 1))))
        return 0;
    snprintf(S.firstscreen, sizeof S.firstscreen, "%.4s", value);
    if (comma)
        snprintf(S.laterscreen, sizeof S.laterscreen, "%.4s", comma + 1);
    return 1;
}

// "GER:" at the start of the version file: the German edition.
int readversion()
{
    uint32_t size = 0;
    void* file = FILE_LoadSized(VERSIONFILE, 0, &size);
    if (!file)
        return 0;
    // The size test comes first so that a file shorter than four bytes is not read past its end.
    const int german = size >= 4 && memcmp(file, "GER:", 4) == 0;
    ARENA_purgememadr(file);
    return german;
}

bool aborted()
{
    const SessionServices& v = sessionservices;
    // Without the service there is no link to lose, and the answer is no.
    return v.COMM_isaborted && v.COMM_isaborted();
}

void playsound(int bank)
{
    if (shellservices.AUD_playuisound)
        shellservices.AUD_playuisound(bank);
}

} // namespace

// ---- State ----

void FE_resetState()
{
    S.firstentry = 0;
    S.exitcode = 0;
    S.firstscreenshown = 0;
    IMG_fade.blend = 255;
    FE_inMatchFlags = 0;
    FE_graphics = FeGraphics{};
    const char* start = getenv("KESTO_FE_START");
    // start is not null inside this branch, since readstart counts a null value as unset and
    // returns 1.
    if (!readstart(start)) {
        ABORTPOS();
        fatalabort("KESTO_FE_START=%s: give a screen as SCnn, or two as SCnn,SCmm\n", start);
    }
}

int FE_getExitCode()
{
    return S.exitcode;
}

void FE_setExitCode(int code)
{
    S.exitcode = code;
}

uint16_t FE_firstEntryState()
{
    return S.firstentry;
}

const char* FE_firstScreen()
{
    return S.firstscreen;
}

const char* FE_laterScreen()
{
    return S.laterscreen;
}

int FE_isOpen()
{
    return (int)S.open;
}

uint32_t FE_getFrameCount()
{
    return S.framecounter;
}

void FE_startFrames()
{
    // The counters are set before the timer is added, so the callback finds them ready. With
    // nexttick at the present tick, the first callback that need not wait counts a frame at once.
    S.framecounter = 0;
    S.lastframe = 0;
    S.nexttick = getticks();
    addwintimer(framecallback);
}

void FE_stopFrames()
{
    removewintimer(framecallback);
}

// ---- A run ----

int FE_enter()
{
    FEMAIN();
    return 1;
}

// The order matters: the database is loaded before the screens that use it open, the timer runs
// only around the loop, and a match is prepared while the front end and the database are still
// there. It returns 0 whatever the exit code, so callers ask FE_getExitCode.
int FEMAIN()
{
    logprintf(nullptr, 0, "FEMAIN\n");
    FE_inMatch = 0;
    if (fehooks.mouseOpen)
        fehooks.mouseOpen();
    FEPC_open();
    S.framecounter = 0;
    S.lastframe = 0;
    if (svc_isnetgame()) {
        svc_command(20, nullptr, 0);
        svc_command(18, nullptr, 0);
    } else {
        S.linkstate = 0;
        // No link to prepare: synchronous play with lockstep off.
        svc_command(20, nullptr, 0);
    }
    FE_language = 0;
    FE_gameOptions(1)->language = 1;
    const int german = readversion();
    if (german) {
        FE_language = FE_LANGUAGE_GERMAN;
        FE_gameOptions(1)->language = 3;
    }
    // Only the program's first run sets the default options and the friendly mode; later runs find
    // 2 here and copy the settings instead.
    if (S.firstentry < 2) {
        S.firstentry = 2;
        FE_firstRunOptions(german);
        FE_setGameMode(GAMEMODE_FRIENDLY);
    } else {
        FE_copySettings(1);
    }
    RAND_seed(getticks());
    FE_keptGameOptions(2)->language = german ? 3 : 1;
    FE_loadDatabase(german ? 3 : 1);
    FE_setupAudio();
    if (!svc_isnetgame())
        FE_controlCommand(0, nullptr, 0);
    // Set again just before the timer starts, so the time spent loading is not counted as frames.
    S.framecounter = 0;
    S.lastframe = 0;
    S.nexttick = getticks();
    addwintimer(framecallback);
    FE_openFrontEnd();
    // Drains the keys that came in while loading, so they do not act on the first screen.
    while (pollkey())
        ;
    while (S.exitcode == FE_EXIT_STAY) {
        FE_tick();
        // The tick may have set an exit code, and then the frame is neither drawn nor finished.
        if (S.exitcode == FE_EXIT_STAY) {
            FE_render();
            FE_frameEnd();
        }
    }
    // The timer stops before anything is closed, so no frame is counted during the closing.
    removewintimer(framecallback);
    const int code = S.exitcode;
    FE_traceExit(code);
    if (code != FE_EXIT_QUIT)
        FE_prepareMatch();
    FE_closeFrontEnd();
    FE_controlCommand(1, nullptr, 0);
    FE_unloadDatabase();
    if (fehooks.mouseClose)
        fehooks.mouseClose();
    FEPC_close();
    // The statistics table lies in the run's memory, which the shell drops
    // next: no table may outlive it, whatever the run left for.
    FCDB_freeStats();
    if (code == FE_EXIT_QUIT)
        return 0;
    // The pre-match menu and the lobby let a linked game go on once one
    // of its matches has been played.
    if (svc_isnetgame())
        FE_netMatchPlayed = 1;
    FE_inMatch = 1;
    return 0;
}

void FE_openFrontEnd()
{
    if (fehooks.initFade)
        fehooks.initFade();
    else
        IMG_fade.screen = IMG_fade.blend = 255;
    FEOBJ_createPool(FEOBJ_POOLSIZE);
    if (fehooks.openFont)
        fehooks.openFont();
    FE_initSounds();
    // An in-match front end shares the match's sound player and so neither starts it here nor
    // shuts it down in FE_closeFrontEnd; the two tests must stay alike.
    const bool inmatch = (FE_inMatchFlags & FE_INMATCH_OPEN) != 0;
    if (!inmatch)
        MAD_init();
    FE_openGraphics();
    FE_resetSelection();
    if (fehooks.initDialogs)
        fehooks.initDialogs();
    FE_setLeaving(0);
    if (inmatch) {
        // The in-match front end enters its screen itself.
    } else {
        SEASON_rebuild();
        if (fehooks.mouseClose)
            fehooks.mouseClose();
        FE_mouseFlag = 0;
        // The flag outlives a run: the first opening shows the first screen, and each later one
        // outside a match shows the later screen until FE_resetState clears it.
        if (S.firstscreenshown) {
            FE_enterScreen(S.laterscreen);
        } else {
            S.firstscreenshown = 1;
            // The title screen applies the first run's defaults itself.
            if (strcmp(S.firstscreen, "SC04") != 0) {
                FE_firstRunDefaults();
                FE_startOnScreen(S.firstscreen);
            }
            FE_enterScreen(S.firstscreen);
        }
    }
    FE_startMusic();
    // This clears the code the previous run ended with, without which the main loop would stop
    // before its first frame. It comes after the screen is entered, so a code set during entry
    // does not last.
    S.exitcode = FE_EXIT_STAY;
    S.open = 1;
    if (!inmatch)
        SEASON_restoreEdits();
}

void FE_closeFrontEnd()
{
    FE_freeSounds();
    FE_clearSelection();
    if (fehooks.closeDialogs)
        fehooks.closeDialogs();
    if (!(FE_inMatchFlags & FE_INMATCH_OPEN))
        MAD_shutdown();
    if (fehooks.closeFont)
        fehooks.closeFont();
    FEOBJ_freePool();
    if (fehooks.clearFade)
        fehooks.clearFade();
    else
        IMG_fade.screen = IMG_fade.blend = 255;
    FE_closeGraphics();
    S.open = 0;
}

// ---- Frames ----

int FE_frameCallback()
{
    // A non-zero answer is handed back to the timer and no frame is counted for this call.
    if (const int wait = svc_command(15, nullptr, 0))
        return wait;
    // A frame every 3 ticks: the next may come once the tick reaches the
    // one noted.
    const uint32_t now = getticks();
    // The signed difference keeps working when the tick counter wraps: with nexttick 2 and now
    // 0xFFFFFFFF the result is 3, so the frame still waits.
    if ((int32_t)(S.nexttick - now) > 0)
        return 0;
    // The next frame is timed from now and not from the tick that was due, so a late call is not
    // made up for: due at 103 but called at 105, the next comes at 108.
    S.nexttick = now + FRAMETICKS;
    // In a linked game the devices are polled here, at the timer's pace; otherwise FE_tick polls
    // them just before the frame.
    if (svc_isnetgame())
        CTRL_pollinput();
    S.framecounter++;
    return 0;
}

void FE_tick()
{
    // A lost link ends the session and uses up this tick without a frame. The abort is cleared so
    // that the next tick can go on.
    if (aborted()) {
        const SessionServices& v = sessionservices;
        if (v.COMM_endsession)
            v.COMM_endsession();
        if (v.COMM_clearabort)
            v.COMM_clearabort();
        S.linkstate = 0;
        // The link went: the last input's time.
        FE_stampTicks();
        return;
    }
    // The work of one frame, shared by the linked and unlinked paths. The control commands come
    // before FE_processInput, which reads the pads.
    auto frame = [] {
        FE_controlCommand(2, nullptr, 0);
        FE_controlCommand(3, nullptr, 0);
        if (fehooks.mouseUpdateCursor)
            fehooks.mouseUpdateCursor();
        FE_processInput();
    };
    if (!svc_isnetgame()) {
        // The counter moves on the secondary timer; a wait on the game's
        // clock lets a virtual clock move too.
        while (S.framecounter == S.lastframe)
            plat::gameclock().sleepms(1);
        // Frames missed during slow drawing are dropped: with the counter at 10 and lastframe at
        // 7, one frame runs and lastframe becomes 10.
        S.lastframe = S.framecounter;
        if (!(FE_inMatchFlags & FE_INMATCH_OPEN)) {
            CTRL_pollinput();
        } else {
            // The match's controls are frozen while its front end runs:
            // the front end reads the devices itself.
            CTRL_setfreeze(0);
            CTRL_pollinput();
            CTRL_setfreeze(1);
        }
        frame();
        return;
    }
    // Inside a match the match's input is frozen, and during a custom team
    // transfer it is paused: every receive answers at once with no new
    // input, so one frame a tick, not 101 of the same input.
    const int most = (FE_inMatchFlags & FE_INMATCH_OPEN) || CTRL_inputpause ? 1 : MAXLINKEDFRAMES;
    // The link and the exit code are tested again before each frame, since a frame's own input may
    // end either. The loop also stops when no further input is there to receive.
    for (int n = 0; n < most && svc_isnetgame() && S.exitcode == FE_EXIT_STAY; n++) {
        if (!CTRL_receiveinput())
            break;
        frame();
    }
}

void FE_render()
{
    if (!FE_graphics.image)
        return;
    setwindow(FE_graphics.image);
    const int whole = FE_redraw();
    const bool nofade = IMG_fade.screen == 255 && IMG_fade.blend == 255;
    bool shown = false;
    // The full picture is shown after a whole redraw, during a fade, or when incremental drawing
    // is off. Otherwise only changed areas count, and a frame that changed nothing is not shown.
    if (whole || !(nofade && FE_incrementalDrawing))
        shown = IMG_showfullscreen(FE_graphics.image) != 0;
    else if (const FePcDraw* b = FEPC_block())
        // The renderer presented the changed areas itself.
        shown = b->presentedCount && IMG_converterkind();
    // Only pictures that reached the window are counted and traced.
    if (shown) {
        FE_countPresented();
        FE_traceFrame(FE_graphics.image);
    }
}

void FE_frameEnd()
{
    runsystemtasks(0);
    if (sessionservices.AUD_musicservice)
        sessionservices.AUD_musicservice();
}

// ---- Database and audio ----

void FE_loadDatabase(int language)
{
    // The store is set up and emptied before FEDB_load fills it.
    const uint32_t bytes = FCDB_init(0, 0, 0, 0, 0, 0, 0, 7000);
    FCDB_clearEdits();
    FCDB_reserveStats(0, 0);
    FCDB_clearStats();
    logprintf(nullptr, 0, "\nDynamic memory allocated = %d\n", (int)bytes);
    // 3 is the game options' number for German; FE_language uses its own constant, with 0 for any
    // other language.
    FE_language = language == 3 ? FE_LANGUAGE_GERMAN : 0;
    FEDB_load(0);
}

void FE_unloadDatabase()
{
    FEDB_unload();
}

void FE_setupAudio()
{
    // The indexes are those of FE_setSoundOption: 0 is called when sounds open (none here), 1 when
    // they are freed, which fades the music out, and 2 for each interface sound. This has to run
    // before FE_openFrontEnd, whose FE_initSounds calls the first.
    FE_setSoundOption(0, 0);
    FE_setSoundOption(1, reinterpret_cast<intptr_t>(&FE_stopMusic));
    FE_setSoundOption(2, reinterpret_cast<intptr_t>(&playsound));
    FE_clearSound();
    FE_setVolumeCallback(FE_setVolume);
}

void FE_startMusic()
{
    if (shellservices.AUD_musicplay)
        shellservices.AUD_musicplay(0, 100, nullptr);
}

void FE_stopMusic()
{
    if (sessionservices.AUD_musicfadeout)
        sessionservices.AUD_musicfadeout(2000);
}
