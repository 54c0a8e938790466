// The match session's set-up: the match settings, the seed, the engine's
// set-up with its files, the cut scenes and the presentation objects.
#include <cstdio>
#include <cstring>

#include "system/ctrl.h"
#include "system/inputsvc.h"
#include "system/matchset.h"
#include "system/matchsvc.h"
#include "system/session.h"
#include "system/sessionsvc.h"
#include "system/settings.h"
#include "system/shellsvc.h"

// Prepares a match before its frame loop runs and releases what that took. SESSION_setup copies
// the user's settings into matchsettings, which SESSION_initai then reads, so it has to come
// first. SESSION_initai gives the engine its hooks, data files, reference point, seed and
// schedule, and then sets up popups and cut scenes. Loaded files are held in sessiondata and
// presentation objects in matchdata; the loaders free the earlier set first, so set-up can be
// repeated. An optional subsystem with a null service entry is passed over, while a required file
// or object that cannot be had ends set-up through SESSION_fail.
SessionServices sessionservices;
MatchData matchdata;
SessionData sessiondata;

namespace {

// The order is part of the engine's interface: SESSION_initai passes file i as entry i of the
// arrays given to init.
const char* const AIFILES[3] = {"dataingame\\gen4tbls.t", "dataingame\\moai.viv", "dataingame\\aiseqs.tbi"};
const char* const SCTABLEFILE = "dataingame\\sctable.sti";

void freeimage(SessionImage* image)
{
    if (image->data && sessionio.unload)
        sessionio.unload(const_cast<void*>(image->data));
    *image = SessionImage{};
}

// A required file whole; 0 (and the failure's text) when it is missing.
int loadrequired(const char* path, SessionImage* image)
{
    uint32_t size = 0;
    void* block = sessionio.load ? sessionio.load(path, &size) : nullptr;
    // On failure the image is left untouched and only 0 comes back; the callers, which know the
    // path, record the text with SESSION_fail.
    if (!block)
        return 0;
    *image = SessionImage{block, size};
    return 1;
}

void line(const char* text)
{
    printf("     %s\n", text);
}

} // namespace

void SESSION_setup()
{
    const GameSettings& g = gamesettings;
    MatchSettings& m = matchsettings;
    // Starts from the bits already in matchsettings. The bits for cut scenes, bookings, offsides
    // and injuries are only added below, while the automatic replay bit is set or cleared each
    // time.
    uint32_t bits = m.optionbits;
    if (g.cutscenes == 1)
        bits |= MOPT_CUTSCENES;
    bits |= MOPT_ALWAYS;
    m.gamespeed = (int32_t)g.gamespeed;
    m.halflength = (int32_t)g.halflength;
    m.refstrictness = (int32_t)g.refstrictness;
    m.difficulty = (int32_t)g.difficulty;
    m.sprintenergy = 1;
    if (g.bookings == 1)
        bits |= MOPT_BOOKINGS | MOPT_BOOKINGS2;
    if (g.offsides == 1)
        bits |= MOPT_OFFSIDES;
    if (g.injuries == 1)
        bits |= MOPT_INJURIES;
    if (g.gamemode == GAMEMODE_TRAINING || g.gamemode == GAMEMODE_TRAINING_PK) {
        m.matchtype = 1;
        // Replaces the strictness copied from the settings above, so it must stay after that copy.
        m.refstrictness = 100;
    } else {
        // Overwrites any earlier match type, so the type 5 that SESSION_commandcompetition sets
        // has to be applied after this function has run.
        m.matchtype = 0;
    }
    if (g.replaysdisabled)
        bits &= ~MOPT_AUTOREPLAYS;
    else
        bits |= MOPT_AUTOREPLAYS;
    m.optionbits = bits;
    if (shellservices.AUD_setoption)
        shellservices.AUD_setoption(0, 80);
}

int SESSION_commandcompetition(uint32_t competition, uint32_t round, MatchSettings* m)
{
    // The cups by the command file's names: the cup number the banner reads.
    static const int8_t CUPS[5] = {-1, 2, 0, 1, 3};
    // By round: the stage value and the leg (2 a single match).
    static const int8_t STAGES[9][2] = {
        {8, 2},                    // FINAL
        {6, 0}, {6, 1},            // QTR_LEG1, QTR_LEG2
        {0, 0}, {0, 1},            // QUAL_LEG1, QUAL_LEG2: the preliminary
        {4, 0}, {4, 1},            // ROUND1_LEG1, ROUND1_LEG2: the first knock-out round
        {7, 0}, {7, 1},            // SEMI_LEG1, SEMI_LEG2
    };
    // Both values are unsigned, so the upper bounds alone keep the table lookups in range, and the
    // return comes before anything in m is written.
    if (competition > 4 || round > 8)
        return 0;
    m->matchtype = 5;
    // A league match leaves the cup field as it was and takes nothing from the round, though the
    // round must still have passed the range check. The -1 at the head of CUPS is therefore not
    // read.
    if (competition == 0) {
        m->compfamily = 2;
        m->stagevalue = 1;
        m->leg = 2;
        return 1;
    }
    m->compfamily = 3;
    // For example, competition 1 with round 7 (SEMI_LEG1) gives cup 2, stage value 7 and leg 0.
    m->cup = CUPS[competition];
    m->stagevalue = STAGES[round][0];
    m->leg = STAGES[round][1];
    return 1;
}

