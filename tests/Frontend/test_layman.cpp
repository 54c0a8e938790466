// The layout reader: the key grammar and its prefixes, dropped blocks,
// repeats, containers, menus placed by the common menu layout, the reader's
// limits, and every layout the sample data holds.
#include <filesystem>

#include "fetest.h"
#include "gamefolder.h"
#include "sampledata.h"
#include "testutil.h"

using namespace fetest;

namespace {

// Feeds layout text to the LAYMAN reader and checks the records it makes. Most tests put small
// files into the in-memory file set with the layout and menufile helpers, read one by name, and
// walk the list of records in read order; the last ones read sample files. Blocks become records,
// containers and menus pull in further files, and a failed read returns -1 with a message naming
// the file. The fixture keeps a manager open around each test, and tests close and reopen it
// wherever a read has to start with an empty pool.
struct Layouts : FrontEnd {
    void SetUp() override
    {
        FrontEnd::SetUp();
        ASSERT_EQ(LAYMAN_open(FEOBJ_POOLSIZE), 1);
    }
    void TearDown() override
    {
        LAYMAN_close();
        FrontEnd::TearDown();
    }
    // Reads the layout and gives its records in read order.
    std::vector<LayoutObject*> read(const std::string& name, int expect = -2)
    {
        const int n = LAYMAN_readLayout(name.c_str(), nullptr);
        // -2 stands for "do not check the count". It cannot be mistaken for a real expectation, as
        // a failed read gives -1.
        if (expect != -2) {
            EXPECT_EQ(n, expect) << LAYMAN_error();
        }
        std::vector<LayoutObject*> out;
        // The list order is the order of reading, which the tests rely on when they index the
        // result.
        for (LayoutObject* r = LAYMAN_firstObject(); r; r = r->next)
            out.push_back(r);
        return out;
    }
    LayoutObject* find(const std::vector<LayoutObject*>& rs, const char* name)
    {
        // Gives the first record of that name, or null when there is none.
        for (LayoutObject* r : rs)
            if (r->f.id == id(name))
                return r;
        return nullptr;
    }
};

// One block's key lines and what the record holds after them.
TEST_F(Layouts, KeysPrefixesAndValues)
{
    // The check gets the fields of the one record that the lines produced.
    struct Case {
        std::vector<std::string> lines;
        std::function<void(const FeLayoutFields&)> check;
    };
    // A short name is filled up with blanks: "AB" is 0x42 over 0x41 with two 0x20 bytes above. In
    // the long width, thirteen zeros and the digits 12 use up the characters that are kept, so
    // 3456 is lost.
    const std::vector<Case> cases = {
        {{"objectname = AB"}, [](const FeLayoutFields& f) { EXPECT_EQ(f.id, 0x20204241u); }},
        {{"WIN:xposition = 40", "PSX:yposition = 50"},
         [](const FeLayoutFields& f) {
             // The WIN line is taken and the PSX line skipped, so y keeps the 0 it started with.
             EXPECT_EQ(f.x, 40);
             EXPECT_EQ(f.y, 0);
         }},
        {{"eng:width=12", "N64:width = 99", "GER:height = 7"},
         [](const FeLayoutFields& f) {
             // Prefixes match in small letters too. Lines for N64 and GER are passed over: the
             // width stays 12, not 99.
             EXPECT_EQ(f.width, 12);
             EXPECT_EQ(f.height, 0);
         }},
        {{"udlr = 0, BT02, 0, 0"},
         [](const FeLayoutFields& f) {
             // The four values go to up, down, left and right in that order, and 0 means no
             // neighbour.
             EXPECT_EQ(f.up, 0u);
             EXPECT_EQ(f.down, id("BT02"));
             EXPECT_EQ(f.left, 0u);
             EXPECT_EQ(f.right, 0u);
         }},
        {{"udlr = -3, 0BT1, , GO00"},
         [](const FeLayoutFields& f) {
             // A negative number is kept as it is. A value that starts with 0 gives no neighbour
             // even if letters follow, and so does an empty one.
             EXPECT_EQ(f.up, (uint32_t)-3) << "a direction memory";
             EXPECT_EQ(f.down, 0u);
             EXPECT_EQ(f.left, 0u);
             EXPECT_EQ(f.right, id("GO00"));
         }},
        {{"print = 229, 2, 7, crdr, u", "textxy = 5, 6, 2, l"},
         [](const FeLayoutFields& f) {
             EXPECT_EQ(f.textId, 229);
             EXPECT_EQ(f.textStyle, 2);
             EXPECT_EQ(f.printValue3, 7);
             EXPECT_EQ(f.textColour, id("crdr"));
             // The case letters add up over the two keys: u from the print line and l from the
             // textxy line.
             EXPECT_EQ(f.textCase, FEOBJ_CASEUPPER | FEOBJ_CASELOWER);
             EXPECT_EQ(f.textX, 5);
             EXPECT_EQ(f.textY, 6);
             EXPECT_EQ(f.textAlign, 2);
         }},
        {{"subtype = 1, 5", "glow = dull, 9", "goto = SC05", "alpha = 128", "flipxy = 6"},
         [](const FeLayoutFields& f) {
             EXPECT_EQ(f.subtype, 1);
             // The second value is stored with the top bit set, 5 | 0x80 = 0x85, so a plain 0 can
             // mean that none was given.
             EXPECT_EQ(f.subtype2, 0x85);
             EXPECT_EQ(f.glowColour, id("dull"));
             EXPECT_EQ(f.glowValue, 9);
             EXPECT_EQ(f.gotoId, id("SC05"));
             EXPECT_EQ(f.alpha, 128);
             EXPECT_EQ(f.flip, 6);
         }},
        {{"subtype = 3"}, [](const FeLayoutFields& f) { EXPECT_EQ(f.subtype2, 0) << "one value: no second subtype"; }},
        {{"overlayrepeat = 5", "overlay = 3"}, [](const FeLayoutFields& f) { EXPECT_EQ(f.controllerSlot, 3); }},
        {{"overlay = 3", "overlayrepeat = 5"}, [](const FeLayoutFields& f) { EXPECT_EQ(f.controllerSlot, 5); }},
        {{"fname = bi01extra", "sname = N U L L ; a comment, 9"},
         [](const FeLayoutFields& f) {
             // A name keeps its first four characters, so "bi01extra" becomes "bi01".
             EXPECT_EQ(f.shapeFile, id("bi01"));
             EXPECT_EQ(f.shape, id("NULL")) << "blanks are dropped, ';' ends the line";
         }},
        {{"  xposition = 1x2", "unknown = 5", "YPOSITION=0012"},
         [](const FeLayoutFields& f) {
             // Reading stops at the x of "1x2" and gives 1. The unknown key is passed over, keys
             // match in capitals, and leading zeros do not make 0012 octal.
             EXPECT_EQ(f.x, 1) << "numbers as the standard conversion reads them";
             EXPECT_EQ(f.y, 12);
         }},
        {{"width = 0000000000000123456"},
         [](const FeLayoutFields& f) { EXPECT_EQ(f.width, 12) << "15 characters kept"; }},
        {{"print = 1,2,3,wite,U,6,7,8,9,10"}, [](const FeLayoutFields& f) { EXPECT_EQ(f.textCase, FEOBJ_CASEUPPER); }},
        {{}, [](const FeLayoutFields& f) {
             // A block without keys shows the starting values; the other cases lean on them for
             // the fields they do not set.
             EXPECT_EQ(f.alpha, 255);
             EXPECT_EQ(f.printValue3, 255);
             EXPECT_EQ(f.spare, 255);
             EXPECT_EQ(f.glowColour, id("wite"));
             EXPECT_EQ(f.textColour, id("wite"));
             EXPECT_EQ(f.textId, 0);
         }},
    };
    for (size_t i = 0; i < cases.size(); i++) {
        // The lines ahead of [object] belong to no block. Were xposition = 99 taken, the cases
        // that check x would fail.
        std::vector<std::string> lines = {"text before the first block is ignored", "xposition = 99", "[object]"};
        lines.insert(lines.end(), cases[i].lines.begin(), cases[i].lines.end());
        layout("KEYS", lines);
        // A fresh manager drops the records of the case before, so the list holds just this case's
        // one.
        LAYMAN_close();
        ASSERT_EQ(LAYMAN_open(FEOBJ_POOLSIZE), 1);
        std::vector<LayoutObject*> rs = read("KEYS", 1);
        ASSERT_EQ(rs.size(), 1u) << "case " << i;
        SCOPED_TRACE("case " + std::to_string(i));
        cases[i].check(rs[0]->f);
    }
}

TEST_F(Layouts, LinesEndAtCrLfOrTheEnd)
{
    // The bytes are put in directly to mix the endings: bare LF, an empty line, CR LF, and a last
    // line with no ending at all.
    layoutfiles::put("artingame\\fescreens\\LF.lay", "[object]\nxposition=3\n\nyposition=4\r\n[object]\r\nwidth=9");
    std::vector<LayoutObject*> rs = read("LF", 2);
    ASSERT_EQ(rs.size(), 2u);
    EXPECT_EQ(rs[0]->f.x, 3);
    EXPECT_EQ(rs[0]->f.y, 4);
    EXPECT_EQ(rs[1]->f.width, 9);
}

TEST_F(Layouts, APlatformNameDropsItsBlockAndTheNextReusesTheRecord)
{
    // The type comes before the refused name on purpose: what was set by then stays in the record,
    // and the next block goes on with it.
    layout("DROP", {"[object]", "objecttype = 4", "objectname = PSX:BT01", "xposition = 70", "[object]",
                    "objectname = WIN:BT02", "yposition = 5"});
    std::vector<LayoutObject*> rs = read("DROP", 1);
    ASSERT_EQ(rs.size(), 1u);
    EXPECT_EQ(rs[0]->f.id, id("BT02"));
    EXPECT_EQ(rs[0]->f.type, 4) << "set before the dropped name, kept by the reused record";
    EXPECT_EQ(rs[0]->f.x, 0) << "the rest of the dropped block is not read";
    EXPECT_EQ(rs[0]->f.y, 5);
    // A dropped last block leaves nothing behind.
    layout("DROPLAST", {"[object]", "objectname = AA01", "[object]", "objectname = GER:AA02", "width = 4"});
    // Reopened so that the record of the first layout is not still in the list.
    LAYMAN_close();
    ASSERT_EQ(LAYMAN_open(FEOBJ_POOLSIZE), 1);
    rs = read("DROPLAST", 1);
    ASSERT_EQ(rs.size(), 1u);
    EXPECT_EQ(rs[0]->f.id, id("AA01"));
}

TEST_F(Layouts, ARepeatOfTwoMakesThreeObjectsEachStepLower)
{
    // The first repeat value counts the extra copies, so 2 makes three objects; with XX01 the
    // layout gives four.
    layout("REP", {"[object]", "objecttype = 4", "objectname = BT07", "yposition = 100", "overlayrepeat = 3",
                   "repeat = 2, 0, 10", "[object]", "objectname = XX01"});
    std::vector<LayoutObject*> rs = read("REP", 4);
    ASSERT_EQ(rs.size(), 4u);
    // Name, position and controller slot all move on with the copy: BT07, BT08 and BT09 at y 100,
    // 120 and 140 with slots 3, 4 and 5. The repeat's 10 makes a step of 20.
    for (int i = 0; i < 3; i++) {
        char name[8];
        snprintf(name, sizeof name, "BT%02d", 7 + i);
        EXPECT_EQ(rs[i]->f.id, id(name));
        EXPECT_EQ(rs[i]->f.y, 100 + 20 * i);
        EXPECT_EQ(rs[i]->f.controllerSlot, 3 + i);
    }
    EXPECT_EQ(rs[3]->f.id, id("XX01")) << "the repeat ends with its block";
    EXPECT_EQ(LAYMAN_firstHighlight(), id("BT07"));
}

TEST_F(Layouts, ContainersReadTheirLayoutWithTheObjectAsParent)
{
    // Six records are due: the three blocks here, one from CEAA and two from XYZ1. There is no
    // MEAA file, so an attempt to read one would fail the whole screen.
    layout("SCRN", {"[object]", "objecttype = 0", "objectname = CEAA", "yposition = 0", "[object]", "objecttype = 3",
                    "objectname = MEAA", "yposition = 0", "[object]", "objecttype = 3", "objectname = XYZ1",
                    "yposition = 0"});
    layout("CEAA", {"[object]", "objectname = IN01"});
    layout("XYZ1", {"[object]", "objectname = IN02", "[object]", "objecttype = 4", "objectname = IN03"});
    std::vector<LayoutObject*> rs = read("SCRN", 6);
    ASSERT_EQ(rs.size(), 6u);
    EXPECT_EQ(rs[0]->f.id, id("CEAA"));
    EXPECT_EQ(rs[0]->f.type, FEOBJ_CONTAINER) << "a CE name is a container whatever its type";
    // The records of a container's layout follow right after the container itself, before the
    // screen's next block.
    EXPECT_EQ(rs[1]->f.id, id("IN01"));
    EXPECT_EQ(rs[1]->parent, rs[0]);
    EXPECT_EQ(rs[2]->f.id, id("MEAA")) << "an ME container reads nothing";
    EXPECT_EQ(rs[3]->f.id, id("XYZ1"));
    EXPECT_EQ(rs[4]->parent, rs[3]);
    EXPECT_EQ(rs[5]->f.id, id("IN03"));
    // IN03 is the first object of type 4 in read order, though it comes from a nested layout.
    EXPECT_EQ(LAYMAN_firstHighlight(), id("IN03"));
}

TEST_F(Layouts, AMenuPlacesItsButtonsAndFrame)
{
    // The menu object's position and overlay are what the placed parts are checked against.
    layout("SCMN", {"[object]", "objectname = MN01", "xposition = 100", "yposition = 50", "overlay = 6",
                    "menu = menutest.txt"});
    // The size line gives the width and the number of buttons. A button line gives a name, a text
    // number and, if there is one, a screen to go to.
    menufile("menutest.txt", "size = 200, 4\r\nbutton BA01, 11, SC30\r\nbutton BA02, 12\r\nbutton BA03, 13, SC31\r\n"
                             "button BA04, 14\r\nbutton BA05, 15\r\nignored line\r\n");
    // The common layout holds the parts under their template names, with sizes and positions that
    // the menu partly replaces. BT00 with its repeat offers ten buttons, more than the four the
    // menu asks for.
    layout("menu", {"[object]", "objectname = TV04", "width = 5", "[object]", "objectname = TV03", "width = 7",
                    "height = 9", "[object]", "objectname = WW00", "[object]", "objectname = TV02", "height = 20",
                    "[object]", "objecttype = 4", "objectname = BT00", "height = 26", "xposition = 1", "repeat = 9, 0, 14",
                    "[object]", "objectname = GV00"});
    std::vector<LayoutObject*> rs = read("SCMN");
    // The menu object, five frame parts and four buttons.
    ASSERT_EQ(rs.size(), 10u) << LAYMAN_error();
    const int mx = 100, my = 50, mw = 200, n = 4;
    LayoutObject* owner = rs[0];
    // That makes the menu object 200 + 64 = 264 wide and 28 * 6 = 168 high.
    EXPECT_EQ(owner->f.width, mw + 64) << "WW00 sizes the menu object";
    EXPECT_EQ(owner->f.height, 28 * (n + 2));
    // Buttons are 28 apart: BA04, the fourth, is at 50 + 84 + 32 = 166. The side piece TV03 keeps
    // its width of 7 but gets the height 28 * 4 - 8 = 104 in place of 9, and TV02 keeps its 20 and
    // sits at 50 + 112 + 24 = 186.
    struct Want {
        const char* name;
        int x, y, w, h;
    } wants[] = {
        {"TV04", mx, my, 32, 32},
        {"TV03", mx, my + 32, 7, 28 * n - 8},
        {"WW00", mx + mw + 32, my + 32, 2, 26},
        {"TV02", mx + 32, my + 28 * n + 24, mw, 20},
        {"BA01", mx + 32, my + 32, mw, 26},
        {"BA04", mx + 32, my + 28 * 3 + 32, mw, 26},
        {"GV00", mx + 32, my + 56, mw, 2},
    };
    for (const Want& w : wants) {
        LayoutObject* r = find(rs, w.name);
        ASSERT_NE(r, nullptr) << w.name;
        EXPECT_EQ(r->f.x, w.x) << w.name;
        EXPECT_EQ(r->f.y, w.y) << w.name;
        EXPECT_EQ(r->f.width, w.w) << w.name;
        EXPECT_EQ(r->f.height, w.h) << w.name;
        EXPECT_EQ(r->f.controllerSlot, 6) << w.name;
        EXPECT_EQ(r->parent, owner) << w.name;
    }
    // Four buttons, wrapping up and down, with the entries' texts and gotos.
    const char* buttons[] = {"BA01", "BA02", "BA03", "BA04"};
    for (int i = 0; i < n; i++) {
        LayoutObject* b = find(rs, buttons[i]);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->f.textId, 11 + i);
        // Adding n before the remainder keeps the index from going negative: for BA01 it is (0 + 4
        // - 1) % 4 = 3, so up leads to BA04, and down from BA04 leads back to BA01.
        EXPECT_EQ(b->f.up, id(buttons[(i + n - 1) % n]));
        EXPECT_EQ(b->f.down, id(buttons[(i + 1) % n]));
    }
    EXPECT_EQ(find(rs, "BA01")->f.gotoId, id("SC30"));
    // An entry without a screen name leaves the goto at 0.
    EXPECT_EQ(find(rs, "BA02")->f.gotoId, 0u);
    EXPECT_EQ(find(rs, "BA05"), nullptr) << "only the size's count of buttons";
    EXPECT_EQ(LAYMAN_firstHighlight(), id("BA01"));
}

