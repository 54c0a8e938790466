// The frame loop of one period: the fixed steps at 30 a second under
// whatever frame rate, the pause and quit keys, the pause menu, the end of
// a period and of the match, the replays, and the draw tail.
#include <initializer_list>

#include "system/ctrl.h"
#include "system/inputsvc.h"
#include "system/matchset.h"
#include "system/matchsvc.h"
#include "system/pad.h"
#include "system/session.h"
#include "system/sesslink.h"
#include "system/sessionsvc.h"
#include "system/shellsvc.h"

namespace {

// Steps after the result is recorded before the match gives up its loop.
constexpr int32_t BANNER_HOLD = 90;
// Replay positions and spans are 16.16 fixed point, a frame count shifted left by 16, so this is
// one recorded frame.
constexpr int32_t ONE = 0x10000;
constexpr uint32_t REPLAY_ENDBUTTONS = 0xFF0;   // bits 4-11 of a slot's input
constexpr int SITUATION_KICKOFF = 0, SITUATION_NOPAUSE = 12;

// State of one SESSION_frame call, so it starts afresh each period. simruns gates the simulation
// step, endpanel makes a closed menu end the period, and hold counts down the banner's last steps.
struct FrameLocals {
    int simruns = 1;
    int endpanel = 0;
    int bannerdone = 0;
    int recorded = 0;
    int32_t hold = 0;
};

SessionServices& V = sessionservices;
ShellServices& S = shellservices;

int menucurrent()
{
    return (matchdata.menus && V.MENU_current) ? V.MENU_current(matchdata.menus) : PANEL_NONE;
}

void setlive(int on)
{
    if (matchdata.world && V.WORLD_setLive)
        V.WORLD_setLive(matchdata.world, on);
}

void requestpause(int state)
{
    if (S.AUD_requestpause)
        S.AUD_requestpause(state);
}

void applypause()
{
    if (S.AUD_applypause)
        S.AUD_applypause();
}

void audupdate()
{
    if (S.AUD_update)
        S.AUD_update();
}

void systemtasks()
{
    if (sessionio.systemtasks)
        sessionio.systemtasks();
}

void call(void (*f)())
{
    if (f)
        f();
}

// A panel opens: play stops showing as live, the sound pauses, a popup
// on screen moves on.
void openpanel(int panel)
{
    setlive(0);
    requestpause(0);
    if (matchdata.popups && S.POPUP_advance)
        S.POPUP_advance(matchdata.popups);
    if (matchdata.menus && V.MENU_openPanel)
        V.MENU_openPanel(matchdata.menus, panel);
}

// The panel below becomes current; with none left play resumes, wiped in
// unless the closed panel was the final statistics.
void closepanel(int closed)
{
    // The switch comes first so that menucurrent() below sees the panel underneath. Closing the
    // statistics page over the pause menu therefore returns early, with play and sound still
    // stopped.
    if (matchdata.menus && V.MENU_switchPanel)
        V.MENU_switchPanel(matchdata.menus);
    if (menucurrent() != PANEL_NONE)
        return;
    requestpause(1);
    setlive(1);
    if (closed != PANEL_NONE && closed != PANEL_FINAL && matchdata.wiper && V.WIPER_start)
        V.WIPER_start(matchdata.wiper, (closed == PANEL_PAUSE || closed == PANEL_RESTARTQUIT) ? 0 : 1);
}

void wiperupdate()
{
    ScreenWiper* w = matchdata.wiper;
    if (w && V.WIPER_state && V.WIPER_update && V.WIPER_state(w) > 1)
        V.WIPER_update(w);
}

void updatenets()
{
    if (matchdata.world && V.WORLD_updateNets)
        V.WORLD_updateNets(matchdata.world);
}

void popupupdate()
{
    // Popups are timed by the step counter, not the clock, so they keep pace with the steps at any
    // frame rate.
    if (matchdata.popups && S.POPUP_update)
        S.POPUP_update(matchdata.popups, (int32_t)sessionstate.framecounter);
}

bool popupbusy()
{
    return matchdata.popups && S.POPUP_isBusy && S.POPUP_isBusy(matchdata.popups);
}

uint32_t matchflags()
{
    const MatchEngineServices& e = sessionengine;
    if (e.flags)
        return e.flags();
    // Without a flags entry the period state stands in: 2 gives both end flags, 1 only the
    // period's, anything else none.
    const int ps = e.periodstate ? e.periodstate() : 0;
    return ps == 2 ? (SESSION_PERIODENDED | SESSION_MATCHENDED) : ps == 1 ? SESSION_PERIODENDED : 0;
}

int situation()
{
    // The fallback -1 equals none of the situations tested here, so without the entry neither the
    // pause nor the quit key is held back.
    return sessionengine.situation ? sessionengine.situation() : -1;
}

// A linked game the network dropped goes on locally.
int netabort()
{
    if (!V.COMM_isaborted || !V.COMM_isaborted())
        return 0;
    SESSION_linklost((uint32_t)svc_command(11, nullptr, 0));
    svc_command(18, nullptr, 0);
    SESSION_resetcontrols();
    call(V.COMM_endsession);
    call(V.COMM_clearabort);
    return 1;
}

int receiveinput()
{
    // With no receiver, input counts as received. A 0 makes the step loops break before they take
    // a step off pending, so the step stays owed to the next frame.
    return sessionio.receiveinput ? sessionio.receiveinput() : 1;
}

uint32_t slotinput(int slot)
{
    return sessionio.getinput ? sessionio.getinput(slot) : 0;
}

// The menus read the pause slot's input with local pad 3's directions and
// buttons merged in (pad 0's when the pause slot is pad 3).
void mergepadinput()
{
    const int slot = CTRL_getpauseslot();
    // The other pad is read first and the pause slot selected second, so that the pause slot's
    // input is the one current when the kept bits are merged in.
    const uint32_t kept = CTRL_selectinput(slot == 3 ? 0 : 3) & (PAD_DIRS | PAD_BUTTONS);
    CTRL_selectinput(slot);
    currentinput.pad |= kept;
}

void endbanner(FrameLocals& L)
{
    if (matchdata.banner && V.BANNER_delete)
        V.BANNER_delete(matchdata.banner);
    // Clearing the pointer stops drawtail and matchend from using the deleted banner, and
    // bannerdone stops matchend from choosing another.
    matchdata.banner = nullptr;
    L.bannerdone = 1;
}

// The banner's rate: steps a second from the world's timing, at least a
// millisecond between steps; 0 without a timing record.
int32_t bannerrate()
{
    if (!matchdata.world || !V.WORLD_bannerms)
        return 0;
    // A step of 33 ms gives 1000 / 33 = 30; 0 ms is taken as 1 and gives 1000, which avoids a
    // division by zero.
    const uint32_t ms = V.WORLD_bannerms(matchdata.world);
    return (int32_t)(1000 / (ms ? ms : 1));
}

// Runs once per step while both end flags are set and moves through choosing a banner, playing it,
// holding it, and recording the result. A busy popup holds up all of this, the hold count
// included. With no banner to show, the final panel opens within the same call.
void matchend(FrameLocals& L)
{
    if (popupbusy())
        return;
    if (!matchdata.banner && !L.bannerdone) {
        matchdata.banner = SESSION_choosebanner();
        L.hold = BANNER_HOLD;
        if (!matchdata.banner)
            L.bannerdone = 1;
    }
    if (matchdata.banner) {
        // The hold falls only on steps where the banner reports its end, so it stays 90 more
        // steps, 3 seconds at 30 a second. Without a step function it counts as ended from the
        // start.
        const int atend = V.BANNER_step ? V.BANNER_step(matchdata.banner, bannerrate()) : 1;
        if (atend && --L.hold <= 0)
            endbanner(L);
    }
    if (L.bannerdone && !L.recorded) {
        setlive(0);
        if (matchdata.menus && V.MENU_openPanel)
            V.MENU_openPanel(matchdata.menus, PANEL_FINAL);
        call(V.FE_recordMatchResult);
        // With endpanel set, closing the final statistics makes SESSION_pausemenuaction return 0,
        // which playsteps takes as the end of the match.
        L.endpanel = 1;
        L.recorded = 1;
        sessionstate.endcountdown = SESSION_END_STEPS;
    }
}

// State 0: the steps of one frame.  -1 to draw, else the period's result.
int playsteps(int period, int32_t* pending, FrameLocals& L, SessionHash* hash)
{
    const MatchEngineServices& e = sessionengine;
    SessionState& ss = sessionstate;
    // Each pass is one fixed step: network and input, keys, menu, simulation, then the end checks.
    // A return or break above the decrement leaves that step owed to the next frame.
    while (*pending > 0) {
        netabort();
        if (!receiveinput())
            break;
        if (menucurrent() == PANEL_NONE)
            ss.pausekey = sessionio.findpause ? sessionio.findpause() : 0;
        // A half length of 1 turns the pause key off. In situation 12 the engine is asked to pause
        // instead of the menu opening, and the step goes on.
        if (matchsettings.halflength != 1 && ss.pausekey == CTRL_ESCAPE && menucurrent() == PANEL_NONE) {
            if (situation() == SITUATION_NOPAUSE) {
                if (e.requestpause)
                    e.requestpause();
            } else {
                openpanel(PANEL_PAUSE);
                // The simulation stands still until SESSION_pausemenuaction sets this back to 1,
                // once the last panel has closed.
                L.simruns = 0;
                return -1;
            }
        }
        const int sit = situation();
        if (sessionio.keydown && sessionio.keydown(SESSION_QKEY) && sit != SITUATION_KICKOFF &&
            sit != SITUATION_NOPAUSE)
            return 1;
        // 4 leaves to draw the replay just started, 1 (quit) and 2 (restart) become the period's
        // result, 0 means the end panel is closed, and 3 carries on with the step.
        const int action = SESSION_pausemenuaction(&L.simruns, &L.endpanel);
        if (action == 4)
            return -1;
        if (action == 1 || action == 2)
            return action;
        if (action == 0) {
            // If only the period has ended, a closed end panel finishes it with 0. At the end of
            // the match the banner must be done first, and match type 0 then gets the restart or
            // quit panel instead of returning, unless the half length is 1.
            if ((matchflags() & (SESSION_PERIODENDED | SESSION_MATCHENDED)) !=
                (SESSION_PERIODENDED | SESSION_MATCHENDED))
                return 0;
            if (L.bannerdone) {
                if (matchsettings.halflength == 1 || matchsettings.matchtype != 0)
                    return 0;
                openpanel(PANEL_RESTARTQUIT);
            }
        }
        popupupdate();
        --*pending;
        // Under a panel only the simulation, its recording, the sound and the hash stop. The step
        // is still used up, and the camera, nets and step counter move on.
        if (L.simruns) {
            e.step(SESSION_STEP_TICKS, SESSION_STEP_TICKS);
            call(S.REPLAY_recordFrame);
            audupdate();
            SESSION_hashstep(hash, e.statehash ? e.statehash() : 0, ss.framestate);
        }
        call(S.CAM_update);
        updatenets();
        ++ss.framecounter;
        // The simulation step can raise event 42, whose handler SESSION_replayevent changes the
        // frame state. Leaving here hands the remaining steps to the replay and puts off the end
        // checks.
        if (ss.framestate == FRAME_AUTOREPLAY)
            return -1;
        if (V.AEV_setreplayflag)
            V.AEV_setreplayflag(0);
        const uint32_t flags = matchflags();
        if ((flags & SESSION_PERIODENDED) && !L.endpanel && !(flags & SESSION_MATCHENDED)) {
            // Periods other than 0 end without a statistics panel: with endpanel set and no panel
            // open, the next pass gets action 0 and returns. Period 0 waits for open panels and
            // popups to go, trying again each step.
            if (period != 0) {
                L.endpanel = 1;
            } else if (menucurrent() == PANEL_NONE && !popupbusy()) {
                setlive(0);
                if (matchdata.menus && V.MENU_openPanel)
                    V.MENU_openPanel(matchdata.menus, PANEL_STATS);
                L.endpanel = 1;
            }
        }
        // The countdown runs from the step after the result is recorded.
        const int wasrecorded = L.recorded;
        if ((flags & SESSION_PERIODENDED) && (flags & SESSION_MATCHENDED))
            matchend(L);
        // The countdown runs even with a panel open, so a match left at its final panels still
        // ends, with result 1.
        if (wasrecorded && --ss.endcountdown <= 0)
            return 1;
        wiperupdate();
    }
    return -1;
}

// State 1: the replay under its control panel.
void replaypanelsteps(int32_t* pending, FrameLocals& L)
{
    SessionState& ss = sessionstate;
    while (*pending > 0) {
        // A dropped link cuts this frame's owed steps down to a single one.
        if (netabort())
            *pending = 1;
        if (!receiveinput())
            break;
        --*pending;
        mergepadinput();
        ++ss.framecounter;
        // Read before the menu update, because closepanel needs to know which panel was closed to
        // choose the wipe.
        const int closed = menucurrent();
        if (matchdata.menus && V.MENU_update && V.MENU_update(matchdata.menus) == CHOICE_CLOSED) {
            closepanel(closed);
            L.simruns = 0;   // closing the pause menu below sets it again
            SESSION_endreplay();
            ss.framestate = FRAME_PLAY;
            return;
        }
        // Only mode 2 plays by itself, one recorded frame a step. At the end it steps back the
        // whole span and starts over from position 0. SESSION_startreplay opens the panel in mode
        // 3, where nothing moves here.
        if (ss.replaymode == 2 && S.REPLAY_stepForward) {
            if (S.REPLAY_stepForward(ONE) == 1) {
                if (S.REPLAY_stepBack)
                    S.REPLAY_stepBack(ss.replayspan);
                ss.replayposition = 0;
            } else {
                ss.replayposition += ONE;
            }
            if (matchdata.menus && V.MENU_setReplaySlider)
                V.MENU_setReplaySlider(matchdata.menus, ss.replayposition, ss.replayspan);
        }
        call(S.CAM_update);
        updatenets();
        audupdate();
        wiperupdate();
    }
}

void endautoreplay()
{
    SESSION_endreplay();
    sessionstate.framestate = FRAME_PLAY;
    setlive(1);
}

// A replay a button ends still draws the simulation generator's numbers of
// the passes it did not show (a camera pick of no pass leaves the camera):
// the step a button is seen at follows the drawn frames, and the match's
// numbers must not.
void skippasses()
{
    // A full replay picks a camera after its first and second pass. A button in the first pass
    // finds replaysleft at 3 and makes both calls; in the second it finds 2 and makes one; in the
    // last, none.
    if (S.CAM_pickReplayCamera)
        for (int32_t left = sessionstate.replaysleft; left > 1; --left)
            S.CAM_pickReplayCamera(-1);
}

// State 3: an automatic replay, shown three times unless a button ends it.
void autoreplaysteps(int32_t* pending)
{
    SessionState& ss = sessionstate;
    setlive(0);
    while (*pending > 0) {
        const int32_t rate = SESSION_replayrate();
        netabort();
        if (!receiveinput())
            break;
        // A button on any pad slot ends the replay. The steps still owed are then played as normal
        // play in the next frame.
        for (int slot = 0; slot < CTRL_PADS; ++slot)
            if (slotinput(slot) & REPLAY_ENDBUTTONS) {
                skippasses();
                SESSION_endreplay();
                ss.framestate = FRAME_PLAY;
                call(V.GOALSTAR_reset);
                setlive(1);
                return;
            }
        popupupdate();
        updatenets();
        ++ss.framecounter;
        --*pending;
        // A result of 1 marks the end of a pass. The next pass rewinds by the highlight's length
        // only, not the whole recording, and gets its own camera pick.
        if (S.REPLAY_stepForward && S.REPLAY_stepForward(rate) == 1) {
            if (--ss.replaysleft <= 0) {
                endautoreplay();
                return;
            }
            if (S.REPLAY_stepBack)
                S.REPLAY_stepBack(ss.highlightspan);
            if (S.CAM_pickReplayCamera)
                S.CAM_pickReplayCamera(ss.replaysleft);
        }
        call(S.CAM_update);
        // The comment is asked for only while no speech is running, so it does not cut into a line
        // being spoken.
        if (V.AUD_speechidle && V.AUD_speechidle())
            call(V.AEV_replaycomment);
        audupdate();
        wiperupdate();
    }
}

// State 4: 1 while the front end's screen is open (it draws itself).
int frontendscreen()
{
    if (V.FE_updateInMatch && V.FE_updateInMatch()) {
        systemtasks();
        call(V.AUD_speechstop);
        call(V.AUD_musicservice);
        applypause();
        return 1;
    }
    // The four-character name tells which screen closed. SC16 passes event 50 to the kit code;
    // SC69 brings the pause buttons and player bars up to date. Other names need nothing.
    char name[5] = {};
    if (V.FE_closeInMatch)
        V.FE_closeInMatch(name);
    if (name[0] == 'S' && name[1] == 'C' && name[2] == '1' && name[3] == '6') {
        if (V.KIT_handleEvent)
            V.KIT_handleEvent(50);
    } else if (name[0] == 'S' && name[1] == 'C' && name[2] == '6' && name[3] == '9') {
        if (matchdata.menus && V.MENU_updatePauseButtons)
            V.MENU_updatePauseButtons(matchdata.menus);
        if (matchdata.playerbars && V.PBAR_rebuild)
            V.PBAR_rebuild(matchdata.playerbars, matchdata.font);
    }
    return 0;
}

// Draws from back to front: the world, banner, player bars, popups, menus, and the wiper over them
// all. The overlays lie between driverstate(0) and driverstate(1), and present comes last.
void drawtail(const FrameLocals& L)
{
    const MatchData& d = matchdata;
    if (d.world && V.WORLD_draw)
        V.WORLD_draw(d.world);
    if (sessionio.driverstate)
        sessionio.driverstate(0);
    if (sessionstate.framestate == FRAME_PLAY && d.banner && !L.bannerdone && V.BANNER_draw &&
        (matchflags() & SESSION_MATCHENDED))
        V.BANNER_draw(d.banner);
    // The player bars are hidden while a panel is open.
    if (menucurrent() == PANEL_NONE && d.playerbars && V.PBAR_draw)
        V.PBAR_draw(d.playerbars);
    if (d.popups && S.POPUP_draw)
        S.POPUP_draw(d.popups);
    if (d.menus && V.MENU_draw)
        V.MENU_draw(d.menus);
    if (d.wiper && V.WIPER_draw)
        V.WIPER_draw(d.wiper);
    if (sessionio.driverstate)
        sessionio.driverstate(1);
    if (sessionio.present)
        sessionio.present();
}

} // namespace

