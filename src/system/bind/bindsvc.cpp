#include "system/bind/bindsvc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/aev.h"
#include "audio/aevchant.h"
#include "audio/aevcrowd.h"
#include "audio/aevplay.h"
#include "audio/aevrating.h"
#include "audio/aevrestart.h"
#include "audio/aevresult.h"
#include "audio/aevsave.h"
#include "audio/aevshot.h"
#include "audio/aevspeech.h"
#include "audio/aevsfx.h"
#include "audio/aevtackle.h"
#include "audio/aevtouch.h"
#include "audio/aud.h"
#include "audio/audmusic.h"
#include "audio/audspeech.h"
#include "audio/audbank.h"
#include "Frontend/fectrl.h"
#include "Frontend/fehooks.h"
#include "Frontend/femain.h"
#include "Frontend/feobj.h"
#include "Frontend/fesession.h"
#include "Frontend/festate.h"
#include "Frontend/feshape.h"
#include "Frontend/screens/fesc02.h"
#include "Frontend/screens/fesc75.h"
#include "Frontend/screens/fescreens.h"
#include "Frontend/feexch.h"
#include "database/fedb.h"
#include "database/loadsave.h"
#include "database/matchres.h"
#include "database/matchside.h"
#include "match/kick.h"
#include "match/mo.h"
#include "match/msv.h"
#include "match/ctl.h"
#include "match/match.h"
#include "match/pitch.h"
#include "match/plr.h"
#include "match/rnd.h"
#include "match/team.h"
#include "mix/sndfx.h"
#include "cmn/serlink.h"
#include "netgame/comm.h"
#include "netgame/commlink.h"
#include "netgame/commfe.h"
#include "netgame/commnetw.h"
#include "netgame/commops.h"
#include "netgame/commroad.h"
#include "netgame/commstart.h"
#include "system/linksvc.h"
#include "system/pace.h"
#include "scene/camera/camera.h"
#include "scene/effects/goalstar.h"
#include "scene/overlay/banner.h"
#include "scene/overlay/igpopup.h"
#include "scene/overlay/pbar.h"
#include "scene/overlay/menu.h"
#include "scene/overlay/wiper.h"
#include "scene/overlay/popup.h"
#include "scene/overlay/gamefont.h"
#include "scene/pipeline/r3dmath.h"
#include "scene/players/kits.h"
#include "scene/replay/replay.h"
#include "scene/textures/dtexture.h"
#include "scene/world/world.h"
#include "system/cmdfile.h"
#include "system/ctrl.h"
#include "system/settings.h"
#include "system/inputsvc.h"
#include "system/matchset.h"
#include "system/matchsvc.h"
#include "system/scenesvc.h"
#include "system/session.h"
#include "system/sessionsvc.h"
#include "system/shellsvc.h"
#include "win/abort.h"
#include "win/tapi.h"

