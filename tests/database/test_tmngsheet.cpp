// The automatic line-up and the packed team sheets.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "database/tmngsheet.h"
#include "dbfixture.h"

namespace {

using namespace dbtest;

std::vector<int> usedplaces(const FormationSheet& s)
{
    std::vector<int> v;
    for (int p = 0; p < TMNG_PLACES; p++)
        if (s.places[p].used)
            v.push_back(p);
    return v;
}

uint16_t at(const TeamSheet& s, int sheet, int place)
{
    return s.sheets[sheet].places[place].playerId;
}

TEST(TmngRows, FlagsFromCounts)
{
    FormationPlace places[TMNG_PLACES] = {};
    const uint8_t counts[5] = {1, 0, 5, 3, 2};
    EXPECT_EQ(TMNG_setRowFlags(counts, places), 11);
    std::vector<int> used;
    for (int p = 0; p < TMNG_PLACES; p++)
        if (places[p].used)
            used.push_back(p);
    EXPECT_EQ(used, (std::vector<int>{0, 2, 3, 4, 5, 6, 8, 9, 10, 13, 15}));
    const uint8_t five[5] = {1, 0, 2, 1, 1};
    EXPECT_EQ(TMNG_setRowFlags(five, places), 5);
}

TEST_F(DbTest, AllFitGetTheDefaultFormation)
{
    standard();
    TeamSheet s;
    memset(&s, 0x77, sizeof s);
    ASSERT_EQ(TMNG_autoPickTeam(&s, 1, 0), 1);
    EXPECT_EQ(s.teamId, 1);
    EXPECT_EQ(s.formationSize, 11);
    EXPECT_EQ(usedplaces(s.sheets[0]), (std::vector<int>{0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 14}));
    // Each first-choice player on his own place.
    const int places[11] = {0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 14};
    for (int i = 0; i < 11; i++)
        EXPECT_EQ(at(s, 0, places[i]), 101 + i) << "place " << places[i];
    // Sheets 1 and 2 hold the same eleven, the keeper in goal.
    for (int k = 1; k <= 2; k++) {
        std::set<uint16_t> a, b;
        for (int p = 0; p < TMNG_PLACES; p++) {
            if (s.sheets[0].places[p].used)
                a.insert(at(s, 0, p));
            if (s.sheets[k].places[p].used)
                b.insert(at(s, k, p));
        }
        EXPECT_EQ(a, b);
        EXPECT_EQ(at(s, k, 0), 101);
    }
    EXPECT_EQ(s.sheets[1].style, 4);
    EXPECT_EQ(s.sheets[2].style, 2);
    EXPECT_EQ(s.leftOut, 0);
    // Roles: the corner takers by their place orders, every role filled.
    EXPECT_EQ(s.roles[0], at(s, 0, 11));
    EXPECT_EQ(s.roles[1], at(s, 0, 7));
    for (uint16_t r : s.roles)
        EXPECT_NE(r, 0);
    std::set<uint16_t> shootout(s.roles + 4, s.roles + 9);
    EXPECT_EQ(shootout.size(), 5u);
    EXPECT_EQ(TMNG_autoPickTeam(&s, 3, 0), 0);
}

TEST_F(DbTest, NineFitLoseTheSweeperThenAnAttacker)
{
    // Formation 1 (1 1 4 3 2) and only nine fit players.
    const int places[11] = {0, 1, 2, 3, 5, 6, 8, 9, 10, 13, 15};
    std::vector<FcdbBuildPlayer> p;
    for (int i = 0; i < 11; i++)
        p.push_back(makeplayer(101 + i, places[i], 60, 8, true));
    db.addteam(maketeam(1, idsof(p), 1), p);
    ASSERT_EQ(db.build(), 1);
    setstats(103, 1, 0);
    setstats(104, 0, 2);
    TeamSheet s{};
    ASSERT_EQ(TMNG_autoPickTeam(&s, 1, 0), 1);
    EXPECT_EQ(s.formationSize, 9);
    const uint8_t want[5] = {1, 0, 4, 3, 1};
    EXPECT_EQ(memcmp(s.sheets[0].counts, want, 5), 0);
    EXPECT_EQ(memcmp(s.sheets[2].counts, want, 5), 0);
    std::set<uint16_t> on;
    for (int q : usedplaces(s.sheets[0])) {
        EXPECT_NE(at(s, 0, q), 0) << "place " << q;
        on.insert(at(s, 0, q));
    }
    EXPECT_EQ(on.count(103), 0u);
    EXPECT_EQ(on.count(104), 0u);
    EXPECT_EQ(on.size(), 9u);
}

TEST_F(DbTest, ASuspendedSavedKeeperIsReplaced)
{
    standard();
    TeamSheet s{};
    ASSERT_EQ(TMNG_autoPickTeam(&s, 1, 0), 1);
    s.sheets[0].places[3].x = -5;
    ASSERT_EQ(TMNG_packTeamSheet(&s, 1), 1);
    setstats(101, 2, 0);
    TeamSheet t{};
    ASSERT_EQ(TMNG_autoPickTeam(&t, 1, 0), 1);
    EXPECT_EQ(at(t, 0, 0), 112);    // the other keeper
    for (int q : {1, 2, 3, 5, 6, 7, 8, 10, 11, 14})
        EXPECT_EQ(at(t, 0, q), at(s, 0, q)) << "place " << q;
    EXPECT_EQ(t.sheets[0].places[3].x, -5);
    EXPECT_EQ(TMNG_isInMatchSquad(101, &t), 0);
    EXPECT_EQ(TMNG_isInMatchSquad(112, &t), 1);
    EXPECT_EQ(TMNG_isInMatchSquad(113, &t), 1);
}

// Takers a user set stay when the sheet is picked again, whether the
// eleven stand as saved or a place is filled anew; only a taker who left
// the sheet is chosen again.
TEST_F(DbTest, EditedTakersStayWhenTheSheetIsPickedAgain)
{
    standard();
    TeamSheet s{};
    ASSERT_EQ(TMNG_autoPickTeam(&s, 1, 0), 1);
    const uint16_t edited[TMNG_ROLES] = {at(s, 0, 1), at(s, 0, 1), at(s, 0, 2), at(s, 0, 3), at(s, 0, 5),
                                         at(s, 0, 6), at(s, 0, 7), at(s, 0, 8), at(s, 0, 10)};
    memcpy(s.roles, edited, sizeof s.roles);
    ASSERT_EQ(TMNG_packTeamSheet(&s, 1), 1);
    TeamSheet t{};
    ASSERT_EQ(TMNG_autoPickTeam(&t, 1, 0), 1);
    for (int r = 0; r < TMNG_ROLES; r++)
        EXPECT_EQ(t.roles[r], edited[r]) << "duty " << r;
    // A suspended striker (no duty) leaves a place to fill anew.
    setstats(at(s, 0, 14), 2, 0);
    TeamSheet u{};
    ASSERT_EQ(TMNG_autoPickTeam(&u, 1, 0), 1);
    ASSERT_NE(at(u, 0, 14), at(s, 0, 14));
    for (int r = 0; r < TMNG_ROLES; r++)
        EXPECT_EQ(u.roles[r], edited[r]) << "duty " << r;
    // A suspended taker: his duties go to players on the sheet, the
    // other takers stay.
    setstats(at(s, 0, 14), 0, 0);
    setstats(at(s, 0, 1), 2, 0);
    TeamSheet v{};
    ASSERT_EQ(TMNG_autoPickTeam(&v, 1, 0), 1);
    for (int r = 0; r < TMNG_ROLES; r++) {
        if (edited[r] == at(s, 0, 1)) {
            EXPECT_NE(v.roles[r], edited[r]) << "duty " << r;
            EXPECT_EQ(TMNG_isInMatchSquad(v.roles[r], &v), 1) << "duty " << r;
        } else {
            EXPECT_EQ(v.roles[r], edited[r]) << "duty " << r;
        }
    }
}

TEST_F(DbTest, EqualCodeQGoesToTheEarlierPlayer)
{
    // No first-choice flags; two centre-forwards of the same strength.
    std::vector<FcdbBuildPlayer> p = fullsquad(100, 0);
    for (FcdbBuildPlayer& x : p)
        x.fields.playerFlag = 0;
    p[10].fields.codeQ = 70;    // the team's position-14 player
    p.push_back(makeplayer(113, 14, 70));
    db.addteam(maketeam(1, idsof(p)), p);
    ASSERT_EQ(db.build(), 1);
    TeamSheet s{};
    ASSERT_EQ(TMNG_autoPickTeam(&s, 1, 0), 1);
    EXPECT_EQ(at(s, 0, 14), 111);
    EXPECT_EQ(at(s, 0, 0), 101);    // the stronger keeper without flags
}

TEST_F(DbTest, NineteenLeaveASuspendedOneOutEighteenClearIt)
{
    std::vector<FcdbBuildPlayer> p = fullsquad(100, 6);    // 18
    db.addteam(maketeam(1, idsof(p)), p);
    ASSERT_EQ(db.build(), 1);
    // An 18-player squad: nobody left out, a stale one cleared.
    TeamSheet s{};
    s.leftOut = 555;
    ASSERT_EQ(TMNG_autoPickTeam(&s, 1, 0), 1);
    EXPECT_EQ(s.leftOut, 0);
    // A nineteenth player through a transfer from a second club.
    std::vector<FcdbBuildPlayer> q = fullsquad(200, 5);
    db.addteam(maketeam(2, idsof(q)), q);
    ASSERT_EQ(db.build(), 1);
    ASSERT_EQ(FCDB_recordTransfer(213, 2, 1), 1);
    setstats(116, 3, 0);
    ASSERT_EQ(TMNG_autoPickTeam(&s, 1, 0), 1);
    EXPECT_EQ(s.leftOut, 116);
    EXPECT_EQ(TMNG_isInMatchSquad(116, &s), 0);
    // Without a suspension, the weakest by code Q.
    setstats(116, 0, 0);
    s.leftOut = 0;
    TeamSheet t{};
    ASSERT_EQ(TMNG_autoPickTeam(&t, 1, 0), 1);
    EXPECT_EQ(t.leftOut, 112);    // the first of the 40s off the sheet
    // Back to 18: cleared.
    ASSERT_EQ(FCDB_recordTransfer(213, 1, 2), 1);
    ASSERT_EQ(TMNG_autoPickTeam(&t, 1, 0), 1);
    EXPECT_EQ(t.leftOut, 0);
}

TEST_F(DbTest, TheLeftOutPlayerIsTheWeakestOffTheSheet)
{
    // A club of nineteen: eleven first-choice players at 60, and off the
    // sheet the second keeper (112), six substitutes (113-118) and 213,
    // come in a transfer, of the strengths given.
    struct Case {
        int codeQ[8];   // 112..118, then 213
        uint16_t leftOut;
    } cases[] = {
        {{45, 50, 35, 55, 42, 38, 47, 52}, 114},
        {{30, 50, 35, 55, 42, 38, 47, 52}, 112},
        {{45, 50, 35, 55, 42, 38, 47, 20}, 213},
        {{45, 58, 44, 43, 59, 57, 46, 41}, 213},
    };
    for (const Case& c : cases) {
        SetUp();
        db = Db{};
        std::vector<FcdbBuildPlayer> p = fullsquad(100, 6);
        for (int i = 0; i < 7; i++)
            p[11 + i].fields.codeQ = (uint8_t)c.codeQ[i];
        db.addteam(maketeam(1, idsof(p)), p);
        std::vector<FcdbBuildPlayer> q = fullsquad(200, 5);
        q[12].fields.codeQ = (uint8_t)c.codeQ[7];
        db.addteam(maketeam(2, idsof(q)), q);
        ASSERT_EQ(db.build(), 1);
        ASSERT_EQ(FCDB_recordTransfer(213, 2, 1), 1);
        TeamSheet s{};
        ASSERT_EQ(TMNG_autoPickTeam(&s, 1, 0), 1);
        EXPECT_EQ(s.leftOut, c.leftOut) << "want " << c.leftOut;
    }
}

TEST_F(DbTest, ASmallSideHasFiveAndNoCornerTakers)
{
    standard();
    TeamSheet s{};
    ASSERT_EQ(TMNG_autoPickTeam(&s, 1, 0), 1);
    ASSERT_EQ(TMNG_packTeamSheet(&s, 1), 1);
    TeamSheet t{};
    t.roles[0] = 0;
    ASSERT_EQ(TMNG_autoPickTeam(&t, 1, 1), 1);
    EXPECT_EQ(t.formationSize, 5);
    // Packed roles whose players left the sheet are cleared.
    int filled = 0;
    for (int q : usedplaces(t.sheets[0]))
        filled += at(t, 0, q) != 0;
    EXPECT_EQ(filled, 5);
}

// The packed words of a known sheet.
TEST(TmngPack, GoldenWords)
{
    TeamSheet s{};
    s.tacticFlag = 1;
    s.tactics[0] = 1;
    s.tactics[1] = 2;
    s.tactics[2] = 3;
    s.tactics[3] = 3;    // not stored
    FormationSheet& f = s.sheets[0];
    const uint8_t counts[5] = {1, 1, 5, 5, 5};    // 17 used places
    memcpy(f.counts, counts, 5);
    TMNG_setRowFlags(f.counts, f.places);
    f.style = 3;
    f.setting = 2;
    f.settings3[0] = 1, f.settings3[1] = 2, f.settings3[2] = 3;
    for (int i = 0; i < 7; i++)
        f.settings7[i] = (uint8_t)(8 + i);
    for (int p = 0; p < TMNG_PLACES; p++) {
        f.places[p].playerId = (uint16_t)(1000 + p);
        f.places[p].x = (int8_t)(p - 8);
        f.places[p].y = (int8_t)(8 - p);
    }
    for (int r = 0; r < 9; r++)
        s.roles[r] = (uint16_t)(2000 + r);
    s.leftOut = 3000;
    PackedTeamSheet packed;
    TMNG_pack(&s, 77, &packed);
    uint32_t w[16];
    for (int i = 0; i < 16; i++)
        w[i] = fcdb_rd32(packed.bytes + 4 * i);
    auto xy = [](int v) { return (uint32_t)(v + 32); };
    // Places 0-10 (the first eleven used); x of place k = k - 8, y = 8 - k.
    EXPECT_EQ(w[0], 1000u | xy(-8) << 14 | xy(-7) << 20 | xy(-6) << 26);
    EXPECT_EQ(w[1], 1001u | xy(-5) << 14 | xy(-4) << 20 | xy(-3) << 26);
    EXPECT_EQ(w[2], 1002u | xy(-2) << 14 | xy(-1) << 20 | xy(0) << 26);
    EXPECT_EQ(w[3], 1003u | xy(1) << 14 | xy(2) << 20 | xy(8) << 26);
    EXPECT_EQ(w[4], 1004u | xy(7) << 14 | xy(6) << 20 | xy(5) << 26);
    EXPECT_EQ(w[5], 1005u | xy(4) << 14 | xy(3) << 20 | xy(2) << 26);
    EXPECT_EQ(w[6], 1006u | xy(1) << 14 | xy(0) << 20 | xy(-1) << 26);
    EXPECT_EQ(w[7], 1007u | xy(-2) << 14 | 1u << 20 | 2u << 24 | 3u << 28);
    EXPECT_EQ(w[8], 1008u | 1009u << 14 | 8u << 28);
    EXPECT_EQ(w[9], 1010u | 2000u << 14 | 9u << 28);
    EXPECT_EQ(w[10], 2001u | 2002u << 14 | 10u << 28);
    EXPECT_EQ(w[11], 2003u | 2004u << 14 | 11u << 28);
    EXPECT_EQ(w[12], 2005u | 2006u << 14 | 12u << 28);
    EXPECT_EQ(w[13], 2007u | 2008u << 14 | 13u << 28);
    EXPECT_EQ(w[14], 3000u | 14u << 28);
    EXPECT_EQ(w[15], 77u | 1u << 7 | 2u << 9 | 3u << 11 | 3u << 13 | 2u << 15 | 5u << 17 | 5u << 20 | 1u << 23 |
                         1u << 24 | 1u << 25 | 5u << 26 | 3u << 29);

    // Unpacking gives the eleven back and holds the counts to their rows.
    TeamSheet back{};
    TMNG_unpack(&packed, 77, &back);
    EXPECT_EQ(back.sheets[0].places[10].playerId, 1010);
    EXPECT_EQ(back.sheets[0].places[11].playerId, 0);
    EXPECT_EQ(back.sheets[0].places[4].x, -4);
    EXPECT_EQ(back.roles[8], 2008);
    EXPECT_EQ(back.tactics[2], 3);
    EXPECT_EQ(back.sheets[0].style, 3);
    fcdb_wr32(packed.bytes + 60, 0xFFFFFFFFu);
    TMNG_unpack(&packed, 77, &back);
    const uint8_t held[5] = {1, 1, 5, 5, 5};
    EXPECT_EQ(memcmp(back.sheets[0].counts, held, 5), 0);
    EXPECT_EQ(back.sheets[0].style, 0);    // 7 is no style
}

TEST_F(DbTest, PackingRefusesTeamsAbove127AndTwelveUsedPlacesPackEleven)
{
    standard();
    TeamSheet s{};
    ASSERT_EQ(TMNG_autoPickTeam(&s, 1, 0), 1);
    EXPECT_EQ(TMNG_packTeamSheet(&s, 200), 0);
    EXPECT_EQ(TMNG_packTeamSheet(&s, 3), 0);    // not in the database
    // Twelve used places: the attack row of two.
    s.sheets[0].counts[4] = 2;
    TMNG_setRowFlags(s.sheets[0].counts, s.sheets[0].places);
    s.sheets[0].places[13].playerId = 113;
    s.sheets[0].places[15].playerId = 116;
    PackedTeamSheet p;
    TMNG_pack(&s, 1, &p);
    EXPECT_EQ(fcdb_bits(fcdb_rd32(p.bytes + 36), 0, 14), 113u);    // the eleventh used place is 13
    ASSERT_EQ(TMNG_packTeamSheet(&s, 1), 1);
    FcdbTable* t = FCDB_getTable(FCDB_TSHEETS);
    EXPECT_EQ(t->count, 1u);
    EXPECT_EQ(FCDB_recordKey(t, 0), 1u);
    // The guarded form puts the old sheet number back on failure.
    s.currentSheet = 1;
    EXPECT_EQ(TMNG_packGuarded(&s, 200, 0), 0);
    EXPECT_EQ(s.currentSheet, 1);
    EXPECT_EQ(TMNG_autoPickGuarded(&s, 1, 0, 2), 1);
    EXPECT_EQ(s.currentSheet, 2);
}

TEST_F(DbTest, NormalisingEmptiesRowsThatDisagreeWithTheirCounts)
{
    standard();
    TeamSheet s{};
    ASSERT_EQ(TMNG_autoPickTeam(&s, 1, 0), 1);
    s.tacticFlag = 9;
    s.tactics[0] = 7;
    s.sheets[0].places[5].x = 100;
    // Midfield says 5 and attack 0, but four and one places are used:
    // their players are placed again.
    s.sheets[0].counts[3] = 5;
    s.sheets[0].counts[4] = 0;
    TMNG_normaliseSheet(&s);
    EXPECT_EQ(s.tacticFlag, 1);
    EXPECT_EQ(s.tactics[0], 3);
    EXPECT_EQ(s.sheets[0].places[5].x, 31);
    std::vector<int> used = usedplaces(s.sheets[0]);
    EXPECT_EQ(used, (std::vector<int>{0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11}));
    std::set<uint16_t> mid;
    for (int q = 7; q <= 11; q++)
        mid.insert(at(s, 0, q));
    EXPECT_EQ(mid.count(107), 1u);
    EXPECT_EQ(mid.count(110), 1u);
    EXPECT_EQ(mid.count(111), 1u);    // the forward comes back into midfield
}

} // namespace
