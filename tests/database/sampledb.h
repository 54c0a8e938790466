// The generated sample database (the shared sample set): each test
// attaches its English edition to fresh tables.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "database/fcdb.h"
#include "database/fcdbstat.h"
#include "sampledata.h"
#include "testutil.h"
#include "tournfixture.h"

namespace sampletest {

// Gives each test a freshly attached copy of the sample set. The suite step finds the generated
// directory once; SetUp then empties and reserves the tables, reads the three images and attaches
// them, and TearDown frees everything again. The image strings are members, so their bytes stay in
// memory until the test object is destroyed.
struct SampleDb : ::testing::Test {
    static inline std::string dir;   // the generated sample set
    std::string images[3];
    std::unique_ptr<Competition> rec = std::make_unique<Competition>();

    static void SetUpTestSuite()
    {
        dir = testutil::sampledata();
        ASSERT_FALSE(dir.empty());
    }
    void SetUp() override
    {
        // FCDB_init returns 0 and reserves nothing while tables are still reserved, so the free
        // has to come first.
        FCDB_free();
        FCDB_freeStats();
        FCDB_init(0, 0, 0, 0, 0, 0, 0, 7000);
        FCDB_clearEdits();
        FCDB_reserveStats(0, 0);
        images[0] = testutil::readfile(dir + "/dataingame/fcdbeng.dbi");
        images[1] = testutil::readfile(dir + "/dataingame/fcdbteng.dbi");
        images[2] = testutil::readfile(dir + "/dataingame/fcdbpeng.dbi");
        ASSERT_EQ(FCDB_attachImages(images[0].data(), (uint32_t)images[0].size(), images[1].data(),
                                    (uint32_t)images[1].size(), images[2].data(), (uint32_t)images[2].size()),
                  1)
            << FCDB_attachError();
        tourntest::resetengine();
    }
    void TearDown() override
    {
        tourntest::resetengine();
        FCDB_free();
        FCDB_freeStats();
    }
};

} // namespace sampletest