int SESSION_schedulekind(int32_t matchtype)
{
    switch (matchtype) {
    case 1:
        return 4;
    case 3:
        return 2;
    case 6:
        return 5;
    default:
        // Competition matches (type 5) end up here and share kind 0 with the ordinary match, type
        // 0.
        return 0;
    }
}

void SESSION_startmatch()
{
    // Kept in sessiondata even when packet capture or a linked game makes the match start from
    // another seed.
    sessiondata.seedword = sessionio.clockseed ? sessionio.clockseed() : 0;
    uint32_t seed = SESSION_seed(gamesettings.readpackets || gamesettings.writepackets, sessiondata.seedword);
    // The machines' own clocks differ, so a linked game must start from the agreed seed or the
    // matches would not run alike.
    if (svc_isnetgame() && sessionservices.COMM_seed)
        seed = sessionservices.COMM_seed();
    sessionengine.start(seed);
    // Reads the match type at this moment, so matchsettings has to be final before the call.
    sessionengine.setschedule(0, SESSION_schedulekind(matchsettings.matchtype));
}

void SESSION_freeai()
{
    for (SessionImage& f : sessiondata.ai)
        freeimage(&f);
}

void SESSION_freescenes()
{
    SessionData& d = sessiondata;
    // Only the counted slots need freeing: loadscenes counts a slot once its scene is registered
    // and empties it again when the scene is refused.
    for (int i = 0; i < d.scenecount; ++i) {
        SessionImage& s = d.scenes[i];
        // Unregistered while the block still exists, because the scene player was given this
        // address and size.
        if (shellservices.SCENE_unregister)
            shellservices.SCENE_unregister(-1, const_cast<void*>(s.data), (size_t)s.size);
        freeimage(&s);
    }
    d.scenecount = 0;
    freeimage(&d.sctable);
}

namespace {

// The cut-scene table and every scene it lists for a match, registered.
int loadscenes()
{
    const ShellServices& s = shellservices;
    const SessionServices& v = sessionservices;
    // Drops the scenes of an earlier match first; otherwise the new ones would be added behind
    // them and use up the slots.
    SESSION_freescenes();
    // Missing services are not a failure: the 0 lets the match go on without cut scenes.
    if (!s.SCTABLE_set || !s.SCENE_chooseFiles || !s.SCENE_register || !v.SCENE_listcount || !v.SCENE_listname) {
        printf("Kesto: cut scenes are switched on but not built; none is loaded.\n");
        return 0;
    }
    SessionData& d = sessiondata;
    if (!loadrequired(SCTABLEFILE, &d.sctable))
        return SESSION_fail("%s cannot be loaded.", SCTABLEFILE);
    s.SCTABLE_set(d.sctable.data, (size_t)d.sctable.size);
    int32_t code = 0;
    const SceneList* list = s.SCENE_chooseFiles(&code, -3);
    const int n = list ? v.SCENE_listcount(list) : 0;
    // Stops at 140 registered scenes and ignores the rest of the list; refused or unnamed entries
    // do not count towards the limit.
    for (int i = 0; i < n && d.scenecount < SESSION_MAXSCENES; ++i) {
        const char* name = v.SCENE_listname(list, i);
        if (!name)
            continue;
        char path[64];
        // The folder takes 11 of the 63 usable characters, so a name longer than 52 is cut short.
        snprintf(path, sizeof path, "dataingame\\%s", name);
        SessionImage& slot = d.scenes[d.scenecount];
        // Scenes registered before the missing one stay counted, so SESSION_freescenes can still
        // release them.
        if (!loadrequired(path, &slot))
            return SESSION_fail("%s cannot be loaded.", path);
        // A scene the player refused gives its slot to the next one.
        if (s.SCENE_register(-1, const_cast<void*>(slot.data), (size_t)slot.size) == 2)
            ++d.scenecount;
        else
            freeimage(&slot);
    }
    return 0;
}

} // namespace

