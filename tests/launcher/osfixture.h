// The operating-system service tests' common ground: the vocabulary with
// the object records and this module's routines bound, a temporary folder
// as the current directory and drive C:, a temporary registry store, the
// test program's folder as drive B:, and compiled scripts to run.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "launcher/compile.h"
#include "launcher/object.h"
#include "launcher/ossvc.h"
#include "launcher/vocab.h"
#include "platform/folderbrowse.h"
#include "platform/msgbox.h"
#include "scriptrun.h"
#include "testutil.h"

class OsServices : public ::testing::Test, protected ScriptRun {
protected:
    testutil::TempDir dir;
    testutil::ScopedEnv reg{"KESTO_REGISTRY", (dir.path + "/registry.txt").c_str()};
    testutil::ScopedEnv drive_b{"KESTO_DRIVE_B", KESTO_BIN_DIR};
    testutil::ScopedEnv drive_c{"KESTO_DRIVE_C", (dir.path + "/c").c_str()};
    testutil::ScopedEnv echo_out{"KESTO_ARGECHO_OUT", (dir.path + "/echo.txt").c_str()};
    std::string old_cwd;

    void SetUp() override
    {
        char buf[4096];
        old_cwd = getcwd(buf, sizeof buf);
        testutil::writefile(dir.path + "/c/.keep", "");
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
        bind_object_natives();
        register_vocabulary();
        register_os_services();
        plat::msgbox_reset();
        plat::msgbox_quiet(true);
        plat::folderbrowse_reset();
    }
    void TearDown() override
    {
        os_services_exit();
        set_codec_ops(nullptr);
        set_wait_pump(nullptr);
        set_os_display(nullptr);
        vocab_reset();
        objects_free_all();
        set_object_factory(nullptr);
        for (RoutineEntry* e : vocab_routines())
            e->native = nullptr;
        plat::msgbox_quiet(false);
        plat::msgbox_reset();
        plat::folderbrowse_reset();
        ASSERT_EQ(chdir(old_cwd.c_str()), 0);
    }

    // What the test program wrote: "null" (its streams) and its arguments.
    std::string echoed() const { return testutil::readfile(dir.path + "/echo.txt"); }
};