// SESSION_frame adds to this hash but never starts it, so SESSION_hashbegin has to run before the
// first period.
SessionHash sessionhash;

// Runs a whole period, not one frame, and returns only from the play state: 0 when the period is
// over, 1 on quitting or when the end countdown runs out, 2 for a restart. Each round runs the
// owed steps for the current state, draws, then reads the clock. sessionio.nowms and
// sessionengine.step are called unchecked and must be set.
int SESSION_frame(int period)
{
    SessionState& ss = sessionstate;
    FrameLocals L;
    SessionTiming t{};
    int32_t pending = SESSION_timingbegin(&t, sessionio.nowms());
    call(S.REPLAY_recordFrame);
    ss.pausekey = 0;
    for (;;) {
        switch (ss.framestate) {
        case FRAME_PLAY: {
            const int r = playsteps(period, &pending, L, &sessionhash);
            if (r >= 0)
                return r;
            break;
        }
        case FRAME_REPLAYPANEL:
            replaypanelsteps(&pending, L);
            break;
        case FRAME_AUTOREPLAY:
            autoreplaysteps(&pending);
            break;
        case FRAME_FRONTEND:
            // An open screen draws itself, so the draw tail and the clock reading are both
            // skipped.
            if (frontendscreen())
                continue;
            break;
        default:
            break;
        }
        drawtail(L);
        if (sessionio.advance)
            sessionio.advance(sessionio.frametime);
        // Added rather than assigned, so steps a loop left unplayed are carried over.
        pending += SESSION_timingframe(&t, sessionio.nowms());
        if (matchdata.world && V.WORLD_setFrameRate)
            V.WORLD_setFrameRate(matchdata.world, t.framerate);
    }
}