// A screen read again from the same bytes makes the same records, under
// any name; what changed in its file, a container's or a menu's between
// two reads is read.
TEST_F(Layouts, AScreenReadAgainFollowsItsFilesBytes)
{
    // A copy by value, because the manager's records do not outlast its closing. The parent is
    // kept as an index, since pointers from two reads cannot be compared.
    struct Record {
        FeLayoutFields f;
        int parent;
        uint8_t preload;
        uint32_t radioBase;
        bool operator==(const Record& o) const
        {
            return f == o.f && parent == o.parent && preload == o.preload && radioBase == o.radioBase;
        }
    };
    // A fresh manager's read; the records as values, parents by place.
    int made = 0;
    // The new manager is left open on return, so the first highlight and the error text asked for
    // afterwards belong to this read. The count goes to made because the records are what is
    // returned.
    auto reread = [&made](const char* name) {
        LAYMAN_close();
        EXPECT_EQ(LAYMAN_open(FEOBJ_POOLSIZE), 1);
        made = LAYMAN_readLayout(name, nullptr);
        std::vector<LayoutObject*> rs;
        for (LayoutObject* r = LAYMAN_firstObject(); r; r = r->next)
            rs.push_back(r);
        std::vector<Record> out;
        for (LayoutObject* r : rs) {
            // A null parent is not found in the list and becomes -1.
            const auto at = std::find(rs.begin(), rs.end(), r->parent);
            out.push_back(Record{r->f, at == rs.end() ? -1 : (int)(at - rs.begin()), r->preload, r->radioBase});
        }
        return out;
    };
    // Only x varies. The block for another platform is dropped and must stay dropped when the
    // screen is read again.
    auto screen = [](const char* name, int x) {
        layout(name, {"[object]", "objecttype = 4", "objectname = BT01", "xposition = " + std::to_string(x),
                      "vpath = ..\\psh\\", "radiobase = RB01", "[object]", "objectname = PSX:BT02", "[object]",
                      "objectname = CEAA", "yposition = 0"});
    };
    // Two levels of nesting: CEAA holds the given object and the container CEBB, which holds DEEP.
    auto container = [](const char* inner) {
        layout("CEAA", {"[object]", std::string("objectname = ") + inner, "[object]", "objectname = CEBB",
                        "yposition = 0"});
        layout("CEBB", {"[object]", "objecttype = 4", "objectname = DEEP"});
    };
    auto menu = [](int text) { menufile("m.txt", "size = 100, 1\r\nbutton BA01, " + std::to_string(text) + "\r\n"); };
    screen("SCRN", 40);
    screen("SCR2", 40);
    container("IN01");
    layout("SCMN", {"[object]", "objectname = MN01", "menu = m.txt"});
    layout("menu", {"[object]", "objecttype = 4", "objectname = BT00"});
    menu(11);
    const std::vector<Record> first = reread("SCRN");
    ASSERT_EQ(made, 5) << LAYMAN_error();
    ASSERT_EQ(first.size(), 5u);
    // The order is BT01, CEAA, IN01, CEBB, DEEP: the first two belong to the screen, the next two
    // to CEAA at index 1, and DEEP to CEBB at index 3.
    const int parents[5] = {-1, -1, 1, 1, 3};
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(first[i].parent, parents[i]) << i;
    EXPECT_EQ(first[0].preload, 1);
    EXPECT_EQ(first[0].radioBase, id("RB01"));
    EXPECT_EQ(LAYMAN_firstHighlight(), id("BT01"));
    // SCR2 has the same bytes as SCRN under another name, so its records must be equal too.
    for (const char* name : {"SCRN", "SCRN", "SCR2"}) {
        EXPECT_EQ(reread(name), first) << name << ": the same bytes";
        EXPECT_EQ(made, 5);
        EXPECT_EQ(LAYMAN_firstHighlight(), id("BT01"));
    }

    // One changed file, the screen that reaches it, and what its records must show afterwards.
    struct Edit {
        const char* what;
        const char* screen;
        std::function<void()> edit;
        std::function<void(const std::vector<Record>&)> check;
    };
    // The entries run in order on the same file set, so an edit stays in force for those after it.
    // MORE joins DEEP under CEBB and comes last, at index 5.
    const Edit edits[] = {
        {"the screen's file", "SCRN", [&] { screen("SCRN", 41); },
         [](const std::vector<Record>& rs) { EXPECT_EQ(rs[0].f.x, 41); }},
        {"a container's file", "SCRN", [&] { container("IN09"); },
         [](const std::vector<Record>& rs) { EXPECT_EQ(rs[2].f.id, id("IN09")); }},
        {"the nested container's file", "SCRN",
         [] { layout("CEBB", {"[object]", "objecttype = 4", "objectname = DEEP", "[object]", "objectname = MORE"}); },
         [](const std::vector<Record>& rs) {
             ASSERT_EQ(rs.size(), 6u);
             EXPECT_EQ(rs[5].f.id, id("MORE"));
             EXPECT_EQ(rs[5].parent, 3);
         }},
        {"the menu's file", "SCMN", [&] { menu(12); },
         [](const std::vector<Record>& rs) {
             ASSERT_EQ(rs.size(), 2u);
             EXPECT_EQ(rs[1].f.id, id("BA01"));
             EXPECT_EQ(rs[1].f.textId, 12);
         }},
    };
    for (const Edit& e : edits) {
        // This read of the old bytes gives the reader something it could wrongly hold on to before
        // the file changes.
        reread(e.screen);
        e.edit();
        const std::vector<Record> rs = reread(e.screen);
        EXPECT_GT(made, 0) << e.what << ": " << LAYMAN_error();
        e.check(rs);
        // A further read without an edit must agree with the changed records, not with the earlier
        // ones.
        EXPECT_EQ(reread(e.screen), rs) << e.what << ", read again";
    }
    // A container gone: the read fails naming it, and fails again.
    files().erase(layoutfiles::key("artingame\\fescreens\\CEBB.lay"));
    // The second round shows that a failed read is not answered from the good reads before it.
    for (int i = 0; i < 2; i++) {
        reread("SCRN");
        EXPECT_EQ(made, -1);
        EXPECT_NE(std::string(LAYMAN_error()).find("CEBB.lay is missing"), std::string::npos) << LAYMAN_error();
    }
}

