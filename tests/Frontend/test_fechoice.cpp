// Choice lists, the arrows beside a selector, the open selector, and the
// remap of menu description files.
#include "basescreens.h"
#include "Frontend/fecontrollers.h"
#include "database/matchside.h"
#include "sampledata.h"

using namespace fetest;

namespace {

// Screen SC13 with four choice icons, a highlight, a button and the text and icon that show the
// current entry. The list holds pointers to this fixture's own index and arrays, so a move made
// through the list shows up directly in index.
struct Choices : BaseScreens {
    // The index starts at 2 because entries 1 and 2 are the two whose shown icons are swapped. The
    // 99 lies outside the list, so finding 2 in saved proves that opening wrote it.
    uint32_t index = 2, saved = 99;
    const uint32_t ids[4] = {FEOBJ_id("IC11"), FEOBJ_id("IC12"), FEOBJ_id("IC13"), FEOBJ_id("IC14")};
    const uint16_t texts[4] = {1601, 1602, 1603, 1604};
    // In order: the index to change, the entry count, the controller, the text the button gets on
    // closing, the two arrays read by index, and the text and icon objects that show the choice.
    ChoiceList list{&index, 4, 6, 1610, ids, texts, FEOBJ_id("TE05"), FEOBJ_id("IC05")};
    ChoiceList* open = nullptr;