// Runs the open panel for one step and returns 0 when an end panel is closed, 1 for quit, 2 for
// restart, 3 to carry on and 4 when a replay starts. It also does the sound work that goes with
// the panel.
int SESSION_pausemenuaction(int* simruns, int* endpanelopen)
{
    const int panel = menucurrent();
    if (panel == PANEL_NONE && !*endpanelopen)
        return 3;
    if (matchdata.menus && V.MENU_animate)
        V.MENU_animate(matchdata.menus);
    // Under the statistics panels a commentary line may finish: speech is serviced until idle, and
    // only then does the sound pause and the music run. The other menus stop speech at once.
    if ((panel == PANEL_STATS || panel == PANEL_FINAL) && V.AEV_speechflag && V.AEV_speechflag()) {
        systemtasks();
        if (V.AUD_speechidle && !V.AUD_speechidle()) {
            call(V.AUD_speechservice);
        } else {
            requestpause(0);
            call(V.AUD_musicservice);
            applypause();
        }
    } else if (panel == PANEL_PAUSE || panel == PANEL_STATSPAGE || panel == PANEL_RESTARTQUIT) {
        systemtasks();
        call(V.AUD_speechstop);
        call(V.AUD_musicservice);
        applypause();
    }
    mergepadinput();
    // With no panel open but endpanelopen set, the choice stays closed and the call returns 0.
    // This is how periods without a statistics panel end.
    int choice = CHOICE_CLOSED;
    if (panel != PANEL_NONE)
        choice = (matchdata.menus && V.MENU_update) ? V.MENU_update(matchdata.menus) : CHOICE_NONE;
    if (choice != CHOICE_NONE && panel != PANEL_REPLAY)
        call(V.AEV_clearspeechflag);
    switch (choice) {
    case CHOICE_CLOSED:
        if (panel != PANEL_NONE)
            closepanel(panel);
        if (*endpanelopen)
            return 0;
        // Closing a page with the pause menu underneath leaves the simulation stopped.
        if (menucurrent() == PANEL_NONE)
            *simruns = 1;
        return 3;
    case CHOICE_RESTART:
        closepanel(panel);
        // closepanel leaves the sound paused when another panel lies underneath, so a restart
        // resumes it explicitly.
        requestpause(1);
        applypause();
        return 2;
    case CHOICE_QUIT:
        closepanel(panel);
        return 1;
    case CHOICE_STATS:
        openpanel(PANEL_STATSPAGE);
        return 3;
    case CHOICE_REPLAY:
        // This must be set before SESSION_startreplay, which looks at the frame state to choose
        // mode 3, restore the saved camera and reset the position.
        sessionstate.framestate = FRAME_REPLAYPANEL;
        *simruns = 1;
        SESSION_startreplay();
        openpanel(PANEL_REPLAY);
        return 4;
    default:
        return 3;
    }
}

