// The headless match runner (see simrun.h).
#include "simrun.h"

#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "database/fcdb.h"
#include "database/invent.h"
#include "database/matchside.h"
#include "database/tournmatch.h"
#include "match/ball.h"
#include "match/ctl.h"
#include "match/evt.h"
#include "match/kick.h"
#include "match/match.h"
#include "match/mo.h"
#include "match/pitch.h"
#include "match/plr.h"
#include "match/pst.h"
#include "match/pstonball.h"
#include "match/pstscene.h"
#include "match/squad.h"
#include "match/stat.h"
#include "match/ref.h"
#include "match/team.h"
#include "match/teamof.h"
#include "match/train.h"
#include "system/matchset.h"

namespace {

constexpr Fixed STEP = 2 << 16;
constexpr int SIDE_IDS[2] = {1, 2};
// The state a human's kick command puts his player in.
constexpr uint32_t HUMAN_KICKSTATE = 768;

struct Loaded {
    std::vector<uint8_t> bytes;
    MatchImage image{};
};

// A data file read whole; an empty image when it cannot be read.
void readimage(const std::string& dir, const char* name, Loaded* out)
{
    out->bytes.clear();
    out->image = {};
    if (dir.empty())
        return;
    std::string path = dir + "/dataingame/" + name;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return;
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        out->bytes.insert(out->bytes.end(), buf, buf + n);
    fclose(f);
    out->image = {out->bytes.data(), out->bytes.size()};
}

// The pad script of the human's controller and the step being played.
const std::vector<SimInput>* script;
int64_t scriptstep;

uint32_t scriptpad(int device) { return device == 0 && script ? sim_inputat(*script, scriptstep) : 0; }

FILE* eventout;
SimResult* current;
InventedSide sides[2];

void printevent(int id)
{
    if (eventout)
        fprintf(eventout, "event %d at %d\n", id, matchclock.totalTicks);
}

void countrestart(int id)
{
    (void)id;
    int32_t k = matchstate.restartPhase;
    static const int32_t slot[6] = {0, 1, 2, 3, 4, 5};
    if (current && k >= PHASE_KICKOFF && k <= PHASE_FREEKICK)
        current->restarts[slot[k]]++;
}

FILE* lineout;

// Every whistled foul with its card; a red card is a sending-off.
void notefoul(int id)
{
    (void)id;
    const FoulRecord& f = foulrecord;
    if (!current || !f.offender)
        return;
    current->fouls++;
    current->yellows += f.card == 1;
    current->reds += f.card == 2;
    if (!lineout)
        return;
    int team = team_indexof(f.offender);
    int slot = f.offender->ratings ? f.offender->ratings->squadIndex : -1;
    static const char* const cards[3] = {"", " yellow", " red"};
    fprintf(lineout, "foul team %d slot %d%s%s at %d\n", team, slot, cards[f.card < 3 ? f.card : 0],
            f.inBox ? " penalty" : "", matchclock.matchSeconds);
    if (f.card == 2)
        fprintf(lineout, "sent off team %d slot %d\n", team, slot);
}

// The rules of play: what the run sets over a prepared fixture, whose own
// words (match type, tie rule, stadium, light, weather and the
// competition's) stay as the preparation left them.
void rules(const SimOptions& o)
{
    MatchSettings& s = matchsettings;
    s.gamespeed = o.speed;
    s.halflength = o.half;
    s.difficulty = 1;
    s.refstrictness = 50;
    s.optionbits = o.options;
    s.pitchsize = o.pitch;
    s.sprintenergy = 1;
    s.subsallowed = o.subs;
    s.weathereffects = 1;
}

void settings(const SimOptions& o)
{
    MatchSettings& s = matchsettings;
    s = MatchSettings{};
    s.matchtype = o.type;
    s.weather = (uint8_t)(o.weather < 0 ? 0 : o.weather > 255 ? 255 : o.weather);
    s.drawrule = o.tie;
    s.stadiumindex = -1;
    rules(o);
}

int schedulemode(int32_t type)
{
    switch (type) {
    case MATCHTYPE_SHOOTOUT:
        return 2;
    case MATCHTYPE_TRAINING:
        return 4;
    case MATCHTYPE_DECIDED:
        return 5;
    default:
        return 0;
    }
}

void printgoal(FILE* out, const GoalEntry& g)
{
    fprintf(out, "goal team %d slot %d %02d:%02d%s%s%s\n", g.flags & GOAL_TEAM1, g.slot, g.time / 60, g.time % 60,
            (g.flags & GOAL_OWN) ? " own" : "", (g.flags & GOAL_PENALTY) ? " pen" : "",
            (g.flags & GOAL_SHOOTOUT) ? " shootout" : "");
}

// A player's rating total as the computer manager ranks players: his
// skills but the keeping one, the shooting range and the two ratings after
// it, his speed and his sprint capacity.
int32_t ratingtotal(const PlayerRatings* r)
{
    int32_t sum = r->sprintCapacity + r->shootingRange + r->afterRange[0] + r->afterRange[1] + r->speedRating;
    for (int k = 0; k < 14; k++)
        if (k != 6)
            sum += r->skills[k];
    return sum;
}

// Substitutions as they happen: "sub agreed" when a team agrees one (with
// the outgoing player's sprint capacity and whether his total is below the
// team's average), "sub done" when he has walked off and the new player is
// on.
struct SubWatch {
    uint8_t current[2][TEAM_PLAYERS];
    uint8_t committed[2][TEAM_PLAYERS];
    uint32_t onpitch[2];