    void SetUp() override
    {
        BaseScreens::SetUp();
        std::vector<std::string> l = {"[object]", "objectname = HI01", "overlay = 8",
                                      "[object]", "objecttype = 4", "objectname = BT03",
                                      "[object]", "objectname = TE05", "[object]", "objectname = IC05", "sname = IC11"};
        // The icons stand 30 apart at y 100, 130, 160 and 190, so the highlight's position tells
        // which entry it marks.
        for (int i = 0; i < 4; i++) {
            const std::string n = "IC1" + std::to_string(i + 1);
            for (const std::string& s : {std::string("[object]"), "objectname = " + n, std::string("overlay = 6"),
                                         std::string("xposition = 200"), "yposition = " + std::to_string(100 + 30 * i)})
                l.push_back(s);
        }
        // The layout has to be in place before the screen is entered, because the tests look these
        // objects up by name.
        layout("SC13", l);
        FE_enterScreen("SC13");
    }
    uint32_t shape(const char* name) { return object(name)->f.shape; }
};

TEST_F(Choices, OpenMoveAndClose)
{
    // With index 2 the highlight goes to IC13, which stands at 200, 160. The expected 193, 157 is
    // 7 left of and 3 above that icon.
    FE_openChoiceList(&list, &open, &saved);
    EXPECT_EQ(open, &list);
    EXPECT_EQ(saved, 2u);
    EXPECT_TRUE(FE_isControllerEnabled(6) && FE_isControllerEnabled(8));
    EXPECT_TRUE(FE_choiceListShowing());
    EXPECT_EQ(object("HI01")->f.x, 193);
    EXPECT_EQ(object("HI01")->f.y, 157);
    EXPECT_EQ(object("TE05")->f.textId, 1603);
    // The shown icon is not simply ids[index]: indices 0 to 3 show IC11, IC13, IC12 and IC14. The
    // text follows the index unswapped, so 2 gives 1603.
    EXPECT_EQ(shape("IC05"), id("IC12")) << "IC13 shows IC12";
    // The moves run on from each other, starting at index 2: -5 stops at 0, 1 gives 1, 9 stops at
    // 3, and another 1 stays at 3. A move past either end is held at that end and does not wrap.
    struct Move {
        int delta;
        uint32_t index;
        const char* icon;
    } moves[] = {{-5, 0, "IC11"}, {1, 1, "IC13"}, {9, 3, "IC14"}, {1, 3, "IC14"}};
    for (const Move& m : moves) {
        FE_moveChoiceList(m.delta, &list);
        EXPECT_EQ(index, m.index) << m.delta;
        EXPECT_EQ(shape("IC05"), id(m.icon)) << m.delta;
        EXPECT_EQ(object("TE05")->f.textId, texts[m.index]);
    }
    // From 3 back to 1, an entry with a swapped icon, so the check after closing also covers the
    // swap in that direction.
    FE_moveChoiceList(-2, &list);
    // Closing keeps the moved index instead of going back to the saved 2, clears the open pointer
    // and puts the list's own text, 1610, on the button passed in.
    FE_closeChoiceList(id("BT03"), &open);
    EXPECT_EQ(open, nullptr);
    EXPECT_FALSE(FE_isControllerEnabled(6) || FE_isControllerEnabled(8));
    EXPECT_EQ(object("BT03")->f.textId, 1610);
    EXPECT_EQ(shape("IC05"), id("IC13")) << "entry IC12 shows IC13";
    EXPECT_FALSE(FE_choiceListShowing());
    // A list without entries moves nowhere.
    ChoiceList empty{&index, 0, 6, 0, nullptr, nullptr, 0, 0};
    // The arrays are null here, so the count must be tested before any entry is read. The list
    // shares the fixture's index, which would show a stray write.
    FE_moveChoiceList(1, &empty);
    EXPECT_EQ(index, 1u);
}

TEST_F(Choices, ArrowsBesideASelector)
{
    // A selector at x 200..300, y 100; arrows at various places.
    layout("SC13", {"[object]", "objecttype = 4", "objectname = SE01", "subtype = 1, 5", "xposition = 200",
                    "yposition = 100", "width = 100",
                    "[object]", "objectname = AR01", "xposition = 150", "yposition = 100", "width = 20",   // gap 30: left
                    "[object]", "objectname = AR01", "xposition = 170", "yposition = 104", "width = 20",   // gap 10: closer
                    "[object]", "objectname = AR01", "xposition = 135", "yposition = 100", "width = 20",   // gap 45: not taken
                    "[object]", "objectname = AR01", "xposition = 310", "yposition = 112", "width = 20",   // 12 below: not taken
                    "[object]", "objectname = AR01", "xposition = 335", "yposition = 90", "width = 20"});  // gap 35: right
    // The fixture has already entered SC13 with the choice objects, so the screen is changed again
    // to bring in the new layout before SE01 is looked up.
    FE_changeScreen("SC13");
    FeObject* s = object("SE01");
    ASSERT_TRUE(FE_isSelector(s));
    // Each side takes its nearest arrow within reach. On the left the gap of 10 (200 - 190) beats
    // 30. On the right the arrow 12 below is passed over although its gap is only 10, and the one
    // 10 above with gap 35 is taken. All share the name AR01, so x tells them apart.
    FE_findArrows(s);
    ASSERT_NE(FE_arrow(0), nullptr);
    ASSERT_NE(FE_arrow(1), nullptr);
    EXPECT_EQ(FE_arrow(0)->f.x, 170);
    EXPECT_EQ(FE_arrow(1)->f.x, 335);
    FE_startArrows(s);
    ASSERT_NE(FECM_findAnim(FE_arrow(0)), nullptr);
    EXPECT_EQ(FECM_findAnim(FE_arrow(0))->step, 13653);
    EXPECT_EQ(FECM_findAnim(FE_arrow(1))->flags, FECM_LOOP | FECM_PINGPONG);
    FE_base()->selectorOpen = 0;
    FE_openSelector(id("SE01"), 6, 7);
    // Both controllers are switched on by hand, so finding them off afterwards shows that the
    // close did it.
    FE_setControllerEnabled(6, 1);
    FE_setControllerEnabled(7, 1);
    FE_closeOpenSelector();
    EXPECT_EQ(FECM_count(), 0);
    EXPECT_EQ(FE_arrow(0), nullptr);
    EXPECT_FALSE(FE_isControllerEnabled(6) || FE_isControllerEnabled(7));
    EXPECT_EQ(FE_getHighlight(), id("SE01"));
    // After closing, the arrow is null; after a reset it is an object again, with shape AT00. A
    // non-null arrow therefore does not prove that one was found beside a selector.
    FE_resetArrows();
    EXPECT_EQ(FE_arrow(0)->f.shape, id("AT00"));
}

// ---- Remap ----

struct Remap : ::testing::Test {
    // Only its address matters: a non-null view in the first team setup stands for teams having
    // been chosen.
    TeamView home{};
    // No side chosen: only the cases' home side counts.
    void SetUp() override { MATCHSIDE_clear(); }
    // The cases write global state and install a hook, and the view points into this fixture. Both
    // pointers must be cleared before the fixture is destroyed, or later tests would follow a
    // dangling one.
    void TearDown() override
    {
        FE_resetChoice();
        FE_resetBase();
        FE_setLinkKind(0);
        FE_setFlagOff();
        FE_setGameMode(GAMEMODE_FRIENDLY);
        FE_inMatchFlags = 0;
        inputservices.COMM_isnetgame = nullptr;
        matchteamsetup[0].view = nullptr;
    }
};

TEST_F(Remap, RulesInOrder)
{
    // One bit each, so a row can combine conditions and show which rule wins. MATCH with LINKED
    // leaves menufmm.txt alone, while LINKED with TEAMS turns it into menu0203.txt.
    enum Ctx { NONE = 0, MATCH = 1, LINKED = 2, FLAG = 4, TEAMS = 8, SETUPCUP = 16, OPTIONS = 32 };
    // The same name can lead to different files: menusc24.txt with teams becomes menussc.txt in a
    // season and menufsc.txt in a friendly, but menucsc.txt in a friendly once SETUPCUP is set.
    struct Case {
        uint16_t mode;
        int ctx;
        int special;
        const char* name;
        const char* expected;
    } cases[] = {
        {GAMEMODE_FRIENDLY, MATCH | LINKED, 0, "menufmm.txt", "menufmm.txt"},   // rule 1 first
        {GAMEMODE_SEASON, MATCH, 0, "menuftm_int.txt", "menutm_ingame.txt"},
        {GAMEMODE_FRIENDLY, MATCH, 0, "menucop.txt", "menuop_ingame.txt"},
        {GAMEMODE_FRIENDLY, LINKED | TEAMS, 0, "menufmm.txt", "menu0203.txt"},
        {GAMEMODE_FRIENDLY, FLAG, 0, "menuspecial.txt", "menusover.txt"},
        {GAMEMODE_SEASON, TEAMS, 0, "menusc24.txt", "menussc.txt"},
        {GAMEMODE_CUSTOMCUP, TEAMS, 0, "menusc24.txt", "menucsc.txt"},
        {GAMEMODE_FRIENDLY, TEAMS | SETUPCUP, 0, "menusc24.txt", "menucsc.txt"},
        {GAMEMODE_FRIENDLY, TEAMS, 0, "menusc24.txt", "menufsc.txt"},
        {GAMEMODE_SEASON, NONE, 0, "menusc24.txt", "menussd.txt"},
        {GAMEMODE_CUSTOMCUP, NONE, 0, "menusc24.txt", "menucscngs.txt"},
        {GAMEMODE_FRIENDLY, NONE, 0, "menusc24.txt", "menufsd.txt"},
        {GAMEMODE_FRIENDLY, NONE, 0, "menuspecial.txt", "menussd.txt"},
        {GAMEMODE_CUSTOMCUP, NONE, 0, "menussc.txt", "menucscngs.txt"},
        {GAMEMODE_FRIENDLY, NONE, 0, "menufsc.txt", "menufsd.txt"},
        {GAMEMODE_SEASON, NONE, 1, "menuspecial.txt", "menuspecial.txt"},
        {GAMEMODE_SEASON, TEAMS, 0, "menuftm_int.txt", "menustm_int.txt"},
        {GAMEMODE_SEASON, TEAMS, 0, "menufop.txt", "menusop.txt"},
        {GAMEMODE_SEASON, TEAMS, 0, "menuspecial.txt", "menussc.txt"},
        {GAMEMODE_SEASON, TEAMS, 2, "menuspecial.txt", "menuspecial2.txt"},
        {GAMEMODE_CUSTOMCUP, TEAMS, 1, "menuspecial.txt", "menucspecial.txt"},
        {GAMEMODE_CUSTOMCUP, TEAMS, 2, "menuspecial.txt", "menuspecial3.txt"},
        {GAMEMODE_CUSTOMCUP, TEAMS, 0, "menuspecial.txt", "menucsc.txt"},
        {GAMEMODE_FRIENDLY, TEAMS | SETUPCUP, 0, "menufmm.txt", "menucmm.txt"},
        {GAMEMODE_CUSTOMCUP, TEAMS, 0, "menufop.txt", "menucop.txt"},
        {GAMEMODE_FRIENDLY, SETUPCUP, 0, "menusps.txt", "menucps.txt"},
        {GAMEMODE_FRIENDLY, OPTIONS, 0, "menufop.txt", "menuop.txt"},
        {GAMEMODE_FRIENDLY, TEAMS, 0, "menufop.txt", "menufop.txt"},
        {GAMEMODE_FRIENDLY, TEAMS, 0, "menu0101.txt", "menu0101.txt"},
    };
    // Every row sets all the conditions, including the ones it leaves off, so no row depends on
    // the one before it.
    for (const Case& c : cases) {
        FE_setGameMode(c.mode);
        FE_inMatchFlags = (c.ctx & MATCH) ? (uint32_t)FE_INMATCH_OPEN : 0u;
        // The plus turns the lambda into a plain function pointer; without it the two branches of
        // the conditional have no common type and this does not compile.
        inputservices.COMM_isnetgame = (c.ctx & LINKED) ? +[] { return 1; } : nullptr;
        FE_setLinkKind(2);
        (c.ctx & FLAG) ? FE_setFlagOn() : FE_setFlagOff();
        matchteamsetup[0].view = (c.ctx & TEAMS) ? &home : nullptr;
        FE_setupMode = (c.ctx & SETUPCUP) ? GAMEMODE_CUSTOMCUP : 0;
        FE_setSelectorOptions((c.ctx & OPTIONS) != 0);
        FE_specialMenu = (uint8_t)c.special;
        EXPECT_STREQ(FE_remapMenuFile(c.name), c.expected) << c.mode << " " << c.ctx << " " << c.name;
    }
}

} // namespace

