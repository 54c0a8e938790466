// Pitch scales and ball zones.
#include "matchfixture.h"

namespace {

using FormTest = MatchTest;

FixedPoint at(int32_t x, int32_t z) { return {x << 16, 9 << 16, z << 16}; }

TEST_F(FormTest, ScalesFollowThePitch)
{
    struct Case {
        int setting;
        FormScales want;
    };
    // The 3648 width is squeezed to 3451 (a quarter of the excess over 2860
    // taken off); 5088 is shorter than the reference and kept; 5664 becomes 5593.
    const Case cases[] = {{2, {2530514, 1983328, 79078, 61979, 197, 270, 331, 242}},
                          {0, {2768093, 2180180, 86502, 68130, 176, 242, 370, 269}}};
    for (const Case& c : cases) {
        pitch_init(c.setting);   // sets the scales too
        const FormScales& s = formscales;
        EXPECT_EQ(s.widthScale32, c.want.widthScale32) << c.setting;
        EXPECT_EQ(s.lengthScale32, c.want.lengthScale32) << c.setting;
        EXPECT_EQ(s.widthScale, c.want.widthScale) << c.setting;
        EXPECT_EQ(s.lengthScale, c.want.lengthScale) << c.setting;
        EXPECT_EQ(s.zoneFactorX, c.want.zoneFactorX) << c.setting;
        EXPECT_EQ(s.zoneFactorZ, c.want.zoneFactorZ) << c.setting;
        EXPECT_EQ(s.cellWidth, c.want.cellWidth) << c.setting;
        EXPECT_EQ(s.cellLength, c.want.cellLength) << c.setting;
    }
}

TEST_F(FormTest, ZonesCoverThePitchAndItsSurroundings)
{
    struct Case {
        int32_t x, z;
        int zone;
    };
    const Case cases[] = {
        {0, 0, 6 + 13 * 11},          // the centre spot
        {-1824, -2544, 1 + 13 * 1},   // a corner of the pitch
        {1824, 2544, 11 + 13 * 21},
        {-2000, 0, 0 + 13 * 11},      // beyond a touchline
        {9000, -9000, 12 + 13 * 0},   // far outside: clamped
        {166, 0, 149},                // the last unit of the centre column
        {167, 0, 150},
    };
    for (const Case& c : cases) {
        FixedPoint p = at(c.x, c.z);
        int32_t pair[2] = {-1, -1};
        EXPECT_EQ(form_ballzone(&p, pair, 0), c.zone) << c.x << "," << c.z;
        EXPECT_EQ(pair[0], c.zone);
        EXPECT_EQ(pair[1], 298 - c.zone);
    }
    FixedPoint p = at(0, 0);
    EXPECT_EQ(form_ballzone(&p, nullptr, 0), 149);
}

TEST_F(FormTest, StickyZoneKeepsItsCellNearTheBorder)
{
    FixedPoint centre = at(0, 0), border = at(167, 0), beyond = at(242, 0);
    form_ballzone(&centre, nullptr, 1);
    EXPECT_EQ(form_ballzone(&border, nullptr, 1), 149);   // within 80 of the last cell
    EXPECT_EQ(form_ballzone(&border, nullptr, 1), 149);
    EXPECT_EQ(form_ballzone(&beyond, nullptr, 1), 150);   // left the widened cell
    form_ballzone(&centre, nullptr, 1);
    EXPECT_EQ(form_ballzone(&border, nullptr, 0), 150);   // without the flag it moves
    // The same along the pitch: row 11 widened by 80 ends before z = 198,
    // while without the flag the row changes at z = 122.
    FixedPoint ahead = at(0, 197), further = at(0, 198);
    form_ballzone(&centre, nullptr, 1);
    EXPECT_EQ(form_ballzone(&ahead, nullptr, 1), 149);
    EXPECT_EQ(form_ballzone(&further, nullptr, 1), 149 + 13);
    // A cleared cell remembers nothing.
    formzonecell = FormZoneCell{};
    EXPECT_EQ(form_ballzone(&border, nullptr, 1), 150);
}

}  // namespace
