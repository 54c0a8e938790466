// The team sheet editor's rules: line counts, the sheet choice, the
// diagram's markers, which exchanges the line-up allows, the fitness text,
// the bench order, the position offsets and the levels.
#include <gtest/gtest.h>

#include <cstring>

#include "Frontend/screens/sc16rules.h"

namespace {

FormationSheet formation(int gk, int sweeper, int d, int m, int a)
{
    FormationSheet f{};
    const uint8_t c[5] = {(uint8_t)gk, (uint8_t)sweeper, (uint8_t)d, (uint8_t)m, (uint8_t)a};
    memcpy(f.counts, c, 5);
    return f;
}

} // namespace

// A 4-4-2 without a sweeper: the limit is 8, capped at 5; the first press
// raises the defence from midfield, the second lowers it four times, to
// midfield until it holds 5, then to attack.
TEST(Sc16Lines, FourFourTwoRaisedToFiveThenLoweredToOne)
{
    FormationSheet f = formation(1, 0, 4, 4, 2);
    EXPECT_EQ(SC16_lineLimit(f), 5);
    TmngFormationModel m = SC16_loadModel(f);
    EXPECT_EQ(m.noSweeper, 1);
    ASSERT_EQ(SC16_pressLine(m, SC16_DEFENCE, 5), 1);
    EXPECT_EQ(m.defence, 5);
    EXPECT_EQ(m.midfield, 3);
    EXPECT_EQ(m.attack, 2);
    ASSERT_EQ(SC16_pressLine(m, SC16_DEFENCE, 5), 1);
    EXPECT_EQ(m.defence, 1);
    EXPECT_EQ(m.midfield, 5);
    EXPECT_EQ(m.attack, 4);
    SC16_storeModel(m, 11, f);
    EXPECT_EQ(f.counts[0], 1);
    EXPECT_EQ(f.counts[1], 0);
    EXPECT_EQ(f.counts[2], 1);
    EXPECT_EQ(f.counts[3], 5);
    EXPECT_EQ(f.counts[4], 4);
}

TEST(Sc16Lines, NeighboursGiveAndTakeWithinTheirRanges)
{
    struct Case {
        int d, m, a, line, limit;
        int wantD, wantM, wantA, changed;
    } cases[] = {
        {4, 4, 2, SC16_ATTACK, 5, 4, 3, 3, 1},      // attack takes from midfield
        {4, 1, 5, SC16_MIDFIELD, 5, 4, 2, 4, 1},    // midfield from attack
        {4, 1, 1, SC16_ATTACK, 5, 3, 1, 2, 1},      // attack from defence when midfield has one
        {1, 1, 1, SC16_DEFENCE, 1, 1, 1, 1, 0},     // at the limit, nobody can take one
        {5, 1, 4, SC16_DEFENCE, 4, 5, 1, 4, 0},     // a line at 5 cannot take one
        {2, 5, 3, SC16_MIDFIELD, 5, 4, 1, 5, 1},    // lowered: to attack until it holds 5, then to defence
    };
    for (const Case& c : cases) {
        TmngFormationModel m{(uint8_t)c.d, 1, (uint8_t)c.m, (uint8_t)c.a, 1, 1};
        EXPECT_EQ(SC16_pressLine(m, c.line, c.limit), c.changed) << c.d << c.m << c.a << " line " << c.line;
        EXPECT_EQ(m.defence, c.wantD) << c.d << c.m << c.a << " line " << c.line;
        EXPECT_EQ(m.midfield, c.wantM) << c.d << c.m << c.a << " line " << c.line;
        EXPECT_EQ(m.attack, c.wantA) << c.d << c.m << c.a << " line " << c.line;
    }
}

// Counts read from a bad sheet are brought into range before anything
// indexes by them.
TEST(Sc16Lines, CountsClampedToTheirRanges)
{
    uint8_t c[5] = {7, 9, 0, 200, 6};
    SC16_clampCounts(c);
    EXPECT_EQ(c[0], 1);
    EXPECT_EQ(c[1], 1);
    EXPECT_EQ(c[2], 0) << "the sweeper alone is a defence of one";
    EXPECT_EQ(c[0] + c[1] + c[2] + c[3] + c[4], 11);
    for (int i = 3; i < 5; i++) {
        EXPECT_GE(c[i], 1);
        EXPECT_LE(c[i], 5);
    }
    uint8_t plain[5] = {1, 0, 0, 9, 9};
    SC16_clampCounts(plain);
    EXPECT_EQ(plain[2], 1) << "without a sweeper the defence keeps one";
    EXPECT_EQ(plain[0] + plain[2] + plain[3] + plain[4], 11);
    Sc16Marker m[SC16_MARKERS];
    const FormationSheet f = formation(255, 255, 255, 255, 255);
    EXPECT_LE(SC16_diagram(f, 2, m), SC16_MARKERS);
}