// Returns the banner's number, or -1 for none. Family 2 goes by the side's deciding flags and
// ignores won; family 3 goes by stage, leg and cup.
int SESSION_bannerkind(int won, int humanside)
{
    const MatchSettings& m = matchsettings;
    if (m.compfamily == 2) {
        const uint32_t f = V.sideDecidingFlags ? V.sideDecidingFlags(humanside) : 0;
        // Bit 0x200 is required, and the low three bits come before 0x1C0: 0x241 gives 5, 0x240
        // gives 6.
        if (f & 0x200) {
            if (f & 0x7)
                return 5;
            if (f & 0x1C0)
                return 6;
        }
        return -1;
    }
    if (m.compfamily != 3)
        return -1;
    const int lost = won ? 0 : 1;
    switch (m.stagevalue) {
    case 0:
        return won ? 0 : 4;
    case 4:
        return m.leg == 1 ? (won ? 0 : 4) : -1;
    case 5:
    case 6:
    case 7:
        // A win at stage 5, 6 or 7 gives 1, 2 or 3, and a loss gives 4.
        return (m.leg == 1 || m.cup == 1) ? (won ? m.stagevalue - 4 : 4) : -1;
    case 8: {
        const int a = V.teamId ? V.teamId(0) : -1, b = V.teamId ? V.teamId(1) : -1;
        // Either of these team ids on either side overrides the cup, giving 13 for a win and 14
        // for a loss.
        if (a == 79 || a == 80 || b == 79 || b == 80)
            return 13 + lost;
        switch (m.cup) {
        case 0:
            return 9 + lost;
        case 1:
            return 11 + lost;
        case 2:
            return 7 + lost;
        default:
            return -1;
        }
    }
    default:
        return -1;
    }
}