    void start()
    {
        for (int t = 0; t < 2; t++) {
            memcpy(current[t], squads[t].current, TEAM_PLAYERS);
            memcpy(committed[t], squads[t].committed, TEAM_PLAYERS);
            onpitch[t] = matchteams[t].playerCount;
        }
    }
    void check(FILE* out, int period)
    {
        for (int t = 0; t < 2; t++) {
            const SquadRecord& s = squads[t];
            const TeamRecord& tm = matchteams[t];
            // A sending-off moves the lists up a place: no substitution.
            const bool sentoff = tm.playerCount < onpitch[t];
            onpitch[t] = tm.playerCount;
            for (int i = 0; i < TEAM_PLAYERS && !sentoff; i++) {
                if (s.committed[i] != committed[t][i] && s.committed[i] != s.current[i]) {
                    const PlayerRatings* r = stat_ratings(t, s.current[i]);
                    int64_t sum = 0;
                    uint32_t n = tm.playerCount < TEAM_PLAYERS ? tm.playerCount : TEAM_PLAYERS;
                    for (uint32_t k = 0; k < n; k++)
                        if (tm.players[k]->ratings)
                            sum += ratingtotal(tm.players[k]->ratings);
                    bool below = r && n && ratingtotal(r) < sum / (int64_t)n;
                    fprintf(out, "sub agreed team %d period %d out %d in %d sprint %d below %d\n", t, period,
                            s.current[i], s.committed[i], r ? r->sprintCapacity : -1, below ? 1 : 0);
                }
                if (s.current[i] != current[t][i])
                    fprintf(out, "sub done team %d period %d out %d in %d\n", t, period, current[t][i], s.current[i]);
            }
            memcpy(current[t], s.current, TEAM_PLAYERS);
            memcpy(committed[t], s.committed, TEAM_PLAYERS);
        }
    }
};

// What the human's commands do with the ball: "human kick" when a kick he
// commanded leaves his foot (kick kind, his list place, the step, whether
// it is on goal), then who next holds the ball ("human ball to team T
// player N").
struct HumanWatch {
    PlayerRecord* player = nullptr;
    uint32_t state = 0;
    int32_t sinceLaunch = 0;
    const PlayerRecord* armed = nullptr;
    int32_t kind = 0;
    bool following = false;

