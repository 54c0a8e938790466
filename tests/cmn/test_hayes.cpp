// The modem response matcher and the command checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmn/hayes.h"

namespace {

struct Fed {
    int32_t code;
    size_t used;    // bytes taken when the answer came
    int numeric;
};

// Feeds the bytes until the matcher answers.
Fed feed(const std::string& bytes, int numeric = 0)
{
    HAYESREAD r;
    hayesreadstart(&r);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char* matched;
        int32_t code = hayesfeed(&r, (uint8_t)bytes[i], &numeric, &matched);
        if (code != HAYES_MORE)
            return {code, i + 1, numeric};
    }
    return {HAYES_MORE, bytes.size(), numeric};
}

TEST(HayesResponses, WordsAndNumericFormsGiveTheirCodes)
{
    struct Case {
        std::string bytes;
        int numericbefore;
        int32_t code;
        size_t used;
        int numericafter;
    };
    const std::vector<Case> cases = {
        {"\r\nOK\r\n", 0, 0, 4, 0},
        {"\r\nNO DIAL TONE\r\n", 0, 6, 14, 0},
        {"\r\nNO DIALTONE\r\n", 0, 6, 13, 0},
        {"\r\nBUSY\r\n", 0, 7, 6, 0},
        {"\r\nNO ANSWER\r\n", 0, 8, 11, 0},
        {"\r\nNO CARRIER\r\n", 0, 3, 12, 0},
        // "CONNECT" is enough: the rest comes during the settle time.
        {"\r\nCONNECT 9600/ARQ\r\n", 0, 1, 9, 0},
        {"\r\n3\r\n", 0, 3, 4, 1},
        {"_3_", 0, 3, 3, 1},
        {"_107_", 0, 107, 5, 1},
        // Unknown numbers count only once numeric responses were seen.
        {"_12_", 1, 1, 4, 1},
        {"_9_", 1, 9, 3, 1},
        // A run that wraps to a negative number gives -1.
        {"\r\n3000000000\r\n", 1, -1, 13, 1},
    };
    for (const Case& c : cases) {
        Fed f = feed(c.bytes, c.numericbefore);
        EXPECT_EQ(f.code, c.code) << c.bytes;
        EXPECT_EQ(f.used, c.used) << c.bytes;
        EXPECT_EQ(f.numeric, c.numericafter) << c.bytes;
    }
}

TEST(HayesResponses, UnknownNumbersWithoutNumericModeWaitForMore)
{
    EXPECT_EQ(feed("_12_").code, HAYES_MORE);
    EXPECT_EQ(feed("RIN").code, HAYES_MORE);
}

TEST(HayesResponses, FortyOneCharactersOfGarbageGiveMinusOne)
{
    std::string junk(41, 'x');
    Fed f = feed(junk + "OK");
    EXPECT_EQ(f.code, -1);
    EXPECT_EQ(f.used, 41u);
    // The window never grows: a further byte is refused the same way.
    HAYESREAD r;
    hayesreadstart(&r);
    int numeric = 0;
    const char* matched;
    for (char c : junk)
        hayesfeed(&r, (uint8_t)c, &numeric, &matched);
    EXPECT_EQ(hayesfeed(&r, 'O', &numeric, &matched), -1);
    EXPECT_EQ(r.length, 41);
}

TEST(HayesResponses, ControlCharactersAreStoredAsUnderscores)
{
    HAYESREAD r;
    hayesreadstart(&r);
    int numeric = 0;
    const char* matched;
    for (char c : std::string("\r\n\x01"))
        hayesfeed(&r, (uint8_t)c, &numeric, &matched);
    EXPECT_STREQ(r.text, "___");
}

TEST(HayesCommands, TextsWithControlCharactersOrTooLongAreRefused)
{
    EXPECT_TRUE(hayessafe("ATDT5551234"));
    EXPECT_TRUE(hayessafe(std::string(49, 'A').c_str()));
    EXPECT_FALSE(hayessafe(std::string(50, 'A').c_str()));
    EXPECT_FALSE(hayessafe("5551234\rATH0"));
    EXPECT_FALSE(hayessafe("AT\n"));
}

} // namespace
