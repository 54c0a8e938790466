// Team and player records: set-up for a game and a period, ends, the
// goalkeeper, the handling rule, and players moving on the pitch.
#include <cstring>
#include <functional>

#include "match/pst.h"
#include "match/rnd.h"
#include "match/stat.h"
#include "system/matchset.h"
#include "teamfixture.h"

namespace {

// Compares the ground position and leaves the height out; the match is exact, with no tolerance.
bool at(const PlayerRecord* p, const PitchPoint& q) { return p->steer.x == q.x && p->steer.z == q.z; }

TEST_F(TeamSetupTest, InitBindsTheRecordsAndStandsEveryoneAtTheBasePoint)
{
    initboth();
    for (int t = 0; t < 2; t++) {
        TeamRecord* tm = team(t);
        EXPECT_EQ(tm->index, (uint32_t)t);
        EXPECT_EQ(tm->opponent, team(1 - t));
        EXPECT_EQ(tm->playerCount, 11u);
        // The sheet is copied, its database ids turned into squad indices.
        EXPECT_EQ(tm->sheet.teamId, sides[t].sheet.teamId);
        EXPECT_EQ(tm->sheet.converted, 1);
        for (int s = 0; s < 17; s++) {
            const FormationPlace& mine = tm->sheet.sheets[0].places[s];
            const FormationPlace& theirs = sides[t].sheet.sheets[0].places[s];
            ASSERT_EQ(mine.used, theirs.used) << s;
            if (mine.used) {
                // After conversion the id serves as an index into the squad, so it has to be in
                // range before the next line reads the array with it.
                ASSERT_LT(mine.playerId, SQUAD_MAX);
                EXPECT_EQ(sides[t].players[mine.playerId].id, theirs.playerId) << s;
            }
        }
        for (int i = 0; i < TEAM_PLAYERS; i++) {
            PlayerRecord* p = tm->players[i];
            // Both teams share one array of 22 records with team 1 starting at 11, so player 3 of
            // team 1 is record 14.
            EXPECT_EQ(p, &matchplayers[t * 11 + i]);
            EXPECT_EQ(p->index, (uint32_t)i);
            EXPECT_EQ(p->team, tm);
            EXPECT_EQ(p->motion.steer, &p->steer);
            EXPECT_EQ(p->steer.motion, &p->motion);
            // Masking with 0x9 demands that both bits are set and ignores the rest of the word.
            EXPECT_EQ(p->motion.seqFlags & 0x9, 0x9) << "steered mode until motions play";
            EXPECT_TRUE(at(p, kEnd0)) << "both teams start at end 0's point";
            EXPECT_EQ(p->ratings, &matchlog.teams[t].ratings[i]);
            // A zero here marks a player on the pitch from the start; the squad entries from 11 up
            // hold -1 instead.
            EXPECT_EQ(p->ratings->onSince, 0);
            EXPECT_EQ(p->view, &sides[t].players[i]);
        }
        // The 4-4-2 sheet: list places take the used slots in slot order.
        const uint32_t slots[11] = {0, 2, 3, 5, 6, 7, 8, 10, 11, 13, 15};
        // Unused slots are skipped, so list place and slot drift apart: slot 1 is empty and list
        // place 1 holds slot 2, while the last place holds slot 15.
        for (int i = 0; i < 11; i++)
            EXPECT_EQ(tm->players[i]->slot, slots[i]);
        EXPECT_EQ(tm->keeperWithBall, tm->players[0]);
        EXPECT_EQ(tm->players[0]->state, PST_KEEPERIDLE);
        for (int i = 11; i < SQUAD_MAX; i++)
            EXPECT_EQ(matchlog.teams[t].ratings[i].onSince, -1) << "the bench stays off";
    }
}

TEST_F(TeamSetupTest, PlayersOnThePitchAreClampedToTheList)
{
    // Negative counts become 0 and counts above eleven become 11, the length of the player list:
    // -3 gives 0 and 12 gives 11.
    const struct {
        int given;
        uint32_t kept;
    } cases[] = {{-3, 0}, {0, 0}, {5, 5}, {11, 11}, {12, 11}, {1000, 11}};
    for (const auto& c : cases) {
        team_init(0, c.given);
        EXPECT_EQ(team(0)->playerCount, c.kept) << c.given;
        EXPECT_EQ(team_goalkeeper(team(0)) != nullptr, c.kept > 0);
    }
}

TEST_F(TeamSetupTest, ComputerFormationFromTheViewsCode)
{
    // Codes 0 to 14 are taken as they are; from 15 up to the largest byte the formation falls back
    // to 0.
    const struct {
        uint8_t code;
        int32_t formation;
    } cases[] = {{0, 0}, {7, 7}, {14, 14}, {15, 0}, {16, 0}, {255, 0}};
    for (const auto& c : cases) {
        sides[0].view.codeE = c.code;
        team_init(0, 11);
        EXPECT_EQ(team(0)->cpuFormation, c.formation) << (int)c.code;
    }
}

TEST_F(TeamSetupTest, StyleFromTheFirstSheetFiveAndAboveReadAsTwo)
{
    const struct {
        uint8_t byte;
        uint32_t style;
    } cases[] = {{0, 0}, {1, 1}, {4, 4}, {5, 2}, {6, 2}, {200, 2}, {255, 2}};
    for (const auto& c : cases) {
        sides[0].sheet.sheets[0].style = c.byte;
        // The second sheet gets its own style and the current sheet is set to 2, so a style read
        // from the second sheet would show up as 1. The current sheet must also come back as 0.
        sides[0].sheet.sheets[1].style = 1;
        sides[0].sheet.currentSheet = 2;
        team_init(0, 11);
        EXPECT_EQ(team(0)->style, c.style) << (int)c.byte;
        EXPECT_EQ(team(0)->sheet.currentSheet, 0);
    }
}

TEST_F(TeamSetupTest, AMissingSheetOrViewLeavesAnEmptyTeam)
{
    matchteamsetup[0].sheet = nullptr;
    matchteamsetup[0].view = nullptr;
    team_init(0, 11);
    // Without a sheet to copy, every place has to read as unused, in each of the team's sheets and
    // not just the first.
    for (const FormationSheet& fs : team(0)->sheet.sheets)
        for (const FormationPlace& pl : fs.places)
            EXPECT_FALSE(pl.used);
    EXPECT_EQ(team(0)->cpuFormation, 0);
    EXPECT_EQ(team_goalkeeper(team(0)), nullptr) << "no used slot gives no goalkeeper";
}

// What the placement test expects of a team: all eleven on the base point of its end, spread over
// its own half, gathered with the keeper beside the pitch, or left where they were.
enum Placement { AT_BASE, AT_ROLES, AT_GATHERING, UNMOVED };

// One period start and the placement it must give. Index and kind are separate inputs, so a case
// can pair the second period's index with the first period's kind.
struct PeriodCase {
    int32_t index, kind, matchtype;
    Placement placed;
};

class TeamPeriodTest : public TeamSetupTest, public ::testing::WithParamInterface<PeriodCase> {};

TEST_P(TeamPeriodTest, PlacementAtThePeriodStart)
{
    const PeriodCase c = GetParam();
    initboth();
    // An arbitrary spot that is neither base point, so a player who was placed can be told from
    // one who was left alone.
    PitchPoint away{123, 0, 456};
    for (PlayerRecord& p : matchplayers)
        loco_setpos(&p.steer, &away);
    // Match type and period are set before team_setends, because the placement it makes depends on
    // them.
    matchsettings.matchtype = c.matchtype;
    matchclock.periodIndex = c.index;
    matchclock.periodKind = c.kind;
    // The ends are the reverse of the team numbers, so a placement that went by team index instead
    // of by end would fail.
    team_setends(team(0), 1);
    team_setends(team(1), 0);
    for (int t = 0; t < 2; t++) {
        const PitchPoint& base = t == 0 ? kEnd1 : kEnd0;
        int inOwnHalf = 0, atBase = 0;
        for (PlayerRecord* p : team(t)->players) {
            atBase += at(p, base);
            // End 1 owns the half with positive z and end 0 the rest, the halfway line included.
            // For team 0 at end 1, z = 500 counts and z = -500 does not.
            inOwnHalf += (team(t)->end == 1) == (p->steer.z > 0);
            if (c.placed == UNMOVED) {
                EXPECT_TRUE(at(p, away));
            }
        }
        if (c.placed == AT_BASE) {
            EXPECT_EQ(atBase, 11);
        }
        if (c.placed == AT_GATHERING) {
            EXPECT_EQ(atBase, 0);
            PlayerRecord* keeper = team_goalkeeper(team(t));
            ASSERT_NE(keeper, nullptr);
            // Both teams' keepers are expected on the same side, 48 units outside the touch line
            // at positive x.
            EXPECT_EQ(keeper->steer.x, pitchgeom.halfWidth + 48) << "the keeper off the touch line";
        }
        if (c.placed == AT_ROLES) {
            EXPECT_EQ(atBase, 0);
            EXPECT_EQ(inOwnHalf, 11);
            // Two neighbours in the list must stand apart; eleven players stacked on one point of
            // their half would pass the two counts above.
            EXPECT_FALSE(at(team(t)->players[3], *loco_pos(&team(t)->players[4]->steer)));
        }
    }
}

// In a normal match the kind decides: index 1 gives the base point for the first and second kinds
// but the role positions for extra time. With index 0 and the first kind unchanged, the match type
// alone switches between base point, no move and gathering.
INSTANTIATE_TEST_SUITE_P(
    Periods, TeamPeriodTest,
    ::testing::Values(PeriodCase{0, PERIOD_FIRST, MATCHTYPE_NORMAL, AT_BASE},
                      PeriodCase{1, PERIOD_SECOND, MATCHTYPE_NORMAL, AT_BASE},
                      PeriodCase{1, PERIOD_FIRST, MATCHTYPE_NORMAL, AT_BASE},
                      PeriodCase{1, PERIOD_EXTRA, MATCHTYPE_NORMAL, AT_ROLES},
                      PeriodCase{2, PERIOD_EXTRA, MATCHTYPE_NORMAL, AT_ROLES},
                      PeriodCase{4, PERIOD_SHOOTOUT, MATCHTYPE_NORMAL, AT_ROLES},
                      PeriodCase{0, PERIOD_FIRST, MATCHTYPE_TRAINING, UNMOVED},
                      PeriodCase{0, PERIOD_FIRST, MATCHTYPE_SHOOTOUT, AT_GATHERING}));

TEST_F(TeamSetupTest, SetEndsClearsTheTeamsPeriodState)
{
    initboth();
    TeamRecord* tm = team(0);
    PlayerRecord* other = tm->players[5];
    // Every field is first filled with a value the reset does not produce, so a field that was
    // passed over shows. Player 5 is used because some pointers are reset to player 0 and others
    // to null.
    tm->breakPlayer = tm->restartTaker = tm->deepestPlayer = tm->frontPlayer = other;
    tm->callPlayer = tm->support = tm->swapPartner = other;
    tm->commandTimer = tm->commandWord = tm->handlingBarred = 9;
    tm->defenceCount = tm->midfieldCount = tm->markCount = 9;
    tm->tacticMode = 3;
    tm->flags = 0xFFFFFFFF;
    tm->thinkParity = 1;
    tm->fixedMarker = other;
    for (PlayerRecord* p : tm->players)
        p->steer.posHook = [](SteeringBlock*, PitchPoint*) { return 0; };
    team_setends(tm, 1);
    EXPECT_EQ(tm->end, 1u);
    // These four pointers are reset to the first player in the list, not to null.
    for (PlayerRecord* p : {tm->ballPlayer, tm->nearestUpright, tm->chaser, tm->challenger})
        EXPECT_EQ(p, tm->players[0]);
    for (PlayerRecord* p : {tm->breakPlayer, tm->restartTaker, tm->deepestPlayer, tm->frontPlayer, tm->callPlayer,
                            tm->support, tm->swapPartner})
        EXPECT_EQ(p, nullptr);
    EXPECT_EQ(tm->fixedMarker, other) << "kept";
    // The three words held 9 each, so one left out of the reset would keep the sum from being
    // zero.
    EXPECT_EQ(tm->commandTimer + tm->commandWord + tm->handlingBarred, 0u);
    EXPECT_EQ(tm->defenceCount + tm->midfieldCount + tm->markCount, 0u);
    EXPECT_EQ(tm->tacticMode, 0);
    // From a word with all bits set, 0x47E is cleared: bits 1 to 6 and bit 10. The other bits, bit
    // 0 among them, outlive a change of ends.
    EXPECT_EQ(tm->flags, 0xFFFFFB81u);
    EXPECT_EQ(tm->lineDepthA, pitchgeom.halfLength);
    EXPECT_EQ(tm->lineDepthB, pitchgeom.halfLength);
    EXPECT_EQ(tm->thinkParity, 0u);
    for (PlayerRecord* p : tm->players)
        EXPECT_EQ(p->steer.posHook, nullptr);
}

TEST_F(TeamSetupTest, SupportSpotsAreDrawnFromTheMatchGenerator)
{
    initboth();
    matchsettings.matchtype = MATCHTYPE_TRAINING;   // no placements
    for (uint32_t end : {0u, 1u}) {
        rnd_seed(42 + end);
        // The generator is saved, run through team_setends and then rewound, so the loops below
        // can repeat the same draws and compare them with the stored spots.
        RandomState saved = rndmatch;
        team_setends(team(0), end);
        RandomState after = rndmatch;
        rndmatch = saved;
        // Pitch 2: a = 2256, b = 384, c = 216, all negated at end 1.
        int32_t a = end ? -2256 : 2256, c = end ? -216 : 216;
        // Multiples of b: two to either side, the centre, then one to either side. The same five
        // serve both rows of spots.
        const int32_t xs[5] = {-768, 768, 0, -384, 384};
        const PitchPoint* s = team(0)->supportSpots;
        for (int i = 0; i < 5; i++) {
            EXPECT_EQ(s[i].x, xs[i]);
            // The unsigned cast keeps the remainder between 0 and 215. At end 0 that gives 0..215
            // - 108 + 2040, so z lies between 1932 and 2147. The draws must be taken in spot order
            // to match.
            EXPECT_EQ(s[i].z, (int32_t)((uint32_t)rnd_match() % 216) - (c >> 1) + (a - c)) << i;
        }
        for (int i = 0; i < 5; i++) {
            EXPECT_EQ(s[5 + i].x, xs[i]);
            // The second row is measured from the first spot as drawn, not from a, so all five
            // share that spot's random offset. At end 0 with s[0].z = 2000 they fall between 2108
            // and 2323.
            EXPECT_EQ(s[5 + i].z, (int32_t)((uint32_t)rnd_match() % 216) - (c >> 1) + (s[0].z + c)) << i;
        }
        EXPECT_EQ(s[10].x, 0);
        // The last spot is fixed and takes no draw: 2256 - 432 = 1824 at end 0, and -1824 at end
        // 1.
        EXPECT_EQ(s[10].z, a - 2 * c);
        // Equal generator states show that team_setends drew nothing beyond the ten numbers
        // repeated here; one more draw would shift every later random choice in a match.
        EXPECT_EQ(memcmp(&rndmatch, &after, sizeof after), 0) << "exactly ten draws";
    }
}

TEST_F(TeamSetupTest, AtEndTakesACoordinate)
{
    // A positive z gives the team whose end is 0, and zero or a negative z the team whose end is
    // 1. That is not the team that lines up in that half: in the period test a team at end 0
    // stands at z of 0 or below.
    const struct {
        uint32_t end0;
        int32_t z;
        int team;
    } cases[] = {{0, 100, 0}, {0, 0, 1}, {0, -100, 1}, {1, 100, 1}, {1, 0, 0}, {1, -100, 0}};
    for (const auto& c : cases) {
        team(0)->end = c.end0;
        team(1)->end = 1 - c.end0;
        EXPECT_EQ(team_atend(c.z), c.team) << "end " << c.end0 << " z " << c.z;
    }
}

TEST_F(TeamSetupTest, TheGoalkeeperIsGoneOnceNoOnePlaysSlotZero)
{
    initboth();
    EXPECT_EQ(team_goalkeeper(team(0)), team(0)->players[0]);
    for (int32_t type : {MATCHTYPE_NORMAL, MATCHTYPE_TRAINING}) {
        matchsettings.matchtype = type;
        team(0)->players[0]->slot = 4;   // sent off and replaced by an outfield record
        EXPECT_EQ(team_goalkeeper(team(0)), nullptr);
        team(0)->players[0]->slot = 0;
        // Slot 0 is held again here, but a count of zero puts the player outside the part of the
        // list that is searched.
        team(0)->playerCount = 0;
        EXPECT_EQ(team_goalkeeper(team(0)), nullptr);
        team(0)->playerCount = 11;
    }
    // The first slot-0 player counts.
    team(0)->players[0]->slot = 4;
    // The keeper is found by slot and not by list place, so the eighth player qualifies once he
    // holds slot 0.
    team(0)->players[7]->slot = 0;
    EXPECT_EQ(team_goalkeeper(team(0)), team(0)->players[7]);
}

TEST_F(TeamSetupTest, PlayerBySquadIndex)
{
    initboth();
    EXPECT_EQ(team_playerbyid(team(1), 4), team(1)->players[4]);
    EXPECT_EQ(team_playerbyid(team(1), 15), nullptr) << "on the bench";
    // A player's squad index follows from which ratings entry he points to. Moving the pointer to
    // entry 15 makes list place 4 answer to 15, as after a substitution.
    team(1)->players[4]->ratings = &matchlog.teams[1].ratings[15];
    EXPECT_EQ(team_playerbyid(team(1), 15), team(1)->players[4]);
    // With a count of 4 the last searched place is 3, so the player at place 4 is no longer found.
    team(1)->playerCount = 4;
    EXPECT_EQ(team_playerbyid(team(1), 15), nullptr) << "only players on the pitch";
}

TEST_F(TeamSetupTest, KeeperHandlingRule)
{
    initboth();
    PlayerRecord* keeper = team(0)->players[0];
    PlayerRecord* outfield = team(0)->players[6];
    // On a gain the other side's word is always cleared. The player's own side gets 1 for an
    // outfield player; for the keeper it stays as it was after a previous owner and is cleared
    // without one. Without a gain, kick kind 4 clears both sides, and kind 1 sets the own side to
    // 1 only for a keeper more than 60 ticks in his state: 61 does, 60 does not.
    const struct {
        bool gained, hadOwner, byKeeper;
        int32_t kickKind;
        uint32_t stateTicks;
        uint32_t own, other;   // 5: unchanged
    } cases[] = {
        {true, true, false, 0, 0, 1, 0},   {true, true, true, 0, 0, 5, 0},   {true, false, false, 0, 0, 1, 0},
        {true, false, true, 0, 0, 0, 0},   {false, false, true, 4, 0, 0, 0}, {false, false, false, 4, 0, 0, 0},
        {false, false, true, 1, 61, 1, 5}, {false, false, true, 1, 60, 5, 5}, {false, false, false, 1, 99, 5, 5},
    };
    for (const auto& c : cases) {
        // Neither 0 nor 1, the two values the rule writes in these cases, so a 5 afterwards means
        // the word was not touched.
        team(0)->handlingBarred = team(1)->handlingBarred = 5;
        // The previous owner, where there is one, is an opponent; a team-mate's pass is not among
        // these cases.
        matchball.prevOwner = c.hadOwner ? team(1)->players[3] : nullptr;
        matchball.kickKind = c.kickKind;
        PlayerRecord* p = c.byKeeper ? keeper : outfield;
        p->stateTicks = c.stateTicks;
        team_setkeeperball(p, c.gained);
        EXPECT_EQ(team(0)->handlingBarred, c.own) << c.gained << c.hadOwner << c.byKeeper << c.kickKind;
        EXPECT_EQ(team(1)->handlingBarred, c.other) << c.gained << c.hadOwner << c.byKeeper << c.kickKind;
    }
}

TEST_F(TeamSetupTest, ResetSteeringNamesEachPlayerInTurn)
{
    initboth();
    // A short list shows that the walk ends at the player count: the last one named is place 6,
    // not 10.
    team(1)->playerCount = 7;
    team_resetsteering(team(1));
    EXPECT_EQ(matchstate.tickPlayer, team(1)->players[6]);
}

// Both teams set up from invented sheets, each player sent somewhere else:
// everyone arrives, and the same run gives the same state.
uint64_t playscene()
{
    // Seeding comes first because team_setends draws the support spots, which are part of the
    // hashed state.
    rnd_seed(7);
    team_init(0, 11);
    team_init(1, 11);
    matchclock.periodIndex = 0;
    team_setends(&matchteams[0], 0);
    team_setends(&matchteams[1], 1);
    for (int n = 0; n < MATCH_PLAYERS; n++) {
        PlayerRecord& p = matchplayers[n];
        // Six columns 500 apart and rows 700 apart, with 13 more per player so that a row is not
        // level. Player 21 is in column 3 and row 3: x = 250, z = 2100 - 1000 + 273 = 1373.
        PitchPoint target{(n % 6) * 500 - 1250, 0, (n / 6) * 700 - 1000 + n * 13};
        loco_headto(&p.steer, &target);
        // Spreads the starting directions over the full circle of 1024, from -512 to 511; player
        // 11 gets 1067 % 1024 - 512 = -469. Setting both fields alike leaves no turn pending at
        // the start.
        p.steer.facing = p.steer.wantFacing = (Angle)(n * 97 % 1024 - 512);
    }
    // Steps of one and two ticks alternate, 1350 ticks in all, so the result covers both step
    // lengths.
    for (int tick = 0; tick < 900; tick++)
        for (PlayerRecord& p : matchplayers)
            loco_update(&p.steer, 1 + tick % 2);
    return match_statehash();
}

TEST_F(TeamSetupTest, EveryPlayerReachesItsTargetTheSameWayTwice)
{
    uint64_t first = playscene();
    for (int n = 0; n < MATCH_PLAYERS; n++) {
        const SteeringBlock& s = matchplayers[n].steer;
        // Must stay the same formula as in playscene, which does not hand its targets back.
        PitchPoint target{(n % 6) * 500 - 1250, 0, (n / 6) * 700 - 1000 + n * 13};
        EXPECT_LT(fx_octdist(s.x - target.x, s.z - target.z), 8) << "player " << n;
        // Being near the target is not enough: a player still running through it at this moment
        // would pass the distance check alone.
        EXPECT_LT(s.speed, LOCO_STILL) << "player " << n;
    }
    // The fixture is set up again by hand, so the second run does not start from what the first
    // one left behind.
    SetUp();
    EXPECT_EQ(playscene(), first);
}

}  // namespace

