/*
 * Loads several fake driver modules by name and checks how their exports end up in GLIMRA_TABLE,
 * the live table through which the driver is called. GLIMRA_setdriver has to come first, since
 * inithal stops the program without a usable driver and otherwise hands the graphics hooks to the
 * library. Filled tables can be saved in numbered bindings and switched, so what a call reaches
 * depends on the binding selected last. Entries that could not be bound remain callable but end
 * the program with a message.
 */
#include "glimratest.h"
#include "testutil.h"

#include "7limra/glimrastate.h"

#include <string>

namespace {

using namespace glimratest;
using testing::ExitedWithCode;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// GLIMRA_loadedpath reports the full path of a module, so expected file names need the build's
// binary directory in front.
std::string bin(const char* file)
{
    return std::string(KESTO_BIN_DIR) + "/" + file;
}

TEST(GlimraExports, DecoratedNamesNameTheDriversPlainExports)
{
    // The two arrays run in parallel by slot number; an entry added to one but not at the same
    // place in the other fails here.
    for (int slot = 0; slot < GLIMRA_SLOTS; ++slot)
        EXPECT_EQ(plat::module_undecorate(GLIMRA_EXPORTNAMES[slot]), GLIMRA_EXPORTS[slot]) << slot;
    // In 32-bit Windows stdcall names the number after '@' is the size of the arguments in bytes:
    // 12 is three 4-byte arguments, 20 is five, 4 is one.
    EXPECT_STREQ(GLIMRA_EXPORTNAMES[GLIMRA_SLOT_drawtri], "_GLIMRA_drawtri@12");
    EXPECT_STREQ(GLIMRA_EXPORTNAMES[GLIMRA_SLOT_talloc], "_GLIMRA_talloc@20");
    EXPECT_STREQ(GLIMRA_EXPORTNAMES[GLIMRA_SLOT_selectdisplay], "_GLIMRA_selectdisplay@4");
}

using GlimraBind = GlimraTest;

TEST_F(GlimraBind, BindsEveryEntryAndTellsTheDriverTheLibraryVersion)
{
    // Clears the variable for this test, as a value set outside would replace the plain name
    // passed below.
    testutil::ScopedEnv env("GLIMRA_DRIVERNAME", nullptr);
    FakeDriver drv("GlimraFakeR");
    EXPECT_EQ(GLIMRA_getbinding(), 0);
    CaptureStdout();
    EXPECT_EQ(GLIMRA_setdriver("GlimraFakeR"), 1);
    std::string out = GetCapturedStdout();
    EXPECT_EQ(out, "[GLIMRA] 3D driver " + bin("GlimraFakeR.so") + "\n");
    EXPECT_EQ(GLIMRA_getbinding(), 1);
    EXPECT_EQ(GLIMRA_loadedpath(), bin("GlimraFakeR.so"));
    for (int slot = 0; slot < GLIMRA_SLOTS; ++slot)
        EXPECT_TRUE(GLIMRA_bound(slot)) << slot;
    // Binding itself calls the driver twice: it passes the library version, 104, and then asks
    // about.
    EXPECT_EQ(drv.log(), "setstate(31,104) about");

    drv.reset();
    GLIMRA_TABLE.window(2);
    GLIMRA_TABLE.clip(0, 0, 640, 480);
    // The log prints decimal, so 0xDAC6 appears as 56006.
    GLIMRA_TABLE.setstate(0xDAC6, 1);
    GLIMRA_TABLE.selectdisplay(0);
    EXPECT_EQ(drv.log(), "window(2) clip(0,0,640,480) setstate(56006,1) selectdisplay(0)");
}

TEST_F(GlimraBind, AnOlderDriverIsReportedAndRefusedButStaysBound)
{
    FakeDriver drv("GlimraOldR");
    CaptureStdout();
    // Zero does not mean that nothing was loaded: a version mismatch leaves the table filled,
    // while a missing module leaves it unbound. GLIMRA_bound tells the two apart.
    EXPECT_EQ(GLIMRA_setdriver("!GlimraOldR"), 0);
    std::string out = GetCapturedStdout();
    EXPECT_NE(out.find("GLIMRA_opendll - DRIVER VERSION MISMATCH.\nLIBRARY WANTS 104. YOUR MODULE IS 103.\n"
                               "USING 103 WILL WORK EXCEPT FOR ABOUTDISPLAYMODES\n"), std::string::npos) << out;
    EXPECT_TRUE(GLIMRA_bound(GLIMRA_SLOT_setstate));
    drv.reset();
    GLIMRA_TABLE.flushwindow();
    EXPECT_EQ(drv.log(), "flushwindow");
}

TEST_F(GlimraBind, NameRulesAndTheRetryWithA)
{
    // The rows run in order against the same binding. "!GlimraOnlyR", for example, skips the
    // variable, finds no module of that name, and then loads GlimraOnlyRa.so.
    struct Case {
        const char* env;
        const char* name;
        int result;
        const char* loaded;
    } cases[] = {
        {nullptr, "GlimraFakeR", 1, "GlimraFakeR.so"},
        {nullptr, "!GlimraFakeR", 1, "GlimraFakeR.so"},
        {"GlimraFakeR", "GlimraNoSuchR", 1, "GlimraFakeR.so"},      // the variable replaces the name
        {"GlimraFakeR", "!GlimraOnlyR", 1, "GlimraOnlyRa.so"},      // '!' wins over it
        {nullptr, "GlimraOnlyR", 1, "GlimraOnlyRa.so"},             // found with "a" appended
        {nullptr, "GlimraNoSuchR", 0, ""},
    };
    for (const Case& c : cases) {
        testutil::ScopedEnv env("GLIMRA_DRIVERNAME", c.env);
        CaptureStdout();
        EXPECT_EQ(GLIMRA_setdriver(c.name), c.result) << c.name;
        GetCapturedStdout();
        // The last row follows a successful load, so an empty path also shows that a failure does
        // not keep the previous driver's path.
        EXPECT_EQ(GLIMRA_loadedpath(), c.loaded[0] ? bin(c.loaded) : std::string()) << c.name;
        EXPECT_EQ(GLIMRA_getbinding(), 1);
    }
}

TEST_F(GlimraBind, ASecondDriverReplacesTheFirst)
{
    FakeDriver fakedrv("GlimraFakeR"), only("GlimraOnlyRa");
    CaptureStdout();
    ASSERT_EQ(GLIMRA_setdriver("!GlimraFakeR"), 1);
    ASSERT_EQ(GLIMRA_setdriver("!GlimraOnlyR"), 1);
    GetCapturedStdout();
    // Both logs hold calls made while binding; clearing them leaves just the pageflip to tell
    // which driver is live.
    fakedrv.reset();
    only.reset();
    GLIMRA_TABLE.pageflip();
    EXPECT_EQ(fakedrv.log(), "");
    EXPECT_EQ(only.log(), "pageflip");
    EXPECT_EQ(GLIMRA_getbinding(), 1);
}

TEST_F(GlimraBind, SavedBindingsSwitchTheLiveTable)
{
    FakeDriver fakedrv("GlimraFakeR"), only("GlimraOnlyRa");
    CaptureStdout();
    ASSERT_EQ(GLIMRA_setdriver("!GlimraFakeR"), 1);
    // The live table has to be saved before another binding is selected, so that selecting 1 later
    // brings this driver back.
    GLIMRA_savebinding(1);
    GLIMRA_selectbinding(2);
    EXPECT_EQ(GLIMRA_getbinding(), 2);
    EXPECT_FALSE(GLIMRA_bound(GLIMRA_SLOT_setstate));
    // Binding 2 is selected, so this driver goes there and leaves the saved binding 1 alone.
    ASSERT_EQ(GLIMRA_setdriver("!GlimraOnlyR"), 1);
    GetCapturedStdout();
    GLIMRA_savebinding(2);
    EXPECT_EQ(GLIMRA_bindingcount(), 8);

    GLIMRA_selectbinding(1);
    fakedrv.reset();
    only.reset();
    GLIMRA_TABLE.clearwindow();
    EXPECT_EQ(fakedrv.log(), "clearwindow");
    EXPECT_EQ(only.log(), "");

    // Outside 0..7 means slot 0, which stays empty.
    GLIMRA_savebinding(0);
    // With 8 bindings the valid numbers are 0 to 7, so 9 falls back to 0.
    GLIMRA_selectbinding(9);
    EXPECT_EQ(GLIMRA_getbinding(), 0);
    EXPECT_FALSE(GLIMRA_bound(GLIMRA_SLOT_clearwindow));

    // Closing slot 1 empties it; slot 2's library stays usable.
    GLIMRA_selectbinding(1);
    GLIMRA_close();
    // Closing also moves the selection to the empty binding 0, so a caller must select another one
    // before using the table again.
    EXPECT_EQ(GLIMRA_getbinding(), 0);
    GLIMRA_selectbinding(1);
    EXPECT_FALSE(GLIMRA_bound(GLIMRA_SLOT_clearwindow));
    GLIMRA_selectbinding(2);
    GLIMRA_TABLE.clearwindow();
    EXPECT_EQ(only.log(), "clearwindow");
}

TEST_F(GlimraBind, AMissingDriverStopsStartUpInsteadOfCallingAnEmptySlot)
{
    testutil::ScopedEnv env("GLIMRA_DRIVERNAME", nullptr);
    CaptureStdout();
    EXPECT_EQ(GLIMRA_setdriver("GlimraNoSuchR"), 0);
    std::string out = GetCapturedStdout();
    EXPECT_NE(out.find("[GLIMRA] cannot load 3D driver GlimraNoSuchR: "), std::string::npos) << out;
    for (int slot = 0; slot < GLIMRA_SLOTS; ++slot)
        EXPECT_FALSE(GLIMRA_bound(slot));
    // An unbound entry is not null: it points at a function that stops the program and names the
    // entry. Test with GLIMRA_bound, as a null check would pass here.
    EXPECT_NE(GLIMRA_TABLE.setstate, nullptr);
    EXPECT_EXIT(GLIMRA_TABLE.setstate(0xDAC4, 0), ExitedWithCode(3),
                "GLIMRA - NO 3D DRIVER FOR setstate. \"GlimraNoSuchR\" COULD NOT BE LOADED: not found");
    EXPECT_EXIT(inithal(), ExitedWithCode(3), "inithal - MUST SET GLIMRA DRIVER BEFORE CALLING INITHAL.\n");
}

TEST_F(GlimraBind, MissingExportsStopWhenNeededAndOnlyThen)
{
    FakeDriver drv("GlimraPartR");
    CaptureStdout();
    // Missing exports do not make the binding fail. A missing drawpoint matters only when it is
    // called, whereas inithal insists on lockwindow and stops by itself.
    EXPECT_EQ(GLIMRA_setdriver("!GlimraPartR"), 1);
    GetCapturedStdout();
    EXPECT_FALSE(GLIMRA_bound(GLIMRA_SLOT_idle));
    EXPECT_FALSE(GLIMRA_bound(GLIMRA_SLOT_drawpoint));
    EXPECT_FALSE(GLIMRA_bound(GLIMRA_SLOT_lockwindow));
    EXPECT_TRUE(GLIMRA_bound(GLIMRA_SLOT_drawtri));
    R3DVertex v{};
    EXPECT_EXIT(GLIMRA_TABLE.drawpoint(&v), ExitedWithCode(3), "3D DRIVER .*GlimraPartR.so HAS NO drawpoint ENTRY");
    EXPECT_EXIT(inithal(), ExitedWithCode(3), "inithal - 3D DRIVER .*GlimraPartR.so HAS NO lockwindow ENTRY");
    EXPECT_FALSE(host.hooked);
}

TEST_F(GlimraBind, InithalWantsAboutFirst)
{
    FakeDriver drv("GlimraBareR");
    CaptureStdout();
    EXPECT_EQ(GLIMRA_setdriver("!GlimraBareR"), 1);   // nothing to check the version with
    GetCapturedStdout();
    // No about call follows the version, as this driver does not export it. A result of 1 from
    // GLIMRA_setdriver is therefore not enough for inithal, which stops as if no driver had been
    // set.
    EXPECT_EQ(drv.log(), "setstate(31,104)");
    EXPECT_EXIT(inithal(), ExitedWithCode(3), "inithal - MUST SET GLIMRA DRIVER BEFORE CALLING INITHAL.\n");
}

TEST_F(GlimraBind, InithalHandsTheHooksOverAndRestorehalTakesThemBack)
{
    FakeDriver drv("GlimraFakeR");
    CaptureStdout();
    ASSERT_EQ(GLIMRA_setdriver("!GlimraFakeR"), 1);
    GetCapturedStdout();
    EXPECT_EQ(inithal(), 1);
    ASSERT_TRUE(host.hooked);
    // From here the library reaches the graphics code through these pointers, so each must be the
    // matching GLIMRA function.
    EXPECT_EQ(host.hooks.startup, &GLIMRA_initgraphics);
    EXPECT_EQ(host.hooks.restore, &GLIMRA_restoregraphics);
    EXPECT_EQ(host.hooks.setwindow, &GLIMRA_setwindow);
    EXPECT_EQ(host.hooks.pageflip, &GLIMRA_pageflip);
    EXPECT_EQ(host.hooks.makepagewindow, &GLIMRA_makepagewindow);

    // Set by hand to make graphics look started without running the driver. It must go back to 0
    // before the next restorehal, which would otherwise end the test program itself.
    host.state = 1;
    EXPECT_EXIT(restorehal(), ExitedWithCode(3), "restorehal - DO NOT CALL WHILE GRAPHICS INITIALIZED.\n");
    host.state = 0;
    restorehal();
    EXPECT_FALSE(host.hooked);
}

} // namespace
