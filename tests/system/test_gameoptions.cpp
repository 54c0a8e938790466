// The options record of a linked game: where each settings word, option bit
// and option byte travels, what a guest takes from it and keeps of its own,
// and the packet capture mode.
#include <gtest/gtest.h>

#include <cstring>

#include "system/gameoptions.h"
#include "system/settings.h"

namespace {

struct GameOptionsTest : ::testing::Test {
    MatchSettings savedMatch = matchsettings;
    uint32_t savedRead = SESSION_getreadpackets(), savedWrite = SESSION_getwritepackets();
    void TearDown() override
    {
        matchsettings = savedMatch;
        SESSION_setreadpackets(savedRead);
        SESSION_setwritepackets(savedWrite);
    }

    static MatchSettings host()
    {
        MatchSettings m{};
        m.halflength = 7;
        m.ruleword = 1;
        m.weather = 2;
        m.gamespeed = 3;
        m.difficulty = 2;
        // Bits 0, 2, 4, 7, 9, 11, and above the exchanged bits 12, 13, 20, 22, 30.
        m.optionbits = 0xA95 | 0x1000 | 0x2000 | 0x100000 | 0x400000 | 0x40000000;
        m.refstrictness = 65;
        m.subsallowed = 3;
        m.sprintenergy = 1;
        m.exchangeword = 6;
        m.goaltarget = 2;
        m.matchtype = 1;
        m.weathereffects = 1;
        m.pitchsize = 3;
        m.drawrule = 4;
        m.dayornight = 2;
        m.optionsword31 = 8;
        m.nocommentary = 1;
        return m;
    }
    static constexpr OptionBytes HOSTBYTES{4, -1, 0x23, -3, 9, 12, 13, -7, 11};
};

TEST_F(GameOptionsTest, EveryWordHasItsPlaceAndTheGuestTakesTheHostsSettings)
{
    MatchSettings h = host();
    SESSION_setreadpackets(0);
    SESSION_setwritepackets(1);
    GameOptions o;
    COMM_filloptions(&o, &h, HOSTBYTES);
    const int32_t expected[GOPT_WORDS] = {
        7, 0x23, 1, -3, 2, 3, 2,    // half length, kept byte 37, rule word, kept byte 45, weather, speed, difficulty
        1, 0, 1, 1, 0, 0,           // bit 11; bits 6, 7, 4, 5, 3 (first copies)
        9, 0, 1, 4, 65, 1,          // kept byte 48, bits 1 and 2, kept byte 14, strictness, bit 0
        3, 1, 6, 0, 2, -1, 1,       // substitutions, fatigue, exchange-only word, bit 8, goal target, stadium, match type
        1, 3, 4, 1, 2, 8, 1,        // weather effects, pitch size, draw rule, bit 9, day or night, word 31, commentary off
        -7, 0, 1, 1, 0, 0,          // live byte 45; bits 6, 7, 4, 5, 3
        11, 12, 13, 2,              // live bytes 48, 14, 33; packets written
    };
    for (int w = 0; w < GOPT_WORDS; w++)
        EXPECT_EQ(o.word[w], expected[w]) << "word " << w;
    EXPECT_EQ(h.optionbits, 0x40401A95u) << "the host clears bits 13-21 too";

    // A guest with settings of its own.
    MatchSettings g{};
    g.halflength = 1, g.ruleword = 0, g.weather = 4, g.sprintenergy = 0, g.pitchsize = 1, g.nocommentary = 0;
    g.goaltarget = 9, g.weathereffects = 0, g.optionsword31 = 0, g.optionbits = 0xFFFFFFFF;
    OptionBytes gb{};
    gb.kept37 = 0x40;
    SESSION_setreadpackets(1);
    COMM_takeoptions(o, &g, &gb);
    const MatchSettings want = host();
    EXPECT_EQ(g.halflength, want.halflength);
    EXPECT_EQ(g.ruleword, want.ruleword);
    EXPECT_EQ(g.weather, want.weather);
    EXPECT_EQ(g.gamespeed, want.gamespeed);
    EXPECT_EQ(g.difficulty, want.difficulty);
    EXPECT_EQ(g.refstrictness, want.refstrictness);
    EXPECT_EQ(g.subsallowed, want.subsallowed);
    EXPECT_EQ(g.sprintenergy, want.sprintenergy);
    EXPECT_EQ(g.exchangeword, want.exchangeword);
    EXPECT_EQ(g.goaltarget, want.goaltarget);
    EXPECT_EQ(g.matchtype, want.matchtype);
    EXPECT_EQ(g.weathereffects, want.weathereffects);
    EXPECT_EQ(g.pitchsize, want.pitchsize);
    EXPECT_EQ(g.drawrule, want.drawrule);
    EXPECT_EQ(g.dayornight, want.dayornight);
    EXPECT_EQ(g.optionsword31, want.optionsword31);
    EXPECT_EQ(g.nocommentary, want.nocommentary);
    // Bits 0-11 are the host's, bit 10 following the low bit of kept byte
    // 37; the guest's own bits above stay, but for 13-21.
    EXPECT_EQ(g.optionbits, 0xFFC01000u | 0xA95u | 0x400u);
    EXPECT_EQ(gb.kept14, 4);
    EXPECT_EQ(gb.kept33, -1) << "the home team's ground survives the widening";
    EXPECT_EQ(gb.kept37, 0x41) << "only the low bit of byte 37 is taken";
    EXPECT_EQ(gb.kept45, -3);
    EXPECT_EQ(gb.kept48, 9);
    EXPECT_EQ(gb.live14, 12);
    EXPECT_EQ(gb.live33, 13);
    EXPECT_EQ(gb.live45, -7);
    EXPECT_EQ(gb.live48, 11);
    EXPECT_EQ(SESSION_getreadpackets(), 0u);
    EXPECT_EQ(SESSION_getwritepackets(), 1u);
}

TEST_F(GameOptionsTest, TheGuestReadsTheLaterCopyOfEachTwiceSentBitAndTheWeathersLowByte)
{
    GameOptions o{};
    o.word[8] = 1, o.word[34] = 0;     // bit 6
    o.word[9] = 0, o.word[35] = 1;     // bit 7
    o.word[12] = 1, o.word[38] = 0;    // bit 3
    o.word[1] = 0x7E;                  // low bit clear: no automatic replays
    o.word[4] = 0x302;
    MatchSettings g{};
    g.optionbits = 0x448;   // bits 3, 6 and 10 of its own
    OptionBytes gb{};
    gb.kept37 = 0x11;
    COMM_takeoptions(o, &g, &gb);
    EXPECT_EQ(g.optionbits, 0x80u);
    EXPECT_EQ(gb.kept37, 0x10);
    EXPECT_EQ(g.weather, 2);
}

TEST_F(GameOptionsTest, PacketCaptureTravelsAsOneMode)
{
    const struct {
        uint32_t read, write;
        int32_t word;
        uint32_t guestread, guestwrite;
    } cases[] = {{0, 0, 0, 0, 0}, {1, 0, 1, 1, 0}, {0, 1, 2, 0, 1}, {1, 1, 1, 1, 0}};
    for (const auto& c : cases) {
        MatchSettings h{};
        SESSION_setreadpackets(c.read);
        SESSION_setwritepackets(c.write);
        GameOptions o;
        COMM_filloptions(&o, &h, OptionBytes{});
        EXPECT_EQ(o.word[42], c.word) << c.read << c.write;
        // The guest's own switches are both set beforehand.
        SESSION_setreadpackets(1);
        SESSION_setwritepackets(1);
        MatchSettings g{};
        OptionBytes gb{};
        COMM_takeoptions(o, &g, &gb);
        EXPECT_EQ(SESSION_getreadpackets(), c.guestread) << c.word;
        EXPECT_EQ(SESSION_getwritepackets(), c.guestwrite) << c.word;
    }
}

// What a guest refuses before it takes anything: a record of another size,
// or a word out of the range its reader takes.
TEST_F(GameOptionsTest, TheGuestRefusesAWrongSizeOrAWordOutOfRange)
{
    MatchSettings h = host();
    GameOptions o;
    COMM_filloptions(&o, &h, HOSTBYTES);
    uint8_t wire[sizeof(GameOptions) + 4] = {};
    COMM_packoptions(o, wire);
    GameOptions got{};
    int bad = 0;
    ASSERT_EQ(COMM_checkoptions(wire, sizeof(GameOptions), &got, &bad), 1);
    EXPECT_EQ(bad, -1);
    EXPECT_EQ(memcmp(&got, &o, sizeof o), 0);
    for (int32_t length : {0, 4, 171, 176}) {
        EXPECT_EQ(COMM_checkoptions(wire, length, &got, &bad), 0) << length;
        EXPECT_EQ(bad, -1) << length;
    }
    const struct {
        int word;
        int32_t value;
    } cases[] = {
        {4, 5},        // weather past snow
        {5, 4},        // game speed past fastest
        {6, -1},       // difficulty
        {0, 16},       // half length
        {7, 2},        // a flag word
        {1, 200},      // an option byte
        {30, 3},       // day or night
        {42, 3},       // packet mode
    };
    for (const auto& c : cases) {
        GameOptions b = o;
        b.word[c.word] = c.value;
        COMM_packoptions(b, wire);
        EXPECT_EQ(COMM_checkoptions(wire, sizeof(GameOptions), &got, &bad), 0) << c.word;
        EXPECT_EQ(bad, c.word);
    }
}

}  // namespace
