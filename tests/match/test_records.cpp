// The shared records: the database views the match reads, the invented
// sides, the kick-power defaults, the empty services and the state hash.
#include "database/invent.h"
#include "match/cmd.h"
#include "match/kick.h"
#include "match/msv.h"
#include "match/rnd.h"
#include "matchfixture.h"

namespace {

// Checks the data that the match modules share: byte access to player views, generated sides, kick
// defaults, the optional scene and audio services, player numbering and the state hash. Most tests
// fill or change a global record and compare what the accessor or the hash makes of it. A
// recurring rule is that a pointer is identified by the record it names, with fixed answers for
// null and for strangers. The services live in one global table, so a test that binds an entry has
// to unbind it again.
TEST(Views, PlayerBytesByPlace)
{
    PlayerView v = {};
    v.codeL = 5;
    v.codeQ = 77;
    v.unavailable = 1;
    // The position shares its byte with three upper bits: 0xED has to come back as 13.
    v.position = 0xE0 | 13;
    // The attributes begin at byte 23 of the record, so byte 35 is entry 12.
    v.attributes[35 - 23] = 12;
    EXPECT_EQ(PV_byte(&v, 7), 5);
    EXPECT_EQ(PV_byte(&v, 10), 77);
    EXPECT_EQ(PV_byte(&v, 11), 1);
    EXPECT_EQ(PV_byte(&v, 35), 12);
    EXPECT_EQ(PV_byte(&v, 70), 0);   // past the record
    EXPECT_EQ(PV_byte(&v, -1), 0);
    EXPECT_EQ(PV_byte(nullptr, 7), 0);
    EXPECT_EQ(PV_position(&v), 13);
}

TEST(Views, InventedSidesRepeat)
{
    InventedSide a, b;
    INVENT_buildside(&a, 9, 42);
    INVENT_buildside(&b, 9, 42);
    // The comparison covers padding too, so the builder has to leave the same bytes in every part
    // of the structure, not just equal fields.
    EXPECT_EQ(memcmp(&a, &b, sizeof a), 0);
    INVENT_buildside(&b, 9, 43);
    EXPECT_NE(memcmp(&a, &b, sizeof a), 0);

    EXPECT_EQ(a.view.id, 9);
    EXPECT_EQ(a.view.squadCount, 18);
    EXPECT_EQ(a.sheet.teamId, 9);
    EXPECT_EQ(a.sheet.formationSize, 11);
    int used = 0;
    for (const FormationPlace& p : a.sheet.sheets[0].places)
        used += p.used;
    EXPECT_EQ(used, 11);
    EXPECT_TRUE(a.sheet.sheets[0].places[0].used);   // a goalkeeper
    // Player ids are the side's id times 100 plus a number, so 901 belongs to side 9 and dividing
    // by 100 gives the side back.
    EXPECT_EQ(a.sheet.sheets[0].places[0].playerId, 901);
    for (const PlayerView& p : a.players) {
        EXPECT_EQ(p.id / 100, 9);
        for (uint8_t att : p.attributes)
            EXPECT_LE(att, 15);
        EXPECT_NE(p.surname[0], 0);
    }
    EXPECT_EQ(a.players[0].position, 0);
    EXPECT_GE(a.stats[3].rating, 48);

    INVENT_bindside(1, &a);
    // Addresses are compared because binding copies nothing: the setup points into the side, which
    // has to exist for as long as the setup is used.
    EXPECT_EQ(matchteamsetup[1].view, &a.view);
    EXPECT_EQ(matchteamsetup[1].squad[17], &a.players[17]);
    EXPECT_EQ(matchteamsetup[1].stats[0], &a.stats[0]);
    EXPECT_EQ(matchteamsetup[1].onPitch, 11);
    EXPECT_EQ(MATCHSIDE_squadsize(1), 18);
    // All ones means no condition: with every threshold at this value ref_outcome answers 2 even
    // for 2-1.
    EXPECT_EQ(matchteamviews[1].winThreshold, 0xFFFFFFFFu);
    EXPECT_EQ(MATCHSIDE_squadsize(2), 0);
}

TEST(Kick, DefaultsOfTheKickPower)
{
    // Cleared first, so the values below can come from nowhere but kick_setdefaults.
    kickpower = KickPowerParams{};
    kick_setdefaults();
    EXPECT_EQ(kickpower.MIN_POWER_SHOT, 1350000);
    EXPECT_EQ(kickpower.MAX_POWER_HORIZONTAL_SHOT_CORNER, 2250000);
    EXPECT_EQ(kickpower.LOFT_GOALKICK_SHOT, 15);
    // 1.6 in 16.16; the long header power below is 0.65 in the same form.
    EXPECT_EQ(kickpower.PASS_POWER_MULTIPLIER, 104857);
    EXPECT_EQ(kickpower.THROW_IN_MAX_DIST, 2400);
    EXPECT_EQ(kickpower.HEADER_POWER_LONG, 42598);
    const int32_t success[12] = {100, 100, 95, 100, 85, 85, 75, 85, 25, 25, 0, 25};
    const int32_t foul[12] = {5, 5, 15, 5, 25, 25, 35, 25, 35, 35, 45, 35};
    for (int i = 0; i < 12; i++) {
        EXPECT_EQ(kickmovesuccess[i], success[i]) << i;
        EXPECT_EQ(kickmovefoul[i], foul[i]) << i;
    }
    EXPECT_EQ(kickGauge[0], 0);   // empty when the program starts
    EXPECT_EQ(kickCharging, 0);
}

TEST(Services, NothingIsBoundWithoutSceneOrAudio)
{
    const MatchServices empty = {};
    // The answers below are the ones given for null entries, so the table must be empty when they
    // are asked for.
    EXPECT_EQ(memcmp(&matchservices, &empty, sizeof empty), 0);
    EXPECT_EQ(msv_SCENE_restartReferee(), -1);
    EXPECT_EQ(msv_SCENE_checkDecided(), 0);
    EXPECT_EQ(msv_SCENE_actorTrack(&matchplayers[3]), -1);
    EXPECT_EQ(msv_SCENE_playing(), 0);
    // Without a scene, idle and over answer 1 while playing and started answer 0, so code waiting
    // for a scene to end is not held up.
    EXPECT_EQ(msv_SCENE_idle(), 1);
    EXPECT_EQ(msv_SCENE_started(), 0);
    EXPECT_EQ(msv_SCENE_over(), 1);
    // Starting from 5 shows that the unbound call still writes both outputs.
    int team = 5, index = 5;
    msv_AEV_playerofmatch(&team, &index);
    EXPECT_EQ(team, -1);
    EXPECT_EQ(index, -1);
    // Notifications to nobody are simply dropped.
    msv_SCENE_control();
    msv_AEV_tick();
    msv_AEV_notetouch(&matchplayers[0], 3);
    msv_AEV_playsfxat(&matchball.position, 2);
}

int touches;
// Adding the kind rather than counting calls proves that the argument arrives as well.
void counttouch(PlayerRecord*, int kind) { touches += kind; }

TEST(Services, ABoundEntryIsCalled)
{
    matchservices.AEV_notetouch = counttouch;
    touches = 0;
    msv_AEV_notetouch(&matchplayers[1], 7);
    EXPECT_EQ(touches, 7);
    // Left bound, the entry would break the test that expects an empty table.
    matchservices.AEV_notetouch = nullptr;
}

TEST(Records, PlayerNumbersComeFromTheRecordsPlace)
{
    for (int i = 0; i < MATCH_PLAYERS; i++) {
        EXPECT_EQ(team_playernumber(&matchplayers[i]), i);
        // Records lie eleven to a side: 10 gives side 0, 11 gives side 1.
        EXPECT_EQ(team_indexof(&matchplayers[i]), i / 11);
    }
    PlayerRecord stray = {};
    EXPECT_EQ(team_playernumber(&stray), -1);
    EXPECT_EQ(team_playernumber(nullptr), -1);
    EXPECT_EQ(team_playernumber(&matchplayers[MATCH_PLAYERS - 1] + 1), -1);
    // An address inside record 3 but not at its start is refused; dividing the byte distance by
    // the record size would wrongly give 3.
    const char* inside = reinterpret_cast<const char*>(&matchplayers[3]) + 4;
    EXPECT_EQ(team_playernumber(reinterpret_cast<const PlayerRecord*>(inside)), -1);
    // The side of an unknown record falls back to 0, so this answer cannot tell a stray from a
    // player of side 0.
    EXPECT_EQ(team_indexof(&stray), 0);
}

using HashTest = MatchTest;

TEST_F(HashTest, TheHashFollowsTheRecordsNotTheirAddresses)
{
    rnd_seed(5);
    uint64_t h = match_statehash();
    EXPECT_EQ(match_statehash(), h);

    // Pointers count as the records they name.
    matchstate.scorer = &matchplayers[3];
    matchstate.cameraTarget = &matchball.position;
    matchstate.setPieceController = &controllers[2];
    uint64_t named = match_statehash();
    EXPECT_NE(named, h);
    // Clearing the state and putting it back must restore the same hash, so nothing but the
    // contents may count.
    MatchState copy = matchstate;
    matchstate = MatchState{};
    matchstate = copy;
    EXPECT_EQ(match_statehash(), named);
    matchstate.scorer = &matchplayers[4];
    EXPECT_NE(match_statehash(), named);
    matchstate.scorer = &matchplayers[3];
    // A camera target inside a player's steering data is a legal one and has to hash differently
    // from the ball.
    matchstate.cameraTarget = reinterpret_cast<PitchPoint*>(&matchplayers[3].steer.x);
    EXPECT_NE(match_statehash(), named);
    matchstate.cameraTarget = &matchball.position;
    EXPECT_EQ(match_statehash(), named);

    // The presentation's draws leave it, the simulation's move it.
    rnd_show();
    EXPECT_EQ(match_statehash(), named);
    rnd_match();
    uint64_t drawn = match_statehash();
    EXPECT_NE(drawn, named);
    matchclock.totalTicks++;
    EXPECT_NE(match_statehash(), drawn);
    // Taken anew before each change, so each comparison covers one record alone.
    uint64_t before = match_statehash();
    // Squad place 17 is the last of 18, so the hash has to reach the end of the squad.
    stat_ratings(1, 17)->tacklesWon++;
    EXPECT_NE(match_statehash(), before);
    before = match_statehash();
    // Twenty-two players form 22 x 21 / 2 = 231 pairs, which makes 230 the last.
    paircache[230].angleTick = 9;
    EXPECT_NE(match_statehash(), before);
    before = match_statehash();
    evt_fire(EVT_TICK);
    EXPECT_NE(match_statehash(), before);
}

TEST(Hash, ThePointerCodes)
{
    MatchHash a, b;
    match_hashbegin(&a);
    match_hashbegin(&b);
    match_hashpointref(&a, &pitchgeom.penaltySpot[1]);
    // The code carries a kind in the upper half, 3 for a penalty spot, and the index in the lower
    // half, here 1.
    match_hashword(&b, 0x30001);
    EXPECT_EQ(a.h, b.h);
    PitchPoint stray;
    match_hashbegin(&a);
    match_hashbegin(&b);
    match_hashpointref(&a, &stray);
    // A point that belongs to no known record gets a fixed code instead of its address, which
    // could change from run to run. It differs from the code for null below.
    match_hashword(&b, 0xFFFFFFFE);
    EXPECT_EQ(a.h, b.h);
    match_hashbegin(&a);
    match_hashbegin(&b);
    match_hashplayer(&a, nullptr);
    match_hashword(&b, 0xFFFFFFFF);
    EXPECT_EQ(a.h, b.h);
}

}  // namespace