int SESSION_initai(int restart)
{
    const MatchEngineServices& e = sessionengine;
    const SessionServices& v = sessionservices;
    const ShellServices& s = shellservices;
    if (v.ctl_setbuttonhook)
        v.ctl_setbuttonhook(CTRL_getinput);
    if (v.ctl_setanaloghook)
        v.ctl_setanaloghook(nullptr);
    if (e.setcallbacks)
        e.setcallbacks(nullptr, nullptr);
    SESSION_freeai();
    for (int i = 0; i < 3; ++i)
        if (!loadrequired(AIFILES[i], &sessiondata.ai[i])) {
            // Releases the files that did load, so a failed set-up does not hold part of the set.
            SESSION_freeai();
            return SESSION_fail("%s cannot be loaded.", AIFILES[i]);
        }
    // The engine takes pointers and sizes as two parallel arrays. The blocks themselves remain in
    // sessiondata after init, until SESSION_freeai.
    const void* data[3];
    uint64_t sizes[3];
    for (int i = 0; i < 3; ++i) {
        data[i] = sessiondata.ai[i].data;
        sizes[i] = sessiondata.ai[i].size;
    }
    if (!e.init(data, sizes))
        return SESSION_fail("%s", "The match refused its data files.");
    int32_t row[3];
    SESSION_stadiumrow(matchsettings.stadiumindex, row);
    e.setrefpoints(row);
    SESSION_startmatch();
    if (s.REPLAY_hookEvents)
        s.REPLAY_hookEvents();
    // A restart only resets the popups; a first start begins them for a new match.
    if (restart) {
        if (s.IGPOPUP_reset)
            s.IGPOPUP_reset();
    } else if (s.IGPOPUP_startMatch) {
        s.IGPOPUP_startMatch(0, nullptr);
    }
    if (s.IGPOPUP_setFrequency) {
        // The same value goes in both arguments, and 0 stands for popups switched off.
        const int on = gamesettings.popups ? 85 : 0;
        s.IGPOPUP_setFrequency(on, on);
    }
    // Training (type 1) loads no cut scenes even when the option bit is set.
    if ((matchsettings.optionbits & MOPT_CUTSCENES) && matchsettings.matchtype != 1) {
        const int status = loadscenes();
        if (status)
            return status;
    }
    // A restart keeps the sides the controllers already have.
    if (!restart)
        SESSION_assigncontrollers();
    return 0;
}

void SESSION_freedata()
{
    const ShellServices& s = shellservices;
    const SessionServices& v = sessionservices;
    MatchData& d = matchdata;
    if (d.font && s.GFONT_destroy)
        s.GFONT_destroy(d.font);
    if (d.menus && v.MENU_delete)
        v.MENU_delete(d.menus);
    // Popups are made in two steps, POPUP_new and POPUP_create, and are taken down in two: destroy
    // comes first, while the object still exists.
    if (d.popups) {
        if (s.POPUP_destroy)
            s.POPUP_destroy(d.popups);
        if (s.POPUP_delete)
            s.POPUP_delete(d.popups);
    }
    if (d.playerbars && v.PBAR_delete)
        v.PBAR_delete(d.playerbars);
    if (d.wiper && v.WIPER_delete)
        v.WIPER_delete(d.wiper);
    if (d.world && v.WORLD_delete)
        v.WORLD_delete(d.world);
    // SESSION_createdata makes no banner; this removes one still standing from a match.
    if (d.banner && v.BANNER_delete)
        v.BANNER_delete(d.banner);
    // Clears every pointer, including those whose delete service is null, so a second call finds
    // nothing to free.
    d = MatchData{};
}

namespace {

// An object whose subsystem is bound but whose allocation failed stops
// the session; one whose subsystem is not there is simply absent.
template <typename T>
int created(T* p, bool bound, const char* what)
{
    // The callers pass the service's function pointer as bound, and it converts to true when the
    // entry is filled.
    if (bound && !p)
        return SESSION_fail("the %s cannot be created.", what);
    return 0;
}

} // namespace

int SESSION_createdata()
{
    const ShellServices& s = shellservices;
    const SessionServices& v = sessionservices;
    MatchData& d = matchdata;
    line("Deallocating game data");
    SESSION_freedata();
    int st = 0;
    line("Creating game font");
    // The font comes first because the menus, the player bars and the world are built with it. It
    // is null when there is no font service, and they are then handed that null.
    d.font = s.GFONT_create ? s.GFONT_create() : nullptr;
    // Assigns and tests at once. On failure the objects made so far stay in matchdata, where
    // SESSION_freedata finds them.
    if ((st = created(d.font, s.GFONT_create, "game font")))
        return st;
    line("Creating menu manager");
    line("Initialising menus");
    d.menus = v.MENU_new ? v.MENU_new(d.font) : nullptr;
    if ((st = created(d.menus, v.MENU_new, "menu manager")))
        return st;
    line("Creating popups");
    d.popups = s.POPUP_new ? s.POPUP_new() : nullptr;
    if ((st = created(d.popups, s.POPUP_new, "popups")))
        return st;
    line("Initialising popupst");
    if (d.popups && s.POPUP_create)
        s.POPUP_create(d.popups);
    line("Creating playerbar manager");
    line("Initialising player bars");
    d.playerbars = v.PBAR_new ? v.PBAR_new(d.font) : nullptr;
    if ((st = created(d.playerbars, v.PBAR_new, "player bars")))
        return st;
    line("Creating screen wiper");
    d.wiper = v.WIPER_new ? v.WIPER_new() : nullptr;
    if ((st = created(d.wiper, v.WIPER_new, "screen wiper")))
        return st;
    line("Creating world");
    d.world = v.WORLD_new ? v.WORLD_new(d.font) : nullptr;
    if ((st = created(d.world, v.WORLD_new, "world")))
        return st;
    fflush(stdout);
    return 0;
}