// ---- The generated menus ----

TEST(RemapMenus, EveryFileTheRemapNamesIsARealMenuOfTheMainRoad)
{
    const std::string dir = testutil::sampledata();
    // With an empty directory the paths below would start at the file system's root.
    ASSERT_FALSE(dir.empty());
    // Kept by hand: a new target in the remap has to be added here as well. It covers the names in
    // the table above except menu0101.txt, which passes through unchanged, and adds menu0202.txt
    // and menu0204.txt.
    const char* const NAMES[] = {
        "menuftm_int.txt", "menutm_ingame.txt", "menufop.txt", "menucop.txt", "menuop_ingame.txt", "menufmm.txt",
        "menu0202.txt", "menu0203.txt", "menu0204.txt", "menuspecial.txt", "menusover.txt", "menusc24.txt",
        "menussc.txt", "menucsc.txt", "menufsc.txt", "menussd.txt", "menucscngs.txt", "menufsd.txt",
        "menustm_int.txt", "menusop.txt", "menuspecial2.txt", "menucspecial.txt", "menuspecial3.txt",
        "menucmm.txt", "menusps.txt", "menucps.txt", "menuop.txt"};
    for (const char* n : NAMES) {
        const std::string text = testutil::readfile(dir + "/artingame/fescreens/menus/" + n);
        // Searching backwards from position 0 makes this a test of how the text starts; an empty
        // text fails it too.
        ASSERT_EQ(text.rfind("size ", 0), 0u) << n;
        std::istringstream in(text);
        int buttons = 0;
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("button ", 0) != 0)
                continue;
            buttons++;
            // The target is the four characters after the last comma and one space, so a line
            // ending in ", SC04" gives SC04. Without a comma, npos + 2 wraps to 1 and the piece
            // "utto" fails the check below.
            const std::string go = line.substr(line.rfind(',') + 2, 4);
            EXPECT_TRUE(go == "SC04" || go == "SC05" || go == "SC08" || go == "SC69" || go == "SC99") << n << ": " << line;
        }
        EXPECT_GE(buttons, 2) << n;
    }
}
