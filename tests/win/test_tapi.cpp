// The modem line list over the telephony stand-in's lines (KESTO_MODEMS):
// none configured, more than 20, names cut to their field, the choice of
// a line that is not there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmn/memstd.h"
#include "ptyport.h"
#include "testutil.h"
#include "win/abort.h"
#include "win/tapi.h"

namespace {

// The line list and the chosen line outlive a test, so they are forgotten on both sides of each
// one; a list read under one KESTO_MODEMS would otherwise serve the next.
struct TapiTest : ::testing::Test {
    bool ownmem = false;
    void SetUp() override
    {
        // Memory is started only if it is not already running, and ownmem makes TearDown shut down
        // only what this fixture started.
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

// Builds n entries of the form name=device, numbered from 0: lines(21) ends with Modem 20, one
// more than the list holds.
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
    // The table below keeps only pointers into these two strings, so they have to live as long as
    // it does.
    const std::string many = lines(21), longname = std::string(80, 'n') + "=/dev/null";
    // In the third case the first part has no device, the second no name and the third an empty
    // device, so none of them counts as a line.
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
        // The previous case's list has to go first, or the count below would not come from this
        // case's setting.
        TAPI_forgetlines();
        testutil::ScopedEnv env{"KESTO_MODEMS", c.modems};
        EXPECT_EQ(TAPI_linecount(), c.count);
        EXPECT_EQ(TAPI_linename(c.count), nullptr) << "past the last";
        if (c.count && c.first) {
            EXPECT_STREQ(TAPI_linename(0), c.first);
        }
    }
    // This relies on longname being the last case: its list is still held although its setting
    // ended with the loop. Of the 80 characters, 63 and a terminator remain.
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
    // Changing the setting does not touch a list that was already read; only after forgetting it
    // does the next call find no lines.
    TAPI_forgetlines();
    EXPECT_EXIT(TAPI_selectline(0), testing::ExitedWithCode(3), "invalid modem selected");
}

TEST_F(TapiTest, WithoutModemLinesEveryBoundFunctionIsUnavailable)
{
    testutil::ScopedEnv none{"KESTO_MODEMS", nullptr};
    uint32_t app = 0, devices = 0, version = 0, line = 0, call = 0;
    plat::TelDevCaps caps{};
    plat::TelLineStatus status{};
    char out[8];
    uint8_t config[128];
    size_t size = sizeof config;
    int fd = -1;
    // The elements of a braced list are evaluated in order, so the calls run from lineInitialize
    // to lineShutdown as in a real session. The handles they pass are still 0, as nothing was
    // opened.
    const uint32_t results[] = {
        lineInitialize(&app, nullptr, &devices), lineNegotiateAPIVersion(app, 0, 0x10004, 0x10004, &version),
        lineGetDevCaps(app, 0, 0x10004, &caps),  lineOpen(app, 0, &line, 0x10004, 0, 4, 0x10),
        lineMakeCall(line, &call, "200"),        lineAnswer(call),
        lineDrop(call),                          lineDeallocateCall(call),
        lineGetID(line, call, "comm/datamodem", &fd), lineGetLineDevStatus(line, &status),
        lineSetStatusMessages(line, 1),          lineGetDevConfig(0, config, &size, "comm/datamodem"),
        lineSetDevConfig(0, config, size, "comm/datamodem"), lineTranslateAddress(app, 0, "200", out, sizeof out),
        lineClose(line),                         lineShutdown(app),
    };
    for (uint32_t r : results)
        EXPECT_EQ(r, TAPI_UNAVAILABLE);
    EXPECT_EQ(TAPI_linecount(), 0);
}

TEST_F(TapiTest, SettingUpWithoutAChosenLineStopsTheProgram)
{
    // SetUp's TAPI_forgetlines is the only preparation: a line chosen by an earlier test must not
    // count as chosen here.
    EXPECT_EXIT(TapiSetup(1), testing::ExitedWithCode(3),
                "You must enumerate modems and select a line before calling TapiSetup");
}

// The stand-in reads a modem's responses a line at a time: words, digits,
// and whatever else comes (echoes, noise, over-long lines) as no response.
TEST_F(TapiTest, TheStandInReadsModemResponses)
{
    // A word has to stand alone: CONNECT may be followed by a space and more text, but CONNECTED
    // and OKAY are no responses. Of the numbers, 3 and 12 have a meaning here, while 5 and 1234
    // have none.
    struct Case {
        const char* bytes;
        int code;
    } cases[] = {
        {"OK\r", plat::TEL_RESP_OK},
        {"CONNECT 9600/ARQ\r", plat::TEL_RESP_CONNECT},
        {"CONNECTED\r", plat::TEL_RESP_NONE},
        {"RING\n", plat::TEL_RESP_RING},
        {"NO CARRIER\r", plat::TEL_RESP_NOCARRIER},
        {"NO DIAL TONE\r", plat::TEL_RESP_NODIALTONE},
        {"NO DIALTONE\r", plat::TEL_RESP_NODIALTONE},
        {"BUSY\r", plat::TEL_RESP_BUSY},
        {"NO ANSWER\r", plat::TEL_RESP_NOANSWER},
        {"ERROR\r", plat::TEL_RESP_ERROR},
        {"3\r", plat::TEL_RESP_NOCARRIER},
        {"12\r", plat::TEL_RESP_CONNECT},
        {"5\r", plat::TEL_RESP_NONE},
        {"1234\r", plat::TEL_RESP_NONE},
        {"ATDT200\r", plat::TEL_RESP_NONE},
        {"OKAY\r", plat::TEL_RESP_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        plat::TelResponseReader r{};
        int code = plat::TEL_RESP_MORE;
        // Each byte overwrites the code, so what is compared is the answer to the carriage return
        // or line feed that ends the line.
        for (const char* p = c.bytes; *p; ++p)
            code = plat::tel_readresponse(&r, (uint8_t)*p);
        EXPECT_EQ(code, c.code);
    }
    // A line longer than 40 characters is dropped whole, even if it ends
    // like a response; the next line reads afresh.
    plat::TelResponseReader r{};
    // The first line has 45 + 4 = 49 characters, over the limit of 40. It gives one TEL_RESP_NONE
    // at its carriage return, and BUSY must not show through.
    const std::string noise = std::string(45, 'x') + "BUSY\rOK\r";
    std::vector<int> codes;
    for (char ch : noise)
        if (int code = plat::tel_readresponse(&r, (uint8_t)ch); code != plat::TEL_RESP_MORE)
            codes.push_back(code);
    EXPECT_EQ(codes, (std::vector<int>{plat::TEL_RESP_NONE, plat::TEL_RESP_OK}));
}

// Set-up opens the chosen line twice; the second open, with the modem's
// properties known, turns off the preferred options' compression, error
// control and forced error control (the low three bits at byte 92).
TEST_F(TapiTest, SetUpClearsTheModemsPreferredOptions)
{
    linktest::PtyPort modem(5);
    ASSERT_TRUE(modem.ok());
    testutil::ScopedEnv env{"KESTO_MODEMS", ("Desk=" + modem.path).c_str()};
    // The choice has to come before TapiSetup, which stops the program when no line is chosen.
    TAPI_selectline(0);
    ASSERT_EQ(TapiSetup(1), 1);
    uint8_t config[plat::TEL_DEVCONFIG];
    size_t size = sizeof config;
    ASSERT_EQ(lineGetDevConfig(0, config, &size, "comm/datamodem"), 0u);
    EXPECT_EQ(size, plat::TEL_DEVCONFIG);
    EXPECT_EQ(config[plat::TEL_DEVCONFIG_OPTIONS] & 7, 0);
    // The size goes in as the room available and comes back as the room needed, so a caller told
    // that 8 bytes are too few can retry with the right size.
    size = 8;
    EXPECT_EQ(lineGetDevConfig(0, config, &size, "comm/datamodem"), plat::TEL_STRUCTURETOOSMALL);
    EXPECT_EQ(size, plat::TEL_DEVCONFIG) << "the size it needs";
    // The stand-in's one application lets the line go.
    EXPECT_EQ(lineShutdown(1), 0u);
}

} // namespace
