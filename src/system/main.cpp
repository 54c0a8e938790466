// The program's entry and the intro.
#include "system/main.h"

#include <algorithm>
#include <cstdio>

#include "cmn/shape.h"
#include "cmn/systask.h"
#include "platform/clock.h"
#include "platform/instance.h"
#include "platform/keys.h"
#include "platform/msgbox.h"
#include "platform/sysinfo.h"
#include "system/arena.h"
#include "system/dinput.h"
#include "system/gamefile.h"
#include "system/inputsvc.h"
#include "system/pace.h"
#include "system/pad.h"
#include "system/regopts.h"
#include "system/settings.h"
#include "system/setup.h"
#include "system/shellsvc.h"
#include "win/ddraw.h"
#include "win/keys.h"
#include "win/madplay.h"
#include "win/pageflip.h"
#include "win/timer.h"
#include "win/window.h"

const char* const MAIN_INSTANCENAME = "THE_KU_VELTANE_LEAGUE_KESTO";
const char* const MAIN_INTROMOVIE = "data\\video\\VZ_Sting.mad";
const char* const MAIN_LEGALSCREEN = "artingame\\fescreens\\fsh\\LegalScreen.fsh";

namespace {

const char* const CAPTION = "Cannot run Kesto";

void cannotrun(const char* text)
{
    plat::messagebox(text, CAPTION, plat::MB_OK);
}

// One idle pass of an intro loop: a millisecond of the game's clock.
void idle()
{
    plat::gameclock().sleepms(1);
}

// Fills page 2 with opaque black. The page is the current window only between the set and unset
// calls, so the two must stay paired.
void clearpage2()
{
    setwindow(getpage2window());
    fillwindow(rgbcolour(0xFF000000));
    unsetwindow();
}

// A mouse button, a mapped joystick button, Escape, Space or Enter down.
bool skipdown()
{
    CDirectInput* in = gamesettings.input;
    // Without an input object nothing can be polled, so nothing counts as pressed.
    if (!in)
        return false;
    PACE_catchupinput();
    int dx, dy, buttons = 0;
    // The two states share one word, three bits each: 17 is 2 x 8 + 1, left held and right just
    // pressed.
    if (PAD_readmouse(&dx, &dy, &buttons)) {
        // Right-button state + 8 x left-button state: pressed (1) or held (2).
        const int right = buttons & 7, left = buttons >> 3 & 7;
        if (right == MOUSE_PRESSED || right == MOUSE_HELD || left == MOUSE_PRESSED || left == MOUSE_HELD)
            return true;
    }
    if (PAD_anypressed())
        return true;
    PAD_updatekeyboard();
    // DirectInput sets the high bit of a key's byte while it is down, so the OR of the three bytes
    // keeps 0x80 when at least one is down.
    return (in->keystate[plat::DIK_ESCAPE] | in->keystate[plat::DIK_SPACE] | in->keystate[plat::DIK_RETURN]) &
           0x80;
}

// Waits until everything skipdown looks at is up, so that one press does not also skip the screen
// that follows.
void waitreleased()
{
    while (skipdown()) {
        runsystemtasks(0);
        idle();
    }
}

// The intro's data path, behind the CD prefix when the data stayed there.
void datapath(char* out, size_t size, const char* name)
{
    snprintf(out, size, "%s%s", installflags.otherdata ? "" : cddataprefix, name);
}

} // namespace

int MAIN_playmovie(const char* name, int skip)
{
    // Disabled movies count as played; 0 is kept for a missing file, which MAIN_run treats as
    // fatal.
    if (gamesettings.moviesdisabled)
        return 1;
    char path[FILE_PATHMAX];
    datapath(path, sizeof path, name);
    // The movie is streamed, and the stream stops the program with a
    // developer's abort when its file does not open.
    if (!FILE_Exists(path))
        return 0;
    MAD_init();
    // Cleared on both sides of the flip so that both pages are black before the movie draws its
    // first frame.
    clearpage2();
    pageflip();
    clearpage2();
    MAD_open(nullptr, path, 0, 0, MADF_DRAWINUPDATE);
    while (!MAD_isfinished()) {
        MAD_update(0);
        // Input is looked at only when skip is exactly 1; the intro passes 0 and so plays to its
        // end.
        if (skip == 1 && skipdown()) {
            MAD_stop();
            waitreleased();
        }
        idle();
    }
    MAD_shutdown();
    const uint32_t start = plat::tickcount();
    // Holds for half a second after the movie. The unsigned difference stays right when the tick
    // counter wraps round.
    while (plat::tickcount() - start < 500) {
        runsystemtasks(0);
        idle();
    }
    return 1;
}

