// The scene player over a fixture match: situations to scenes, the states
// and events of a scene's life, which file plays, which team and player
// take which track, mirroring, and what the events do to the actors, the
// referee, the ball and the scene camera.
#include <functional>
#include <set>

#include "scenefixture.h"

namespace {

using namespace scenetest;

constexpr uint32_t CUTSCENES = 0x800;

// The fixture switches cut scenes on, records the audio hooks in cues in the order they are
// called, and gives the players known places. Table-driven tests call SetUp again for each case to
// get back to this start.
struct Play : SceneTest {
    void SetUp() override
    {
        SceneTest::SetUp();
        matchsettings.optionbits = CUTSCENES;
        SceneServices& a = sceneservices;
        a.AEV_scenecue01 = [] { cues.push_back("01"); };
        a.AEV_scenecue02 = [] { cues.push_back("02"); };
        a.AEV_scenecue05 = [] { cues.push_back("05"); };
        a.AEV_scenecue09 = [] { cues.push_back("09"); };
        a.AEV_scenecue16 = [] { cues.push_back("16"); };
        a.AEV_scenecue18 = [] { cues.push_back("18"); };
        a.AEV_scenecue22 = [] { cues.push_back("22"); };
        a.AEV_scenecue26 = [] { cues.push_back("26"); };
        a.AEV_foulcomment = [] { cues.push_back("foul"); };
        a.AEV_speechcommit = [] { cues.push_back("speech"); };
        // The first team stands at z -300 and the second at z 300, with x running from -500 in
        // steps of 100, so a player moved by a scene is easy to tell from one left alone.
        for (int i = 0; i < MATCH_PLAYERS; ++i)
            place(&matchplayers[i], 100 * (i % TEAM_PLAYERS) - 500, i < TEAM_PLAYERS ? -300 : 300);
    }

    // A foul at `spot` on player (0, 5) by player (1, 4); team 0 takes the
    // free kick.
    static void foul(int32_t x, int32_t z, uint32_t kind = 0)
    {
        // Kind 0 leads to the foul group 208, kind 2 to the bad foul group 240, and kind 3, an
        // offside, to no scene.
        foulrecord.kind = kind;
        foulrecord.spot = {x, 0, z};
        foulrecord.victim = player(0, 5);
        foulrecord.offender = player(1, 4);
        matchstate.restartTeam = 0;
    }