TEST(Sc16Choice, TacticValuesCycleThreeTwoOne)
{
    // Tactic byte 2 gives 1 and text 27.
    EXPECT_EQ(SC16_nextTactic(2), 1);
    EXPECT_EQ(SC16_tacticText(SC16_nextTactic(2)), 27);
    const int next[5] = {3, 3, 1, 2, 2};
    const int text[5] = {27, 27, 26, 25, 25};
    for (int v = 0; v < 5; v++) {
        EXPECT_EQ(SC16_nextTactic(v), next[v]) << v;
        EXPECT_EQ(SC16_tacticText(v), text[v]) << v;
    }
    // In a match: the choice byte of a tactic, and which sheet answers it.
    const int choice[5] = {2, 2, 1, 0, 0};
    for (int v = 0; v < 5; v++) {
        EXPECT_EQ(SC16_choiceOfTactic(v), choice[v]) << v;
        EXPECT_EQ(SC16_tacticFitsChoice(v, choice[v]), 1);
        EXPECT_EQ(SC16_choiceText(choice[v]), text[v]) << v;
    }
}

TEST(Sc16Diagram, MarkersInFormationOrderStretchedByTheSheetMode)
{
    FormationSheet f = formation(1, 1, 3, 4, 2);
    TMNG_setRowFlags(f.counts, f.places);
    Sc16Marker m[SC16_MARKERS];
    ASSERT_EQ(SC16_diagram(f, 0, m), 11);
    EXPECT_EQ(m[0].lateral, 0);
    EXPECT_EQ(m[0].depth, 0);
    EXPECT_EQ(m[1].depth, 9175);
    EXPECT_EQ(m[2].lateral, -26214);    // three defenders: -0.4, 0, 0.4
    EXPECT_EQ(m[2].depth, 17039);
    EXPECT_EQ(m[5].depth, 28836);       // midfield, 0.44
    EXPECT_EQ(m[9].depth, 45220);       // attack, 0.69
    EXPECT_EQ(m[0].place, 0);
    EXPECT_EQ(m[1].place, 1);
    Sc16Marker stretched[SC16_MARKERS];
    SC16_diagram(f, 2, stretched);
    EXPECT_EQ(stretched[9].depth, (int32_t)(0.69 * 1.125 * 65536 + 0.5));
    // The staggered midfield.
    f.switchA = 1;
    SC16_diagram(f, 0, m);
    EXPECT_EQ(m[5].lateral, -32768);
    EXPECT_EQ(m[6].depth, 24248);
    EXPECT_EQ(m[7].depth, 33423);
}

// Outside a match, which two rows may exchange (454 refuses).
TEST(Sc16Lineup, ExchangesOutsideAMatch)
{
    const uint16_t PICKED = SC16_PICKED, SUB = SC16_SUB, RES = SC16_RESERVE;
    const uint16_t BAN = SC16_BANNED, BAN2 = SC16_BANNED2, INJ = SC16_INJURED;
    struct Case {
        uint16_t k;
        bool kSheet;
        uint16_t p;
        bool pSheet;
        int want;
    } cases[] = {
        {PICKED, true, RES, false, 0},
        {SUB, false, SUB, false, 0},
        {RES | BAN, false, PICKED, true, 454},          // a banned reserve cannot come into the eleven
        {PICKED, true, RES | BAN, false, 454},          // nor be chosen from the eleven
        {PICKED | BAN, true, PICKED, true, 454},        // a banned picked player with another sheet row
        {PICKED | BAN, true, RES, false, 0},            // but with a reserve
        {SUB, false, RES | BAN, false, 454},
        {PICKED, true, SUB | BAN2, false, 454},
        {PICKED, true, SUB | INJ, false, 454},          // injured off the sheet
        {PICKED, true, PICKED | INJ, true, 0},          // injured on it may change places
    };
    for (const Case& c : cases)
        EXPECT_EQ(SC16_refuseOutside(c.k, c.kSheet, c.p, c.pSheet), c.want) << c.k << " " << c.p;
    uint16_t a = PICKED | INJ, b = RES | 0x100;
    SC16_exchangeRoles(a, b);
    EXPECT_EQ(a, RES | INJ);
    EXPECT_EQ(b, PICKED | 0x100);
    a = SUB;
    b = SUB | BAN;
    SC16_exchangeRoles(a, b);
    EXPECT_EQ(a, SUB) << "two substitutes only change places";
    EXPECT_EQ(b, SUB | BAN);
}