namespace {

// The n-th used place of a side's current sheet: its player's name id
// (what the speech player lists) and surname; -1 for no such player.
int nametestplayer(int side, int n, char* name, int size)
{
    if (size > 0)
        name[0] = 0;
    const FormationSheet* sheet = MATCHSIDE_currentsheet(side & 1);
    if (!sheet)
        return -1;
    for (int place = 0, used = 0; place < 17; ++place) {
        if (!sheet->places[place].used || used++ != n)
            continue;
        const PlayerView* v = MATCHSIDE_placeplayer(side & 1, place);
        if (!v)
            return -1;
        snprintf(name, size_t(size), "%.*s", int(sizeof v->surname), v->surname);
        return v->nameSpeech & 0x0FFF;
    }
    return -1;
}

void bindaudio()
{
    shellservices.AUD_init = AUD_init;
    shellservices.AUD_shutdown = AUD_shutdown;
    shellservices.AUD_matchsetup = AUD_matchsetup;
    shellservices.AUD_matchfree = AUD_matchfree;
    shellservices.AUD_update = AUD_update;
    shellservices.AUD_requestpause = AUD_requestpause;
    shellservices.AUD_applypause = AUD_applypause;
    shellservices.AUD_setoption = AUD_setoption;
    shellservices.AUD_getoption = AUD_getoption;
    shellservices.AUD_setuivolume = AUD_setuivolume;
    shellservices.AUD_playuisound = AUD_playuisound;
    shellservices.AUD_musicplay = AUD_musicplay;
    shellservices.AEV_setbeforematchbyte = AEV_setbeforematchbyte;
    shellservices.AEV_free = AEV_free;
    shellservices.AEV_setnametestbed = AEV_setnametestbed;
    shellservices.AEV_nametestbed = AEV_nametestbed;
    cmdfilehooks.setnametestbed = AEV_setnametestbed;

    // What the match tells the event engine: its flow and the effects.
    matchservices.AEV_matchstart = AEV_matchstart;
    matchservices.AEV_periodstart = AEV_periodstart;
    matchservices.AEV_tick = AEV_tick;
    matchservices.AEV_kicksfx = AEV_kicksfx;
    matchservices.AEV_playcrowdsample = AEV_playcrowdsample;
    matchservices.AEV_playcrowdsamplelater = AEV_playcrowdsamplelater;
    matchservices.AEV_playsfxat = AEV_playsfxat;
    matchservices.AEV_bouncesfx = AEV_bouncesfx;
    matchservices.AEV_tacklesfx = AEV_tacklesfx;
    matchservices.AEV_bumpsfx = AEV_bumpsfx;
    matchservices.AEV_fallsfx = AEV_fallsfx;
    // The in-play commentary: touches, kicks, passes, tackles, fouls and
    // the ratings.
    MatchServices& m = matchservices;
    m.AEV_playerofmatch = AEV_playerofmatch;
    m.AEV_markrating = AEV_markrating;
    m.AEV_notetouch = AEV_notetouch;
    m.AEV_notenewtoucher = AEV_notenewtoucher;
    m.AEV_notetouch7 = AEV_notetouch7;
    m.AEV_notetouch8 = AEV_notetouch8;
    m.AEV_cleartouches = AEV_cleartouches;
    m.AEV_notekick = AEV_notekick;
    m.AEV_kickcomment = AEV_kickcomment;
    m.AEV_passreceived = AEV_passreceived;
    m.AEV_receivecomment = AEV_controlcomment;
    m.AEV_foulcommentdue = AEV_foulcommentdue;
    m.AEV_refereefirstcall = AEV_refereefirstcall;
    m.AEV_refereecard = AEV_refereecard;
    m.AEV_tacklebegin = AEV_tacklebegin;
    m.AEV_tacklestage = AEV_tacklestage;
    m.AEV_tacklemarka = AEV_tacklemarka;
    m.AEV_tacklemarkb = AEV_tacklemarkb;
    m.AEV_tackleoutcome = AEV_tackleoutcome;
    m.AEV_tackleend = AEV_tacklecomment;
    // Saves, goals, shots, restarts, substitutions and the period ends.
    m.AEV_periodend = AEV_periodend;
    m.AEV_kickoffcomment = AEV_kickoffcomment;
    m.AEV_keepercomment = AEV_keepercomment;
    m.AEV_goalcomment = AEV_goalcomment;
    m.AEV_deflectcomment = AEV_deflectcomment;
    m.AEV_ballhitcommenta = [](Fixed v) { AEV_ballhitcommenta(v); };
    m.AEV_ballhitcommentb = [](Fixed v) { AEV_ballhitcommentb(v); };
    m.AEV_shotcomment = AEV_shotcomment;
    m.AEV_phasecomment = AEV_phasecomment;
    m.AEV_restartcomment = AEV_restartcomment;
    m.AEV_restartline = AEV_restartline;
    m.AEV_countteamrestart = AEV_countsubstitution;
    // The crowd: reactions, and the cut scenes' and the restarts' cues.
    matchservices.AEV_crowdreact = AEV_crowdreact;
    matchservices.AEV_scenecue02 = AEV_scenecue02;
    SceneServices& s = sceneservices;
    s.AEV_scenecue01 = AEV_scenecue01;
    s.AEV_scenecue02 = AEV_scenecue02;
    s.AEV_scenecue03 = AEV_scenecue03;
    s.AEV_scenecue04 = AEV_scenecue04;
    s.AEV_scenecue05 = AEV_scenecue05;
    s.AEV_scenecue18 = AEV_scenecue18;
    s.AEV_scenecue19 = AEV_scenecue19;
    s.AEV_scenecue20 = AEV_scenecue20;
    s.AEV_scenecue21 = AEV_scenecue21;
    s.AEV_scenecue22 = AEV_scenecue22;
    s.AEV_foulcomment = AEV_foulcomment;
    s.AEV_scenecue09 = AEV_scenecue09;
    s.AEV_scenecue10 = AEV_scenecue10;
    s.AEV_scenecue11 = AEV_scenecue11;
    s.AEV_scenecue12 = AEV_scenecue12;
    s.AEV_scenecue13 = AEV_scenecue13;
    s.AEV_scenecue14 = AEV_scenecue14;
    s.AEV_scenecue15 = AEV_scenecue15;
    s.AEV_scenecue16 = AEV_scenecue16;
    s.AEV_scenecue26 = AEV_scenecue26;
    s.AEV_speechcommit = AEV_speechcommit;
    s.GoalCommentFlag = [] { return GoalCommentFlag; };

    // What the match session calls of the commentary and the music: the
    // panels wait for a line to finish, the pause menu and the end of a
    // replay cut it short, the match's end fades the music.
    sessionservices.AEV_speechflag = [] { return int(AUD_speechflag()); };
    sessionservices.AEV_clearspeechflag = AUD_clearspeechflag;
    sessionservices.AUD_speechidle = AUD_speechidle;
    sessionservices.AUD_speechstop = AUD_speechstop;
    sessionservices.AUD_speechservice = AUD_speechservice;
    sessionservices.AUD_musicservice = AUD_musicservice;
    sessionservices.AUD_musicfadeout = AUD_musicfadeout;
    sessionservices.AEV_setreplayflag = AEV_setreplayflag;
    sessionservices.AEV_replaycomment = AEV_replaycomment;
    sessionservices.AEV_leadingteam = AEV_leadingteam;
    sessionservices.AUD_saynamealone = AUD_saynamealone;
    sessionservices.nametestplayer = nametestplayer;
}

// The front end's link screens and the custom team exchange.
void bindlinkscreens()
{
    LinkServices& l = linkservices;
    // A headless run whose front end opens a link plays on in real pace:
    // the other machine and the link's time-outs follow the wall clock.
    l.COMM_startlink = [](int kind) {
        if (kind >= COMM_START_NETWORK && kind <= COMM_START_SERIAL)
            PACE_goreal();
        return COMM_startlink(kind);
    };
    l.COMM_setport = COMM_setport;
    l.COMM_setdialstring = COMM_setdialstring;
    l.COMM_connecthost = COMM_connecthost;
    l.COMM_connectdial = COMM_connectdial;
    l.COMM_connectanswer = COMM_connectanswer;
    l.COMM_endsession = COMM_endsession;
    l.COMM_setplayername = COMM_setplayername;
    l.COMM_setgamename = COMM_setgamename;
    l.COMM_sendtext = COMM_sendtext;
    l.COMM_waitmessage = COMM_waitmessage;
    l.COMM_sendblock = COMM_sendblock;
    l.COMM_receiveblock = COMM_receiveblock;
    l.COMM_syncpoint = COMM_syncpoint;
    l.COMM_listgames = COMM_listgames;
    l.COMM_gametable = COMM_gametable;
    l.COMM_hostlobbygame = COMM_hostlobbygame;
    l.COMM_joinlobbygame = COMM_joinlobbygame;
    l.COMM_closegame = COMM_closegame;
    l.COMM_exchangenames = COMM_exchangenames;
    l.COMM_sendjoinnow = COMM_sendjoinnow;
    l.COMM_playerjoined = COMM_playerjoined;
    l.COMM_playerwaiting = COMM_playerwaiting;
    l.COMM_clearplayerjoined = COMM_clearplayerjoined;
    l.COMM_reopenlink = COMM_reopenlink;
    l.COMM_markplayerlist = COMM_markplayerlist;
    l.COMM_setfirsthosting = COMM_setfirsthosting;
    l.COMM_setmachinecount = COMM_setmachinecount;
    l.COMM_sethost = COMM_sethost;
    l.COMMNETW_hostgame = COMMNETW_hostgame;
    l.COMMNETW_opengame = COMMNETW_opengame;
    l.COMM_setleavehook = COMM_setleavehook;
    l.COMM_leavehook = COMM_leavehook;
    commfrontend.FE_setNetDropped = FE_setNetDropped;
    SC02_importCustomTeams = [](uint16_t* home, uint16_t* away) { FE_importCustomTeams(home, away); };
}

// The network session: its entry point and queries for the input layer
// and the shell, the match start exchange and the abort flag for the match
// session, the command file's port and dial number.  The exchange reads and
// writes the match settings and the sides' team views.
void bindnetwork()
{
    inputservices.COMM_command = COMM_command;
    inputservices.COMM_isnetgame = COMM_isnetgame;
    inputservices.COMM_machinecount = COMM_machinecount;
    inputservices.COMM_machine = COMM_machine;
    shellservices.COMM_resetpadslots = COMM_resetpadslots;
    sessionservices.COMM_exchangestart = COMM_exchangestart;
    sessionservices.COMM_isaborted = COMM_isaborted;
    sessionservices.COMM_endsession = COMM_endsession;
    sessionservices.COMM_clearabort = COMM_clearabort;
    sessionservices.COMM_seed = COMM_seed;
    cmdfilehooks.setdialstring = COMM_setdialstring;
    cmdfilehooks.setport = COMM_setport;
    sessionservices.COMM_openroad = [](int link, int host, char* names, int namessize, char* why, int whysize) {
        return COMM_openroad(CommRoad{link, host, COMM_ROADWAIT}, names, namessize, why, whysize);
    };
    sessionservices.COMM_inputlag = [](uint32_t* samples, double* average, double* p99) {
        const COMMLAG l = COMM_inputlag();
        *samples = l.samples;
        *average = l.average;
        *p99 = l.p99;
    };
    sessionservices.COMM_inputlagreset = COMM_inputlagreset;
    bindlinkscreens();
    sessionservices.COMM_netcounts = [](uint32_t* dropped, uint32_t* garbage, uint32_t* resent) {
        const NETSTATS n = COMM_getnetstats();
        *dropped = n.dropped;
        *garbage = n.garbage;
        *resent = n.resent;
    };
    // The links built so far: the serial cable, the modem and the network.
    commlinks.openserial = openserialconnection;
    // The modem link and its lines' names (command 32) through the
    // telephony layer.
    commlinks.openmodem = opentapiconnection;
    commlinks.modemlinename = TAPI_linename;
    COMMNETW_bind();
    commstart.settings = &matchsettings;
    commstart.teamid = [](int side) {
        const TeamView* v = matchteamsetup[side & 1].view;
        return v ? (int)v->id : 0;
    };
    commstart.setteamid = [](int side, int id) {
        if (TeamView* v = matchteamsetup[side & 1].view)
            v->id = (uint16_t)id;
    };
    // The front end's road has unloaded the database by the match start;
    // its match teams are already built, both machines having chosen them
    // together, so the host's id must be one of them.
    commstart.teamexists = [](int id) {
        if (FCDB_getTeam(nullptr, id))
            return 1;
        for (const auto& side : matchteamsetup)
            if (side.view && id != 0 && side.view->id == id)
                return 1;
        return 0;
    };
    // The option bytes travel from and to the front end's third record and
    // its kept copy.
    commstart.getbytes = [](OptionBytes* o) {
        const GameOptionRecord* l = FE_gameOptions(2);
        const GameOptionRecord* k = FE_keptGameOptions(2);
        *o = OptionBytes{(int8_t)k->strictness, k->stadium, (int8_t)k->replays, (int8_t)k->option45,
                         (int8_t)k->option48, (int8_t)l->strictness, l->stadium, (int8_t)l->option45,
                         (int8_t)l->option48};
    };
    commstart.putbytes = [](const OptionBytes& o) {
        GameOptionRecord* l = FE_gameOptions(2);
        GameOptionRecord* k = FE_keptGameOptions(2);
        k->strictness = (uint8_t)o.kept14;
        k->stadium = o.kept33;
        k->replays = (uint8_t)o.kept37;
        k->option45 = (uint8_t)o.kept45;
        k->option48 = (uint8_t)o.kept48;
        l->strictness = (uint8_t)o.live14;
        l->stadium = o.live33;
        l->option45 = (uint8_t)o.live45;
        l->option48 = (uint8_t)o.live48;
    };
}

// The motion library's lines go to the log: a damaged motion at level 1,
// as the other data warnings; the ADPCM restart trace (hundreds a match)
// at level 2, shown with KESTO_MOTION_LOG=2, as the pad-aimed kicks' aim
// lines.
int motionloglevel;

void motionlog(const char* text)
{
    logprintf(&motionloglevel, std::strcmp(text, "adpcm\n") == 0 ? 2 : 1, "%s", text);
}

void kicklog(const char* text) { logprintf(&motionloglevel, 2, "%s", text); }

} // namespace