    // The state word seen after each tick, repeats dropped.
    static std::vector<int> states(int limit = 400)
    {
        // The list opens with the state left by SCENE_startCutScene, so call this after starting a
        // scene.
        std::vector<int> v{scenestateword};
        asked.assign(MATCH_PLAYERS, false);
        // The limit keeps a scene that never becomes idle from hanging the test; the expected list
        // then fails to match.
        for (int n = 0; n < limit && !SCENE_idle(); ++n) {
            SCENE_control();
            // The state is looked at after SCENE_control and again after the step and the players'
            // questions, because both halves of a tick can change it and a short-lived state would
            // otherwise be lost.
            if (v.back() != scenestateword)
                v.push_back(scenestateword);
            if (SCENE_playing())
                SCENE_step(FX_ONE);
            // A player goes on asking until the answer is not 0. The frames wait for the actors to
            // claim their tracks, so without these calls the scene would not advance.
            for (int i = 0; i < MATCH_PLAYERS; ++i)
                if (!asked[i])
                    asked[i] = SCENE_actorTrack(&matchplayers[i]) != 0;
            if (v.back() != scenestateword)
                v.push_back(scenestateword);
        }
        return v;
    }
};

// A full circle is 1024 units, and adding 180, half the divisor, rounds to the nearest: 270
// degrees gives 276660 / 360 = 768. The rounding is right for degrees from 0 up.
int headingof(int degrees) { return (degrees * 1024 + 180) / 360; }

TEST_F(Play, AFoulScenePlaysThroughItsStatesAndMirrorsBothWays)
{
    MkScene s = smallscene(208);
    // Rule 9 gives block 0 to the restart side, which foul() sets to team 0, so the fouled
    // player's team plays it.
    s.blocks[0].rule = 9;
    ASSERT_EQ(add(s), 2);
    foul(-300, 500);
    matchteams[0].end = 1;   // the fouled side plays towards -z: both signs turn

    EXPECT_EQ(SCENE_startCutScene(10), 208);
    // The states are 2 while choosing, 8 while playing, 4 while ending and 1 when idle.
    EXPECT_EQ(states(), (std::vector<int>{2, 8, 4, 1}));
    EXPECT_EQ(ids(), (std::vector<int>{EVT_SCENECHOSEN, EVT_SCENESTART, EVT_SCENEEND, EVT_SCENEIDLE}));
    EXPECT_EQ(scene.xs, -1);
    EXPECT_EQ(scene.zs, -1);
    EXPECT_EQ(cues, (std::vector<std::string>{"01", "foul"}));

    // Track 0 (place 0) claps, the fouled player takes track 1 and runs;
    // both face 90 degrees in the file: 270 after both turns, not mirrored.
    std::vector<ActorPlay> keeper = playson(&player(0, 0)->motion);
    ASSERT_EQ(keeper.size(), 2u);
    EXPECT_EQ(keeper[0].id, SCENE_STANDING);
    // A motion out of the scene file plays under an id of 452 plus its number in the file, which
    // keeps it apart from ids such as SCENE_STANDING.
    EXPECT_EQ(keeper[1].id, 452 + M_CLAP);
    EXPECT_EQ(keeper[1].heading, headingof(270));
    EXPECT_EQ(keeper[1].mirror, 0);
    EXPECT_EQ(keeper[1].startTick, 6);
    EXPECT_EQ(keeper[1].blendTicks, 5);
    std::vector<ActorPlay> fouled = playson(&player(0, 5)->motion);
    ASSERT_EQ(fouled.size(), 2u);
    EXPECT_EQ(fouled[1].id, 452 + M_RUN);
    EXPECT_EQ(fouled[1].heading, headingof(270));
    // Player 1 gives up track 1 to the fouled player and plays nothing. The offender plays nothing
    // either, since the file has one block and it went to the other team.
    EXPECT_TRUE(playson(&player(0, 1)->motion).empty());
    EXPECT_TRUE(playson(&player(1, 4)->motion).empty());
    // Positions are mapped about the foul spot.
    EXPECT_EQ(player(0, 5)->steer.x, -300 - 500);
    // A mapped coordinate is the anchor plus the sign times the file's value: 500 + (-1 * 600) =
    // -100 here, and -300 - 500 = -800 for x.
    EXPECT_EQ(player(0, 5)->steer.z, 500 - 600);
    EXPECT_EQ(situationstate.refSteer.headPoint.x, -300 - 100);
    EXPECT_EQ(situationstate.refSteer.headPoint.z, 500 - 200);
    EXPECT_EQ(matchball.position.x, -300 - 300);
    EXPECT_EQ(matchball.position.z, 500 - 400);
    // Every actor stands again and the motion list is gone.
    EXPECT_EQ(seq_playing(&player(0, 0)->motion), SCENE_STANDING);
    EXPECT_EQ(seq_playing(&player(0, 5)->motion), SCENE_STANDING);
    EXPECT_EQ(seq_playing(&situationstate.refMotion), SCENE_STANDING);
    // The scene holds a motion list while it plays and must give it back at the end, or the table
    // of lists would fill up over a match.
    EXPECT_EQ(scaffold_listsheld(), 0);
    EXPECT_TRUE(SCENE_over());
}

TEST_F(Play, OneTurnedSignPlaysTheMotionMirrored)
{
    MkScene s = smallscene(208);
    s.blocks[0].rule = 9;
    ASSERT_EQ(add(s), 2);
    foul(-300, 500);
    // This is the one difference from the test before: the side now plays the other way, so zs
    // stays 1 while xs is still -1.
    matchteams[0].end = 0;
    SCENE_startCutScene(10);
    playout();
    EXPECT_EQ(scene.xs, -1);
    EXPECT_EQ(scene.zs, 1);
    std::vector<ActorPlay> keeper = playson(&player(0, 0)->motion);
    ASSERT_EQ(keeper.size(), 2u);
    // Turning x takes 90 degrees to -90, which is 270, and turning z leaves 90 as it is. The
    // heading therefore equals that of the double turn, and the mirror flag alone tells the two
    // apart.
    EXPECT_EQ(keeper[1].heading, headingof(270));
    // The motion itself is mirrored when exactly one sign is turned; two turns make a plain half
    // rotation.
    EXPECT_EQ(keeper[1].mirror, 1);
}

TEST_F(Play, TheSceneCameraFollowsTheCameraTrack)
{
    MkScene s = smallscene(208);
    s.blocks[0].rule = 9;
    ASSERT_EQ(add(s), 2);
    foul(-300, 500);
    matchteams[0].end = 1;
    SCENE_startCutScene(10);
    SCENE_control();
    asktracks();
    // Choosing the file and handing out the tracks leaves the camera alone; its events run when
    // the frames are stepped.
    EXPECT_EQ(scenecamera.flags, 0u);
    // Four ticks make one frame, so this single step runs the events of the first frame.
    SCENE_step(4 * FX_ONE);
    const SceneCamera& k = scenecamera;
    EXPECT_EQ(k.flags, SCENECAM_ACTIVE);
    // The eye and the fixed point are mapped about the anchor with both signs, while the height is
    // taken from the file unchanged.
    EXPECT_EQ(k.eye.x, -300 - 10);
    EXPECT_EQ(k.eye.y, 200);
    EXPECT_EQ(k.eye.z, 500 - 30);
    EXPECT_EQ(k.fixedPoint.x, -300 - 40);
    EXPECT_EQ(k.fixedPoint.z, 500 - 50);
    // The field of view uses a circle of 65536 units, rounded like the headings: 45 degrees become
    // 8192.
    EXPECT_EQ(k.fov, (45 * 65536 + 180) / 360);
    // The target is a pointer to the position of the actor on track 1, here the fouled player, so
    // the camera follows him without further events.
    EXPECT_EQ(k.target, loco_pos(&player(0, 5)->steer));
    // The offset is relative to the target, so it takes the signs but not the anchor: 5 and 7 in
    // the file become -5 and -7.
    EXPECT_EQ(k.offset.x, -5);
    EXPECT_EQ(k.offset.y, 60);
    EXPECT_EQ(k.offset.z, -7);
    // A new scene clears the block.
    SCENE_startCutScene(10);
    // The block is already clear after the start, before SCENE_control has chosen a file, so no
    // target from the old scene survives into the new one.
    EXPECT_EQ(scenecamera.flags, 0u);
    EXPECT_EQ(scenecamera.target, nullptr);
}

TEST_F(Play, CameraTargetsThatFindNoActorLookAtTheReferee)
{
    MkScene s = smallscene(32);
    s.blocks[0].rule = 7;
    ASSERT_EQ(add(s), 2);
    // The scorer takes track 1, so a target written for place 1 must find player 9 and not player
    // 1.
    matchstate.scorer = player(0, 9);
    SCENE_startCutScene(13);
    SCENE_control();
    asktracks();
    const PitchPoint* referee = loco_pos(&situationstate.refSteer);
    // In a target event a selects the referee with 0, the home team with 1 and the away team with
    // 2, and b is the place as written in the file. A pair that leads to no actor falls back to
    // the referee.
    struct Case {
        int a, b;
        const PitchPoint* target;
    } cases[] = {
        {0, 0, referee},
        {1, 1, loco_pos(&player(0, 9)->steer)},
        {1, 0, loco_pos(&player(0, 0)->steer)},
        {1, 5, referee},    // no actor holds a track written for place 5
        {1, 11, referee},   // beyond the team
        {2, 0, referee},    // the away team plays no block
        {1, -1, referee},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b);
        // Clearing the target first makes sure that the pointer compared below was set by this
        // event.
        scenecamera.target = nullptr;
        SceneEvent e{};
        e.kind = 27;
        e.a = int16_t(c.a);
        e.b = int16_t(c.b);
        SCENE_cameraEvent(&e);
        EXPECT_EQ(scenecamera.target, c.target);
    }
    SceneEvent fixed{};
    fixed.kind = 28;
    fixed.a = 7;
    SCENE_cameraEvent(&fixed);
    // Kind 28 aims at the block's own fixed point. The value 7 arrives unchanged because this
    // scene has its anchor at 0 and xs at 1.
    EXPECT_EQ(scenecamera.target, &scenecamera.fixedPoint);
    EXPECT_EQ(scenecamera.fixedPoint.x, 7);
    scenecamera.target = nullptr;
    SceneEvent offset{};
    offset.kind = 30;
    SCENE_cameraEvent(&offset);
    // Kind 30 sets an offset and names no target. With none set before, the fixed point is used so
    // that the camera never follows a null pointer.
    EXPECT_EQ(scenecamera.target, &scenecamera.fixedPoint);
}