void MAIN_crossfade(Image32 image, float seconds)
{
    // Zero seconds must not reach the loop, which divides by it.
    if (seconds == 0) {
        IMG_showfullscreen(image);
        return;
    }
    Image32 work = IMG_create(image->width, image->height);
    Image32 screen = IMG_create(image->width, image->height);
    // Lacking either work buffer, the image is still shown, just without the fade.
    if (!work || !screen) {
        IMG_free(work);
        IMG_free(screen);
        IMG_showfullscreen(image);
        return;
    }
    // The old picture has to be grabbed before the loop first draws over the screen.
    IMG_grabscreen(screen);
    auto* from = reinterpret_cast<const SHAPEHDR*>(screen->base);
    auto* to = reinterpret_cast<const SHAPEHDR*>(image->base);
    const uint32_t start = plat::tickcount();
    int level;
    do {
        runsystemtasks(0);
        const double elapsed = (double)(plat::tickcount() - start);
        // The level follows elapsed time, not the number of frames: with 0.3 seconds, 150 ms gives
        // 127, and the old picture gets the other 128. The cap at 255 makes the last pass draw the
        // new image at full level, however late it comes.
        level = std::min(255, (int)(elapsed * 0.001 / seconds * 255));
        // The old picture's share goes in through the shared IMG_fade.blend, which is put back to
        // 255 before the new picture is blended over it at level. The loop therefore leaves 255
        // behind.
        IMG_fade.blend = (uint8_t)(255 - level);
        IMG_blendfade(work, from, 0, 0, 0, 255);
        IMG_fade.blend = 255;
        IMG_blendfade(work, to, 0, 0, 0, level);
        IMG_showfullscreen(work);
        if (level < 255)
            idle();
    } while (level < 255);
    IMG_free(work);
    IMG_free(screen);
}

int MAIN_legalscreen(const char* path, const char* shapename, float minseconds, float maxseconds,
                     float fadeseconds)
{
    uint32_t size = 0;
    // 0x10 does not contain FILE_HIGH, so the file goes to the low end of the arena.
    void* file = FILE_LoadSized(path, 0x10, &size);
    if (!file)
        return 0;
    // Registered with its size so that shapeimagerest can tell how much of the file follows the
    // shape. Each way out from here removes the entry before the block is purged.
    shapeimageadd(file, size);
    SHAPEHDR* shape = svc_locateshape(file, shapename);
    // The shape's rows must lie inside the file before they are blended (the
    // lookup gives none for a shape the file holds only in part).
    const int64_t bytes = shape ? shapebytes(shape) : 0;
    // The sign is tested first, so the cast to unsigned cannot turn a negative size into a huge
    // one.
    if (bytes <= 0 || (uint64_t)bytes > shapeimagerest(shape)) {
        fprintf(stderr, "Kesto: %s: shape %.4s is cut short; the screen is not shown\n", path, shapename);
        shapeimageremove(file);
        ARENA_purgememadr(file);
        return 0;
    }
    // If no image can be created, nothing is drawn, but the wait still runs and the result is
    // still 1.
    Image32 image = IMG_create(shape->width, shape->height);
    if (image)
        IMG_blend(image, shape, 0, 0, 0);
    if (image)
        MAIN_crossfade(image, fadeseconds);
    // The clock starts after the cross-fade, so the fade's time comes on top of both limits.
    const uint32_t start = plat::tickcount();
    for (;;) {
        runsystemtasks(0);
        const uint32_t elapsed = plat::tickcount() - start;
        // The maximum is tested first. With MAIN_run's 5 and 5 seconds the loop ends at 5000 ms
        // before a button is ever looked at.
        if (elapsed >= (uint32_t)(maxseconds * 1000))
            break;
        if (elapsed >= (uint32_t)(minseconds * 1000) && skipdown()) {
            waitreleased();
            break;
        }
        idle();
    }
    shapeimageremove(file);
    ARENA_purgememadr(file);
    IMG_free(image);
    return 1;
}