// A screen whose records the pool cannot hold is refused, read before or not.
TEST_F(Layouts, AScreenBeyondASmallerPoolIsRefusedEvenWhenReadBefore)
{
    // One object and four repeats make five records, which fit the full pool but not one of 4.
    layout("FIVE", {"[object]", "objectname = BT00", "repeat = 4, 0, 0"});
    EXPECT_EQ(LAYMAN_readLayout("FIVE", nullptr), 5);
    LAYMAN_close();
    ASSERT_EQ(LAYMAN_open(4), 1);
    EXPECT_EQ(LAYMAN_readLayout("FIVE", nullptr), -1);
    EXPECT_NE(std::string(LAYMAN_error()).find("more than 4 objects"), std::string::npos) << LAYMAN_error();
}

TEST_F(Layouts, WhatTheReaderRefusesNamesTheFile)
{
    // The message is searched for the last string, so that string may be just a part of it.
    struct Case {
        const char* what;
        std::function<void()> prepare;
        const char* name;
        const char* said;
    };
    // 700 repeats exceed the pool's 610 objects from a single block.
    std::vector<std::string> many = {"[object]", "objectname = BT00", "repeat = 700, 0, 0"};
    // CEME names itself as a container and would go on reading itself without the depth limit. The
    // big menu asks for 611 buttons, one more than the pool holds.
    const Case cases[] = {
        {"missing", [] {}, "GONE", "artingame\\fescreens\\GONE.lay is missing"},
        {"no object", [] { layout("EMPT", {"objectname = BT00"}); }, "EMPT", "EMPT.lay holds no [object"},
        {"too many", [&] { layout("MANY", many); }, "MANY", "MANY.lay: more than 610 objects"},
        {"nested too deep", [] { layout("CEME", {"[object]", "objectname = CEME", "yposition = 0"}); }, "CEME",
         "nested more than 8 deep"},
        {"a missing menu file",
         [] { layout("MENU", {"[object]", "menu = nothere.txt"}); }, "MENU", "menus\\nothere.txt is missing"},
        {"a menu beyond the pool",
         [] {
             layout("BIGM", {"[object]", "menu = big.txt"});
             menufile("big.txt", "size 100 611\r\n");
         },
         "BIGM", "big.txt: a menu of 611 buttons"},
    };
    for (const Case& c : cases) {
        // Each case sees just the files it prepares, so a layout left by another case cannot hide
        // a missing one.
        files().clear();
        c.prepare();
        LAYMAN_close();
        ASSERT_EQ(LAYMAN_open(FEOBJ_POOLSIZE), 1);
        EXPECT_EQ(LAYMAN_readLayout(c.name, nullptr), -1) << c.what;
        EXPECT_NE(std::string(LAYMAN_error()).find(c.said), std::string::npos) << c.what << ": " << LAYMAN_error();
    }
}