TEST_F(Play, AGroupOfOneFilePlaysItEveryTime)
{
    struct Case {
        int situation;
        uint32_t id;
        std::function<void()> setup;
    } cases[] = {
        {13, 32, [] { matchstate.scorer = player(0, 9); }},
        {10, 208, [] { foul(200, 100); }},
        {12, 16, [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        // The cases share one test, so the groups and the match are reset here before another file
        // is registered.
        SetUp();
        ASSERT_EQ(add(smallscene(c.id)), 2);
        c.setup();
        // With a single file there is nothing to alternate with, so the rule against repeats must
        // not leave later rounds without a scene.
        for (int round = 0; round < 4; ++round) {
            heard.clear();
            // The ball goes back to the centre so that a nonzero x afterwards proves the ball
            // track ran again, which needs its cursor rewound for each scene.
            matchball.position = {0, 0, 0};
            EXPECT_EQ(SCENE_startCutScene(c.situation), (int)c.id);
            playout();
            EXPECT_EQ(ids(), (std::vector<int>{EVT_SCENECHOSEN, EVT_SCENESTART, EVT_SCENEEND, EVT_SCENEIDLE}));
            EXPECT_EQ(scene.file.header, last());
            EXPECT_NE(matchball.position.x, 0) << "the ball track plays every time";
        }
    }
}

TEST_F(Play, SeveralFilesNeverPlayTheSameTwiceButThroughSlotOne)
{
    std::vector<SceneHeader*> files;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(add(smallscene(208)), 2);
        files.push_back(last());
    }
    foul(200, 100);
    int prev = -1;
    std::set<int> seen;
    for (int round = 0; round < 60; ++round) {
        SCENE_startCutScene(10);
        SCENE_control();
        // last holds the slot just played. Slot 0 is the variant's, so list slot n belongs to
        // files[n - 1].
        int slot = scenegroups[13].last;
        ASSERT_EQ(scene.file.header, files[slot - 1]);
        // Slots 2 and 3 must never follow themselves; slot 1 is the one allowed exception.
        if (prev >= 0 && slot == prev) {
            EXPECT_EQ(slot, 1) << "only the 0 to 1 rule repeats";
        }
        seen.insert(slot);
        prev = slot;
        playout();
    }
    // All three files must turn up within the 60 rounds, so a choice that merely swaps between two
    // of them fails.
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3}));
}

TEST_F(Play, GoalScenesFitTheScoreCategory)
{
    const uint32_t categories[] = {0x10000, 0x20000, 0x40000, 0x80000};
    std::vector<SceneHeader*> byCategory;
    // One file is registered per score category, so the flags of the file that was chosen show
    // which category was picked.
    for (uint32_t c : categories) {
        MkScene s = smallscene(32);
        s.flags = c;
        ASSERT_EQ(add(s), 2);
        byCategory.push_back(last());
    }
    matchstate.scorer = player(1, 9);
    // The category follows the scorer's team, here the away side. Its lead is -4 at 5-1, 1 at 1-2,
    // 4 at 0-4 and 9 at 0-9, and near a boundary two categories are accepted.
    struct Case {
        int home, away;
        uint32_t allowed;
    } cases[] = {
        {5, 1, 0x10000 | 0x20000},   // the scorer's side trails by 4
        {1, 2, 0x20000},
        {0, 4, 0x40000},
        {0, 9, 0x40000 | 0x80000},
    };
    // Twelve rounds are played per score because more than one file can fit and a single round
    // would show one choice.
    for (const Case& c : cases)
        for (int round = 0; round < 12; ++round) {
            SCOPED_TRACE(testing::Message() << c.home << "-" << c.away << " round " << round);
            matchlog.score[0] = c.home;
            matchlog.score[1] = c.away;
            SCENE_startCutScene(13);
            SCENE_control();
            ASSERT_NE(scene.file.header, nullptr);
            // Sharing one bit with the allowed mask is enough, so either file passes where two
            // categories fit.
            EXPECT_NE(scene.file.header->flags & c.allowed, 0u);
            playout();
        }
}

TEST_F(Play, PeriodEndsPickAFileForALevelScore)
{
    MkScene level = smallscene(80), ahead = smallscene(80);
    // Flag 0x80 marks the file for a level score and 0x40 the one for a side ahead. The level file
    // is registered second, so taking the first slot would fail at once.
    level.flags = 0x80;
    ahead.flags = 0x40;
    ASSERT_EQ(add(ahead), 2);
    SceneHeader* aheadFile = last();
    ASSERT_EQ(add(level), 2);
    SceneHeader* levelFile = last();
    // Level and decided scores alternate in each round, so the file played before must not
    // influence which one fits now.
    for (int round = 0; round < 10; ++round) {
        matchlog.score[0] = matchlog.score[1] = round;
        SCENE_startCutScene(15);
        SCENE_control();
        EXPECT_EQ(scene.file.header, levelFile);
        playout();
        matchlog.score[1] = round + 1;
        SCENE_startCutScene(15);
        SCENE_control();
        EXPECT_EQ(scene.file.header, aheadFile);
        playout();
    }
}