    void before()
    {
        player = controllers[0].player;
        state = player ? player->state : 0;
        sinceLaunch = matchball.ticksSinceLaunch;
    }
    void after(FILE* out, int64_t step)
    {
        const MatchBall& b = matchball;
        if (player && player->state == HUMAN_KICKSTATE && state != HUMAN_KICKSTATE) {
            armed = player;
            kind = kickstate.kind;
        }
        if (armed && b.lastKicker == armed && b.ticksSinceLaunch < sinceLaunch) {
            fprintf(out, "human kick kind %d player %d step %" PRId64 "%s\n", kind, armed->index, step,
                    (b.flags & BALL_SHOTONGOAL) ? " on goal" : "");
            armed = nullptr;
            following = true;
        }
        if (following && b.owner && b.owner != b.lastKicker) {
            fprintf(out, "human ball to team %d player %d step %" PRId64 "\n", team_indexof(b.owner), b.owner->index,
                    step);
            following = false;
        }
    }
};

// The launch classes the kick code gives a bare touch, a shot and a throw.
constexpr int KICKCLASS_TOUCH = 0, KICKCLASS_SHOT = 3, KICKCLASS_THROW = 9;
// The pass launch's classes, and a header's.
constexpr int KICKCLASS_GROUND = 2, KICKCLASS_GROUNDSET = 14, KICKCLASS_HEADER = 4;

// The soak's figures, read after every step: launches by team (throws
// aside), completed passes, and each outfield player's spell in one state.
struct SoakWatch {
    static SoakWatch* current;             // the watch the clearance hook tells
    SimSoak* soak = nullptr;
    int32_t prevLaunch = 0;
    const PlayerRecord* prevKicker = nullptr;
    uint32_t prevGained = 0;
    int32_t phase = 0, lastPhase = 0;     // at the step's start; after the step before
    SoakPasses passes;
    int32_t scores[2] = {0, 0}, saves[2] = {0, 0};   // as counted so far
    bool clearing[MATCH_PLAYERS];          // a clearance decided, its kick still to come
    uint32_t state[MATCH_PLAYERS];
    uint32_t since[MATCH_PLAYERS];
    uint32_t heldSince[MATCH_PLAYERS];     // since when the spell counts for the check