// In a match: no substitution left refuses a bench player (1148) but not
// two picked players; undoing an exchange of this visit gives one back.
TEST(Sc16Lineup, SubstitutionsInAMatch)
{
    EXPECT_EQ(SC16_refuseInMatch(SC16_SUB, false, true, 0), 1148);
    EXPECT_EQ(SC16_refuseInMatch(SC16_PICKED, true, true, 0), 0);
    EXPECT_EQ(SC16_refuseInMatch(SC16_SUB | SC16_BANNED2, false, true, 3), 454);
    EXPECT_EQ(SC16_refuseInMatch(SC16_SUB | SC16_INJURED, false, true, 3), 454);
    EXPECT_EQ(SC16_matchRefusal(0), 0);
    EXPECT_EQ(SC16_matchRefusal(2), 463);
    EXPECT_EQ(SC16_matchRefusal(3), 454);
    EXPECT_EQ(SC16_matchRefusal(4), 1148);
    EXPECT_EQ(SC16_useSubstitution(SC16_SUB | SC16_WASBENCH, SC16_PICKED | SC16_WASPICKED, 3), 2);
    EXPECT_EQ(SC16_useSubstitution(SC16_SUB | SC16_WASBENCH, SC16_PICKED | SC16_WASPICKED, 0), -1);
    // The one going on was picked at the start, the one going off was not.
    EXPECT_EQ(SC16_useSubstitution(SC16_SUB | SC16_WASPICKED, SC16_PICKED | SC16_WASBENCH, 2), 3);
}

TEST(Sc16Lineup, FitnessTexts)
{
    const struct {
        int value;
        const char* text;
    } cases[] = {{6, "09"}, {0, "00"}, {7, "11"}, {63, "100"}, {-1, "100"}, {200, "100"}};
    for (const auto& c : cases) {
        char out[4];
        SC16_fitnessText(c.value, out);
        EXPECT_STREQ(out, c.text) << c.value;
    }
}

TEST(Sc16Lineup, BenchOfSevenKeepsItsSeventhLast)
{
    uint16_t rows[SC16_BENCH] = {11, 12, 13, 14, 15, 16, 17};
    uint16_t roles[SC16_BENCH] = {12, 0, 7, 3, 65535, 9, 1};
    SC16_sortBench(rows, roles);
    const uint16_t wantRows[SC16_BENCH] = {12, 14, 13, 16, 11, 15, 17};
    for (int i = 0; i < SC16_BENCH; i++)
        EXPECT_EQ(rows[i], wantRows[i]) << i;
    uint16_t gaps[SC16_BENCH] = {65535, 5, 65535, 6, 65535, 65535, 65535};
    uint16_t gapRoles[SC16_BENCH] = {0, 9, 0, 2, 0, 0, 0};
    SC16_sortBench(gaps, gapRoles);
    EXPECT_EQ(gaps[0], 6);
    EXPECT_EQ(gaps[1], 5);
    EXPECT_EQ(gaps[2], 65535);
}

TEST(Sc16Views, OffsetsStepByFourAndStopAt31)
{
    int8_t x = 0, y = 0;
    const int want[9] = {4, 8, 12, 16, 20, 24, 28, 31, 31};
    for (int i = 0; i < 9; i++) {
        SC16_stepOffset(x, y, 1, 0);
        EXPECT_EQ(x, want[i]) << i;
    }
    EXPECT_EQ(y, 0);
    for (int i = 0; i < 20; i++)
        SC16_stepOffset(x, y, -1, -1);
    EXPECT_EQ(x, -31);
    EXPECT_EQ(y, -31);
    SC16_mouseOffset(100, 0, x, y);
    EXPECT_EQ(x, 31);
    EXPECT_EQ(y, 0);
    SC16_mouseOffset(-30, 40, x, y);    // 50 away: scaled to 31
    EXPECT_EQ(x, -18);
    EXPECT_EQ(y, 24);
    SC16_mouseOffset(5, -7, x, y);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, -7);
}

TEST(Sc16Views, LevelsStayWithinZeroToFive)
{
    EXPECT_EQ(SC16_stepLevel(4, 1), 5);
    EXPECT_EQ(SC16_stepLevel(5, 1), 5);
    EXPECT_EQ(SC16_stepLevel(0, -1), 0);
    EXPECT_EQ(SC16_levelDigit(5), 4);
    EXPECT_EQ(SC16_levelDigit(4), 4);
    EXPECT_EQ(SC16_levelDigit(2), 2);
}
