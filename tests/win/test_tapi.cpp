// The modem line list over the telephony stand-in's lines (KESTO_MODEMS):
// none configured, more than 20, names cut to their field, the choice of
// a line that is not there.
#include <gtest/gtest.h>

#include <string>

#include "cmn/memstd.h"
#include "testutil.h"
#include "win/abort.h"
#include "win/tapi.h"

namespace {

struct TapiTest : ::testing::Test {
    bool ownmem = false;
    void SetUp() override
    {
        if (!memclasses[0].load()) {
            initmem(1 << 20);
            ownmem = true;
        }
        TAPI_forgetlines();
    }
    void TearDown() override
    {
        TAPI_forgetlines();
        if (ownmem)
            restoremem();
    }
};

std::string lines(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "Modem " + std::to_string(i) + "=/dev/null;";
    return s;
}

TEST_F(TapiTest, TheLineListHoldsAtMostTwentyDataModemLines)
{
    struct Case {
        const char* modems;         // null: not set
        int count;
        const char* first;
    };
    const std::string many = lines(21), longname = std::string(80, 'n') + "=/dev/null";
    const Case cases[] = {
        {nullptr, 0, nullptr},
        {"", 0, nullptr},
        {"nameonly;=/dev/null;Fast=", 0, nullptr},
        {"Front room=/dev/ttyS0;Back=/tmp/x", 2, "Front room"},
        {many.c_str(), 20, "Modem 0"},
        {longname.c_str(), 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modems ? c.modems : "(unset)");
        TAPI_forgetlines();
        testutil::ScopedEnv env{"KESTO_MODEMS", c.modems};
        EXPECT_EQ(TAPI_linecount(), c.count);
        EXPECT_EQ(TAPI_linename(c.count), nullptr) << "past the last";
        if (c.count && c.first)
            EXPECT_STREQ(TAPI_linename(0), c.first);
    }
    EXPECT_EQ(std::string(TAPI_linename(0)), std::string(63, 'n')) << "cut to the field, terminated";
    EXPECT_STREQ(TAPI_linename(-1), nullptr);
}

TEST_F(TapiTest, ChoosingALineThatIsNotThereStopsTheProgram)
{
    testutil::ScopedEnv env{"KESTO_MODEMS", "One=/dev/null;Two=/dev/null"};
    TAPI_selectline(1);
    EXPECT_EQ(TAPI_selecteddevice(), 1);
    EXPECT_EXIT(TAPI_selectline(2), testing::ExitedWithCode(3), "invalid modem selected");
    testutil::ScopedEnv none{"KESTO_MODEMS", nullptr};
    TAPI_forgetlines();
    EXPECT_EXIT(TAPI_selectline(0), testing::ExitedWithCode(3), "invalid modem selected");
}

} // namespace