    void start(SimSoak* s)
    {
        soak = s;
        *s = SimSoak{};
        passes = SoakPasses{};
        scores[0] = scores[1] = saves[0] = saves[1] = 0;
        prevGained = matchball.possessionTick;
        lastPhase = matchstate.phase;
        for (int i = 0; i < MATCH_PLAYERS; i++)
            state[i] = 0xFFFFFFFFu, since[i] = heldSince[i] = 0, clearing[i] = false;
        current = this;
        pst_clearancehook = [](const PlayerRecord* p) {
            const int n = number(p);
            if (current && n >= 0)
                current->clearing[n] = true;
        };
    }
    static int number(const PlayerRecord* p)
    {
        const int n = p ? (int)(p - matchplayers) : -1;
        return n >= 0 && n < MATCH_PLAYERS ? n : -1;
    }
    void before() { phase = matchstate.phase; }
    // The kick just launched by `k`, from the ball and his ball action.
    SoakKick kickof(const PlayerRecord* k)
    {
        const MatchBall& b = matchball;
        const int n = number(k);
        const bool cleared = n >= 0 && clearing[n];
        if (n >= 0)
            clearing[n] = false;
        if (phase == PHASE_THROWIN || b.kickKind == KICKCLASS_THROW)
            return SoakKick::Throw;
        if (b.kickKind == KICKCLASS_TOUCH)
            return b.launchFlag ? SoakKick::Deflection : SoakKick::Touch;
        if (b.kickKind == KICKCLASS_SHOT || (b.flags & BALL_SHOTONGOAL))
            return SoakKick::Shot;
        // A shot from the own half goes upfield as a long ball.
        if (cleared || k->action.kickClass == KICKCLASS_SHOT)
            return SoakKick::Clearance;
        return SoakKick::Pass;
    }
    // How the pass just launched by `k` was played, from his ball action.
    static SoakPassKind passkindof(const PlayerRecord* k)
    {
        switch (k->action.kickClass) {
        case KICKCLASS_GROUND:
        case KICKCLASS_GROUNDSET:
            return SOAKPASS_GROUND;
        case KICKCLASS_HEADER:
            return SOAKPASS_HEADED;
        default:
            return k->action.power >= 1 ? SOAKPASS_LOFTED : SOAKPASS_DRIVEN;
        }
    }
    // Goals and saves since the step before: attempts on target.
    void countontarget()
    {
        for (int t = 0; t < 2; t++) {
            for (; scores[t] < matchlog.score[t]; scores[t]++)
                if (matchclock.periodKind != PERIOD_SHOOTOUT)
                    soak->attempt.ontarget(t);
            for (; saves[t] < (int32_t)matchlog.teams[t].stats.saves; saves[t]++)
                soak->attempt.ontarget(1 - t);
        }
    }
    void countpasses(bool launched)
    {
        const MatchBall& b = matchball;
        countontarget();
        // A stoppage begun: whatever was on the ball's way is over.
        if ((matchstate.phase != lastPhase && matchstate.phase != PHASE_OPENPLAY) || (b.flags & BALL_OUTOFPLAY)) {
            passes.dead((b.flags & BALL_OUTOFPLAY) != 0);
            soak->attempt.missed();
        }
        lastPhase = matchstate.phase;
        if (b.possessionTick != prevGained) {
            prevGained = b.possessionTick;
            const PlayerRecord* g = b.owner ? b.owner : b.prevOwner;
            if (g)
                passes.touched(number(g), team_sideof(g));
            // The kicker holds the ball for his own kick's moment.
            const int shooting = soak->attempt.pending;
            if (g && !(launched && g == b.lastKicker) && shooting >= 0) {
                if (g->slot == 0 && team_sideof(g) != shooting)
                    soak->attempt.missed();
                else
                    soak->attempt.stopped();
            }
        }
        if (launched) {
            const int t = team_sideof(b.lastKicker);
            const SoakKick kick = kickof(b.lastKicker);
            passes.launched(number(b.lastKicker), t, kick, passkindof(b.lastKicker));
            if (kick == SoakKick::Shot && matchclock.periodKind != PERIOD_SHOOTOUT)
                soak->attempt.shot(t);
        }
    }
    void after()
    {
        if (!soak)
            return;
        const MatchBall& b = matchball;
        bool launched = b.lastKicker && (b.ticksSinceLaunch < prevLaunch || b.lastKicker != prevKicker);
        if (launched && phase != PHASE_THROWIN)
            soak->kicks[team_sideof(b.lastKicker)]++;
        countpasses(launched);
        prevLaunch = b.ticksSinceLaunch;
        prevKicker = b.lastKicker;
        for (const TeamRecord& t : matchteams)
            for (uint32_t i = 0; i < t.playerCount && i < TEAM_PLAYERS; i++)
                spell(t.players[i]);
    }
    // 133 (down injured), 390 (walking off) and a player parked off the
    // pitch may stay as long as they need.
    static bool exempt(const PlayerRecord* p)
    {
        if (p->state == 133 || p->state == PST_WALKOFF)
            return true;
        const bool scene = p->state == PST_OPENING || p->state == PST_NEARMISS || p->state == PST_FOULREACT;
        return scene && p->steer.x == PST_PARKPOINT.x && p->steer.z == PST_PARKPOINT.z;
    }
    static void note(SimSpell* best, const PlayerRecord* p, int32_t ticks)
    {
        if (ticks > best->ticks)
            *best = {ticks, p->state, team_indexof(p), (int32_t)p->index};
    }
    void spell(const PlayerRecord* p)
    {
        const int n = (int)(p - matchplayers);
        if (n < 0 || n >= MATCH_PLAYERS)
            return;
        const uint32_t now = matchclock.totalTicks;
        if (p->state != state[n]) {
            state[n] = p->state;
            since[n] = now;
            heldSince[n] = now;
            return;
        }
        note(&soak->longest, p, (int32_t)(now - since[n]));
        if (exempt(p) || (pst_stateflags(p->state) & PST_CANINTERRUPT)) {
            heldSince[n] = now;
            return;
        }
        note(shootoutwait(p) ? &soak->shootout : &soak->held, p, (int32_t)(now - heldSince[n]));
    }
    // The shoot-out's kicker, and the keeper facing his kick, wait through
    // the kicker's written waits, walk-in and run-up: both are held to the
    // referee's placement wait.
    static bool shootoutwait(const PlayerRecord* p)
    {
        return p->state == PST_SHOOTOUTKICK ||
               (p->state == PST_KEEPERPENALTY && matchclock.periodKind == PERIOD_SHOOTOUT);
    }
    // The match's own counts, read at its end.
    void finish()
    {
        if (!soak)
            return;
        for (int t = 0; t < 2; t++) {
            const TeamLog& log = matchlog.teams[t];
            soak->shots[t] = (int32_t)log.stats.shots;
            soak->saves[t] = (int32_t)log.stats.saves;
            soak->passes[t] = passes.completed[t];
            soak->attempts[t] = passes.attempted[t];
            soak->offsides[t] = (int32_t)log.stats.offsides;
            soak->possession[t] = 0;
            for (const PlayerRatings& p : log.ratings)
                soak->possession[t] += p.possessionTicks + p.possessionTicksExtra;
        }
        for (int k = 0; k < SOAKPASS_KINDS; k++) {
            soak->passKinds[k] = passes.byKind[k];
            soak->passKindsCompleted[k] = passes.completedByKind[k];
        }
        for (int k = 0; k < SOAKLOST_KINDS; k++)
            soak->passesLost[k] = passes.lost[k];
        countontarget();
        soak->attempt.missed();
        soak->refusedStarts = molib.refusedStarts;
        soak->fullTime = (matchclock.periodFlags & PERF_FULLTIME) != 0;
        pst_clearancehook = nullptr;
        current = nullptr;
    }
};
SoakWatch* SoakWatch::current = nullptr;

// The football database of the data folder, attached for the database
// sides.
struct Database {
    Loaded main, teams, players;
    bool attached = false;
};
Database database;

}  // namespace

