// The match runners: the front end's match and the command file's game.
// They share one skeleton (language strings, replay buffer, sides, the
// engine's set-up, camera, the presentation objects, the period loop with
// restart, the end and the tear-down) and differ where the table in each
// says.  Every call into another subsystem goes through a service table.
#include <cstdio>

#include "system/ctrl.h"
#include "system/dbsvc.h"
#include "system/inputsvc.h"
#include "system/matchset.h"
#include "system/matchsvc.h"
#include "system/session.h"
#include "system/sessionsvc.h"
#include "system/sesslink.h"
#include "system/settings.h"
#include "system/shellsvc.h"

const char* const SESSION_COMPLETEMOVIE = "data\\video\\complete.mad";

namespace {

const char* const LANGUAGEFILE = "dataingame\\fceng.bin";
const char* const DBFILES[3] = {"dataingame\\fcdbeng.dbi", "dataingame\\fcdbteng.dbi", "dataingame\\fcdbpeng.dbi"};
constexpr int MAXPERIODS = 5;
constexpr uint32_t SIDE_LASTLEAGUEMATCH = 0x200;

enum RunnerKind { RUN_FE, RUN_GAME, RUN_FETRAINING, RUN_TRAINING };

struct Runner {
    RunnerKind kind;
    SessionImage language;
    SessionImage db[3];
    int timer;
    int result;
    uint32_t startms;   // the clock when the periods began
};

SessionServices& V = sessionservices;
ShellServices& S = shellservices;

void call(void (*f)())
{
    if (f)
        f();
}

void progress(const Runner& r, const char* text)
{
    if (r.kind == RUN_FE) {
        printf("%s\n", text);
        fflush(stdout);
    }
}

void freeimage(SessionImage* image)
{
    if (image->data && sessionio.unload)
        sessionio.unload(const_cast<void*>(image->data));
    *image = SessionImage{};
}

int load(const char* path, SessionImage* image)
{
    uint32_t size = 0;
    void* block = sessionio.load ? sessionio.load(path, &size) : nullptr;
    if (!block)
        return SESSION_fail("%s cannot be loaded.", path);
    *image = SessionImage{block, size};
    return 0;
}

void addtimer(Runner& r)
{
    if (sessionio.addtimer)
        sessionio.addtimer(SESSION_timertick);
    r.timer = 1;
}

// The language strings the front end and the popups read.
int loadlanguage(Runner& r)
{
    const DatabaseServices& db = dbservices;
    if (db.FCLG_reserveIndex)
        db.FCLG_reserveIndex(db.FCLG_strings, 0);
    if (const int st = load(LANGUAGEFILE, &r.language))
        return st;
    if (db.FCLG_buildIndex)
        db.FCLG_buildIndex(r.language.data, (uint32_t)r.language.size);
    return 0;
}

void unhookevents()
{
    call(S.CAM_unhookEvents);
    SESSION_unhookreplayevents();
    call(S.REPLAY_unhookEvents);
}

// Back to period 0 with a new seed.
bool training(const Runner& r)
{
    return r.kind == RUN_FETRAINING || r.kind == RUN_TRAINING;
}

// The drill: the front end's kind, else a practice of its player counts
// (the front end's lowered by one for the keeper).
void trainingsetup(const Runner& r)
{
    const MatchEngineServices& e = sessionengine;
    if (!e.trainsetup)
        return;
    const int kind = V.FE_trainingKind ? V.FE_trainingKind() : 0;
    if (kind != 0) {
        e.trainsetup(3, 10, 1, 10, 1);
    } else {
        int home = 11, away = 11;
        if (V.FE_practiceCounts)
            V.FE_practiceCounts(&home, &away);
        const int less = r.kind == RUN_FETRAINING ? 1 : 0;
        e.trainsetup(2, home - less, 1, away - less, 1);
    }
    if (e.trainrestart)
        e.trainrestart();
}

// Back to period 0 with a new seed.
void restart(const Runner& r, int* period)
{
    *period = 0;
    sessionstate.framestate = FRAME_PLAY;
    call(S.AEV_free);
    call(S.AUD_matchfree);
    unhookevents();
    if (!training(r))
        call(S.IGPOPUP_reset);
    call(S.REPLAY_hookEvents);
    SESSION_hookreplayevents();
    call(S.CAM_loadScript);
    if (!training(r) && S.CAM_initPitch)
        S.CAM_initPitch(16);
    SESSION_startmatch();
    call(S.REPLAY_reset);
    if (r.kind == RUN_FE && V.KIT_handleEvent)
        V.KIT_handleEvent(50);
    if (training(r))
        trainingsetup(r);
}

bool matchended()
{
    const MatchEngineServices& e = sessionengine;
    if (e.flags)
        return e.flags() & SESSION_MATCHENDED;
    return e.periodstate && e.periodstate() == 2;
}

// The drill's one period, again after each restart until it is left.
int trainingloop(const Runner& r)
{
    sessionstate.period = 0;
    int period = 0;
    for (;;) {
        const int result = SESSION_frame(0);
        if (r.kind == RUN_TRAINING)
            return result == 1 ? 1 : result;
        if (result == 1) {
            sessiondata.sessionquit = 1;
            return 1;
        }
        if (result == 2)
            restart(r, &period);
    }
}

// The periods until the match ends, is quit or runs out of periods.
int periodloop(const Runner& r)
{
    if (training(r))
        return trainingloop(r);
    int period = 0;
    for (;;) {
        if (r.kind == RUN_FE && period == 0) {
            progress(r, "Intialising game audio");
            call(S.AUD_matchsetup);
        }
        if (svc_isnetgame())
            svc_command(18, nullptr, 0);
        sessionstate.period = period;
        sessionengine.startperiod(period);
        const int result = SESSION_frame(period);
        if (svc_isnetgame() && sessionio.nowms)
            SESSION_netprogress(period, sessionstate.framecounter, sessionio.nowms() - r.startms);
        if (result == 1) {
            sessiondata.sessionquit = 1;
            return 1;
        }
        if (result == 2) {
            restart(r, &period);
            continue;
        }
        if (matchended() || ++period >= MAXPERIODS)
            return 0;
    }
}

// The competition's closing movie: a competition match played to its end
// that was the last league match of both sides.
void completemovie()
{
    if (matchsettings.matchtype != 5 || sessiondata.sessionquit || !V.sideDecidingFlags)
        return;
    if (!(V.sideDecidingFlags(0) & SIDE_LASTLEAGUEMATCH) || !(V.sideDecidingFlags(1) & SIDE_LASTLEAGUEMATCH))
        return;
    if (V.FE_setFullFade)
        V.FE_setFullFade(255);
    if (sessionio.playmovie)
        sessionio.playmovie(SESSION_COMPLETEMOVIE);
}

// Everything the session set up, whichever way it ends; the timer goes
// before the data it touches.
void teardown(Runner& r)
{
    const DatabaseServices& db = dbservices;
    if (r.timer && sessionio.removetimer)
        sessionio.removetimer(SESSION_timertick);
    r.timer = 0;
    SESSION_freedata();
    unhookevents();
    if (db.FCLG_freeIndex)
        db.FCLG_freeIndex();
    call(S.REPLAY_destroy);
    svc_mofree();
    call(S.IGPOPUP_close);
    freeimage(&r.language);
    SESSION_freeai();
    call(S.AEV_free);
    call(S.AUD_matchfree);
    if ((matchsettings.optionbits & MOPT_CUTSCENES) && !training(r))
        SESSION_freescenes();
    if (r.kind == RUN_GAME || r.kind == RUN_TRAINING) {
        if (db.FCDB_free)
            db.FCDB_free();
        if (db.FCDB_freeStats)
            db.FCDB_freeStats();
        for (SessionImage& i : r.db)
            freeimage(&i);
    }
}

void sides(const Runner& r)
{
    if (svc_isnetgame()) {
        // The training runners exchange nothing in a linked game.
        if (!training(r) && V.COMM_exchangestart)
            V.COMM_exchangestart();
    } else {
        CTRL_copylocalsides();
    }
}

// The command file's linked game after the exchange: the sides from the
// match's team ids (the host's) and the controllers by machine number, the
// same on every machine.  Linked play the exchange ended goes on here
// alone, as the command file says.
void linkedsides(int* home, int* away)
{
    if (!svc_isnetgame()) {
        fprintf(stderr, "Kesto: linked play ended at the match start; the match is played on this machine alone\n");
        CTRL_copylocalsides();
        return;
    }
    SESSION_linkedsides(*home, *away);
    if (V.teamId) {
        *home = V.teamId(0);
        *away = V.teamId(1);
    }
    SESSION_linkedcontrollers();
}

// A linked match's figures since its periods began.
void netfigures(uint32_t startms)
{
    const uint32_t now = sessionio.nowms ? sessionio.nowms() : startms;
    SESSION_netreport(sessionstate.framecounter, now - startms);
}

// The end of a linked game: the machines meet, so no one's last input is
// cut off, and the figures are printed.
void linkedend(uint32_t startms)
{
    if (svc_isnetgame())
        svc_command(18, nullptr, 0);
    netfigures(startms);
}

// Steps 4 to 6 of every runner: the engine, replays, camera, the start,
// and the presentation objects.
int matchsetup(Runner& r, int home, int away)
{
    sessiondata.sessionquit = 0;
    progress(r, "Initialising AI");
    if (const int st = SESSION_initai(0))
        return st;
    progress(r, "Intialising replays");
    SESSION_hookreplayevents();
    progress(r, "Intialising camera");
    call(S.CAM_loadScript);
    if (training(r)) {
        addtimer(r);
    } else if (S.CAM_initPitch) {
        S.CAM_initPitch(16);
    }
    const int camera = V.FE_cameraSetting ? V.FE_cameraSetting() : 0;
    sessiondata.savedcamera[0] = camera >> 2;
    sessiondata.savedcamera[1] = camera & 3;
    progress(r, "Intialising AI game");
    SESSION_startmatch();
    if (V.WORLD_setTeamNames)
        V.WORLD_setTeamNames(home, away);
    sessionstate.framestate = FRAME_PLAY;
    if (r.kind != RUN_FE)
        call(S.AUD_matchsetup);
    if (training(r))
        trainingsetup(r);
    progress(r, "Allocating game data");
    if (const int st = SESSION_createdata())
        return st;
    if (r.kind == RUN_FE)
        addtimer(r);
    return 0;
}

// Until a key goes down that was up: the audio served and the name shown
// every frame.  In fast pace each frame moves the game clock, which plays
// the input script, so the wait ends at one moment of game time.
void waitforkey(const char* name)
{
    if (!sessionio.anykeydown)
        return;
    bool held = sessionio.anykeydown();
    for (;;) {
        call(S.AUD_update);
        if (V.WORLD_showMessageScreen)
            V.WORLD_showMessageScreen(name);
        if (sessionio.advance)
            sessionio.advance(sessionio.frametime ? sessionio.frametime : 1);
        else
            call(sessionio.systemtasks);
        const bool down = sessionio.anykeydown();
        if (down && !held)
            return;
        held = down;
    }
}

// The commentary's name test before the kick-off: every player's name of
// both sides said and shown, one a key press; the presses are then dropped
// so the match does not read them.
void nametest()
{
    if (!S.AEV_nametestbed || !S.AEV_nametestbed() || !V.nametestplayer)
        return;
    for (int side = 0; side < 2; ++side)
        for (int n = 0; n < 11; ++n) {
            char name[32] = {};
            const int id = V.nametestplayer(side, n, name, (int)sizeof name);
            if (V.AUD_saynamealone)
                V.AUD_saynamealone(id, 0);
            waitforkey(name);
        }
    call(sessionio.flushkeys);
}

int finish(Runner& r, int status)
{
    teardown(r);
    sessionstate.inmatch = 0;
    return status;
}

} // namespace

