// The controller screen: usable rows, joining and leaving a side with left
// and right, full sides, practice, re-entry in and out of a match, what
// confirming writes into the input layer, the user panel's answers and the
// linked handshake.
#include <memory>
#include <set>

#include "Frontend/fecontrollers.h"
#include "Frontend/screens/fesc69.h"
#include "database/profile.h"
#include "database/season.h"
#include "database/tourn.h"
#include "fetest.h"
#include "system/ctrl.h"
#include "system/inputsvc.h"
#include "system/pad.h"
#include "system/sessionsvc.h"

using namespace fetest;

namespace {

// ---- The table's rules ----

TEST(ControllerRows, UsableRowsAndMachineLimits)
{
    // Practice wins over everything: one row, even with three joysticks or a link. Without
    // practice a link gives four rows whatever the joysticks. On one unlinked machine the rows are
    // the joysticks plus one for the keyboard, capped at four, so 1 gives 2, 3 gives 4 and 7 still
    // gives 4.
    struct Case {
        int practice, linked, joysticks, rows;
    } cases[] = {{1, 0, 3, 1}, {1, 1, 0, 1}, {0, 1, 0, 4}, {0, 0, 0, 1}, {0, 0, 1, 2}, {0, 0, 3, 4}, {0, 0, 7, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(SC69_usableRows(c.practice, c.linked, c.joysticks), c.rows)
            << c.practice << " " << c.linked << " " << c.joysticks;
    // The argument 0 allows four pads of one machine on the screen, 1 allows two. The limit is
    // applied by SC69_place, not by the table itself.
    EXPECT_EQ(SC69_machineLimit(0), 4);
    EXPECT_EQ(SC69_machineLimit(1), 2);
}

// Pad numbers come from other machines and from stored rows, so the lookups must answer null, and
// placing must answer -1, for a number out of range instead of indexing with it.
TEST(ControllerRows, PadsAndRowsAreReachedOnlyThroughCheckedNumbers)
{
    ControllerTable t;
    SC69_buildTable(&t);
    // Pads lie flat in the table, four to a machine: machine 3, pad 3 is 3 * 4 + 3 = 15, the last
    // one. The record's slot holds the same number.
    EXPECT_EQ(SC69_padRecord(&t, 3, 3), &t.pads[15]);
    EXPECT_EQ(SC69_padRecord(&t, 3, 3)->slot, 15u);
    // Machine and pad have to be checked one by one. Machine 0 with pad 4 would give the flat
    // index 4, which exists but belongs to machine 1, so a check of the product alone would let it
    // through.
    for (auto [m, p] : {std::pair{4, 0}, {-1, 0}, {0, 4}, {0, -1}, {200, 1}})
        EXPECT_EQ(SC69_padRecord(&t, m, p), nullptr) << m << " " << p;
    EXPECT_EQ(SC69_row(&t, 4), nullptr);
    EXPECT_EQ(SC69_rowPad(&t, 0), nullptr) << "a free row";
    // Written straight into the row, past the placing rules, to show that the lookup checks the
    // stored index again before it uses it.
    t.rows[0].pad = 99;
    EXPECT_EQ(SC69_rowPad(&t, 0), nullptr) << "a bad pad index";
    Sc69Rules r{};
    r.usableRows = 4;
    r.machineLimit = 4;
    // 16 is one past the last pad, 15. The rules leave rows and machine places free, so the
    // refusal can come from the pad number alone.
    EXPECT_EQ(SC69_place(&t, r, 16), -1);
    EXPECT_EQ(SC69_place(&t, r, -1), -1);
}

// Runs the table's rules without a screen: a test places pads, moves rows and reads the table t
// directly. The rules r start at their widest, with four rows and four pads a machine, and a test
// narrows them where it needs a refusal.
struct Table : ::testing::Test {
    ControllerTable t{};
    Sc69Rules r{};
    void SetUp() override
    {
        SC69_resetTables();
        SC69_buildTable(&t);
        r.usableRows = 4;
        r.machineLimit = 4;
        r.gameMode = GAMEMODE_FRIENDLY;
        // The profiles are global and outlive a test. Blank ones are not in use, so a test that
        // needs a user has to mark its profile itself.
        for (int n = 0; n < PROFILE_USERS; n++)
            *FE_getUserProfile(0, n) = UserProfile{};
    }
};

// A side has two places. A third pad sent there gets the answer 0 and its row and the side's count
// stay as they were.
TEST_F(Table, AThirdPadTowardAFullSideStaysInTheMiddle)
{
    // SC69_place answers the row it used. On an empty table pads 0, 1 and 2 get rows 0, 1 and 2,
    // which is why the lines below can use one number for both.
    for (int pad = 0; pad < 3; pad++)
        EXPECT_EQ(SC69_place(&t, r, pad), pad);
    EXPECT_EQ(SC69_moveToSide(&t, r, 0, SC69_SIDEHOME), 1);
    EXPECT_EQ(SC69_moveToSide(&t, r, 1, SC69_SIDEHOME), 1);
    EXPECT_EQ(t.rows[0].position, SC69_HOME1);
    EXPECT_EQ(t.rows[1].position, SC69_HOME2);
    EXPECT_EQ(SC69_moveToSide(&t, r, 2, SC69_SIDEHOME), 0);
    EXPECT_EQ(t.rows[2].position, SC69_MIDDLE);
    EXPECT_EQ(t.homeCount, 2u);
    // The first place freed goes to the next pad.
    SC69_moveToMiddle(&t, r, 0);
    // Row 1 still holds the second home place, so row 2 gets the first one, which row 0 gave up.
    // Places are not shifted when somebody leaves.
    EXPECT_EQ(SC69_moveToSide(&t, r, 2, SC69_SIDEHOME), 1);
    EXPECT_EQ(t.rows[2].position, SC69_HOME1);
}

// A left row remembers its last pad. A returning pad gets its old row back, and a new pad takes a
// row without such a memory first, so that people keep their rows when they leave and return.
TEST_F(Table, PlacingPrefersTheRememberedRowThenRowsNoPadLeft)
{
    EXPECT_EQ(SC69_place(&t, r, 5), 0);
    SC69_leaveRow(&t, 0);
    EXPECT_EQ(t.rows[0].lastPad, 5);
    EXPECT_EQ(SC69_place(&t, r, 6), 1) << "row 0 was left by another pad";
    EXPECT_EQ(SC69_place(&t, r, 5), 0) << "its own row again";
    // Pads 5, 6 and 7 all belong to machine 1 (5 / 4 = 1, 7 / 4 = 1). With two of them placed, a
    // limit of two refuses pad 7, while pad 0 of machine 0 still finds row 2.
    r.machineLimit = 2;
    EXPECT_EQ(SC69_place(&t, r, 7), -1) << "machine 1 holds two already";
    EXPECT_EQ(SC69_place(&t, r, 0), 2);
    // Row 3 is empty but now lies outside the usable rows. Machine 0 has one pad of its two
    // placed, so it is the rows and not the machine limit that refuse pad 1.
    r.usableRows = 3;
    EXPECT_EQ(SC69_place(&t, r, 1), -1) << "no usable row is free";
    EXPECT_EQ(t.total, 3u);
}

// A user belongs to a pad that is alone on its side. When a partner joins, the user moves to
// savedUser and user becomes 0; when the partner goes, it is put back and savedUser is cleared.
TEST_F(Table, ASecondPadOnASideTakesTheFreePlaceAndThePartnersUserWaits)
{
    // User numbers are one more than the profile's index, 0 meaning none: user 2, given to row 0
    // below, is profile 1.
    FE_getUserProfile(0, 1)->inUse = 1;
    SC69_place(&t, r, 0);
    SC69_place(&t, r, 1);
    SC69_moveToSide(&t, r, 0, SC69_SIDEAWAY);
    t.rows[0].user = 2;
    // Moved to the second place by hand, so that the first is the free one. The joining pad must
    // then look for the empty place and not simply take the one after its partner.
    t.rows[0].position = SC69_AWAY2;
    SC69_moveToSide(&t, r, 1, SC69_SIDEAWAY);
    EXPECT_EQ(t.rows[1].position, SC69_AWAY1);
    EXPECT_EQ(t.rows[0].user, 0) << "saved while it shares the side";
    EXPECT_EQ(t.rows[0].savedUser, 2);
    SC69_moveToMiddle(&t, r, 1);
    EXPECT_EQ(t.rows[0].user, 2) << "alone again: its user back";
    EXPECT_EQ(t.rows[0].savedUser, 0);
    EXPECT_EQ(t.awayCount, 1u);
}

// Goes through the conditions one at a time, changing a single thing before each check, so that a
// refusal can have one cause.
TEST_F(Table, AUserIsFreeOnlyWhenInUseAloneOnItsSideAndNotTaken)
{
    SC69_place(&t, r, 0);
    SC69_place(&t, r, 1);
    SC69_moveToSide(&t, r, 0, SC69_SIDEHOME);
    // User 0 stands for no profile, so it can be had although no profile is in use yet.
    EXPECT_EQ(SC69_userFree(&t, 0, 0), 1);
    EXPECT_EQ(SC69_userFree(&t, 0, 1), 0) << "profile 0 not in use";
    FE_getUserProfile(0, 0)->inUse = 1;
    EXPECT_EQ(SC69_userFree(&t, 0, 1), 1);
    EXPECT_EQ(SC69_userFree(&t, 0, 5), 0);
    SC69_moveToSide(&t, r, 1, SC69_SIDEAWAY);
    t.rows[1].user = 1;
    EXPECT_EQ(SC69_userFree(&t, 0, 1), 0) << "another row plays as that user";
    // Row 1 gives the user back before it joins the home side. Otherwise the last check could be
    // refused because the user is taken and would prove nothing about the partner.
    t.rows[1].user = 0;
    SC69_moveToMiddle(&t, r, 1);
    SC69_moveToSide(&t, r, 1, SC69_SIDEHOME);
    EXPECT_EQ(SC69_userFree(&t, 0, 1), 0) << "a partner on the side";
}

TEST_F(Table, ApplyingWritesTeamsLocalSidesIconsAndTheSideMap)
{
    // SC69_apply writes into the input layer's global state. It is cleared here so that the slots
    // read below hold what this test applied, and again at the end for the tests that follow.
    CTRL_reset();
    // Decides which slots count as local. With machine 1 the local pads 0 and 1 are slots 4 and 5,
    // so localside[0] follows pad 4, and the away pad 9 of machine 2 does not appear there.
    r.thisMachine = 1;
    SC69_place(&t, r, 4);   // machine 1 pad 0
    SC69_place(&t, r, 9);   // machine 2 pad 1
    SC69_place(&t, r, 5);   // machine 1 pad 1, stays in the middle
    SC69_moveToSide(&t, r, 0, SC69_SIDEHOME);
    SC69_moveToSide(&t, r, 1, SC69_SIDEAWAY);
    t.rows[1].user = 3;
    SC69_apply(&t, r);
    EXPECT_EQ(CTRL_getteam(4), TEAM_HOME);
    EXPECT_EQ(CTRL_getteam(9), TEAM_AWAY);
    EXPECT_EQ(CTRL_getteam(5), TEAM_NONE);
    EXPECT_EQ(CTRL_getteam(0), TEAM_NONE);
    // The icon is the number of the pad's row: pad 9 sits in row 1 and pad 5 in row 2, middle or
    // not. A pad without a row reads 0.
    EXPECT_EQ(CTRL_getpadicon(9), 1);
    EXPECT_EQ(CTRL_getpadicon(5), 2);
    EXPECT_EQ(CTRL_getpadicon(0), 0);
    EXPECT_EQ(ctrlslots.localside[0], TEAM_HOME) << "this machine's pads";
    EXPECT_EQ(ctrlslots.localside[1], TEAM_NONE);
    EXPECT_EQ(SC69_rowSide(0), 0);
    EXPECT_EQ(SC69_rowSide(1), 1);
    EXPECT_EQ(SC69_rowSide(2), -1);
    // The side map goes by side and holds the profile's index, with -1 for no user. The home row
    // has user 0, giving -1; the away row has user 3, giving 3 - 1 = 2.
    EXPECT_EQ(FE_getSideMap(0), -1);
    EXPECT_EQ(FE_getSideMap(1), 2);
    CTRL_reset();
}

// In a competition a row that reaches a side is given the user who owns that side's team, and
// loses it in the middle. In a friendly no user is given.
TEST_F(Table, InACompetitionASidesDefaultUserIsTheOnePlayingItsTeam)
{
    auto c = std::make_unique<Competition>();
    c->body.userCount = 1;
    c->body.userTeams[0] = 7;
    FE_setCompetitionSlot(0, c.get());
    FE_selectCompetition(0);
    // The season's users are global, so the old value is kept and put back at the end.
    const SeasonUsers keep = seasonusers;
    // One user, with team 7 and profile 2. Seen from a row that is user 2 + 1 = 3.
    seasonusers = SeasonUsers{1, {7}, {2}};
    FE_getUserProfile(0, 2)->inUse = 1;
    r.gameMode = GAMEMODE_SEASON;
    // Index 0 is the home team and 1 the away team. Team 7 plays at home, so the row going away
    // finds no user for team 3 and the one going home finds user 3.
    r.teams[0] = 7;
    r.teams[1] = 3;
    SC69_place(&t, r, 0);
    SC69_place(&t, r, 1);
    SC69_moveToSide(&t, r, 0, SC69_SIDEAWAY);
    EXPECT_EQ(t.rows[0].user, 0) << "the away team is no user's";
    SC69_moveToSide(&t, r, 1, SC69_SIDEHOME);
    EXPECT_EQ(t.rows[1].user, 3);
    SC69_moveToMiddle(&t, r, 1);
    EXPECT_EQ(t.rows[1].user, 0) << "none in the middle";
    r.gameMode = GAMEMODE_FRIENDLY;
    SC69_moveToSide(&t, r, 1, SC69_SIDEHOME);
    EXPECT_EQ(t.rows[1].user, 0) << "a friendly gives none";
    seasonusers = keep;
    // The slot holds a bare pointer to the competition that c owns, so it is emptied before c is
    // destroyed at the end of the test. The checks above are EXPECTs, which carry on after a
    // failure, so these lines are still reached.
    FE_setCompetitionSlot(0, nullptr);
    FE_selectCompetition(0);
}

// During a match the rules point to the table as it was applied. A row that returns to the side it
// holds there gets that table's user back; on the other side it starts with none.
TEST_F(Table, InAMatchARowBackOnItsSideKeepsItsUser)
{
    ControllerTable before;
    SC69_buildTable(&before);
    SC69_place(&before, r, 0);
    SC69_moveToSide(&before, r, 0, SC69_SIDEHOME);
    before.rows[0].user = 2;
    r.inMatch = 1;
    r.persistent = &before;
    // The destination comes first. The working table starts as a copy, while the persistent one
    // stays untouched by the moves that follow and serves for comparison.
    SC69_copyTable(&t, &before);
    SC69_moveToMiddle(&t, r, 0);
    SC69_moveToSide(&t, r, 0, SC69_SIDEHOME);
    EXPECT_EQ(t.rows[0].user, 2);
    SC69_moveToMiddle(&t, r, 0);
    SC69_moveToSide(&t, r, 0, SC69_SIDEAWAY);
    EXPECT_EQ(t.rows[0].user, 0) << "another side";
}

TEST_F(Table, TheCopiesExchangeEverythingButTheInitialisedFlag)
{
    SC69_place(&t, r, 3);
    SC69_moveToSide(&t, r, 0, SC69_SIDEAWAY);
    // Starts zeroed, so its flag could become non-zero only through the copy.
    ControllerTable other{};
    SC69_copyTable(&other, &t);
    EXPECT_EQ(other.initialised, 0u);
    EXPECT_EQ(other.rows[0].pad, 3);
    EXPECT_EQ(other.awayCount, 1u);
    // Compares raw bytes from the start of the table, padding included. What is exchanged is that
    // leading run of SC69_COPYBYTES bytes, so the place of a field in the struct matters to the
    // copy.
    EXPECT_EQ(memcmp(&other, &t, SC69_COPYBYTES), 0);
}

// ---- The screen ----

// The pads as the input layer gives them: slot -> raw pad word.
std::map<int, uint32_t> held;
// A slot without an entry reads as no button pressed. It is looked up with find, since the index
// operator would add an entry for every slot the screen reads.
uint32_t readslot(int slot)
{
    auto it = held.find(slot);
    return it == held.end() ? 0 : it->second;
}

// Read by the inmatch service each time it is called, so a test can enter a match halfway through
// by setting it.
int inmatch;
std::vector<std::pair<int, std::string>> commands;

// Runs the real SC69 handler over a layout made up here. A test puts pad words into held, runs
// frames, and then looks at the working table, the screen's objects and the screen that is
// current.
struct Controllers : FrontEnd {
    void SetUp() override
    {
        FrontEnd::SetUp();
        SC69_resetTables();
        SC69_userPanel = nullptr;   // the front end's binding may have set it in an earlier test
        held.clear();
        inmatch = 0;
        commands.clear();
        // Clears services that an earlier test may have replaced. What a test needs beyond inmatch
        // it sets itself.
        inputservices = InputServices{};
        inputservices.inmatch = [] { return inmatch; };
        FE_setSlotReader(readslot);
        FE_setGameMode(GAMEMODE_FRIENDLY);
        CTRL_reset();
        std::vector<std::string> lines;
        // Appends one object in the layout's text form. Position and size are the same for all,
        // because the tests look at text, shape and visibility and not at where things lie.
        auto add = [&lines](const std::string& name, int type) {
            lines.insert(lines.end(), {"[object]", "objecttype = " + std::to_string(type), "objectname = " + name,
                                       "xposition = 10", "yposition = 10", "width = 8", "height = 8"});
        };
        add("BB00", 4);
        add("GO00", 4);
        // One object of each kind per row, numbered from 00 like the rows. The objects for the
        // places on the sides, added next, are numbered from 01 instead, so UR01 belongs to the
        // first home place.
        for (const char* p : {"PX", "PY", "CL", "WX", "SF"})
            for (int n = 0; n < 4; n++)
                add(p + std::string("0") + std::to_string(n), 0);
        for (const char* p : {"DO", "UR"})
            for (int n = 1; n <= 4; n++)
                add(p + std::string("0") + std::to_string(n), 0);
        for (const char* n : {"TN01", "TN02", "NM01", "wh36", "wh50"})
            add(n, 0);
        layout("SC69", lines);
        // SC08 and SC01 are the screens SC69 leads to. One object each is enough for them to be
        // entered and recognised by name.
        layout("SC08", {"[object]", "objecttype = 4", "objectname = LU01"});
        layout("SC01", {"[object]", "objecttype = 4", "objectname = MM01"});
        FE_setScreenHandler(69, FESC69);
    }
    void TearDown() override
    {
        FE_setSlotReader(nullptr);
        inputservices = InputServices{};
        CTRL_reset();
        FE_setGameMode(GAMEMODE_FRIENDLY);
        FrontEnd::TearDown();
    }
    // One frame: the pads as given, then the screen's tick.
    static void frame(uint32_t keyboard = 0)
    {
        // Slot 0 is written on each frame, so the keyboard has to be passed again to stay held.
        // Other slots keep what the test put in held until it changes them.
        held[0] = keyboard;
        FE_tickScreen();
    }
    static ControllerTable& table() { return *SC69_workingTable(); }
    // A missing object counts as not shown, so a false answer does not by itself prove that the
    // object exists.
    static bool shown(const char* name)
    {
        const FeObject* o = FEOBJ_findObject(id(name));
        return o && !(o->flags & FEOBJ_HIDDEN);
    }
};

// Follows one pad through a whole visit: a new press of Left both places it and takes it to the
// home side, Right brings it back to the middle, and letting go there frees the row.
TEST_F(Controllers, TheKeyboardJoinsHomeWithLeftAndLeavesWithRight)
{
    FE_enterScreen("SC69");
    EXPECT_EQ(SC69_state(), 0);
    EXPECT_EQ(FE_getHighlight(), id("BB00"));
    EXPECT_FALSE(shown("PX00")) << "every row starts hidden";
    frame(PAD_LEFT);
    EXPECT_EQ(table().rows[0].pad, 0);
    EXPECT_EQ(table().rows[0].position, SC69_HOME1);
    EXPECT_TRUE(shown("PX00"));
    EXPECT_EQ(FEOBJ_findObject(id("PX00"))->f.shape, id("PAD0"));
    EXPECT_STREQ(FEOBJ_findObject(id("CL00"))->literalText, "Pad 1");
    const FeObject* user = FEOBJ_findObject(id("UR01"));
    EXPECT_EQ(user->f.shapeFile, id("bi01")) << "the first home place's user";
    EXPECT_EQ(user->f.shape, id("YP01"));
    EXPECT_STREQ(user->literalText, FE_languageString(88));
    // A frame with nothing held ends the press, so that the next one counts as new. The tests
    // below put such a frame between presses for the same reason.
    frame(0);
    frame(PAD_RIGHT);
    EXPECT_EQ(table().rows[0].position, SC69_MIDDLE) << "right from home goes to the middle";
    EXPECT_EQ(table().homeCount, 0u);
    frame(PAD_RIGHT);
    EXPECT_EQ(table().rows[0].pad, 0) << "held toward a side, it waits in the middle";
    frame(0);
    EXPECT_EQ(table().rows[0].pad, SC69_NOPAD) << "let go in the middle, it leaves";
    EXPECT_FALSE(shown("PX00"));
    EXPECT_EQ(table().total, 0u);
    EXPECT_TRUE(FEOBJ_noPicture(user)) << "no place held: no plate";
    EXPECT_STREQ(user->literalText, "");
}

TEST_F(Controllers, OneMachineWithoutAJoystickOffersOneRow)
{
    FE_enterScreen("SC69");
    // Slot 1 is set directly because frame writes slot 0. Both pads press Left in the same frame,
    // and the lower slot gets the single row.
    held[1] = PAD_LEFT;
    frame(PAD_LEFT);
    EXPECT_EQ(table().rows[0].pad, 0);
    EXPECT_EQ(table().total, 1u) << "the second pad finds no usable row";
    EXPECT_EQ(table().pads[1].placed, 0);
}

// In practice Right still places the pad, but it stays in the middle and leaves when let go. Left
// takes it to the home side as usual.
TEST_F(Controllers, PracticeIgnoresRight)
{
    FE_setGameMode(GAMEMODE_PRACTICE);
    FE_enterScreen("SC69");
    frame(PAD_RIGHT);
    EXPECT_EQ(table().rows[0].position, SC69_MIDDLE);
    EXPECT_EQ(table().awayCount, 0u);
    frame(0);
    EXPECT_EQ(table().total, 0u);
    frame(PAD_LEFT);
    EXPECT_EQ(table().rows[0].position, SC69_HOME1);
}

TEST_F(Controllers, PracticeConfirmsOnlyWithOnePadPlaying)
{
    FE_setGameMode(GAMEMODE_PRACTICE);
    FE_enterScreen("SC69");
    frame(PAD_PAUSE);
    EXPECT_EQ(SC69_state(), 0) << "no pad plays: string 1887, the screen stays";
    EXPECT_STREQ(FE_getScreen()->name, "SC69");
    frame(PAD_LEFT);
    // Start is a new press on top of a Left that is still held, and the held Left moves the row no
    // further.
    frame(PAD_LEFT | PAD_PAUSE);
    EXPECT_STREQ(FE_getScreen()->name, "SC08");
}

TEST_F(Controllers, StartAppliesAndGoesOnToTheLineUp)
{
    FE_enterScreen("SC69");
    frame(PAD_LEFT);
    frame(PAD_LEFT | PAD_PAUSE);
    EXPECT_STREQ(FE_getScreen()->name, "SC08");
    EXPECT_EQ(SC69_state(), -1) << "the locals are gone";
    EXPECT_EQ(CTRL_getteam(0), TEAM_HOME);
    EXPECT_EQ(CTRL_getteam(1), TEAM_NONE);
    EXPECT_EQ(ctrlslots.localside[0], TEAM_HOME);
    EXPECT_EQ(FE_getSideMap(0), -1);
    EXPECT_EQ(FE_getSideMap(1), -1);
    // The working state ends with the screen, but the persistent table keeps the applied choice,
    // which a visit during a match starts from.
    EXPECT_EQ(SC69_persistentTable()->rows[0].position, SC69_HOME1) << "kept for the pause menu";
}

// A person's press acts on one screen: Start and Left held as the screen
// comes (they led here) do nothing until let go and pressed again.
TEST_F(Controllers, APressHeldAsTheScreenComesWaitsForItsRelease)
{
    // Set before the screen is entered, so that the buttons are already down when it first reads
    // the pads.
    held[0] = PAD_LEFT | PAD_PAUSE;
    FE_enterScreen("SC69");
    for (int f = 0; f < 5; f++)
        frame(PAD_LEFT | PAD_PAUSE);
    EXPECT_STREQ(FE_getScreen()->name, "SC69");
    EXPECT_EQ(table().rows[0].position, SC69_MIDDLE) << "the held Left placed nothing";
    frame(0);
    frame(PAD_LEFT);
    EXPECT_EQ(table().rows[0].position, SC69_HOME1);
    frame(PAD_LEFT | PAD_PAUSE);
    EXPECT_STREQ(FE_getScreen()->name, "SC08");
}

std::vector<int> sounds;

// The highlight's moves sound as the framework's moves do (2 to "GO00", 0
// back), and the select that confirms as a selected button.
TEST_F(Controllers, UpOrDownMovesTheHighlightToGoWhereSelectConfirms)
{
    sounds.clear();
    // The unary plus turns the lambda into a plain function pointer, which can then be passed as
    // an integer. The sound player is handed a bank number, and taking 80 off gives the sound's
    // number.
    FE_setSoundOption(2, reinterpret_cast<intptr_t>(+[](int bank) { sounds.push_back(bank - 80); }));
    FE_clearSound();
    FE_enterScreen("SC69");
    frame(PAD_LEFT);
    frame(0);
    frame(PAD_DOWN);
    EXPECT_EQ(FE_getHighlight(), id("GO00"));
    frame(0);
    frame(PAD_LEFT);
    EXPECT_EQ(table().rows[0].position, SC69_HOME1) << "the GO row does not move";
    frame(0);
    frame(PAD_UP);
    EXPECT_EQ(FE_getHighlight(), id("BB00"));
    frame(0);
    frame(PAD_DOWN);
    frame(0);
    frame(PAD_button(0));   // select
    EXPECT_STREQ(FE_getScreen()->name, "SC08");
    // Down to GO, up again, down again, then the select. Joining with Left and pressing it on GO
    // add nothing to the list.
    EXPECT_EQ(sounds, (std::vector<int>{2, 0, 2, 3}));
    FE_setSoundOption(2, 0);
}

TEST_F(Controllers, AOnAPlacedRowOpensTheUserPanelWhenThereIsOne)
{
    FE_enterScreen("SC69");
    frame(PAD_LEFT);
    frame(0);
    frame(PAD_button(0));
    EXPECT_EQ(SC69_state(), 0) << "no panel: A does nothing";
    // Static because a lambda without captures can reach it and still convert to a function
    // pointer. It is set on a line of its own since a static is initialised once a process; -1
    // cannot be confused with row 0.
    static int opened;
    opened = -1;
    SC69_userPanel = [](int row) { opened = row; };
    frame(0);
    frame(PAD_button(0));
    SC69_userPanel = nullptr;
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(SC69_state(), 4);
    frame(PAD_RIGHT);
    EXPECT_EQ(table().rows[0].position, SC69_HOME1) << "nothing moves while the panel is open";
    // This message is the panel's closing answer. It returns the state from 4 to 0, after which
    // the pads move rows again.
    FE_sendMessage(FE_getScreen(), FEMSG_POPUP_OPTION3, 0);
    EXPECT_EQ(SC69_state(), 0);
}

// The same way out and back is taken twice, first with no match running and then with one, so that
// the difference comes from inmatch alone.
TEST_F(Controllers, ReEntryOutsideAMatchResetsInsideKeeps)
{
    FE_enterScreen("SC69");
    frame(PAD_LEFT);
    frame(PAD_LEFT | PAD_PAUSE);
    ASSERT_STREQ(FE_getScreen()->name, "SC08");
    held[0] = 0;    // let go on the line-up
    FE_changeScreen("SC69");
    EXPECT_EQ(table().total, 0u) << "outside a match every pad starts in the middle";
    EXPECT_FALSE(shown("PX00"));
    frame(PAD_LEFT);
    frame(PAD_LEFT | PAD_PAUSE);
    ASSERT_STREQ(FE_getScreen()->name, "SC08");
    held[0] = 0;
    inmatch = 1;
    FE_changeScreen("SC69");
    EXPECT_EQ(table().rows[0].pad, 0) << "inside a match the last choice is shown";
    EXPECT_EQ(table().rows[0].position, SC69_HOME1);
    EXPECT_TRUE(shown("PX00"));
    static int rebound;
    rebound = 0;
    inputservices.team_listcontrolled = [] { rebound++; };
    // Start has to be a new press after entry, hence a frame with nothing held first.
    frame(0);
    frame(PAD_PAUSE);
    EXPECT_EQ(FE_inMatchFlags & FE_INMATCH_LEAVING, FE_INMATCH_LEAVING) << "back into the match";
    EXPECT_EQ(rebound, 1) << "the match session rebinds its controllers";
    // The flags are global, and leaving the bit set would make later tests begin as if a match
    // were being left.
    FE_inMatchFlags = 0;
}

TEST_F(Controllers, OptionsModeIsAFriendlyForTheVisit)
{
    // The mode is swapped when the screen is entered and put back when it is left, so the rules in
    // between see a friendly.
    FE_setGameMode(GAMEMODE_OPTIONS);
    FE_enterScreen("SC69");
    EXPECT_EQ(FE_getGameMode(), GAMEMODE_FRIENDLY);
    FE_changeScreen("SC08");
    EXPECT_EQ(FE_getGameMode(), GAMEMODE_OPTIONS);
}

TEST_F(Controllers, ADeletedProfileIsForgottenAndThePanelGivesFreeUsers)
{
    FE_getUserProfile(0, 2)->inUse = 1;
    FE_enterScreen("SC69");
    frame(PAD_LEFT);
    ASSERT_EQ(SC69_openUserPanel(0), 1);
    EXPECT_EQ(SC69_state(), 4);
    // The message's value is the panel's button number, four more than the profile's index: 6 - 4
    // = 2, which a row stores as user 3. Button 5 is profile 1, which is not in use, so the row
    // keeps user 3.
    FE_sendMessage(FE_getScreen(), FEMSG_POPUP_OPTION2, 6);   // user slot button 6: profile 2
    EXPECT_EQ(table().rows[0].user, 3);
    EXPECT_EQ(table().rows[0].rememberedUser, 3);
    FE_sendMessage(FE_getScreen(), FEMSG_POPUP_OPTION2, 5);   // profile 1: not in use
    EXPECT_EQ(table().rows[0].user, 3);
    FE_sendMessage(FE_getScreen(), FEMSG_POPUP_OPTION3, 0);
    EXPECT_EQ(SC69_state(), 0);
    // Reports that profile 2 is deleted. The row drops it both as its user and as the remembered
    // one. The profile is still marked in use here, so it is the message that does it, and the
    // panel need not be open.
    FE_sendMessage(FE_getScreen(), FEMSG_POPUP_OPTION1, 2);
    EXPECT_EQ(table().rows[0].user, 0);
    EXPECT_EQ(table().rows[0].rememberedUser, SC69_NOREMEMBERED);
    FE_getUserProfile(0, 2)->inUse = 0;
}

// A linked game of two machines; this one is machine 0.
struct Linked : Controllers {
    // What the other machine has sent, oldest first. Static so that the service below, a lambda
    // without captures, can reach it.
    static inline std::vector<std::string> incoming;
    void SetUp() override
    {
        Controllers::SetUp();
        incoming.clear();
        inputservices.COMM_isnetgame = [] { return 1; };
        inputservices.COMM_machinecount = [] { return 2; };
        // Stands in for the link. Commands 8 and 9 answer 0 and are not recorded; 29 keeps the
        // bytes sent; 35 hands out the next block in incoming. Whatever gets to the end is
        // recorded in commands and answers 1.
        inputservices.COMM_command = [](int command, void* pointer, int value) {
            std::string bytes;
            if (command == 8 || command == 9)
                return 0;   // machine 0 hosts and is this one
            // Copied by length and not as a C string, because the block ends in a zero byte that
            // has to be compared too.
            if (command == 29)
                bytes.assign(static_cast<const char*>(pointer), (size_t)value);
            if (command == 35) {
                // With nothing waiting it answers 0 before the recording, so the commands list
                // counts the blocks taken and not the empty attempts.
                if (incoming.empty())
                    return 0;
                memcpy(pointer, incoming.front().data(), std::min<size_t>(incoming.front().size(), (size_t)value));
                incoming.erase(incoming.begin());
            }
            commands.push_back({command, bytes});
            return 1;
        };
        FE_setLinkKind(1);
    }
    void TearDown() override
    {
        FE_setLinkKind(0);
        Controllers::TearDown();
    }
};

TEST_F(Linked, TheOwnerSendsTheTenByteBlockThenBothMeet)
{
    FE_enterScreen("SC69");
    frame(PAD_LEFT);
    ASSERT_EQ(table().rows[0].pad, 0);
    SC69_openUserPanel(0);
    commands.clear();
    FE_sendMessage(FE_getScreen(), FEMSG_POPUP_OPTION3, 0);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].first, 29);
    // Nine characters and the literal's own terminating zero make the ten bytes.
    EXPECT_EQ(commands[0].second, std::string("OR30_MQAO", 10));
    EXPECT_EQ(commands[1].first, 18);
    EXPECT_FALSE(FE_isInputEnabled()) << "three frames of no input";
    // Input is off as soon as the panel closes. Two frames leave it off and the third turns it on
    // again, so a change of the wait by one frame either way would fail here.
    frame();
    frame();
    EXPECT_FALSE(FE_isInputEnabled());
    frame();
    EXPECT_TRUE(FE_isInputEnabled());
}

TEST_F(Linked, AnotherMachinesRowWaitsForExactlyTheBlock)
{
    FE_enterScreen("SC69");
    // Slot 4 is machine 1, pad 0. The row therefore belongs to the other machine, and this one has
    // to receive the block instead of sending it.
    held[4] = PAD_RIGHT;   // machine 1's first pad
    frame();
    ASSERT_EQ(table().rows[0].pad, 4);
    SC69_openUserPanel(0);
    commands.clear();
    // A block equal in its first nine bytes but not its tenth is not it.
    incoming = {std::string("OR30_MQAOX", 10), std::string("OR30_MQAP\0", 10), std::string("OR30_MQAO\0", 10)};
    // All three blocks are taken during this one call, with no frame in between: closing the panel
    // waits on the link until the right block has come.
    FE_sendMessage(FE_getScreen(), FEMSG_POPUP_OPTION3, 0);
    int takes = 0;
    for (const auto& c : commands)
        takes += c.first == 35;
    // The first block differs in its tenth byte and the second in its ninth. Fewer than three
    // takes would mean that one of them was accepted.
    EXPECT_EQ(takes, 3);
    EXPECT_EQ(commands.back().first, 18);
    EXPECT_EQ(SC69_state(), 0);
}

TEST_F(Linked, ASessionReportingMoreThanFourMachinesIsReadAsFour)
{
    inputservices.COMM_machinecount = [] { return 9; };
    // Kept static for the slot reader, a lambda without captures, and reset below because they
    // keep their values when the test is run again.
    static std::set<int> read;
    static bool pressed;
    read.clear();
    pressed = false;
    FE_setSlotReader([](int slot) -> uint32_t {
        read.insert(slot);
        return pressed && slot == 15 ? (uint32_t)PAD_LEFT : 0u;
    });
    FE_enterScreen("SC69");
    // Pressed once the screen is there (a press held as it comes waits
    // for its release).
    pressed = true;
    frame();
    // The set is ordered, so its last element is the highest slot read: 3 * 4 + 3 = 15. Nine
    // machines taken at their word would lead up to slot 35, past the table's sixteen pads.
    EXPECT_EQ(*read.rbegin(), 15) << "slots of machines 0..3 only";
    EXPECT_EQ(table().rows[0].pad, 15);
    EXPECT_EQ(table().rows[0].position, SC69_HOME1);
}

TEST_F(Linked, LosingTheLinkLeavesThroughTheDialog)
{
    FE_enterScreen("SC69");
    // The link goes while the screen is up, with nobody pressing anything. The next frame has to
    // notice it and leave.
    FE_setLinkKind(0);
    frame();
    EXPECT_STREQ(FE_getScreen()->name, "SC01");
}

} // namespace