TEST_F(Play, SituationsToGroupCodes)
{
    // code is what SCENE_startCutScene answers. State 2 means a scene was chosen; state 4 means
    // the call went straight to ending. The two are separate: an opening that is not shown still
    // answers 96, so the code alone does not tell whether a scene follows.
    struct Case {
        const char* what;
        int situation;
        std::function<void()> setup;
        int code;
        int state;
        std::vector<int> events;
    } cases[] = {
        {"a goal with cut scenes off still plays", 13, [] { matchsettings.optionbits = 0; }, 32, 2, {47}},
        {"a foul with cut scenes off", 10, [] { matchsettings.optionbits = 0; }, 208, 2, {47}},
        {"a closing scene with cut scenes off", 21, [] { matchsettings.optionbits = 0; }, 288, 2, {47}},
        {"a penalty with cut scenes off plays none", 6, [] { matchsettings.optionbits = 0; }, -1, 4, {45, 48}},
        {"a team down to five players gets none", 13, [] { matchteams[1].playerCount = 5; }, -1, 4, {45, 48}},
        {"six players are enough", 13, [] { matchteams[1].playerCount = 6; }, 32, 2, {47}},
        {"penalty, shoot-out kick scored", 6, [] { matchstate.flags |= MSF_SHOOTOUTSCORED; }, 112, 2, {47}},
        {"penalty", 6, [] {}, 128, 2, {47}},
        {"bad foul", 10, [] { foulrecord.kind = 2; }, 240, 2, {47}},
        {"an offside has no foul scene", 10, [] { foulrecord.kind = 3; }, -1, 4, {45, 48}},
        {"first period opening", 12, [] {}, 16, 2, {47}},
        {"shoot-out opening", 12, [] { matchclock.periodKind = PERIOD_SHOOTOUT; }, 176, 2, {47}},
        {"second half opening", 12, [] { matchclock.periodIndex = 1; matchclock.periodKind = 1; }, 96, 2, {47}},
        {"extra time opening is not shown", 12, [] { matchclock.periodIndex = 1; matchclock.periodKind = 2; }, 96,
         4, {45, 48}},
        {"later openings are not shown", 12, [] { matchclock.periodIndex = 2; }, 96, 4, {45, 48}},
        {"half time", 14, [] {}, 80, 2, {47}},
        {"before a shoot-out", 14,
         [] {
             // The break is judged by the period to come: at index 1 the entry periodschedule[2]
             // decides between the shoot-out group 176 and the extra time group 272.
             matchclock.periodIndex = 1;
             matchclock.periodKind = 1;
             periodschedule[2].kind = PERIOD_SHOOTOUT;
         },
         176, 2, {47}},
        {"before extra time", 14,
         [] {
             matchclock.periodIndex = 1;
             periodschedule[2].kind = PERIOD_EXTRA;
         },
         272, 2, {47}},
        {"a drawn match", 15, [] {}, 80, 2, {47}},
        {"won, the winners have humans", 16, [] { matchteams[1].humanCount = 1; matchstate.result = 1; }, 48, 2, {47}},
        {"won by the computer", 17, [] { matchstate.result = 0; }, 64, 2, {47}},
        {"shoot-out won on a goal", 16,
         [] {
             // In a won shoot-out the scored flag selects group 144; without it, in the shoot-out
             // phase, the answer is 160.
             matchclock.periodKind = PERIOD_SHOOTOUT;
             matchstate.flags |= MSF_SHOOTOUTSCORED;
         },
         144, 2, {47}},
        {"shoot-out won on a miss", 17, [] { matchstate.phase = PHASE_SHOOTOUT; }, 160, 2, {47}},
        {"near miss", 20, [] {}, 192, 2, {47}},
        {"closing scene for the winners", 21, [] { matchteams[0].humanCount = 1; }, 256, 2, {47}},
        {"no scene for situation 7", 7, [] {}, -1, 4, {45, 48}},
        {"none below 6", 5, [] {}, -1, 4, {45, 48}},
        {"none above 21", 22, [] {}, -1, 4, {45, 48}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        c.setup();
        EXPECT_EQ(SCENE_startCutScene(c.situation), c.code);
        EXPECT_EQ(scenestateword, c.state);
        EXPECT_EQ(ids(), c.events);
        // Started and pending are both 1 while the scene is being chosen and 0 when none was.
        EXPECT_EQ(SCENE_started(), c.state == 2 ? 1 : 0);
        EXPECT_EQ(SCENE_pending(), c.state == 2 ? 1 : 0);
        // Over means that no scene is playing, so it is already true while choosing, before the
        // first frame, and also after a refusal.
        EXPECT_TRUE(SCENE_over());
        // With no file in the group nothing plays: 48, then idle with 46.
        playout();
        EXPECT_TRUE(SCENE_idle());
        EXPECT_TRUE(SCENE_over());
        EXPECT_EQ(ids().back(), EVT_SCENEIDLE);
    }
}

TEST_F(Play, AShootOutOpeningFollowsTheSecondPeriodsOpening)
{
    // The answer also depends on the period in which the previous opening was requested, so this
    // call prepares the one below.
    matchclock.periodIndex = 1;
    matchclock.periodKind = 1;
    EXPECT_EQ(SCENE_startCutScene(12), 96);
    matchclock.periodIndex = 4;
    matchclock.periodKind = PERIOD_SHOOTOUT;
    // Index 4 directly after an opening at index 1 gives the shoot-out group 176. Repeating the
    // call with the same clock gives 96 and no scene.
    EXPECT_EQ(SCENE_startCutScene(12), 176);
    EXPECT_EQ(scenestateword, SCENESTATE_CHOOSING);
    // Seen again from index 4 it is not shown.
    EXPECT_EQ(SCENE_startCutScene(12), 96);
    EXPECT_EQ(scenestateword, SCENESTATE_ENDING);
}

TEST_F(Play, TeamBlocksGoToTheTeamsByTheirRules)
{
    // side is the team that must receive block 0 under the rule. Result 0 is a home win, 1 an away
    // win and 2 a draw, so with result 1 the winners' rule 1 gives side 1 and the losers' rule 2
    // gives side 0. Rules 3 and 4 are opposites by the ball's half, and rules 8 and 9 by the
    // restart side. Rule 5 takes the restart side at period index 0 and the other side at index 1.
    struct Case {
        int rule;
        std::function<void()> setup;
        int side;
    } cases[] = {
        {1, [] { matchstate.result = 1; }, 1},
        {1, [] { matchclock.periodKind = PERIOD_SHOOTOUT; matchstate.flags |= MSF_SHOOTOUTFAVOURED; }, 1},
        {1, [] { matchsettings.matchtype = 3; }, 0},
        {2, [] { matchstate.result = 1; }, 0},
        {2, [] { matchstate.result = 2; }, 1},   // a draw reads as home
        {2, [] { matchstate.phase = PHASE_SHOOTOUT; }, 1},
        {3, [] { matchball.position.z = 500; }, 0},
        {3, [] { matchball.position.z = -500; }, 1},
        {3, [] { matchclock.periodKind = PERIOD_SHOOTOUT; matchstate.flags |= MSF_SHOOTOUTFAVOURED; }, 1},
        {4, [] { matchball.position.z = 500; }, 1},
        {4, [] { matchclock.periodKind = PERIOD_SHOOTOUT; }, 1},
        {5, [] { matchstate.restartTeam = 1; }, 1},
        {5, [] { matchstate.restartTeam = 1; matchclock.periodIndex = 1; }, 0},
        {5, [] { matchstate.restartTeam = 1; matchclock.periodIndex = 1; matchclock.periodKind = PERIOD_SHOOTOUT; }, 0},
        {6, [] { matchstate.restartTeam = 1; }, 0},
        {6, [] { matchclock.periodIndex = 1; }, 1},
        {7, [] { matchstate.restartTeam = 1; }, 0},
        {8, [] { matchstate.restartTeam = 1; }, 0},
        {9, [] { matchstate.restartTeam = 1; }, 1},
        {10, [] {}, 1},
        {11, [] {}, 0},
        {12, [] { matchstate.restartTeam = 1; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rule " << c.rule);
        SetUp();
        MkScene s = smallscene(192);
        s.blocks[0].rule = uint8_t(c.rule);
        // The copy gives the second team a block as well. The rule of block 0 settles the split
        // and block 1 goes to whichever team is left.
        s.blocks.push_back(s.blocks[0]);
        ASSERT_EQ(add(s), 2);
        c.setup();
        SCENE_startCutScene(20);
        SCENE_control();
        // No file or a broken one would leave the block table without meaning, so the test stops
        // here if the scene is not playing.
        ASSERT_EQ(scenestateword, SCENESTATE_PLAYING);
        EXPECT_EQ(scene.teamBlock[c.side], 0);
        EXPECT_EQ(scene.teamBlock[1 - c.side], 1);
    }
    // Period ends: the side ahead (home when level) plays block 0 by rule 5.
    for (int away = 0; away < 3; ++away) {
        SetUp();
        MkScene s = smallscene(80);
        s.blocks[0].rule = 5;
        ASSERT_EQ(add(s), 2);
        // Home has 1 goal and away has 0, 1 and 2 in turn, so away is ahead in the last round
        // alone and the level 1-1 counts as home.
        matchlog.score[0] = 1;
        matchlog.score[1] = away;
        SCENE_startCutScene(15);
        SCENE_control();
        EXPECT_EQ(scene.teamBlock[away > 1 ? 1 : 0], 0);
        // The file has one block, so the other team is marked with SCENE_NOBLOCK and its players
        // get no track.
        EXPECT_EQ(scene.teamBlock[away > 1 ? 0 : 1], SCENE_NOBLOCK);
    }
}

TEST_F(Play, TheHighlightedActorTakesTrackOne)
{
    MkScene s = smallscene(32);
    s.blocks[0].rule = 7;
    // A third track for place 2 shows that the exchange between the scorer and place 1 leaves the
    // other places alone.
    s.blocks[0].tracks.push_back({2, {mkscene_motion(0, M_STAND, 0)}});
    ASSERT_EQ(add(s), 2);
    SceneFile f{last(), (uint32_t)images.back()->size};
    const SceneTeamBlock* block = scene_teamblock(f, 0);
    // The scorer is player 0, who has a track of his own, so the highlight has to exchange two
    // tracks and not just hand one over.
    matchstate.scorer = player(0, 0);
    SCENE_startCutScene(13);
    SCENE_control();
    // An answer of 1 means the player has a track and -1 that he takes no part. The block covers
    // places 0 to 2, so player 3 is turned away.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(SCENE_actorTrack(player(0, i)), i < 3 ? 1 : -1);
    EXPECT_EQ(SCENE_actorTrack(player(1, 0)), -1);
    EXPECT_EQ(scene.actorTable[0].track, scene_actortrack(f, block, 1));
    // Player 1 gets track 0 in return for the track he gave up, so no track is left without an
    // actor.
    EXPECT_EQ(scene.actorTable[1].track, scene_actortrack(f, block, 0));
    EXPECT_EQ(scene.actorTable[2].track, scene_actortrack(f, block, 2));
    EXPECT_EQ(scene.directorSlot, 0);
    EXPECT_EQ(player(0, 0)->motion.pendingSpeed, FX_ONE);

    // A scorer no longer on the pitch highlights nobody: he would never ask
    // for his track and the frames would wait for him.
    matchstate.scorer = player(0, 9);
    // With 9 players the valid indices are 0 to 8, so player 9 is off the pitch.
    matchteams[0].playerCount = 9;
    SCENE_startCutScene(13);
    SCENE_control();
    EXPECT_EQ(scene.highlight, nullptr);
    // Frames 0 to 8 at four ticks each make 36, and one more tick takes the scene to idle, 37 in
    // all. Waiting for an absent actor would raise the number.
    EXPECT_EQ(playout(), 4 * (8 + 1) + 1);
    // The full team is restored so that the next part tests the own goal and nothing else.
    matchteams[0].playerCount = TEAM_PLAYERS;

    // An own goal highlights nobody.
    matchstate.scorer = player(0, 0);
    matchstate.ownGoalPlayer = player(0, 0);
    SCENE_startCutScene(13);
    SCENE_control();
    EXPECT_EQ(scene.highlight, nullptr);
    asktracks();
    EXPECT_EQ(scene.actorTable[0].track, scene_actortrack(f, block, 0));
}

TEST_F(Play, InAFoulSceneTheOffenderTakesTrackOneOfTheOtherBlock)
{
    MkScene s = smallscene(208);
    s.blocks[0].rule = 9;
    s.blocks.push_back(s.blocks[0]);
    ASSERT_EQ(add(s), 2);
    SceneFile list{last(), (uint32_t)images.back()->size};
    // The variant has the same content as the list file and differs in its id, 209, so a different
    // casting below can come from the kind of file alone.
    MkScene v = s;
    v.id = 208 + 1;
    ASSERT_EQ(add(v), 2);
    SceneFile variant{last(), (uint32_t)images.back()->size};
    foul(100, 100);
    SCENE_startCutScene(10);
    SCENE_control();
    // As long as the list has a file, it is preferred to the variant registered beside it.
    ASSERT_EQ(scene.file.header, list.header);
    asktracks();
    const SceneTeamBlock* other = scene_teamblock(list, 1);
    // Rows of the actor table are the team times 11 plus the player, so row 15 is the offender (1,
    // 4) and row 12 is the player he displaces, who is left without a track.
    EXPECT_EQ(scene.actorTable[11 + 4].track, scene_actortrack(list, other, 1));
    EXPECT_EQ(scene.actorTable[11 + 1].track, nullptr);
    EXPECT_EQ(scene.actorTable[11 + 0].track, scene_actortrack(list, other, 0));
    EXPECT_EQ(scene.actorTable[5].track, scene_actortrack(list, scene_teamblock(list, 0), 1));

    // A variant file of the group keeps the offender in his own place.
    playout();
    // A count of 1 makes the list look empty, which leaves the variant in slot 0 as the file to
    // play. Slot 1 itself is untouched.
    scenegroups[13].count = 1;
    SCENE_startCutScene(10);
    SCENE_control();
    ASSERT_EQ(scene.file.header, variant.header);
    asktracks();
    // The file has no track for place 4, so the offender stays out and player 1 keeps track 1.
    EXPECT_EQ(scene.actorTable[11 + 4].track, nullptr);
    EXPECT_EQ(scene.actorTable[11 + 1].track, scene_actortrack(variant, scene_teamblock(variant, 1), 1));
}

TEST_F(Play, ASkipEndsTheSceneEarly)
{
    // Ending at frame 40, the scene would run for about 164 ticks at four a frame, so after ten
    // ticks it can stop only because of the skip.
    ASSERT_EQ(add(smallscene(32, 40)), 2);
    matchstate.scorer = player(0, 9);
    SCENE_startCutScene(13);
    for (int i = 0; i < 10; ++i)
        tick();
    EXPECT_EQ(scenestateword, SCENESTATE_PLAYING);
    EXPECT_FALSE(SCENE_over());
    matchstate.flags |= MSF_SKIPWAITREQUEST;
    // The flag is merely the request; SCENE_skipwait accepts it, answers 1, and the scene ends on
    // a following tick.
    EXPECT_EQ(SCENE_skipwait(), 1);
    // The loop stops as soon as the scene is over, since a further tick would take it from ending
    // to idle before the state is checked.
    for (int i = 0; i < 5 && !SCENE_over(); ++i)
        tick();
    EXPECT_TRUE(SCENE_over());
    EXPECT_EQ(scenestateword, SCENESTATE_ENDING);
    EXPECT_EQ(ids(), (std::vector<int>{EVT_SCENECHOSEN, EVT_SCENESTART, EVT_SCENEEND}));
    // A skipped scene must release its actors like one that ran out, or they would stay in a scene
    // motion during play.
    EXPECT_EQ(seq_playing(&situationstate.refMotion), SCENE_STANDING);
    EXPECT_EQ(seq_playing(&player(1, 0)->motion), SCENE_STANDING);
    EXPECT_EQ(seq_playing(&player(1, 1)->motion), SCENE_STANDING);
    tick();
    EXPECT_TRUE(SCENE_idle());
}

TEST_F(Play, AFullMotionListTableStopsTheScene)
{
    ASSERT_EQ(add(smallscene(32)), 2);
    // The table of motion lists reports itself full, so the chosen scene cannot load its motions.
    scaffold_setlistsfull(true);
    SCENE_startCutScene(13);
    tick();
    EXPECT_EQ(scenestateword, SCENESTATE_ENDING);
    EXPECT_TRUE(SCENE_over()) << "the players in their scene states must not wait";
    // A definite -1 is needed here; an answer of 0 would keep the player asking.
    EXPECT_EQ(SCENE_actorTrack(player(0, 0)), -1);
    tick();
    EXPECT_TRUE(SCENE_idle());
    // The start and end events still come as a pair, so listeners see the same sequence as for a
    // scene that played.
    EXPECT_EQ(ids(), (std::vector<int>{EVT_SCENECHOSEN, EVT_SCENESTART, EVT_SCENEEND, EVT_SCENEIDLE}));
}

TEST_F(Play, AFrameBeyondTheLastAbortsAndReleasesEveryActor)
{
    // A last frame of -1 puts even frame 0 beyond the end, which forces the abort on the first
    // frame step.
    ASSERT_EQ(add(smallscene(32, -1)), 2);
    matchstate.scorer = player(0, 9);
    SCENE_startCutScene(13);
    tick();
    EXPECT_EQ(scenestateword, SCENESTATE_PLAYING);
    // One step of four ticks is a whole frame. The abort happens inside SCENE_step, without
    // waiting for the next SCENE_control.
    SCENE_step(4 * FX_ONE);
    EXPECT_EQ(scenestateword, SCENESTATE_ENDING);
    // The actor table is emptied so that no row keeps pointing at a player after the scene has let
    // him go.
    for (const SceneActor& a : scene.actorTable)
        EXPECT_EQ(a.player, nullptr);
    EXPECT_EQ(seq_playing(&player(1, 0)->motion), SCENE_STANDING);
    EXPECT_EQ(seq_playing(&player(1, 1)->motion), SCENE_STANDING);
    EXPECT_EQ(seq_playing(&situationstate.refMotion), SCENE_STANDING);
}

TEST_F(Play, TheRefereesTrackRestarts)
{
    // The answers are -1 when there is no referee track to restart, 0 when the scene is chosen but
    // not yet running, and 1 when the restart was done.
    EXPECT_EQ(SCENE_restartReferee(), -1);
    ASSERT_EQ(add(smallscene(32)), 2);
    SCENE_startCutScene(13);
    EXPECT_EQ(SCENE_restartReferee(), 0);
    SCENE_control();
    // A leftover turn is planted here so that the reset to 0 below can be seen.
    situationstate.refMotion.turnPerStep = 9;
    EXPECT_EQ(SCENE_restartReferee(), 1);
    EXPECT_EQ(situationstate.refMotion.turnPerStep, 0);
    EXPECT_EQ(situationstate.refMotion.pendingSpeed, FX_ONE);
    EXPECT_EQ(playson(&situationstate.refMotion).back().id, SCENE_STANDING);
    // The cursor returns to the first event, so the referee's whole track runs again from the next
    // frame.
    EXPECT_EQ(scene.refereeCursor, scene_refereetrack(scene.file)->first);
    playout();
    EXPECT_EQ(SCENE_restartReferee(), -1);

    // A scene without referee events has nothing to restart.
    SetUp();
    MkScene s = smallscene(32);
    // The track still exists in the file but holds no events, and that is answered like having no
    // scene.
    s.referee.events.clear();
    ASSERT_EQ(add(s), 2);
    SCENE_startCutScene(13);
    SCENE_control();
    EXPECT_EQ(SCENE_restartReferee(), -1);
}

TEST_F(Play, ActorEventsMoveTurnAndHandTheBall)
{
    MkScene s = smallscene(32);
    s.blocks[0].rule = 7;
    ASSERT_EQ(add(s), 2);
    SCENE_startCutScene(13);
    SCENE_control();
    // The player has to ask for his track first, since that is what fills row 1 of the actor table
    // used below.
    ASSERT_EQ(SCENE_actorTrack(player(0, 1)), 1);
    SceneActor* actor = &scene.actorTable[1];
    PlayerRecord* p = player(0, 1);
    // For events that carry a point, a is x and c is z, both in file coordinates before the signs
    // and the anchor are applied.
    auto event = [](uint16_t kind, int a, int b = 0, int c = 0, int duration = 0) {
        SceneEvent e{};
        e.kind = kind;
        e.a = int16_t(a);
        e.b = int16_t(b);
        e.c = int16_t(c);
        e.duration = int16_t(duration);
        return e;
    };
    // The signs are set by hand, so the results do not depend on how the scene itself was
    // mirrored.
    scene.xs = -1;
    scene.zs = 1;
    SceneEvent e = event(2, 45);
    SCENE_actorEvent(actor, &e);
    // 45 degrees are 45 * 1024 / 360 = 128 units. The sign comes from zs alone in this group, so
    // the turned x has no effect.
    EXPECT_EQ(p->motion.turnPerStep, 128);
    scene.zs = -1;
    e = event(2, 1);
    SCENE_actorEvent(actor, &e);
    EXPECT_EQ(p->motion.turnPerStep, -3);   // 2.84 rounds to 3, the sign kept
    // With xs and zs both -1 the product is 1, so the same event now turns by 3 instead of -3.
    scene.id = 96;   // groups 16, 96 and 176 turn by both signs
    SCENE_actorEvent(actor, &e);
    EXPECT_EQ(p->motion.turnPerStep, 3);
    scene.id = 32;
    // The speed is split in two: a holds the low 16 bits and b the high ones, giving 0x18000 or
    // 1.5. As a signed field a is negative here, so it must be widened without its sign.
    e = event(3, 0x8000, 1);
    SCENE_actorEvent(actor, &e);
    EXPECT_EQ(p->motion.pendingSpeed, 0x18000);
    e = event(22, 12);
    SCENE_actorEvent(actor, &e);
    EXPECT_EQ(p->motion.rootLift, 12);
    e = event(29, 3);
    SCENE_actorEvent(actor, &e);
    // The low bit of the value is what counts: 3 sets the flag and 2 clears it, and the flag that
    // marks a scene actor must survive both.
    EXPECT_EQ(p->motion.seqFlags & 1, 1);
    e = event(29, 2);
    SCENE_actorEvent(actor, &e);
    EXPECT_EQ(p->motion.seqFlags & 1, 0);
    EXPECT_NE(p->motion.seqFlags & SEQF_SCENEACTOR, 0);

    scene.anchor = {1000, 0, 2000};
    e = event(6, 10, 0, 20);
    SCENE_actorEvent(actor, &e);
    EXPECT_EQ(p->steer.x, 1000 - 10);
    EXPECT_EQ(p->steer.z, 2000 - 20);
    // Kind 4 sends the actor to a point: the head point changes while his position stays at the
    // place given by kind 6. Kind 5 below moves the position itself.
    e = event(4, 30, 0, 40, 5);
    SCENE_actorEvent(actor, &e);
    EXPECT_EQ(p->steer.headPoint.x, 1000 - 30);
    EXPECT_EQ(p->steer.headPoint.z, 2000 - 40);
    EXPECT_EQ(p->steer.x, 1000 - 10);
    e = event(5, 50, 0, 60);
    SCENE_actorEvent(actor, &e);
    EXPECT_EQ(p->steer.x, 1000 - 50);

    // The ball: given to the actor, who carries it, and taken away.
    e = event(23, 1);
    SCENE_actorEvent(actor, &e);
    // Handing over the ball sets the owner and the dribbler together, and taking it back clears
    // both when they are the same player.
    EXPECT_EQ(matchball.owner, p);
    EXPECT_EQ(matchball.dribbler, p);
    e = event(24, 0);
    SCENE_actorEvent(actor, &e);
    EXPECT_EQ(matchball.owner, nullptr);
    EXPECT_EQ(matchball.dribbler, nullptr);
    // Taken from an owner who does not carry it.
    e = event(23, 0);
    SCENE_actorEvent(actor, &e);
    // With another player as dribbler, taking the ball clears the owner and must leave the
    // dribbler, who is not this actor, as he is.
    matchball.dribbler = player(0, 7);
    e = event(24, 0);
    SCENE_actorEvent(actor, &e);
    EXPECT_EQ(matchball.owner, nullptr);
    EXPECT_EQ(matchball.dribbler, player(0, 7));
    // The referee cannot have the ball.
    e = event(23, 0);
    // A null actor stands for the referee. Giving him the ball is ignored, while a lift goes to
    // his own motion.
    SCENE_actorEvent(nullptr, &e);
    EXPECT_EQ(matchball.owner, nullptr);
    e = event(22, -7);
    SCENE_actorEvent(nullptr, &e);
    EXPECT_EQ(situationstate.refMotion.rootLift, -7);
}

TEST_F(Play, BallEventsPlaceAndKick)
{
    scene.xs = 1;
    scene.zs = -1;
    scene.anchor = {0, 0, 0};
    SceneEvent place{};
    place.kind = 4;
    place.a = 100;
    place.c = 200;
    SCENE_ballEvent(&place);
    EXPECT_EQ(matchball.position.x, 100);
    EXPECT_EQ(matchball.position.z, -200);
    // For the ball kind 4 is a placement, unlike the actors' walk, and it also stops the ball.
    EXPECT_EQ(matchball.velocity.x, 0);
    for (uint16_t kind : {31, 32}) {
        SCOPED_TRACE(kind);
        // The first kick leaves the ball moving, so it is placed again before the second kind is
        // tried.
        SCENE_ballEvent(&place);
        SceneEvent kick{};
        kick.kind = kind;
        kick.a = 100;
        // With zs at -1 the file's 1200 becomes -1200. The ball lies at -200, so the kick has to
        // go towards negative z.
        kick.c = 1200;
        kick.duration = 10;
        SCENE_ballEvent(&kick);
        EXPECT_LT(matchball.velocity.z, 0) << "kicked towards the mapped point";
    }
    // A kick without a duration leaves the ball where the ball's own limits say.
    SCENE_ballEvent(&place);
    SceneEvent zero{};
    zero.kind = 31;
    SCENE_ballEvent(&zero);
    EXPECT_EQ(matchball.position.x, 100);
}

TEST_F(Play, DirectorCuesCallTheAudio)
{
    // Several values share a cue, 17 with 1 and 29 with 26, and an empty string means that nothing
    // is called. 0x10001 must stay silent: cut down to 16 bits it would be taken for 1.
    struct Case {
        int32_t value;
        const char* heard;
    } cases[] = {{1, "01"},  {17, "01"}, {2, "02"},   {5, "05"},  {9, "09"},  {16, "16"},
                 {18, "18"}, {22, "22"}, {26, "26"},  {29, "26"}, {30, "foul"}, {3, ""},
                 {6, ""},    {23, ""},   {31, ""},    {-1, ""},   {0x10001, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        SetUp();
        MkScene s = smallscene(32);
        // The fixture's director events are replaced, so the value under test is the one source of
        // a cue.
        s.director = {mkscene_value(19, 0, c.value), mkscene_value(18, 0, 1)};
        ASSERT_EQ(add(s), 2);
        SCENE_startCutScene(13);
        playout();
        std::vector<std::string> want;
        if (*c.heard)
            want.push_back(c.heard);
        EXPECT_EQ(cues, want);
    }
    // Speech is committed while choosing when the clock allows it.
    SetUp();
    matchclock.periodFlags = PERF_TIMEUP;
    // No file is registered after the reset, so no scene plays and the speech call comes from the
    // choosing state.
    SCENE_startCutScene(13);
    playout();
    EXPECT_EQ(cues, (std::vector<std::string>{"speech"}));
    // And while ending only with cut scenes off.
    SetUp();
    matchsettings.optionbits = 0;
    matchclock.periodFlags = PERF_FULLTIME;
    // With cut scenes off a penalty goes straight to ending, so this path commits the speech
    // without passing through choosing.
    SCENE_startCutScene(6);
    playout();
    EXPECT_EQ(cues, (std::vector<std::string>{"speech"}));
}

TEST_F(Play, MirroringByGroup)
{
    // The anchor is given as factors of the limits, not as a position: 1 and -1 stand for the two
    // edges and 0 for the centre. In the openings an x of 2364 gives xs -1 and -2364 gives 1,
    // while a z of -500 leaves zs at 1 and -5000 turns it.
    struct Case {
        const char* what;
        int situation;
        uint32_t id;
        std::function<void()> setup;
        int xs, zs;
        PitchPoint anchor;
    } cases[] = {
        {"a goal at +z", 13, 32, [] { matchball.position.z = 2500; }, 1, 1, {0, 0, 0}},
        {"a goal at -z", 13, 32, [] { matchball.position.z = -2500; }, 1, -1, {0, 0, 0}},
        {"opening, reference along x", 12, 16, [] { pitchgeom.endPoint[0] = {2364, 0, -5000 / 10}; }, -1, 1,
         {0, 0, 0}},
        {"opening, reference along z", 12, 16, [] { pitchgeom.endPoint[0] = {2364, 0, -5000}; }, -1, -1, {0, 0, 0}},
        {"opening, reference at -x", 12, 16, [] { pitchgeom.endPoint[0] = {-2364, 0, 5000}; }, 1, 1, {0, 0, 0}},
        {"a foul far out is pulled in", 10, 208, [] { foul(3000, -4000); }, 1, 1, {1, 0, -1}},
        {"near miss: block 0 plays towards +z", 20, 192, [] { matchteams[0].end = 0; }, 1, -1, {0, 0, 0}},
        {"near miss: block 0 plays towards -z", 20, 192, [] { matchteams[0].end = 1; }, 1, 1, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        MkScene s = smallscene(c.id);
        // Rule 7 always gives block 0 to team 0 here, so the near miss cases can steer zs through
        // that team's end.
        s.blocks[0].rule = 7;
        ASSERT_EQ(add(s), 2);
        c.setup();
        SCENE_startCutScene(c.situation);
        SCENE_control();
        ASSERT_EQ(scenestateword, SCENESTATE_PLAYING);
        EXPECT_EQ(scene.xs, c.xs);
        EXPECT_EQ(scene.zs, c.zs);
        // Foul scenes hang on the spot, kept 576 inside the touch and goal lines.
        EXPECT_EQ(scene.anchor.x, c.anchor.x * (pitchgeom.halfWidth - 576));
        // The foul at z -4000 is expected at the limit itself, -(halfLength - 576); for the other
        // groups the factor 0 puts the anchor at the centre.
        EXPECT_EQ(scene.anchor.z, c.anchor.z * (pitchgeom.halfLength - 576));
    }
}

TEST_F(Play, TieDecisions)
{
    // decided is the answer of SCENE_checkDecided. result is 1 for the winners' scene and 0 for
    // the losers', and side is the team it is about. They are independent: a friendly decides
    // nothing and still has a result and a side.
    struct Case {
        const char* what;
        std::function<void()> setup;
        int decided, result, side;
    } cases[] = {
        {"no human team", [] { matchsettings.matchtype = 4; matchsettings.drawrule = 1; }, 0, 0, 1},
        {"a friendly", [] { matchteams[0].humanCount = 1; }, 0, 1, 0},
        {"league: last match of the home side", [] {
             matchteams[0].humanCount = 1;
             matchsettings.matchtype = 5;
             matchsettings.compfamily = 2;
             matchteamsetup[0].decidingFlags = DECIDE_LASTLEAGUEMATCH | DECIDE_TITLEWIN;
         },
         1, 1, 0},
        {"league: the away side's title on a draw", [] {
             matchteams[1].humanCount = 1;
             matchsettings.matchtype = 5;
             matchsettings.compfamily = 2;
             matchteamsetup[1].decidingFlags = DECIDE_LASTLEAGUEMATCH | DECIDE_TITLEDRAW;
         },
         1, 1, 1},
        {"league: the away side loses its last match", [] {
             matchteams[1].humanCount = 1;
             matchsettings.matchtype = 5;
             matchsettings.compfamily = 2;
             // Home wins 1-0 here, so the human away side has lost its last match: decided, with
             // the losers' scene for side 1.
             matchstate.result = 0;
             matchlog.score[0] = 1;
             matchteamsetup[1].decidingFlags = DECIDE_LASTLEAGUEMATCH | DECIDE_TITLEWIN;
         },
         1, 0, 1},
        {"cup final won by the human home side", [] {
             matchteams[0].humanCount = 1;
             matchsettings.matchtype = 5;
             matchsettings.compfamily = 3;
             matchsettings.drawrule = 1;
             matchsettings.stagevalue = 8;
             matchlog.score[0] = 2;
         },
         1, 1, 0},
        {"cup tie without a winner to find", [] {
             matchteams[0].humanCount = 1;
             matchsettings.matchtype = 5;
             matchsettings.compfamily = 3;
             // This differs from the final above in the draw rule and the score, and without them
             // the tie counts as undecided.
             matchsettings.stagevalue = 8;
         },
         0, 0, 0},
        {"an early round", [] {
             matchteams[0].humanCount = 1;
             matchsettings.matchtype = 4;
             matchsettings.drawrule = 1;
             // Stage 5 is too early to decide anything, while the same settings at stage 7 can in
             // the cases that follow.
             matchsettings.stagevalue = 5;
         },
         0, 1, 0},
        {"a late round lost by the only human side", [] {
             matchteams[1].humanCount = 1;
             matchsettings.matchtype = 4;
             matchsettings.drawrule = 1;
             matchsettings.stagevalue = 7;
             // A knocked out human side counts as decided. In the next case, where that side wins
             // the same round, the tie stays open because it plays on.
             matchstate.result = 0;
         },
         1, 0, 1},
        {"a late round won by the only human side", [] {
             matchteams[1].humanCount = 1;
             matchsettings.matchtype = 4;
             matchsettings.drawrule = 1;
             matchsettings.stagevalue = 7;
             matchstate.result = 1;
         },
         0, 1, 1},
        {"the override picks the winners' scene for home", [] {
             matchteams[1].humanCount = 1;
             matchsettings.matchtype = 4;
             matchsettings.drawrule = 1;
             matchsettings.stagevalue = 7;
             matchstate.result = 1;
             // Without the override this setup would give side 1, as the case above shows; the
             // value 5 turns it to home.
             matchsettings.decideoverride = 1;
             matchsettings.decidevalue = 5;
         },
         0, 1, 0},
        {"the override with no value: the losers' scene", [] {
             matchteams[0].humanCount = 1;
             matchstate.result = 0;
             matchsettings.decideoverride = 1;
         },
         0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // As match preparation leaves a cup tie: a win decides, a draw never.
        for (int t = 0; t < 2; ++t)
            matchteamviews[t].drawThreshold = matchteamviews[t].trailThreshold = 0xFFFFFFFFu;
        // The case's own setup runs after the thresholds are filled in, so a case could still
        // replace them.
        c.setup();
        EXPECT_EQ(SCENE_checkDecided(), c.decided);
        EXPECT_EQ(SCENE_decidedSide(), c.result);
        // The side is read from the scene after both calls, since it is left there as a by-product
        // and not returned.
        EXPECT_EQ(scene.decidedSide, c.side);
    }
}

}  // namespace

// The motion and sequence writers' file output is not used here (they are
// built in memory).
bool mkdata_write(const std::string&, const std::vector<uint8_t>&) { return false; }
