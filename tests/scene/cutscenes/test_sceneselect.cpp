// Choosing scenes: the context word of a match, group codes to selection
// masks (with the simulation generator's draws counted), and the lists the
// match session and the player are given.
#include <functional>

#include "scenefixture.h"

namespace {

using namespace scenetest;

// Draws of rnd_match made by `f`.
int draws(const std::function<void()>& f)
{
    // The count comes from replaying: the state is saved before and after `f`, then the generator
    // is wound back and stepped until it reaches the later state. `f` itself needs no hook.
    RandomState before = rndmatch;
    f();
    RandomState after = rndmatch;
    rndmatch = before;
    int n = 0;
    // The whole state is compared byte for byte, so one equal output value cannot end the count
    // early. The cap of 64 ends the loop if stepping never meets the saved state, so a result of
    // 64 means "64 or more, or not reached".
    while (memcmp(&rndmatch, &after, sizeof after) != 0 && n < 64) {
        rnd_match();
        ++n;
    }
    // The generator is left where `f` put it, so a caller's next draw follows on as if nothing had
    // been counted.
    rndmatch = after;
    return n;
}

struct Select : SceneTest {
    void goals(int home, int away)
    {
        matchlog.score[0] = home;
        matchlog.score[1] = away;
    }
};

TEST_F(Select, TheContextWordOfAMatch)
{
    // Each expected word is written as kind | stage | pitch direction. In the third row type 4
    // gives 256, stage 8 gives 0x2000, and a reference point longer along z (5000 against 2364)
    // gives 2. Equal lengths, as in the 3000/3000 rows, give 4.
    struct Case {
        int32_t type, family, cup, stage;
        PitchPoint ref;
        uint32_t context;
    } cases[] = {
        {0, 0, 0, 0, {2364, 0, 0}, 8 | 0x8000 | 4},
        {3, 0, 0, 1, {0, 0, 5000}, 8 | 0x4000 | 2},
        {4, 0, 0, 8, {-2364, 0, 5000}, 256 | 0x2000 | 2},
        {5, 0, 0, 4, {2364, 0, -5000}, 64 | 0x8000 | 2},
        {5, 1, 0, 0, {2364, 0, 0}, 32 | 0x8000 | 4},
        {5, 2, 0, 0, {2364, 0, 0}, 128 | 0x8000 | 4},
        {5, 3, 0, 8, {2364, 0, 0}, 0x1200 | 0x2000 | 4},
        {5, 3, 1, 8, {2364, 0, 0}, 0x600 | 0x2000 | 4},
        {5, 3, 3, 8, {2364, 0, 0}, 0xA00 | 0x2000 | 4},
        {5, 3, 7, 8, {2364, 0, 0}, 0x200 | 0x2000 | 4},
        {5, 9, 0, 0, {2364, 0, 0}, 0x8000 | 4},
        {6, 0, 0, 0, {3000, 0, 3000}, 16 | 0x8000 | 4},
        {7, 0, 0, 0, {3000, 0, 3000}, 0x8000 | 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " family " << c.family << " cup " << c.cup);
        // The context word is kept once built, so each row needs a fresh start or it would read
        // the word of the row before.
        SCENE_init();
        matchsettings.matchtype = c.type;
        matchsettings.compfamily = c.family;
        matchsettings.cup = c.cup;
        matchsettings.stagevalue = c.stage;
        pitchgeom.endPoint[0] = c.ref;
        EXPECT_EQ(SCENE_matchContext(), c.context);
        // Built once a match.
        matchsettings.matchtype = 4;
        // Type 4 would now give kind 256, as its own row shows, yet the first row must still read
        // 8: the second call returns the kept word.
        EXPECT_EQ(SCENE_matchContext(), c.context);
    }
}

TEST_F(Select, GroupCodesGiveTheirMasks)
{
    // The setup runs on a freshly set up fixture just before the selection. The last four rows are
    // codes without a group and must leave an empty mask, 17 among them though it lies next to the
    // valid 16.
    struct Case {
        int code;
        std::function<void()> setup;
        uint32_t mask;
        int draws;
    } cases[] = {
        {-3, [] {}, 0xFFFFF, 0},
        {15, [] {}, 0x100000, 0},
        {16, [] {}, 1, 0},
        {16, [] { matchsettings.matchtype = 4; }, 2, 0},
        {32, [] {}, 0x22000, 0},
        {32, [] { matchstate.scorer = player(0, 9); matchlog.score[0] = 1; matchlog.score[1] = 5; }, 0x32000, 0},
        {32, [] { matchstate.scorer = player(0, 9); matchlog.score[0] = 2; matchlog.score[1] = 4; }, 0x22000, 0},
        {32, [] { matchstate.scorer = player(1, 9); matchlog.score[0] = 0; matchlog.score[1] = 3; }, 0x22000, 0},
        {32, [] { matchstate.scorer = player(1, 9); matchlog.score[0] = 0; matchlog.score[1] = 4; }, 0x42000, 0},
        {32, [] { matchstate.scorer = player(1, 9); matchlog.score[0] = 1; matchlog.score[1] = 6; }, 0x42000, 0},
        // An own goal counts from the other side: the scorer's team trails by 5.
        {32, [] {
             // A plain goal by side 0 at 1-5 gives 0x32000, the mask of a scorer far behind. With
             // the own goal set, side 1 is credited and leads by 5, so the mask is the big lead's
             // 0x42000.
             matchstate.scorer = matchstate.ownGoalPlayer = player(0, 3);
             matchlog.score[0] = 0;
             matchlog.score[1] = 5;
         },
         0x42000, 0},
        {48, [] {}, 0x60, 0},
        {64, [] {}, 0x120, 0},
        {80, [] {}, 0x90, 0},
        {80, [] { matchlog.score[0] = 1; }, 0x50, 0},
        {80, [] { matchclock.periodKind = PERIOD_SHOOTOUT; }, 0x50, 0},
        {96, [] {}, 0x88, 0},
        {96, [] { matchlog.score[1] = 2; }, 0x48, 0},
        {112, [] {}, 0x14000, 0},
        {128, [] {}, 0x18000, 0},
        {144, [] {}, 0x44000, 0},
        {160, [] {}, 0x48000, 0},
        {176, [] {}, 4, 0},
        {192, [] {}, 0x800, 0},
        {208, [] {}, 0x10400, 0},
        {224, [] {}, 0x20400, 0},
        {240, [] {}, 0x40400, 0},
        {256, [] {}, 0x1040, 0},
        {272, [] {}, 0x210, 0},
        {288, [] {}, 0x1100, 0},
        {0, [] {}, 0, 0},
        {-1, [] {}, 0, 0},
        {17, [] {}, 0, 0},
        {304, [] {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code);
        // Googletest runs SetUp once a test, not once a row. It is called by hand so that a scorer
        // or score set by one row does not reach the next.
        SetUp();
        c.setup();
        // Only -3 returns 1. Codes without a group return 0 just as the valid ones do, so the mask
        // alone tells those apart.
        int n = draws([&] { EXPECT_EQ(SCENE_selectGroup(c.code), c.code == -3 ? 1 : 0); });
        EXPECT_EQ(scene.mask, c.mask);
        EXPECT_EQ(n, c.draws);
    }
}

TEST_F(Select, ARunawayLeadCelebratesOneTimeInFour)
{
    matchstate.scorer = player(0, 9);
    // Side 0 scored and leads by 7, far enough for the choice to depend on a draw. The leads of 4
    // and 5 in the table above draw nothing.
    goals(8, 1);
    rnd_seed(23);
    int runaway = 0;
    for (int i = 0; i < 400; ++i) {
        // The coming draw is read ahead and put back, so the selection makes the same draw and its
        // mask can be foretold from r. The low two bits decide: r = 8 gives 0x82000, r = 9 gives
        // 0x42000.
        RandomState before = rndmatch;
        int32_t r = rnd_match();
        rndmatch = before;
        EXPECT_EQ(draws([] { SCENE_selectGroup(32); }), 1);
        uint32_t want = (r & 3) == 0 ? 0x2000u | 0x80000u : 0x42000u;
        EXPECT_EQ(scene.mask, want);
        runaway += scene.mask == (0x2000u | 0x80000u);
    }
    // A quarter of 400 is 100, and the bounds leave 40 either way. The seed is fixed, so the count
    // is the same on every run.
    EXPECT_GT(runaway, 60);
    EXPECT_LT(runaway, 140);
}

TEST_F(Select, TheSessionsListsAndTheChosenEntry)
{
    // The fourth entry allows no stage bit (0xE000), so the all-matching list leaves it out and
    // holds three of the four.
    std::vector<uint8_t> table = mkscene_table({
        {"a.scn", 0x400, 0x10000, MKSCENE_ANYCONTEXT, MKSCENE_ANYEXTRA, "FOUL"},
        {"b.scn", 0x400, 0x10000, MKSCENE_ANYCONTEXT, MKSCENE_ANYEXTRA, "FOUL"},
        {"c.scn", 0x2000, 0x20000, MKSCENE_ANYCONTEXT, MKSCENE_ANYEXTRA, "GOAL"},
        {"d.scn", 0x2000, 0x20000, MKSCENE_ANYCONTEXT & ~0xE000u, MKSCENE_ANYEXTRA, "GOAL"},
    });
    ASSERT_EQ(SCTABLE_set(table.data(), table.size()), 4);
    // A value that no call here gives, so the 0 checked below must have been written by the call.
    int32_t code = -9;
    const SceneList* all = SCENE_chooseFiles(&code, -3);
    ASSERT_EQ(all->count, 3);
    EXPECT_STREQ(all->entries[2]->name, "c.scn");
    EXPECT_STREQ(all->tags[2], "GOAL");
    EXPECT_EQ(code, 0);
    // -3 is not remembered, nothing chosen.
    EXPECT_EQ(SCENE_chooseFiles(&code, -2)->count, 0);

    // Code 208 has the mask 0x10400, which fits the two FOUL entries, and the single draw picks
    // between them.
    int n = draws([&] { SCENE_chooseFiles(&code, 208); });
    EXPECT_EQ(n, 1);
    // -4 gives back the list of the last query and -2 the entry chosen from it. Neither counts as
    // a new query: the code still reads 208 after both.
    const SceneList* last = SCENE_chooseFiles(&code, -4);
    ASSERT_EQ(last->count, 2);
    const SceneList* chosen = SCENE_chooseFiles(&code, -2);
    ASSERT_EQ(chosen->count, 1);
    EXPECT_TRUE(chosen->entries[0] == last->entries[0] || chosen->entries[0] == last->entries[1]);
    EXPECT_EQ(code, 208);
    // A query with nothing listed chooses nothing and draws nothing.
    EXPECT_EQ(draws([&] { SCENE_chooseFiles(&code, 112); }), 0);
    EXPECT_EQ(SCENE_chooseFiles(&code, -2)->count, 0);
    EXPECT_EQ(code, 112);

    // A new match empties the table: no draw, no list.
    SCENE_init();
    EXPECT_EQ(sctable.count, 0);
    EXPECT_EQ(draws([&] { SCENE_chooseFiles(&code, 208); }), 0);
    EXPECT_EQ(SCENE_chooseFiles(&code, -4)->count, 0);
}

}  // namespace
