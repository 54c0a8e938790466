// The user panel: opening, the buttons' enables and moves, a new user's
// initials, deleting a user, choosing one and closing; the profile
// operations it stands on.
#include <cstring>

#include "Frontend/feprofile.h"
#include "keyboard.h"
#include "platform/msgbox.h"

using namespace fetest;

namespace {

// Drives the user panel with pad taps and typed letters and checks the state, highlight, profiles
// and messages that follow. The fixture hands the panel's tick to its base as the work of a step,
// and quiet message boxes answer the questions. Buttons 0 to 3 are commands, 0 deleting and 1
// making a user, and button n + 4 stands for profile slot n. Tests fill the profile slots before
// opening the panel, since the opening highlight depends on which are used.
struct Panel : KeyboardScreen {
    void SetUp() override
    {
        KeyboardScreen::SetUp();
        plat::msgbox_reset();
        plat::msgbox_quiet(true);
        each = [] { FE_userPanelTick(); };
    }
    void TearDown() override
    {
        plat::msgbox_reset();
        plat::msgbox_quiet(false);
        KeyboardScreen::TearDown();
    }
    static void user(int slot, const char* name)
    {
        FE_setProfileInUse(0, slot, 1);
        FE_setProfileName(0, slot, name);
    }
    void open()
    {
        // The tick skips the first frame after opening, so a key tapped without this step would be
        // lost.
        FE_openUserPanelFor(0);
        step();                    // the skipped frame
    }
    // The panel opened afresh beside the user "ZED", "typed" entered as a
    // new user's initials.
    void typenew(const std::string& typed)
    {
        // Callers loop over cases, so the panel is reset and slot 1 freed again. With "ZED" in
        // slot 0, the new user lands in slot 1 each time.
        FE_resetUserPanel();
        user(0, "ZED");
        FE_setProfileInUse(0, 1, 0);
        open();
        // The highlight opens on new user because a slot is free; this press takes that slot and
        // brings up the keyboard.
        tap(PADA);
        type(typed);
    }
    std::vector<uint32_t> parameters(int message)
    {
        // Keeps the order in which the screen got the messages, so a comparison with a one-element
        // vector also proves that there was just one.
        std::vector<uint32_t> p;
        for (const Seen& s : seen)
            if (s.message == message)
                p.push_back(s.parameter);
        return p;
    }
    std::string look(uint32_t button)
    {
        // The button number becomes a single digit, 5 giving "WB05", so it must stay below 10. The
        // object has to exist, as it is read without a check.
        const char name[5] = {'W', 'B', '0', (char)('0' + button), 0};
        const FeObject* o = object(name);
        return std::string(FE_idToName(o->f.shape), 4) + "/" + std::string(FE_idToName(o->f.shapeFile), 4);
    }
};

TEST_F(Panel, OpeningHighlightsNewUserWhileASlotIsFree)
{
    user(1, "JOE");
    // A control slot other than the panel's own 0 lets the test see that closing restores it.
    FE_setControlSlot(1);
    open();
    EXPECT_EQ(FE_getUserPanelState(), FE_PANELCHOOSING);
    EXPECT_EQ(FE_userPanel.highlighted, 1u);
    EXPECT_EQ(FE_getControlSlot(), 0);
    EXPECT_TRUE(FE_isControllerEnabled(FE_PANELSLOT));
    EXPECT_FALSE(FE_isInputEnabled());
    EXPECT_STREQ(FE_userSlotText(1), "JOE");
    EXPECT_STREQ(FE_userSlotText(0), "");
    EXPECT_STREQ(object("WB05")->literalText, "JOE");
    // The four looks in turn: the highlighted button, a plain enabled one, a used slot, and a slot
    // without a user.
    EXPECT_EQ(look(1), "yw01/cl01");
    EXPECT_EQ(look(0), "BZ01/BUTT");
    EXPECT_EQ(look(5), "wh01/cl01");
    EXPECT_EQ(look(4), "ta02/cl01");
    // Back closes it and gives the slot back.
    tap(PADB);
    EXPECT_EQ(FE_getUserPanelState(), FE_PANELCLOSED);
    EXPECT_EQ(parameters(FEMSG_POPUP_OPTION3), std::vector<uint32_t>{0});
    EXPECT_EQ(FE_getControlSlot(), 1);
    EXPECT_TRUE(FE_isInputEnabled());
    EXPECT_FALSE(FE_isControllerEnabled(FE_PANELSLOT));
}

TEST_F(Panel, AllFourUsedDisablesNewUserAndMovesSkipIt)
{
    for (int i = 0; i < 4; i++)
        user(i, i % 2 ? "BB" : "AAA");
    open();
    EXPECT_EQ(FE_userPanel.highlighted, 0u) << "no free slot";
    EXPECT_EQ(FE_userPanel.enabled[1], 0u);
    EXPECT_EQ(look(1), "ta02/cl01");
    // Each column wraps within itself: 3 down is 0, and 4 up is 7. With button 1 disabled, 0 down
    // goes to 2, and left from 5 lands on 0 instead of the button beside it. Right from 2 stays
    // level, at 6.
    struct {
        uint32_t from, pad, to;
    } cases[] = {{0, PAD_DOWN, 2}, {2, PAD_UP, 0}, {3, PAD_DOWN, 0}, {0, PAD_UP, 3},
                 {4, PAD_UP, 7}, {7, PAD_DOWN, 4}, {5, PAD_LEFT, 0}, {2, PAD_RIGHT, 6}};
    for (const auto& c : cases) {
        FE_userPanel.highlighted = c.from;
        tap(c.pad);
        EXPECT_EQ(FE_userPanel.highlighted, c.to) << c.from << " pad " << c.pad;
    }
}

TEST_F(Panel, NewInitialsNameTheFirstFreeSlot)
{
    user(0, "ZED");
    open();
    tap(PADA);
    EXPECT_EQ(FE_getUserPanelState(), FE_PANELINITIALS);
    // Slot 0 is taken, so 1 is the first free one. It is marked used before a letter is typed,
    // which is why backing out has to free it again.
    EXPECT_EQ(FE_userPanel.namingSlot, 1u);
    EXPECT_TRUE(FE_isProfileUsed(0, 1));
    EXPECT_TRUE(FE_isControllerEnabled(FE_KEYBOARDSLOT));
    int32_t x = 0, y = 0;
    FE_getControllerOffset(FE_KEYBOARDSLOT, &x, &y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(look(5), "BZ00/BUTT") << "the highlight keeps the plain look while typing";
    // Small letters are entered as capitals, and the keyboard's cursor follows to the last letter
    // typed.
    type("ab");
    EXPECT_STREQ(FE_userSlotText(1), "AB");
    tap(PAD_RIGHT);                                // the cursor from "B" to "C"
    tap(PADA);
    type("D");                                     // three letters at most
    EXPECT_STREQ(PROFILE_getNameEditBuffer(), "ABC");
    // Return accepts the name: the edit result is 2, the profile gets "ABC", and the highlight
    // moves to slot 1's button, 1 + 4 = 5.
    type("\r");
    EXPECT_EQ(FE_getUserPanelState(), FE_PANELCHOOSING);
    EXPECT_EQ(PROFILE_nameEditResult, 2);
    EXPECT_STREQ(FE_getUserProfile(0, 1)->name, "ABC");
    EXPECT_FALSE(FE_isControllerEnabled(FE_KEYBOARDSLOT));
    EXPECT_TRUE(FE_getKeyNavigation());
    EXPECT_EQ(FE_userPanel.highlighted, 5u);
}

TEST_F(Panel, InitialsRefusedKeepTheKeyboardOpen)
{
    struct Case {
        // Empty initials and initials already in use are refused with different dialogs, and both
        // leave the keyboard up.
        std::string typed;
        const char* dialog;
    } cases[] = {{"\r", "dialog 442"}, {"ZED\r", "dialog 443"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        typenew(c.typed);
        EXPECT_EQ(FE_getUserPanelState(), FE_PANELINITIALS);
        EXPECT_NE(traced().find(c.dialog), std::string::npos);
        // Back frees the slot just taken.
        tap(PADB);
        EXPECT_EQ(FE_getUserPanelState(), FE_PANELCHOOSING);
        EXPECT_FALSE(FE_isProfileUsed(0, 1));
        // 1 is the result of a cancelled edit, against 2 for an accepted one.
        EXPECT_EQ(PROFILE_nameEditResult, 1);
        EXPECT_EQ(FE_userPanel.highlighted, 1u);
        FE_closeUserPanel();
    }
}

// Initials are another user's when all three letters match.
TEST_F(Panel, InitialsTakenOnlyWhenAllThreeLettersMatch)
{
    struct Case {
        // The near misses differ from "ZED" in the third, second and first letter, and the last is
        // shorter, so a comparison that skips a position fails one of them.
        const char* typed;
        bool taken;
    } cases[] = {{"ZED", true}, {"ZEB", false}, {"ZAD", false}, {"QED", false}, {"ZE", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        typenew(std::string(c.typed) + "\r");
        EXPECT_EQ(FE_getUserPanelState(), c.taken ? FE_PANELINITIALS : FE_PANELCHOOSING);
        if (c.taken) {
            EXPECT_NE(traced().find("dialog 443"), std::string::npos);
        } else {
            EXPECT_STREQ(FE_getUserProfile(0, 1)->name, c.typed);
        }
        FE_closeUserPanel();
    }
}

TEST_F(Panel, DeletingTheLastUserHighlightsNewUser)
{
    user(2, "AL");
    open();
    // Opening put the highlight on new user, so it is moved to the delete button by hand.
    FE_userPanel.highlighted = 0;
    tap(PADA);
    EXPECT_EQ(FE_userPanel.subMode, 1u);
    // Choosing whom to delete starts on the one used slot, 2 + 4 = 6.
    EXPECT_EQ(FE_userPanel.highlighted, 6u);
    tap(PAD_LEFT);
    EXPECT_EQ(FE_userPanel.highlighted, 6u) << "no way out to the buttons while choosing whom to delete";
    // Without a script the quiet box answers no, which the second half of this test relies on.
    plat::msgbox_script({plat::IDYES});
    tap(PADA);
    EXPECT_NE(traced().find("dialog 228 answer 1"), std::string::npos);
    EXPECT_FALSE(FE_isProfileUsed(0, 2));
    // The message carries the slot number 2, not the button number 6.
    EXPECT_EQ(parameters(FEMSG_POPUP_OPTION1), std::vector<uint32_t>{2});
    // No user is left, so the delete button is disabled and the highlight cannot return to it.
    EXPECT_EQ(FE_userPanel.highlighted, 1u);
    EXPECT_EQ(FE_userPanel.enabled[0], 0u);
    // A "no" keeps the user; back leaves the choosing of a slot.
    user(3, "BO");
    FE_userPanel.highlighted = 0;
    tap(PADA);
    tap(PADA);
    EXPECT_TRUE(FE_isProfileUsed(0, 3));
    FE_userPanel.highlighted = 0;
    tap(PADA);
    tap(PADB);
    EXPECT_EQ(FE_userPanel.subMode, 0u);
    EXPECT_EQ(FE_userPanel.highlighted, 0u);
    EXPECT_EQ(FE_getUserPanelState(), FE_PANELCHOOSING);
}

TEST_F(Panel, ChoosingASlotTellsTheScreenThenCloses)
{
    user(3, "KIM");
    open();
    tap(PAD_RIGHT);                                // from new user to the first used slot on
    EXPECT_EQ(FE_userPanel.highlighted, 7u);
    tap(PADA);
    // Here the parameter is the button, 3 + 4 = 7, unlike the delete message, which gives the
    // slot.
    EXPECT_EQ(parameters(FEMSG_POPUP_OPTION2), std::vector<uint32_t>{7});
    EXPECT_EQ(parameters(FEMSG_POPUP_OPTION3), std::vector<uint32_t>{0});
    EXPECT_EQ(FE_getUserPanelState(), FE_PANELCLOSED);
}

TEST(Profiles, TableOperationsAndBoundedNames)
{
    UserProfile image[4]{};
    // All four bytes are filled, so a reader that trusted a terminator would run on into the next
    // field; the name must be cut to three letters.
    memcpy(image[2].name, "WXYZ", 4);              // no NUL in the image
    image[2].inUse = 1;
    image[2].played = 9;
    FE_setImportedProfiles(image);
    for (int i = 0; i < 4; i++)
        FE_clearProfile(0, i);
    char name[4];
    FE_getProfileName(1, 2, name);
    EXPECT_STREQ(name, "WXY");
    EXPECT_EQ(FE_firstUsedProfile(1), 2);
    EXPECT_EQ(FE_firstFreeProfile(1), 0);
    // The copy brings the name, the played count and the used mark with it, as the next checks
    // show.
    FE_copyProfile(0, 1, 1, 2);
    EXPECT_STREQ(FE_getUserProfile(0, 1)->name, "WXY");
    EXPECT_EQ(FE_getUserProfile(0, 1)->played, 9);
    EXPECT_EQ(FE_usedProfiles(0), 1);
    FE_setProfileName(0, 0, "LONGER");
    EXPECT_STREQ(FE_getUserProfile(0, 0)->name, "LON");
    FE_clearProfile(0, 1);
    // Slot 0 still has the name "LON" but was not marked used: naming alone does not take a slot.
    EXPECT_EQ(FE_usedProfiles(0), 0);
    EXPECT_EQ(FE_firstUsedProfile(0), -1);
    // The image is a local array, so it is withdrawn before the test returns. Without an image
    // table 1 has no free slot to offer.
    FE_setImportedProfiles(nullptr);
    EXPECT_EQ(FE_firstFreeProfile(1), -1);
    for (int i = 0; i < 4; i++)
        FE_clearProfile(0, i);
}

} // namespace