bool sim_attachdatabase(const std::string& dir, std::string* error)
{
    Database& d = database;
    d.attached = false;
    readimage(dir, "fcdbeng.dbi", &d.main);
    readimage(dir, "fcdbteng.dbi", &d.teams);
    readimage(dir, "fcdbpeng.dbi", &d.players);
    if (d.main.bytes.empty() || d.teams.bytes.empty() || d.players.bytes.empty()) {
        *error = "no football database in " + dir + "/dataingame";
        return false;
    }
    FCDB_init(0, 0, 0, 0, 0, 0, 0, 7000);
    FCDB_clearEdits();
    FCDB_reserveStats(0, 0);
    if (!FCDB_attachImages(d.main.bytes.data(), (uint32_t)d.main.bytes.size(), d.teams.bytes.data(),
                           (uint32_t)d.teams.bytes.size(), d.players.bytes.data(), (uint32_t)d.players.bytes.size())) {
        *error = std::string("bad football database: ") + FCDB_attachError();
        return false;
    }
    d.attached = true;
    return true;
}

namespace {

// The two sides: the database teams of the options, else the invented ones.
bool bindsides(const SimOptions& o, FILE* out)
{
    if (!o.teams[0]) {
        for (int t = 0; t < 2; t++) {
            INVENT_buildside(&sides[t], SIDE_IDS[t], (uint32_t)(t + 1));
            INVENT_bindside(t, &sides[t]);
        }
        return true;
    }
    char why[160] = "";
    if (!database.attached || !TOURN_commandFileMatch(0, o.teams[0], o.teams[1], why, (int)sizeof why)) {
        if (out)
            fprintf(out, "sides refused: %s\n", database.attached ? why : "no football database attached");
        return false;
    }
    for (MatchTeamSetup& m : matchteamsetup)
        m.allComputer = 1;
    // The fixture's own settings give way to the run's.
    settings(o);
    return true;
}

// The match set-up the session does before its schedule: settings, sides,
// data, init, reference points and start.  False when the data are refused.
// The motion library's ADPCM restart line (hundreds a match) and the
// pad-aimed kicks' aim lines would bury the figures on standard output:
// as in Kesto, they show on standard error with KESTO_MOTION_LOG=2.
void diagnostic(const char* text)
{
    static const int level = [] {
        const char* v = std::getenv("KESTO_MOTION_LOG");
        return v ? std::atoi(v) : 1;
    }();
    if (level >= 2)
        fputs(text, stderr);
}

bool startengine(const SimOptions& o, FILE* out, SimResult* r)
{
    MO_setprint(diagnostic);
    kick_setprint(diagnostic);
    current = r;
    eventout = o.events ? out : nullptr;
    lineout = out;
    if (o.prepared) {
        rules(o);
        for (MatchTeamSetup& m : matchteamsetup)
            m.allComputer = 1;
    } else {
        settings(o);
    }
    if (!o.prepared && !bindsides(o, out)) {
        r->failed = true;
        current = nullptr;
        return false;
    }
    SideStats[0] = SideStats[1] = -1;

    // The engine reads the images for the whole match.
    static Loaded forms, motions, seqs;
    readimage(o.data, "gen4tbls.t", &forms);
    readimage(o.data, "moai.viv", &motions);
    readimage(o.data, "aiseqs.tbi", &seqs);
    if (!match_init(&forms.image, &motions.image, &seqs.image, 0)) {
        r->failed = true;
        current = nullptr;
        return false;
    }
    const PitchPoint stand{2364, 0, 0};
    pitch_setrefpoints(&stand, &stand, &stand, &stand);
    match_start(o.seed);
    evt_addlistener(EVT_REFTORESTART, countrestart);
    evt_addlistener(EVT_FOULWHISTLE, notefoul);
    if (o.events)
        for (int id = 0; id < EVT_COUNT; id++)
            evt_addlistener(id, printevent);
    return true;
}

void finish()
{
    current = nullptr;
    eventout = lineout = nullptr;
    script = nullptr;
}

}  // namespace