void MAIN_cannotrun(const char* text)
{
    cannotrun(text);
}

int MAIN_run(int argc, char** argv)
{
    // There is no console window of the game's own to minimise here.
    plat::InstanceLock* instance = plat::instance_acquire(MAIN_INSTANCENAME);
    if (!instance)
        return 0;
    // For failures before start-up is complete: releases the instance lock and gives status 3.
    // Null text shows no box, as when SETUP_init fails.
    auto fail = [&](const char* text) {
        if (text)
            cannotrun(text);
        plat::instance_release(instance);
        return 3;
    };
    if (displaydevice()->desktop().bitcount < 8)
        return fail("Please set your desktop to 256 colours or higher.");
    if (!SETUP_openregistry())
        return fail("Error loading settings from the registry.");
    if (plat::freememory() < ARENA_SIZE)
        return fail("Unable to reserve enough system memory.");
    // Set before SETUP_init and taken back both when that fails and at the end, so each new way
    // out after this line must do the same.
    plat::setscreensaverrunning(true);
    svc_initconstants();
    if (!SETUP_init(argc, argv)) {
        plat::setscreensaverrunning(false);
        return fail(nullptr);
    }
    svc_command(0, nullptr, 0);
    inittimer(100);
    svc_feresetstate();
    int status = 0;
    if (!gamesettings.moviesdisabled) {
        svc_feinitfade();
        // Playing the movie doubles as the check that the game's data is there; with movies
        // disabled the check is not made and status stays 0.
        if (MAIN_playmovie(MAIN_INTROMOVIE, 0)) {
            MAIN_legalscreen(MAIN_LEGALSCREEN, "SC00", 5.0f, 5.0f, 0.3f);
        } else {
            // The first of the game's data it reads: without it the folder
            // is not the game's (or its CD is not in the drive).
            char text[FILE_PATHMAX + 64];
            snprintf(text, sizeof text, "%s%s cannot be loaded.", installflags.otherdata ? "" : cddataprefix,
                     MAIN_INTROMOVIE);
            cannotrun(text);
            // A non-zero status passes over the front end and the match loop and goes straight to
            // the closing steps.
            status = 3;
        }
        svc_feclearfade();
    }
    svc_rndseed(PACE_seed());

    // One mark serves every visit to the front end and every match in turn, so the arena goes back
    // to the same level after each; nothing allocated inside may be used after the release.
    ArenaMark mark;
    if (status == 0 && gamesettings.gamemode == GAMEMODE_FE) {
        ARENA_mark(&mark);
        svc_feenter();
        ARENA_release(&mark);
    }
    while (status == 0) {
        // Exit code 1 means the player quit in the front end, so no match is run. Otherwise match
        // and front end alternate until a quit or a non-zero match status.
        if (svc_fegetexitcode() != 1) {
            pollkey();
            ARENA_mark(&mark);
            status = SETUP_runmatch();
            ARENA_release(&mark);
            if (status)
                break;
        }
        // Outside GAMEMODE_FE the program plays one match and ends, never entering the front end.
        if (svc_fegetexitcode() == 1 || gamesettings.gamemode != GAMEMODE_FE)
            break;
        ARENA_mark(&mark);
        svc_feenter();
        ARENA_release(&mark);
    }

    svc_freeimage();
    // Command 1 closes what command 0 began after SETUP_init.
    svc_command(1, nullptr, 0);
    plat::instance_release(instance);
    plat::setscreensaverrunning(false);
    // Must come last: it ends the process with the status, so the lock and the screen saver
    // setting are given back before it.
    SETUP_shutdown(status);
}
