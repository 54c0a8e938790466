// A fixture for the launcher's windows: a fresh vocabulary with every
// object method bound, a null display, and a test clock that the modal
// loops and the display's input script share.
#pragma once
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "launcher/compile.h"
#include "launcher/dialog.h"
#include "launcher/dlgnatives.h"
#include "launcher/object.h"
#include "launcher/vocab.h"
#include "platform/msgbox.h"
#include "testutil.h"

// Runs each launcher window test in a temporary current folder and on simulated time: a wait adds
// to a counter instead of sleeping, and the display reads the same counter, so scripted input
// falls due as the launcher waits. SetUp hands the launcher raw pointers to fixture members, so
// TearDown must withdraw them before those members are destroyed. A test gives its input before it
// runs script text, then reads the results from the script's objects.
struct TestClock : LauncherClock {
    uint64_t t = 1000;
    uint64_t now_ms() override { return t; }
    int wait(int ms) override
    {
        // A wait of zero or less still counts as 1 ms, so a loop polling with wait(0) moves
        // towards its deadline.
        t += uint64_t(ms > 0 ? ms : 1);
        return 0;
    }
};

class LauncherUi : public ::testing::Test {
protected:
    testutil::TempDir dir;
    std::string old_cwd;
    std::unique_ptr<plat::Display> display = plat::display_null();
    TestClock clock;
    uint64_t opened_at = 0;

    void SetUp() override
    {
        char buf[4096];
        old_cwd = getcwd(buf, sizeof buf);
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
        bind_object_natives();
        ASSERT_TRUE(register_dialog_natives());
        register_vocabulary();
        launcher_set_display(display.get());
        launcher_set_clock(&clock);
        display->setclock([this] { return clock.t; });
        plat::msgbox_reset();
        plat::msgbox_quiet(true);
        dialog_set_debug(false);
    }
    void TearDown() override
    {
        launcher_set_display(nullptr);
        launcher_set_clock(nullptr);
        vocab_reset();
        objects_free_all();
        set_object_factory(nullptr);
        for (RoutineEntry* e : vocab_routines())
            e->native = nullptr;
        set_text_control_update(nullptr);
        plat::msgbox_quiet(false);
        // The dir member is destroyed after TearDown, so the process must have left that folder by
        // now.
        ASSERT_EQ(chdir(old_cwd.c_str()), 0);
    }

    // Input played from the window's opening, as KESTO_INPUT would.
    void input(const std::string& script)
    {
        plat::InputScript s;
        std::string err;
        ASSERT_TRUE(plat::inputscript_parse(script, s, err)) << err;
        display->setscript(std::move(s));
    }
    bool run(const std::string& text)
    {
        const ScriptProgram* p = compile_script(text.data(), text.size());
        EXPECT_NE(p, nullptr) << compile_log();
        // False covers both a failed compile and a run that ends in another status; only the first
        // is recorded as a test failure here.
        return p && run_script(p) == SCRIPT_OK;
    }
    static ScriptWord object(const char* name) { return find_object(name)->address; }
    static int number(const char* name) { return script_number(object_as<NumberObject>(object(name))->value); }
};