SimResult sim_playmatch(const SimOptions& o, FILE* out)
{
    SimResult r{};
    if (!startengine(o, out, &r))
        return r;
    match_setschedule(0, schedulemode(matchsettings.matchtype));
    script = &o.inputs;
    scriptstep = 0;
    ctl_setbuttonhook(o.buttons ? o.buttons : scriptpad);
    ctl_setanaloghook(o.stick);
    const int32_t humans[2] = {o.human, o.human2};
    for (int r = 0; r < 2; r++)
        if (humans[r] == 0 || humans[r] == 1) {
            ctl_settype(r, o.pad);
            ctl_assignteam(r, humans[r], 0, 0, 0, 1, 1, 0, 1, 0);
            controllers[r].analogue = (o.analogue >> r) & 1;
        }

    int32_t logged = 0;
    SoakWatch watch;
    if (o.watch)
        watch.start(&r.soak);
    SubWatch subs;
    subs.start();
    HumanWatch human;
    for (int n = 0; n < MATCH_PERIODS; n++) {
        match_startperiod(n);
        // Generous: the period, its added time, the stoppages and a shoot-out.
        int64_t limit = (int64_t)matchclock.periodLength * 30 * 4 + 400000;
        int64_t steps = 0;
        while (!(matchclock.periodFlags & (PERF_FULLTIME | PERF_PERIODOVER))) {
            scriptstep = r.steps + 1;
            human.before();
            watch.before();
            match_step(STEP, STEP);
            watch.after();
            r.steps++;
            if (out && o.human >= 0)
                human.after(out, r.steps);
            if (o.hashEvery > 0 && r.steps % o.hashEvery == 0 && out)
                fprintf(out, "step %" PRId64 " hash %016" PRIx64 "\n", r.steps, match_statehash());
            if (out)
                subs.check(out, n);
            if (out)
                for (; logged < matchlog.goalCount && logged < STAT_GOALS; logged++) {
                    const GoalEntry& g = matchlog.goals[logged];
                    bool scored = !(g.flags & GOAL_SHOOTOUT) || !(g.flags & GOAL_OWN);
                    if (scored)
                        printgoal(out, g);
                }
            if (o.maxSteps > 0 && r.steps >= o.maxSteps)
                break;
            if (++steps > limit) {
                r.stalled = true;
                break;
            }
        }
        r.periods++;
        if (n <= 1)
            r.normalTime[0] = matchlog.score[0], r.normalTime[1] = matchlog.score[1];
        if (out)
            fprintf(out, "period %d kind %d score %d-%d seconds %d+%d\n", n, matchclock.periodKind, matchlog.score[0],
                    matchlog.score[1], matchclock.periodSeconds, matchclock.addedSeconds);
        if (r.stalled || (matchclock.periodFlags & PERF_FULLTIME) || (o.maxSteps > 0 && r.steps >= o.maxSteps))
            break;
    }
    for (int i = 0; i < matchlog.goalCount && i < STAT_GOALS; i++)
        if (!(matchlog.goals[i].flags & GOAL_SHOOTOUT))
            r.goals++;
    watch.finish();
    r.score[0] = matchlog.score[0];
    r.score[1] = matchlog.score[1];
    r.winner = matchstate.result;
    r.endPhase = matchstate.endPhase;
    r.hash = match_statehash();
    if (out) {
        const int32_t* k = r.restarts;
        fprintf(out, "restarts kickoff %d throwin %d corner %d goalkick %d freekick %d penalty %d\n", k[0], k[1], k[2],
                k[3], k[5], k[4]);
        fprintf(out, "discipline fouls %d yellow %d red %d\n", r.fouls, r.yellows, r.reds);
        // Contact moves made, and those that ended with the ball won or loose.
        int32_t made = 0, won = 0;
        for (const TeamLog& t : matchlog.teams)
            for (const PlayerRatings& p : t.ratings)
                made += p.tackles, won += p.tacklesWon;
        fprintf(out, "tackles made %d won %d\n", made, won);
        if (r.stalled)
            fprintf(out, "stalled in period %d\n", r.periods - 1);
        fprintf(out, "end winner %d phase %d\n", r.winner, r.endPhase);
        fprintf(out, "result %d-%d\n", r.score[0], r.score[1]);
        fprintf(out, "hash %016" PRIx64 "\n", r.hash);
    }
    finish();
    return r;
}

