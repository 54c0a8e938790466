// The parameter block's layout and built-in values, its consistency check,
// and the built-in speech event table.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>

#include "audio/aevparams.h"
#include "audio/aevtable.h"

namespace {

// Reads a value of one to four bytes at a byte offset. Copying avoids an unaligned or wrongly
// typed read. The bytes fill v from its lowest address, so a width below four gives the right
// number only on a little-endian machine: 100 in two bytes is 64 00 in hexadecimal and lands in
// the low half. The width must not exceed four, the size of v.
uint32_t field(const AudioEventParams& p, size_t at, int width)
{
    uint32_t v = 0;
    memcpy(&v, reinterpret_cast<const uint8_t*>(&p) + at, size_t(width));
    return v;
}

TEST(AevParams, TheBuiltInBlockHoldsItsValuesAtTheirOffsets)
{
    struct Case {
        // Offsets are written out as numbers instead of taken from the members, so a member that
        // is added, removed or resized shows up as wrong values from there on.
        size_t at;
        int width;
        uint32_t value;
    } cases[] = {
        {0, 4, 480},    {4, 4, 1200},   {8, 4, 600},    {12, 4, 1500},  {16, 4, 240},  {20, 4, 420},
        {24, 4, 480},   {28, 4, 900},   {32, 4, 540},   {36, 4, 840},   {40, 4, 240},  {44, 4, 504},
        {48, 4, 120},   {52, 4, 300},   {56, 4, 540},   {60, 4, 900},   {64, 4, 1080}, {68, 4, 1500},
        {72, 2, 100},   {74, 2, 0},     {76, 4, 600},   {80, 4, 900},   {84, 4, 870},  {88, 4, 978},
        {92, 4, 240},   {96, 4, 354},   {100, 4, 174},  {104, 4, 258},  {108, 2, 48},  {112, 4, 60},
        {116, 4, 240},  {136, 4, 180},  {140, 4, 360},  {168, 4, 180},  {172, 4, 480}, {176, 2, 30},
        {178, 2, 60},   {180, 2, 60},   {182, 2, 100},  {184, 2, 40},   {188, 2, 75},  {192, 2, 55},
        {194, 1, 25},   {195, 1, 100},  {196, 1, 40},   {197, 1, 80},   {200, 2, 45},  {204, 2, 60},
        {226, 2, 70},   {230, 2, 60},   {232, 2, 70},   {234, 1, 6},    {249, 1, 6},   {308, 4, 720},
        {312, 4, 480},  {316, 4, 0},    {320, 4, 1680}, {324, 4, 960},  {328, 4, 0},   {332, 4, 96},
        {336, 4, 48},   {340, 4, 0},    {344, 4, 32},   {348, 4, 0},    {352, 4, 0},   {356, 2, 90},
        {358, 2, 69},   {360, 2, 80},   {472, 2, 98},
    };
    const AudioEventParams& p = AEV_builtinparams();
    for (const Case& c : cases)
        EXPECT_EQ(field(p, c.at, c.width), c.value) << "offset " << c.at;
}

TEST(AevParams, BuiltInEffectSamplesHaveTheirGapsAndVolumes)
{
    // id: gap in ticks / base volume.
    std::map<int, std::pair<uint32_t, int>> want = {
        {0, {30, 70}},  {1, {30, 70}},  {2, {30, 82}},  {3, {60, 90}},   {4, {30, 84}},   {5, {30, 73}},
        {6, {30, 76}},  {7, {30, 90}},  {8, {30, 90}},  {17, {30, 100}}, {18, {30, 100}}, {19, {30, 78}},
        {20, {30, 84}}, {21, {30, 72}}, {22, {60, 80}}, {23, {30, 75}},  {24, {30, 90}},  {25, {30, 75}},
        {26, {60, 90}}, {27, {60, 90}}, {28, {30, 70}}, {29, {30, 70}},  {30, {30, 52}},  {31, {30, 89}},
        {32, {30, 90}}, {33, {30, 65}}, {34, {0, 65}},  {35, {0, 65}},   {36, {60, 70}},  {37, {30, 70}},
        {42, {30, 90}}, {43, {60, 65}}, {44, {30, 75}}, {45, {60, 90}},
    };
    // Ids 9 to 16 share one gap and volume, as do 38 to 41 and 46 to 52 below. A loop fills in
    // each run.
    for (int id = 9; id <= 16; id++)
        want[id] = {30, 43};
    for (int id = 38; id <= 41; id++)
        want[id] = {60, 70};
    for (int id = 46; id <= 52; id++)
        want[id] = {15, 80};
    // 34 ids are listed and the loops add 8, 4 and 7, which makes 53: ids 0 to 52 with none left
    // out.
    ASSERT_EQ(want.size(), 53u);
    const AudioEventParams& p = AEV_builtinparams();
    for (auto& [id, gv] : want) {
        // The block does not hold the gap itself. It holds a class for each sample, and the class
        // is the index into AEV_intervals.
        EXPECT_EQ(AEV_intervals[p.sampleClass[id]], gv.first) << "sample " << id;
        EXPECT_EQ(p.sampleVolume[id], gv.second) << "sample " << id;
    }
    // Class 25 is the last one: the validity test below has a sample class of 26 refused as past
    // the table.
    EXPECT_EQ(AEV_intervals[25], 1800u);
}

TEST(AevParams, OnlyABlockThatHoldsTogetherIsTaken)
{
    using Edit = std::function<void(AudioEventParams&)>;
    struct Case {
        const char* what;
        // Each edit changes a block that is otherwise valid, so a refusal can be traced to that
        // edit.
        Edit edit;
        // A range needs min no greater than max and may not cover all 32-bit values: 0 to
        // 0xFFFFFFFF has 2^32 of them, a count that wraps to 0 in 32 bits, while starting at 1 is
        // still accepted. The height limits must fall strictly and not go below 0, starting under
        // 320 for the bounce and under 160 for the head. Crowd levels must rise from centre to
        // goal.
        bool valid;
    } cases[] = {
        {"built-in", [](AudioEventParams&) {}, true},
        {"equal range ends", [](AudioEventParams& p) { p.chantGap = {700, 700}; }, true},
        {"range backwards", [](AudioEventParams& p) { p.chantHold3 = {2000, 1000}; }, false},
        {"range of every value", [](AudioEventParams& p) { p.crowdSampleLead0 = {0, 0xFFFFFFFF}; }, false},
        {"widest range", [](AudioEventParams& p) { p.crowdSampleLead0 = {1, 0xFFFFFFFF}; }, true},
        {"chatter range backwards", [](AudioEventParams& p) { p.chatterInterval[7] = {9, 8}; }, false},
        {"T0 at 320", [](AudioEventParams& p) { p.bounceHeight[0] = 320; }, false},
        {"T0 at 319", [](AudioEventParams& p) { p.bounceHeight[0] = 319; }, true},
        {"T1 = T0", [](AudioEventParams& p) { p.bounceHeight[1] = 96; }, false},
        {"T2 = T1", [](AudioEventParams& p) { p.bounceHeight[2] = 48; }, false},
        {"T2 below 0", [](AudioEventParams& p) { p.bounceHeight[2] = -1; }, false},
        {"H0 at 160", [](AudioEventParams& p) { p.headHeight[0] = 160; }, false},
        {"H1 = H0", [](AudioEventParams& p) { p.headHeight[1] = 32; }, false},
        {"H1 below 0", [](AudioEventParams& p) { p.headHeight[1] = -5; }, false},
        {"centre crowd = goal crowd", [](AudioEventParams& p) { p.crowdCentreMiddle = 100; }, false},
        {"touchline crowd reversed", [](AudioEventParams& p) { p.crowdCentreTouch = 90; }, false},
        {"pan spread negative", [](AudioEventParams& p) { p.chatterPanSpread = -1; }, false},
        {"pan spread 0", [](AudioEventParams& p) { p.chatterPanSpread = 0; }, true},
        {"sample class past the table", [](AudioEventParams& p) { p.sampleClass[55] = 26; }, false},
        {"reaction class past the table", [](AudioEventParams& p) { p.reactionClass[3] = 200; }, false},
        {"unused words", [](AudioEventParams& p) { p.unused352 = 500, p.unused74 = 9; }, true},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that edits do not pile up.
        AudioEventParams p = AEV_builtinparams();
        c.edit(p);
        // Starts as a non-null text, so an accepted block passes only if the check itself sets it
        // to null.
        const char* why = "untouched";
        EXPECT_EQ(AEV_paramsvalid(p, &why), c.valid) << c.what;
        EXPECT_EQ(why == nullptr, c.valid) << c.what;
    }
}

TEST(AevParams, ARandomValueStaysInItsRange)
{
    // The ranges are a single value, an ordinary span, two neighbouring values and the widest span
    // the block check accepts. Only the bounds are tested, not how evenly the values fall.
    for (AevRange r : {AevRange{5, 5}, AevRange{480, 1200}, AevRange{0, 1}, AevRange{1, 0xFFFFFFFF}}) {
        for (int i = 0; i < 50; i++) {
            uint32_t v = AEV_rangerandom(r);
            EXPECT_GE(v, r.min);
            EXPECT_LE(v, r.max);
        }
    }
}

TEST(SpeechTable, CategoriesChancesAndModesFollowTheirDistribution)
{
    // Each map counts rows by value, and comparing a whole map also catches a value that should
    // not occur. The three totals agree: 204 + 28 + 23 + 45 + 797 = 1097 rows by category, 105 +
    // 880 + 112 = 1097 by mode, and 1088 rows with chance 10 plus the 9 lower ones below.
    std::map<int, int> cats, chances, modes;
    for (const SpeechEventRow& row : AEV_speechevents) {
        cats[row.category]++;
        chances[AEV_eventchance(row)]++;
        modes[AEV_eventmode(row)]++;
    }
    EXPECT_EQ(cats, (std::map<int, int>{{0, 204}, {1, 28}, {2, 23}, {3, 45}, {14, 797}}));
    EXPECT_EQ(chances[10], 1088);
    EXPECT_EQ(modes, (std::map<int, int>{{0, 105}, {1, 880}, {2, 112}}));
    std::map<int, int> lower = {{13, 5}, {63, 6}, {631, 7}, {906, 7}, {511, 8}, {549, 8}, {664, 8}, {668, 8}, {709, 8}};
    for (int e = 0; e < AEV_EVENTS; e++) {
        auto it = lower.find(e);
        // An event missing from the map must have the chance of 10, so both the exceptions and the
        // rest are pinned.
        EXPECT_EQ(AEV_eventchance(AEV_speechevents[e]), it == lower.end() ? 10 : it->second) << "event " << e;
    }
}

TEST(SpeechTable, TheTellingRowsAreAsTheEnginesCallersExpect)
{
    struct Range {
        // Both ends belong to the range, so a single event is written with from equal to to.
        int from, to, category, mode;
    } rows[] = {
        {0, 0, 0, 0}, {1, 3, 14, 1}, {581, 592, 1, 2}, {637, 663, 0, 2}, {669, 669, 0, 1},
    };
    for (const Range& r : rows)
        for (int e = r.from; e <= r.to; e++) {
            EXPECT_EQ(AEV_speechevents[e].category, r.category) << "event " << e;
            EXPECT_EQ(AEV_eventmode(AEV_speechevents[e]), r.mode) << "event " << e;
        }
    EXPECT_EQ(AEV_repeatgaps[13], 162000u);
}

// The period-end pairs are said whatever is still playing at the whistle:
// neither line of the half-time or result pair is a line "only when quiet".
TEST(SpeechTable, NoLineOfAPeriodEndPairIsDroppedForALineStillPlaying)
{
    const struct {
        const char* pair;
        // The k-th lines of both blocks are checked together. Half time covers 554 to 575 with 423
        // to 444, and the result 595 to 616 with 401 to 422.
        int first, second, count;
    } pairs[] = {
        {"half time", 554, 423, 22},
        {"result", 595, 401, 22},
    };
    for (const auto& p : pairs)
        for (int k = 0; k < p.count; k++) {
            // Mode 0 is the one that drops a line while another is playing, so any other mode will
            // do here.
            EXPECT_NE(AEV_eventmode(AEV_speechevents[p.first + k]), 0) << p.pair << " line " << p.first + k;
            EXPECT_NE(AEV_eventmode(AEV_speechevents[p.second + k]), 0) << p.pair << " line " << p.second + k;
        }
}

} // namespace