void SETUP_bindservices()
{
    // Match scene.
    shellservices.R3D_initConstants = R3D_initConstants;
    shellservices.DTEX_setPreferIndexed = DTEX_setPreferIndexed;
    // Match engine and the motion library.
    shellservices.rnd_seed = rnd_seed;
    shellservices.MO_free = MO_free;
    const char* level = std::getenv("KESTO_MOTION_LOG");
    motionloglevel = level ? std::atoi(level) : 1;
    MO_setprint(motionlog);
    kick_setprint(kicklog);
    // Sound library: the effect bus.
    shellservices.SNDfxinitbus = SNDfxinitbus;
    // The match session's in-a-match flag, for the input readers.
    inputservices.inmatch = SESSION_inmatch;
    // The match's controller records and the teams' controlled players.
    inputservices.ctl_clearall = ctl_clearall;
    inputservices.ctl_settype = ctl_settype;
    cmdfilehooks.setdpadshots = ctl_setdpadshots;
    inputservices.ctl_gettype = ctl_gettype;
    inputservices.ctl_clearlink = ctl_clearlink;
    inputservices.team_listcontrolled = team_listcontrolled;
    inputservices.team_clearcontrolled = team_clearcontrolled;
    // Football database.
    FEDB_bindservices();
    // What the command file hands on: the sound-off bits to the settings,
    // the local pads' sides to the controller slots, the side ratings to
    // the match's players.
    cmdfilehooks.soundoff = SETUP_setsoundoff;
    cmdfilehooks.setlocalside = CTRL_setlocalside;
    cmdfilehooks.setsidestats = plr_setsidestats;
    // What the match scene reads of the session and the match: the loop
    // state (the frame state: 0 live play, 1 and 3 replays, 4 the front
    // end), the phase and the pitch.
    sceneservices.SessionLoopState = [] { return sessionstate.framestate; };
    sceneservices.matchphase = [] { return matchstate.phase; };
    sceneservices.pitchsize = [](int32_t* width, int32_t* length) {
        *width = pitchgeom.width;
        *length = pitchgeom.length;
    };
    // Match scene: popups and the game font.
    shellservices.IGPOPUP_startMatch = IGPOPUP_startMatch;
    shellservices.IGPOPUP_reset = IGPOPUP_reset;
    shellservices.IGPOPUP_close = IGPOPUP_close;
    shellservices.IGPOPUP_setFrequency = IGPOPUP_setFrequency;
    shellservices.POPUP_new = POPUP_new;
    shellservices.POPUP_delete = POPUP_delete;
    shellservices.POPUP_create = POPUP_create;
    shellservices.POPUP_destroy = POPUP_destroy;
    shellservices.POPUP_update = POPUP_update;
    shellservices.POPUP_draw = POPUP_draw;
    shellservices.POPUP_isBusy = POPUP_isBusy;
    shellservices.POPUP_advance = POPUP_advance;
    shellservices.GFONT_create = GFONT_create;
    shellservices.GFONT_destroy = GFONT_destroy;
    // Match scene: the in-match menus and the screen wiper.
    sessionservices.MENU_new = MENU_new;
    sessionservices.MENU_delete = MENU_delete;
    sessionservices.MENU_current = MENU_current;
    sessionservices.MENU_openPanel = MENU_openPanel;
    sessionservices.MENU_update = MENU_update;
    sessionservices.MENU_switchPanel = MENU_switchPanel;
    sessionservices.MENU_animate = MENU_animate;
    sessionservices.MENU_draw = MENU_draw;
    sessionservices.MENU_setReplaySlider = MENU_setReplaySlider;
    sessionservices.MENU_updatePauseButtons = MENU_updatePauseButtons;
    sessionservices.WIPER_new = WIPER_new;
    sessionservices.WIPER_delete = WIPER_delete;
    sessionservices.WIPER_state = WIPER_state;
    sessionservices.WIPER_update = WIPER_update;
    sessionservices.WIPER_start = WIPER_start;
    sessionservices.WIPER_draw = WIPER_draw;
    // Match camera and action replay.
    shellservices.CAM_loadScript = CAM_loadScript;
    shellservices.CAM_unhookEvents = CAM_unhookEvents;
    shellservices.CAM_initPitch = CAM_initPitch;
    shellservices.CAM_setOpenPlay = CAM_setOpenPlay;
    shellservices.CAM_update = CAM_update;
    shellservices.CAM_selectRecord = CAM_selectRecord;
    shellservices.CAM_restoreSaved = CAM_restoreSaved;
    shellservices.CAM_pickReplayCamera = CAM_pickReplayCamera;
    shellservices.REPLAY_create = REPLAY_create;
    shellservices.REPLAY_destroy = REPLAY_destroy;
    shellservices.REPLAY_reset = REPLAY_reset;
    shellservices.REPLAY_hookEvents = REPLAY_hookEvents;
    shellservices.REPLAY_unhookEvents = REPLAY_unhookEvents;
    shellservices.REPLAY_recordFrame = REPLAY_recordFrame;
    shellservices.REPLAY_startPlayback = REPLAY_startPlayback;
    shellservices.REPLAY_stopPlayback = REPLAY_stopPlayback;
    shellservices.REPLAY_stepForward = REPLAY_stepForward;
    shellservices.REPLAY_stepBack = REPLAY_stepBack;
    shellservices.REPLAY_getLength = REPLAY_getLength;
    shellservices.REPLAY_resetLength = REPLAY_resetLength;
    shellservices.REPLAY_getPlayTime = REPLAY_getPlayTime;
    inputservices.CAM_viewSide = CAM_viewSide;
    // The match world the session creates, steps and draws.
    sessionservices.WORLD_new = WORLD_new;
    sessionservices.WORLD_delete = WORLD_delete;
    sessionservices.WORLD_draw = WORLD_draw;
    sessionservices.WORLD_updateNets = WORLD_updateNets;
    sessionservices.WORLD_setLive = WORLD_setLive;
    sessionservices.WORLD_setFrameRate = WORLD_setFrameRate;
    sessionservices.WORLD_setTeamNames = WORLD_setTeamNames;
    sessionservices.WORLD_scorePair = WORLD_scorePair;
    sessionservices.WORLD_bannerms = WORLD_bannerms;
    sessionservices.WORLD_showMessageScreen = WORLD_showMessageScreen;
    // The heads-up display: the player bars, the end-of-match banner over
    // the world's text overlay, and the celebration's reset after a replay.
    sessionservices.PBAR_new = PBAR_new;
    sessionservices.PBAR_delete = PBAR_delete;
    sessionservices.PBAR_draw = PBAR_drawBars;
    sessionservices.PBAR_rebuild = PBAR_rebuildBars;
    pbarqueries.energyOn = [] { return matchsettings.sprintenergy; };
    sessionservices.BANNER_new = [](int kind, MatchWorld* w) { return BANNER_new(kind, w ? &w->overlay : nullptr); };
    sessionservices.BANNER_delete = BANNER_delete;
    sessionservices.BANNER_step = [](MatchBanner* b, int32_t rate) { return BANNER_step(b, rate); };
    sessionservices.BANNER_draw = [](MatchBanner* b) { BANNER_draw(b); };
    sessionservices.GOALSTAR_reset = GOALSTAR_resetCurrent;
    // Team kits: repainted where the session asks.
    sessionservices.KIT_handleEvent = KIT_handleEvent;
    // The save file: its image, read once (a default one when missing or
    // bad) and freed at shutdown.
    shellservices.LOADSAVE_readSaveFile = [] { return (uint8_t*)LOADSAVE_readSaveFile(); };
    shellservices.LOADSAVE_freeImage = LOADSAVE_freeImage;
    // The front end's shape lookup, which stops in its "BANG" box.
    shellservices.FE_locateshape = FE_locateshape;
    // Match audio.
    bindaudio();
    // The front end: the shell's runs, its objects for the movie player, the
    // joysticks for the input poll, the camera the match starts with, and
    // the command file's two switches.
    shellservices.FE_resetState = FE_resetState;
    shellservices.FE_enter = FE_enter;
    shellservices.FE_getExitCode = FE_getExitCode;
    shellservices.FEOBJ_findObject = FEOBJ_findObject;
    shellservices.FEOBJ_setRedraw = FEOBJ_setRedraw;
    inputservices.FE_getJoystickCount = FE_getJoystickCount;
    sessionservices.FE_cameraSetting = FE_cameraSetting;
    cmdfilehooks.femouse = [](int on) { FE_mouseFlag = (uint8_t)(on != 0); };
    cmdfilehooks.fegfxreplace = [](int on) { FE_incrementalDrawing = (uint8_t)(on != 0); };
    BIND_frontend();
    // The network session.
    bindnetwork();
    // The front end's screen handlers.
    FE_registerScreens();
    // The match engine and the cut scenes, once the player AI is built; till
    // then the session says what is missing.
#if KESTO_MATCH_ENGINE
    BIND_engine();
#else
    svc_enginemissing = KESTO_ENGINE_MISSING;
#endif
    // The sides the front end's match preparation filled: their teams and
    // what their results would decide.
    sessionservices.teamId = [](int side) {
        const TeamView* v = side == 0 || side == 1 ? matchteamsetup[side].view : nullptr;
        return v ? (int)v->id : 0;
    };
    sessionservices.sideDecidingFlags = [](int side) {
        return side == 0 || side == 1 ? matchteamsetup[side].decidingFlags : 0u;
    };
    fehooks.presentationLineFlag = [] { return PresentationLineFlag; };
    // The finished match's player ratings: the commentary's counters.
    mresrating = [](int side, int slot) {
        int32_t rating = 0;
        return AEV_matchrating(side, slot, &rating) ? (int)rating : MRES_NORATING;
    };
}