// Null means no banner, and matchend then goes straight to the final panel. A banner returned here
// is kept in matchdata.banner until endbanner deletes it.
MatchBanner* SESSION_choosebanner()
{
    const MatchEngineServices& e = sessionengine;
    const MatchSettings& m = matchsettings;
    if (svc_isnetgame() || m.matchtype == 0 || sessiondata.sessionquit == 1)
        return nullptr;
    const int humans[2] = {e.controlledcount ? e.controlledcount(0) : 0, e.controlledcount ? e.controlledcount(1) : 0};
    if (!humans[0] && !humans[1])
        return nullptr;
    // When both sides are controlled, side 0 counts as the human one.
    const int human = humans[0] ? 0 : 1;
    int winner;
    if (m.compfamily == 3 && m.stagevalue == 0) {
        int32_t score[2] = {};
        if (matchdata.world && V.WORLD_scorePair)
            V.WORLD_scorePair(matchdata.world, score);
        // A level score goes to side 1, so 1-1 makes side 1 the winner.
        winner = score[1] >= score[0] ? 1 : 0;
    } else {
        winner = e.finalresult ? e.finalresult() : 2;
        // A final result that names neither side falls back on the leading team.
        if (winner != 0 && winner != 1)
            winner = V.AEV_leadingteam ? V.AEV_leadingteam() : 0;
    }
    int won = winner == human;
    // With people on both sides one of them has won, so the winner's banner is shown.
    if (m.compfamily == 3 && m.stagevalue != 0 && humans[0] && humans[1])
        won = 1;
    const int kind = SESSION_bannerkind(won, human);
    if (kind < 0 || !V.BANNER_new)
        return nullptr;
    return V.BANNER_new(kind, matchdata.world);
}