bool sim_playtomoment(const std::string& dir, int64_t steps, std::string* error)
{
    if (!sim_attachdatabase(dir, error))
        return false;
    SimOptions o;
    o.seed = 5;
    o.half = 1;
    o.data = dir;
    o.teams[0] = 9, o.teams[1] = 1;
    o.maxSteps = steps;
    const SimResult r = sim_playmatch(o, nullptr);
    if (r.failed || r.steps < steps) {
        *error = "the default match did not reach step " + std::to_string(steps);
        return false;
    }
    return true;
}

SimResult sim_playdrills(const SimOptions& o, FILE* out)
{
    SimOptions t = o;
    t.type = MATCHTYPE_TRAINING;
    SimResult r{};
    if (!startengine(t, out, &r))
        return r;
    matchsettings.refstrictness = 100;
    if (o.drill == DRILL_PENALTIES)
        train_setup(DRILL_PENALTIES, 10, 1, 10, 1);
    else
        train_setup(DRILL_PRACTICE, o.players, 1, o.players, 1);
    train_restart();
    // A drill ends within its 3000 seconds and the stoppage after it.
    const int64_t limit = (int64_t)(3000 + 60) * 30 * (o.drills + 1);
    uint32_t was = situationstate.situation;
    while (r.drills < o.drills) {
        match_step(STEP, STEP);
        if (++r.steps > limit) {
            r.stalled = true;
            break;
        }
        uint32_t now = situationstate.situation;
        if (was == SIT_DRILLOVER && now != SIT_DRILLOVER) {
            // The last drill was counted and logged; the next has started.
            const TrainingEntry& e = trainingstate.lastResult;
            r.drills++;
            if (out)
                fprintf(out, "drill %d result %u side %u minutes %u score %d-%d\n", r.drills, e.result, e.side,
                        e.minutes, matchlog.score[0], matchlog.score[1]);
        }
        was = now;
    }
    const TrainingState& s = trainingstate;
    uint32_t n = s.loggedGoals < (uint32_t)TRAIN_HISTORY ? s.loggedGoals : (uint32_t)TRAIN_HISTORY;
    r.score[0] = matchlog.score[0];
    r.score[1] = matchlog.score[1];
    r.hash = match_statehash();
    if (out) {
        for (uint32_t i = 0; i < n; i++)
            fprintf(out, "history %u side %u result %u minutes %u\n", i, s.history[i].side, s.history[i].result,
                    s.history[i].minutes);
        fprintf(out, "training total %u other %u best lead %d\n", s.total, s.otherEnds, s.bestLead);
        if (r.stalled)
            fprintf(out, "stalled in drill %d\n", r.drills + 1);
        fprintf(out, "result %d-%d\n", r.score[0], r.score[1]);
        fprintf(out, "hash %016" PRIx64 "\n", r.hash);
    }
    finish();
    return r;
}

