// The on-screen keyboard and the name entry: captions, pad, typed keys,
// mouse, the acting keys, cancel, and the buffer's bounds.
#include <cstring>

#include "keyboard.h"

using namespace fetest;

namespace {

struct NameEntries : KeyboardScreen {
    NameEntry e{};
    char text[80] = {};
    void SetUp() override
    {
        KeyboardScreen::SetUp();
        FE_resetNameEntry(&e);
        // The entry is stepped only while its state is non-zero, so keys that come after it has
        // ended change nothing.
        each = [this] {
            if (e.state)
                FE_nameEntryStep(&e);
        };
    }
    // The capacity is passed on apart from the real size of text, so a test can claim room for one
    // byte or none.
    void start(const char* old, uint32_t capacity)
    {
        snprintf(text, sizeof text, "%s", old);
        FE_startNameEntry(&e, text, capacity, FEMSG_USER_MESSAGE_4);
    }
};

TEST_F(NameEntries, KeysCarryTheirCaptionsAndTheGlow)
{
    FE_initKeyboardKeys();
    struct {
        const char* key;
        const char* caption;
    } cases[] = {{"TX00", "A"}, {"TX25", "Z"}, {"TX26", "^"}, {"TX28", "\""}, {"TX29", "1"},
                 {"TX39", " "}, {"TX40", "%"}, {"TX41", "#"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_NE(object(c.key), nullptr);
        EXPECT_STREQ(object(c.key)->literalText, c.caption);
        EXPECT_EQ(object(c.key)->f.glowColour, id("WITE"));
    }
    // Keys are numbered row by row, seven to a row: column 5, row 5 is 5 * 7 + 5 = 40. TX40 shows
    // "%" but its code is '<'. Column 7 lies off the grid and gives 0.
    EXPECT_EQ(FE_keyAt(5, 5), '<');
    EXPECT_EQ(FE_keyAt(6, 5), '#');
    EXPECT_EQ(FE_keyAt(7, 0), 0);
}

TEST_F(NameEntries, StartingShowsTheKeyboardEmptyAndCancelBringsTheNameBack)
{
    start("OLD", 16);
    EXPECT_EQ(e.state, 2u);
    EXPECT_STREQ(text, "");
    EXPECT_TRUE(FE_isControllerEnabled(FE_KEYBOARDSLOT));
    EXPECT_FALSE(FE_isInputEnabled());
    EXPECT_FALSE(FE_getKeyNavigation());
    EXPECT_TRUE(played(7));
    type("AB");
    EXPECT_STREQ(text, "AB");
    tap(PADB);
    EXPECT_STREQ(text, "OLD");
    EXPECT_EQ(e.state, 0u);
    EXPECT_FALSE(FE_isControllerEnabled(FE_KEYBOARDSLOT));
    EXPECT_TRUE(FE_isInputEnabled());
    EXPECT_TRUE(FE_getKeyNavigation());
    // Cancelling sends this message too, just as finishing with "#" does.
    EXPECT_EQ(count(FEMSG_USER_MESSAGE_4), 1);
}

TEST_F(NameEntries, TypingFollowsTheTable)
{
    struct Case {
        uint32_t capacity;
        bool digits;
        std::string typed;
        const char* expected;
    } cases[] = {
        {4, false, "ABCDE", "ABC"},            // room for three and the NUL
        {16, false, "xy", "XY"},               // lower case is the capital's key
        {16, false, "A_*.", "A^*."},           // '_' is the "^" key
        {16, false, "AB\bC", "AC"},            // backspace is "<"
        {16, false, "\b", ""},                 // nothing to remove
        {16, true, "a1b2", "12"},              // digits only: letters do nothing
        {16, true, "12\b3", "13"},
        {1, false, "AB", ""},                  // room for the NUL only
        {0, false, "AB", ""},                  // no room at all
        {16, false, "AB\rCD", "AB"},           // Enter finishes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The order matters: the reset drops the digits mode an earlier case left, and the start
        // keeps a mode set before it.
        FE_resetNameEntry(&e);
        if (c.digits)
            FE_setNameEntryDigits(&e);
        memset(text, 0, sizeof text);
        start("", c.capacity);
        type(c.typed);
        EXPECT_STREQ(text, c.expected);
    }
}

TEST_F(NameEntries, TypedXPutsTheCursorOnXAndAppendsIt)
{
    start("", 16);
    // Taken with the cursor on "A" at column 0, row 0. X has index 23 = 3 * 7 + 2, so the cursor
    // must move 48 pixels right and 72 down.
    const int32_t x = cursorObject()->f.x, y = cursorObject()->f.y;
    banks.clear();
    type("x");
    EXPECT_STREQ(text, "X");
    EXPECT_EQ(e.column, 2);
    EXPECT_EQ(e.row, 3);
    EXPECT_EQ(cursorObject()->f.x, x + 2 * 24);
    EXPECT_EQ(cursorObject()->f.y, y + 3 * 24);
    EXPECT_TRUE(played(10));
}

TEST_F(NameEntries, ThePadMovesTheCursorWrappingAtTheEdges)
{
    // Columns run from 0 to 6 and rows from 0 to 5. A move past an edge comes back on the opposite
    // side, in the same row or column.
    struct Case {
        int column, row;
        uint32_t pad;
        int toColumn, toRow;
    } cases[] = {
        {0, 2, PAD_LEFT, 6, 2}, {6, 2, PAD_RIGHT, 0, 2}, {3, 0, PAD_UP, 3, 5},
        {3, 5, PAD_DOWN, 3, 0}, {3, 3, PAD_RIGHT, 4, 3}, {3, 3, PAD_UP, 3, 2},
    };
    start("", 16);
    for (const Case& c : cases) {
        e.column = c.column, e.row = c.row;
        tap(c.pad);
        EXPECT_EQ(e.column, c.toColumn) << c.column << "," << c.row << " " << c.pad;
        EXPECT_EQ(e.row, c.toRow) << c.column << "," << c.row << " " << c.pad;
    }
}

TEST_F(NameEntries, SelectActsOnTheKeyUnderTheCursor)
{
    start("", 16);
    tap(PADA);                                     // "A"
    tap(PAD_RIGHT);
    tap(PADA);                                     // "B"
    EXPECT_STREQ(text, "AB");
    FE_resetNameEntry(&e);
    FE_setNameEntryDigits(&e);
    start("", 16);
    tap(PADA);                                     // "A" is no digit
    EXPECT_STREQ(text, "");
    e.column = 6, e.row = 5;                       // "#"
    tap(PADA);
    EXPECT_EQ(e.state, 0u);
    // One message although two entries were started: the first was dropped by the reset, which
    // sends none.
    EXPECT_EQ(count(FEMSG_USER_MESSAGE_4), 1);
}

TEST_F(NameEntries, TheMouseChoosesAKeyAndClicksIt)
{
    static const FeObject* under;
    under = object("TX03");
    fehooks.mouseOverObject = [](const FeObject* o) { return o == under ? 1 : 0; };
    fehooks.mousePresent = [] { return 1; };
    FE_mouseFlag = 1;
    start("", 16);
    mouse[0] = 4;
    step();
    mouse[0] = -1;
    EXPECT_STREQ(text, "D");
    // Digits only: a letter under the mouse is not taken.
    FE_resetNameEntry(&e);
    FE_setNameEntryDigits(&e);
    start("", 16);
    mouse[0] = 4;
    step();
    EXPECT_STREQ(text, "");
    // "D" stands in column 3, so column 0 shows that the refused click did not move the cursor
    // either.
    EXPECT_EQ(e.column, 0);
    // The right button cancels.
    mouse[0] = -1;
    mouse[1] = 4;
    start("77", 16);
    step();
    EXPECT_STREQ(text, "77");
    EXPECT_EQ(e.state, 0u);
    FE_mouseFlag = 0;
}

TEST_F(NameEntries, TheSavedCopyHoldsSixtyThreeCharacters)
{
    char big[100];
    memset(big, 'Q', 99);
    big[99] = 0;
    FE_startNameEntry(&e, big, sizeof big, FEMSG_USER_MESSAGE_4);
    EXPECT_STREQ(big, "");
    tap(PADB);
    // 63 characters and the NUL make 64 bytes; the other 36 of the 99 are lost.
    EXPECT_EQ(strlen(big), 63u);
    // A small buffer gets back no more than it holds.
    char small[4] = "XYZ";
    FE_startNameEntry(&e, small, sizeof small, FEMSG_USER_MESSAGE_4);
    tap(PADB);
    EXPECT_STREQ(small, "XYZ");
}

} // namespace

namespace {

TEST_F(NameEntries, TypedArrowsMoveTheCursorAndTheStartingSelectTypesNothing)
{
    // A select held since before the start does not count until it is let go, and a key that comes
    // meanwhile is dropped. The step without a pad makes typing work again.
    step(PADA);                                    // the select that starts the entry, held
    start("", 16);
    keys.push_back('b');                           // its own key, late
    step(PADA);
    EXPECT_STREQ(text, "");
    step();                                        // released
    type("c");
    EXPECT_STREQ(text, "C");
    // Each move starts where the last one ended, the first from "C" at column 2, row 0. Up wraps
    // from row 0 to 5, and down wraps back.
    struct {
        uint32_t code;
        int column, row;
    } moves[] = {{0x4D00, 3, 0}, {0x4800, 3, 5}, {0x4B00, 2, 5}, {0x5000, 2, 0}};
    for (const auto& m : moves) {
        keys.push_back(m.code);
        step();
        step();
        EXPECT_EQ(e.column, m.column) << m.code;
        EXPECT_EQ(e.row, m.row) << m.code;
    }
    EXPECT_STREQ(text, "C") << "arrows type nothing";
    keys.push_back(27);                            // Escape backs out
    step();
    // The entry was started on an empty name, so cancelling brings back "" and not "C".
    EXPECT_STREQ(text, "");
    EXPECT_EQ(e.state, 0u);
}

} // namespace