int SESSION_runfe()
{
    Runner r{};
    r.kind = RUN_FE;
    sessionstate = SessionState{};
    sessionstate.inmatch = 1;
    progress(r, "Loading Database");
    if (const int st = loadlanguage(r))
        return finish(r, st);
    progress(r, "Creating replay buffer");
    if (S.REPLAY_create)
        S.REPLAY_create(0x20000, 0);
    sides(r);
    const int home = V.teamId ? V.teamId(0) : 0, away = V.teamId ? V.teamId(1) : 0;
    if (const int st = matchsetup(r, home, away))
        return finish(r, st);
    SESSION_hashbegin(&sessionhash);
    r.startms = sessionio.nowms ? sessionio.nowms() : 0;
    const bool linked = svc_isnetgame() != 0;
    if (linked)
        SESSION_lagreset();
    r.result = periodloop(r);
    if (linked)
        netfigures(r.startms);
    if (V.AUD_musicfadeout)
        V.AUD_musicfadeout(100);
    completemovie();
    return finish(r, r.result);
}

namespace {

// The command file's runners: the football database, a one-match
// competition of the kind, then the skeleton.
int runcommand(RunnerKind kind, int home, int away)
{
    const DatabaseServices& db = dbservices;
    if (!db.FCDB_init || !db.FCDB_attachImages || !db.TOURN_prepareCommandMatch) {
        printf("Kesto: the football database is not built in; no match (home team %d, away team %d) is played.\n",
               home, away);
        fflush(stdout);
        return 0;
    }
    Runner r{};
    r.kind = kind;
    sessionstate = SessionState{};
    sessionstate.inmatch = 1;
    // The tables as the front end has them: default capacities, room for
    // 7000 players in the player list.
    db.FCDB_init(0, 0, 0, 0, 0, 0, 0, 7000);
    if (db.FCDB_clearEdits)
        db.FCDB_clearEdits();
    if (db.FCDB_reserveStats)
        db.FCDB_reserveStats(0, 4500);
    if (db.FCDB_clearStats)
        db.FCDB_clearStats();
    for (int i = 0; i < 3; ++i)
        if (const int st = load(DBFILES[i], &r.db[i]))
            return finish(r, st);
    if (const int st = loadlanguage(r))
        return finish(r, st);
    if (!db.FCDB_attachImages(r.db[0].data, (uint32_t)r.db[0].size, r.db[1].data, (uint32_t)r.db[1].size,
                              r.db[2].data, (uint32_t)r.db[2].size)) {
        int image = 0;
        const char* why = db.FCDB_attachError ? db.FCDB_attachError(&image) : nullptr;
        char text[160];
        snprintf(text, sizeof text, "%s is refused (%s).", DBFILES[image >= 0 && image < 3 ? image : 0],
                 why ? why : "no reason given");
        return finish(r, SESSION_fail("%s", text));
    }
    if (db.FCDB_clearStats)
        db.FCDB_clearStats();
    const bool linked = kind == RUN_GAME && gamesettings.linkasked;
    if (linked)
        if (const int st = SESSION_openlink())
            return finish(r, st);
    char why[128] = {};
    if (!db.TOURN_prepareCommandMatch(kind == RUN_TRAINING ? 2 : 0, home, away, why, (int)sizeof why))
        return finish(r, SESSION_fail("the command file's match cannot be prepared: %s", why));
    if (kind == RUN_GAME)
        SESSION_commandcompetition(gamesettings.competition, gamesettings.round, &matchsettings);
    if (S.REPLAY_create)
        S.REPLAY_create(0x20000, 0);
    if (kind == RUN_GAME)
        addtimer(r);
    sides(r);
    if (linked)
        linkedsides(&home, &away);
    if (const int st = matchsetup(r, home, away))
        return finish(r, st);
    if (kind == RUN_GAME && !linked)
        nametest();
    SESSION_hashbegin(&sessionhash);
    r.startms = sessionio.nowms ? sessionio.nowms() : 0;
    if (linked)
        SESSION_lagreset();
    r.result = periodloop(r);
    if (linked)
        linkedend(r.startms);
    return finish(r, kind == RUN_TRAINING ? 1 : r.result);
}

} // namespace

int SESSION_rungame(int, int home, int away)
{
    return runcommand(RUN_GAME, home, away);
}

int SESSION_runtraining(int, int home, int away, int)
{
    return runcommand(RUN_TRAINING, home, away);
}

int SESSION_runfetraining()
{
    Runner r{};
    r.kind = RUN_FETRAINING;
    sessionstate = SessionState{};
    sessionstate.inmatch = 1;
    if (const int st = loadlanguage(r))
        return finish(r, st);
    if (S.REPLAY_create)
        S.REPLAY_create(0x20000, 0);
    sides(r);
    const int home = V.teamId ? V.teamId(0) : 0, away = V.teamId ? V.teamId(1) : 0;
    if (const int st = matchsetup(r, home, away))
        return finish(r, st);
    SESSION_hashbegin(&sessionhash);
    r.result = periodloop(r);
    return finish(r, r.result);
}
