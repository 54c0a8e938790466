// A fixture for tests of the file system: drive Q: is a temporary folder,
// the memory classes and the file system are up, and everything the test
// changed is put back.
#pragma once
#include "cmn/memstd.h"
#include "cmn/syncfile.h"
#include "testutil.h"
#include "win/abort.h"
#include "win/file.h"

#include <gtest/gtest.h>

namespace testutil {

struct FileFixture : ::testing::Test {
    TempDir dir;
    ScopedEnv drive{"KESTO_DRIVE_Q", dir.path.c_str()};
    int slots = 0, ops = 0;
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        initmemdefault();
        FILE_init(slots, 0, ops);
    }
    void TearDown() override
    {
        loadhook = nullptr;
        abortonerror = 1;
        FILE_restore();
        restoremem();
    }
};

} // namespace testutil