TEST_F(Layouts, AScreenWhoseLayoutIsMissingStopsTheProgramNamingIt)
{
    // A forked child's exit would run the parent's clean-ups (a sample set
    // of its own among them).
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    LAYMAN_close();
    // The exit happens in a child process; the code must be 3 and the layout's name must appear in
    // its error output.
    EXPECT_EXIT(FE_loadLayout("SC42"), ::testing::ExitedWithCode(3), "SC42.lay is missing");
}

// A layout that is there but finds no room in the arena is not called
// missing: the message sends the reader to the memory, not the folder.
TEST_F(Layouts, ALayoutWithoutRoomToBeReadIsNotCalledMissing)
{
    testutil::TempDir dir;
    GameFolder folder;
    // The test stops here if the folder cannot be entered, since the reads below look for their
    // layouts there.
    ASSERT_NO_FATAL_FAILURE(folder.enter(dir / "data"));
    std::vector<void*> taken;
    // Takes blocks of 1 MB until one fails, then halves the size down to 8 bytes, so that the gaps
    // left between large blocks are filled as well.
    for (uint32_t size = 1u << 20; size >= 8; size /= 2)
        while (void* p = ARENA_alloc(size, "full", "test"))
            taken.push_back(p);
    EXPECT_EQ(LAYMAN_readLayout("SC04", nullptr), -1);
    EXPECT_STREQ(LAYMAN_error(), "artingame\\fescreens\\SC04.lay: no memory to read it");
    // With the arena still full, a name that has no file must get the other message.
    EXPECT_EQ(LAYMAN_readLayout("SC4X", nullptr), -1);
    EXPECT_STREQ(LAYMAN_error(), "artingame\\fescreens\\SC4X.lay is missing");
    for (void* p : taken)
        ARENA_free(p);
    // The same layout reads once the blocks are back, so the lack of memory alone made it fail.
    EXPECT_GT(LAYMAN_readLayout("SC04", nullptr), 0) << LAYMAN_error();
}