bool sim_readinputs(const std::string& text, std::vector<SimInput>* out, std::string* error)
{
    out->clear();
    size_t at = 0;
    for (int line = 1; at <= text.size(); line++) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string l = text.substr(at, end - at);
        at = end + 1;
        size_t hash = l.find('#');
        if (hash != std::string::npos)
            l.resize(hash);
        const char* p = l.c_str();
        while (*p == ' ' || *p == '\t' || *p == '\r')
            p++;
        if (!*p)
            continue;
        char* rest = nullptr;
        errno = 0;
        long long step = strtoll(p, &rest, 10);
        bool ok = rest != p && errno == 0 && step >= 0 && (*rest == ' ' || *rest == '\t');
        unsigned long long word = 0;
        if (ok) {
            const char* w = rest;
            while (*w == ' ' || *w == '\t')
                w++;
            errno = 0;
            word = strtoull(w, &rest, 16);
            ok = rest != w && *w != '-' && errno == 0 && word <= 0xFFFFFFFFull;
            while (ok && (*rest == ' ' || *rest == '\t' || *rest == '\r'))
                rest++;
            ok = ok && !*rest;
        }
        if (ok && !out->empty() && step <= out->back().step)
            ok = false;
        if (!ok) {
            *error = "line " + std::to_string(line) + ": expected a rising step number and a hex pad word";
            out->clear();
            return false;
        }
        out->push_back({step, (uint32_t)word});
    }
    return true;
}

uint32_t sim_inputat(const std::vector<SimInput>& inputs, int64_t step)
{
    uint32_t word = 0;
    for (const SimInput& in : inputs) {
        if (in.step > step)
            break;
        word = in.word;
    }
    return word;
}