void SESSION_hookreplayevents()
{
    if (!sessionengine.addlistener)
        return;
    for (int ev : {2, 20, 42})
        sessionengine.addlistener(ev, SESSION_replayevent);
}

void SESSION_unhookreplayevents()
{
    if (!sessionengine.removelistener)
        return;
    // The list must match the one in SESSION_hookreplayevents, or a listener stays registered.
    for (int ev : {2, 20, 42})
        sessionengine.removelistener(ev, SESSION_replayevent);
}

void SESSION_replayevent(int event)
{
    SessionState& ss = sessionstate;
    if (sessionengine.schedulekind && sessionengine.schedulekind(ss.period) == 3)
        return;
    switch (event) {
    case 2:
        ss.highlightspan = S.REPLAY_getLength ? S.REPLAY_getLength() : 0;
        break;
    case 20:
        call(S.REPLAY_resetLength);
        break;
    case 42: {
        const int sit = situation();
        if (sit == 19 || sit == 20 || !(matchsettings.optionbits & MOPT_AUTOREPLAYS))
            break;
        // Tested before any state changes, so the game cannot enter the replay state with nothing
        // to play.
        if (!S.REPLAY_startPlayback)
            break;
        ss.framestate = FRAME_AUTOREPLAY;
        ss.replaystep = ONE;
        if (S.REPLAY_getPlayTime)
            S.REPLAY_getPlayTime(&ss.playtime[0], &ss.playtime[1]);
        ss.replaysleft = 3;
        ss.highlightspan = S.REPLAY_getLength ? S.REPLAY_getLength() : 0;
        ss.replayspan = (int32_t)((uint32_t)S.REPLAY_startPlayback(nullptr, 0, -1) << 16);
        // Starts at the highlight, not at the beginning of the recording; replayspan still covers
        // every recorded frame.
        if (S.REPLAY_stepBack)
            S.REPLAY_stepBack(ss.highlightspan);
        ss.replaymode = 2;
        if (V.AEV_setreplayflag)
            V.AEV_setreplayflag(1);
        break;
    }
    default:
        break;
    }
}