// Every layout the generator writes reads back: the screens with their
// containers, the containers alone and the menu look.
TEST_F(Layouts, TheSampleLayoutsReadBack)
{
    const std::string dir = testutil::sampledata() + "/artingame/fescreens";
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() == ".lay") {
            // The sample file is copied into the in-memory set under the path the reader asks for.
            layoutfiles::put("artingame\\fescreens\\" + e.path().filename().string(),
                             testutil::readfile(e.path().string()));
            names.push_back(e.path().stem().string());
        }
    // Guards against an empty or partial sample folder, with which the loop below would pass
    // without proving much.
    for (const char* need : {"SC00", "SC04", "SC05", "CEDL", "CEBK", "CEBB", "CEMO", "menu"})
        EXPECT_NE(std::find(names.begin(), names.end(), need), names.end()) << need;
    // A new manager for each file keeps the records of many layouts from adding up to more than
    // the pool holds.
    for (const std::string& name : names) {
        LAYMAN_close();
        ASSERT_EQ(LAYMAN_open(FEOBJ_POOLSIZE), 1);
        EXPECT_GT(LAYMAN_readLayout(name.c_str(), nullptr), 0) << name << ": " << LAYMAN_error();
    }
    LAYMAN_close();
    ASSERT_EQ(LAYMAN_open(FEOBJ_POOLSIZE), 1);
    std::vector<LayoutObject*> rs = read("SC04");
    EXPECT_EQ(rs.front()->f.id, id("CEBK"));
    EXPECT_EQ(rs[1]->f.id, id("BAK1")) << "the backdrop is drawn first";
    for (const char* need : {"TI01", "TI02", "BBG1", "BBG2", "Dlg0", "Dlg9", "DlgG", "Mou2"})
        EXPECT_NE(find(rs, need), nullptr) << need;
    int dialog = 0;
    // The mask keeps the first three characters, which are the low bytes of an id, so "Dlg"
    // matches whatever its last character is.
    for (LayoutObject* r : rs)
        if ((r->f.id & 0xFFFFFF) == (id("Dlg0") & 0xFFFFFF)) {
            dialog++;
            EXPECT_EQ(r->f.x, 640);
            EXPECT_EQ(r->f.y, 640);
        }
    // Dlg0 to Dlg9 are ten and DlgA to DlgG are seven.
    EXPECT_EQ(dialog, 17);
    EXPECT_EQ(rs.back()->f.id, id("Mou2")) << "the cursor is drawn last";
}

} // namespace