namespace {

TEST_F(TeamSetupTest, TheHashFollowsTeamsAndPlayers)
{
    initboth();
    uint64_t h = match_statehash();
    // Hashing twice without a change must agree, otherwise the comparisons below would prove
    // nothing.
    EXPECT_EQ(match_statehash(), h);
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // Each entry touches one piece of state. Increments and flipped bits differ from the old value
    // whatever it was; the entries that assign a fixed value rely on the set-up having left
    // another one there.
    const Change changes[] = {
        {"position", [] { matchplayers[5].steer.x++; }},
        {"facing", [] { matchplayers[12].steer.facing++; }},
        {"speed", [] { matchplayers[0].steer.speed++; }},
        {"state", [] { matchplayers[21].state = 777; }},
        {"flags", [] { matchplayers[3].flags ^= 0x800000; }},
        {"controller", [] { matchplayers[3].controller = &controllers[1]; }},
        {"steering target", [] { matchplayers[8].steer.target = &matchplayers[8].steer.stopPoint; }},
        {"team pointer", [] { matchteams[1].chaser = &matchplayers[15]; }},
        {"human list", [] { matchteams[0].humanPlayers[2] = &matchplayers[2]; }},
        {"team word", [] { matchteams[0].tacticWordE = 1; }},
        {"support spot", [] { matchteams[1].supportSpots[4].z++; }},
        {"sheet", [] { matchteams[0].sheet.roles[3]++; }},
        {"motion style", [] { matchplayers[4].motion.style++; }},
        {"motion flags", [] { matchplayers[6].motion.seqFlags ^= SEQF_RECHOOSE; }},
        {"sequence", [] { seq_play(&matchplayers[7].motion, 39, nullptr, 0); }},
        {"channel time", [] { matchplayers[9].motion.channel->time += 256; }},
        {"channel flags", [] { matchplayers[10].motion.channel->flags ^= MOF_PAUSED; }},
        {"channel motion", [] { matchplayers[11].motion.channel->desc++; }},
    };
    for (const Change& c : changes) {
        // Changes pile up and are not undone, so the hash is taken anew before each one.
        uint64_t before = match_statehash();
        c.apply();
        EXPECT_NE(match_statehash(), before) << c.what;
    }
}

TEST_F(TeamSetupTest, TheHashReadsNoMotionAddresses)
{
    // The same match state with its channels taken from other pool states
    // hashes alike.
    initboth();
    // Both channels are read and written through their pointers below, and a null one would end
    // the test run instead of failing this test.
    ASSERT_NE(matchplayers[3].motion.channel, nullptr);
    const uint64_t h = match_statehash();
    MotionChannel* a = matchplayers[3].motion.channel;
    MotionChannel* b = matchplayers[14].motion.channel;
    // First the contents of the two channels change places, then the pointers to them. Each player
    // ends up with the same channel values as before at another address, so a hash that took in
    // the address would differ.
    MotionChannel saved = *a;
    *a = *b;
    *b = saved;
    matchplayers[3].motion.channel = b;
    matchplayers[14].motion.channel = a;
    EXPECT_EQ(match_statehash(), h);
}

}  // namespace