void SESSION_startreplay()
{
    SessionState& ss = sessionstate;
    const int32_t frames = S.REPLAY_startPlayback ? S.REPLAY_startPlayback(nullptr, 0, -1) : 0;
    ss.replayspan = (int32_t)((uint32_t)frames << 16);
    if (S.REPLAY_stepBack)
        S.REPLAY_stepBack(ss.replayspan);
    ss.replaymode = 2;
    if (ss.framestate == FRAME_REPLAYPANEL) {
        ss.replaymode = 3;
        call(S.CAM_restoreSaved);
        ss.replayposition = 0;
    }
}

// Leaves the frame state alone, so callers set FRAME_PLAY themselves.
void SESSION_endreplay()
{
    SessionState& ss = sessionstate;
    if (S.REPLAY_stopPlayback)
        S.REPLAY_stopPlayback(-1);
    ss.replaymode = 0;
    ss.replayposition = 0;
    ss.replayspan = 0;
    if (S.CAM_selectRecord)
        S.CAM_selectRecord(sessiondata.savedcamera[0], sessiondata.savedcamera[1]);
}

int SESSION_stepreplay(int32_t n)
{
    SessionState& ss = sessionstate;
    if (n < 0) {
        if (S.REPLAY_stepBack)
            S.REPLAY_stepBack(-n);
    } else if (S.REPLAY_stepForward) {
        S.REPLAY_stepForward(n);
    }
    // The sum is made in 64 bits so it cannot overflow before being held within 0 and the span:
    // from 0x10000, a step of -0x30000 gives 0.
    const int64_t p = (int64_t)ss.replayposition + n;
    ss.replayposition = (int32_t)(p < 0 ? 0 : p > ss.replayspan ? ss.replayspan : p);
    return 1;
}

int32_t SESSION_replayrate()
{
    // 0x6666 / 0x10000 is about 0.4 of a frame per step, so 30 steps show some 12 recorded frames:
    // slow motion.
    return 0x6666;
}
