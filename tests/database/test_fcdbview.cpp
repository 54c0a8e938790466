// Team and player views: golden records, edits, shirt numbers, ratings,
// transfers and kit choices.
#include <gtest/gtest.h>

#include <cstring>

#include "database/fcdbview.h"
#include "dbfixture.h"
#include "match/rnd.h"

namespace {

using namespace dbtest;

// A team record written word by word, and the view it gives.
TEST_F(DbTest, TeamViewFromAGoldenRecord)
{
    auto a = fullsquad(100, 0);
    db.addteam(maketeam(1, idsof(a)), a);
    ASSERT_EQ(db.build(), 1);
    // Team id 1, word B 2, nation 44, Z 3; D 4, E 13, club, kits 300/301,
    // F 17; G 18, away kits 302/303, H 19; I 20, colours 1 2 3 / 4 5, 6;
    // speech 77; the squad of 12.
    uint8_t* r = db.images.main.data() + fcdb_rd32(db.images.main.data() + 12) + 8;
    fcdb_wr32(r, 1 | 2 << 11 | 44 << 22 | 3u << 30);
    fcdb_wr32(r + 4, 4 | 13 << 3 | 1 << 8 | 300 << 9 | 301 << 18 | 17u << 27);
    fcdb_wr32(r + 8, 18 | 302 << 5 | 303 << 14 | 19 << 23);
    fcdb_wr32(r + 12, 20 | 1 << 5 | 2 << 10 | 3 << 15 | 4 << 20 | 5 << 25);
    fcdb_wr32(r + 16, 6 | 12 << 24);
    fcdb_wr32(r + 20, 77);
    ASSERT_EQ(db.attach(), 1);
    TeamView v;
    ASSERT_EQ(FCDB_getTeam(&v, 1), 1);
    EXPECT_EQ(v.teamWordB, 2);
    EXPECT_EQ(v.nationCode, 44);
    EXPECT_EQ(v.codeZ, 3);
    EXPECT_EQ(v.codeD, 4);
    EXPECT_EQ(v.codeE, 13);
    EXPECT_EQ(v.isClub, 1);
    EXPECT_EQ(v.homeKit1, 300);
    EXPECT_EQ(v.homeKit2, 301);
    EXPECT_EQ(v.codeF, 17);
    EXPECT_EQ(v.codeG, 18);
    EXPECT_EQ(v.awayKit1, 302);
    EXPECT_EQ(v.awayKit2, 303);
    EXPECT_EQ(v.codeH, 19);
    EXPECT_EQ(v.codeI, 20);
    EXPECT_EQ(v.homeColours[2], 3);
    EXPECT_EQ(v.awayColours[1], 5);
    EXPECT_EQ(v.awayColours[2], 6);
    EXPECT_EQ(v.nameSpeech, 77);
    EXPECT_EQ(v.squadCount, 12);
    EXPECT_EQ(v.squad[11], 112);
    EXPECT_STREQ(v.shortCode, "T1");
    EXPECT_STREQ(v.shortName, "Team1");
    EXPECT_EQ(v.stadium, 0);
    // Every attribute 8 (keepers 6 and 8): lines of 32, 32, 32, 32.
    EXPECT_EQ(v.lineRating[0], 31);    // (11 x 32 + 24 + 6) / 12
    // Colours above 22 read 22.
    fcdb_wr32(r + 12, 20 | 31 << 5);
    ASSERT_EQ(db.attach(), 1);
    FCDB_getTeam(&v, 1);
    EXPECT_EQ(v.homeColours[0], 22);
}

TEST_F(DbTest, PlayerViewFromAGoldenRecord)
{
    std::vector<FcdbBuildPlayer> p = {makeplayer(5, 0, 10)};
    db.addteam(maketeam(1, idsof(p)), p);
    ASSERT_EQ(db.build(), 1);
    uint8_t* r = db.images.main.data() + fcdb_rd32(db.images.main.data() + 16) + 8;
    // id 5, speech 1234, flag, position 9; K 33, L 2, M 180, N 77, nation 12;
    // initial 'J', c1..c7 = 1 2 7 3 12 5 2, a0 9; nibbles; Q 99, shirt 23.
    fcdb_wr32(r, 5 | 1234 << 14 | 1 << 26 | 9u << 27);
    fcdb_wr32(r + 4, 33 | 2 << 6 | 180 << 8 | 77 << 16 | 12u << 24);
    fcdb_wr32(r + 8, 'J' | 1 << 8 | 2 << 10 | 7 << 12 | 3 << 16 | 12 << 18 | 5 << 22 | 2 << 25 | 9u << 27);
    fcdb_wr32(r + 12, 0x87654321);    // a14 1, a1 2, a2 3, a3 4, a4 5, a5 6, a6 7, a7 8
    fcdb_wr32(r + 16, 0xFEDCBA9F);    // a8 15, a15 9, a9 10, a16 11, a10 12, a11 13, a12 14, a13 15
    fcdb_wr32(r + 20, 99 | 23 << 7);
    ASSERT_EQ(db.attach(), 1);
    PlayerView v;
    ASSERT_EQ(FCDB_getPlayer(&v, 5), 1);
    EXPECT_EQ(v.nameSpeech, 1234);
    EXPECT_EQ(v.playerFlag, 1);
    EXPECT_EQ(v.position, 9);
    EXPECT_EQ(v.basePosition, 9);
    EXPECT_EQ(v.codeK, 33);
    EXPECT_EQ(v.codeL, 2);
    EXPECT_EQ(v.codeM, 180);
    EXPECT_EQ(v.codeN, 77);
    EXPECT_EQ(v.nationality, 12);
    EXPECT_EQ(v.initial, 'J');
    EXPECT_EQ(v.c3, 7);
    EXPECT_EQ(v.c5, 12);
    EXPECT_EQ(v.c7, 2);
    const uint8_t want[17] = {9, 2, 3, 4, 5, 6, 7, 8, 15, 10, 12, 13, 14, 15, 1, 9, 11};
    EXPECT_EQ(memcmp(v.attributes, want, 17), 0);
    EXPECT_EQ(v.attributeTotal, 9 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 15 + 10 + 12 + 13 + 14 + 15 + 9 + 11);
    EXPECT_EQ(v.codeQ, 99);
    EXPECT_EQ(v.shirtNumber, 23);
    EXPECT_STREQ(v.surname, "Player5");
    EXPECT_EQ(FCDB_getPlayer(nullptr, 5), 1);
    EXPECT_EQ(FCDB_getPlayer(nullptr, 6), 0);
    // Values past their ranges are held to them.
    fcdb_wr32(r, 5 | 31u << 27);
    fcdb_wr32(r + 8, 15 << 12 | 15 << 18 | 7 << 22);
    ASSERT_EQ(db.attach(), 1);
    FCDB_getPlayer(&v, 5);
    EXPECT_EQ(v.position, 16);
    EXPECT_EQ(v.c3, 8);
    EXPECT_EQ(v.c5, 13);
    EXPECT_EQ(v.c6, 6);
}

TEST_F(DbTest, EditedNamesReplaceAllThreeAndSilenceTheName)
{
    standard();
    TeamView v;
    FCDB_getTeam(&v, 1);
    v.homeColours[0] = 30;
    v.flags[19] = 40;
    ASSERT_EQ(FCDB_putTeam(&v, 1), 1);
    EXPECT_EQ(v.homeColours[0], 22);    // clamped in place
    EXPECT_EQ(v.flags[19], 22);
    FCDB_getTeam(&v, 1);
    EXPECT_STREQ(v.shortCode, "T1");    // the database name kept
    EXPECT_EQ(v.homeColours[0], 22);

    strcpy(v.name, "Grand Old Rovers Football Club");
    ASSERT_EQ(FCDB_putTeam(&v, 1), 1);
    FCDB_getTeam(&v, 1);
    EXPECT_STREQ(v.name, "Grand Old Rovers ");
    EXPECT_STREQ(v.shortCode, "Grand");
    EXPECT_STREQ(v.shortName, "Grand Old ");
    EXPECT_EQ(v.nameSpeech, 0);
    EXPECT_EQ(FCDB_putTeam(&v, 3), 0);    // no such team

    // A long database name stored unchanged does not count as a new name.
    TeamView w;
    FCDB_getTeam(&w, 2);
    w.nameSpeech = 9;
    strcpy(w.name, "Team Number 2");
    ASSERT_EQ(FCDB_putTeam(&w, 2), 1);
    FCDB_getTeam(&w, 2);
    EXPECT_STREQ(w.name, "Team Number 2");
}

TEST_F(DbTest, PutPlayerClampsAndStoresAnEditedRecord)
{
    standard();
    PlayerView v;
    ASSERT_EQ(FCDB_getPlayer(&v, 105), 1);
    v.position = 20;
    v.shirtNumber = 120;
    v.c3 = 12;
    v.c5 = 14;
    v.attributes[4] = 30;
    v.altPosition = 7;
    strcpy(v.surname, "Newname");
    ASSERT_EQ(FCDB_putPlayer(&v, 105), 1);
    EXPECT_EQ(v.position, 16);
    EXPECT_EQ(v.shirtNumber, 99);
    EXPECT_EQ(v.c3, 8);
    EXPECT_EQ(v.c5, 13);
    EXPECT_EQ(v.attributes[4], 15);
    EXPECT_EQ(v.altPosition, 0);
    PlayerView back;
    ASSERT_EQ(FCDB_getPlayer(&back, 105), 1);
    EXPECT_STREQ(back.surname, "Newname");
    EXPECT_EQ(back.nameSpeech, 0);
    EXPECT_EQ(back.position, 16);
    EXPECT_EQ(back.shirtNumber, 99);
    EXPECT_EQ(back.attributes[4], 15);
    EXPECT_EQ(back.basePosition, 5);    // always the database's
    // A shirt number above 99 in a saved record counts as none.
    FcdbTable* edits = FCDB_getTable(FCDB_TEDITPLAYERS);
    uint8_t* r = FCDB_recordAt(edits, FCDB_findRecord(edits, 105, nullptr));
    fcdb_wr32(r, fcdb_setbits(fcdb_rd32(r), 16, 7, 120));
    FCDB_getPlayer(&back, 105);
    EXPECT_EQ(back.shirtNumber, 0);
}

TEST_F(DbTest, ShirtNumbersGoToTheFirstOfASharedNumber)
{
    // Three defenders who all want 4; a keeper without a number; a forward
    // with 255.
    std::vector<FcdbBuildPlayer> p = {makeplayer(1, 3, 10), makeplayer(2, 3, 10), makeplayer(3, 4, 10),
                                      makeplayer(4, 0, 10), makeplayer(5, 14, 10)};
    p[0].fields.shirtNumber = 4;
    p[1].fields.shirtNumber = 4;
    p[2].fields.shirtNumber = 4;
    db.addteam(maketeam(1, idsof(p)), p);
    ASSERT_EQ(db.build(), 1);
    TeamView v;
    FCDB_getTeam(&v, 1);
    EXPECT_EQ(v.shirtNumbers[0], 4);
    EXPECT_EQ(v.shirtNumbers[1], 9);    // position 3: the "other" list
    EXPECT_EQ(v.shirtNumbers[2], 2);    // position 4: 2 is the first free
    EXPECT_EQ(v.shirtNumbers[3], 1);
    EXPECT_EQ(v.shirtNumbers[4], 11);   // 9 is taken
}

TEST_F(DbTest, AnEmptySquadRatesZero)
{
    std::vector<FcdbBuildPlayer> none;
    db.addteam(maketeam(1, {}), none);
    ASSERT_EQ(db.build(), 1);
    TeamView v;
    ASSERT_EQ(FCDB_getTeam(&v, 1), 1);
    EXPECT_EQ(v.squadCount, 0);
    EXPECT_EQ(v.rating, 0);
    EXPECT_EQ(v.lineRating[3], 0);
}

TEST(FcdbRating, SeasonGrowthFromSixtyToAHundredPercent)
{
    PlayerView v{};
    for (uint8_t& a : v.attributes)
        a = 10;
    EXPECT_EQ(FCDB_ratePlayer(nullptr, 0, 0, 0), -1);
    EXPECT_EQ(FCDB_ratePlayer(&v, 0, 0, 0), 66);    // no date: unchanged, 100 x 100 / 150
    PlayerView aug = v;
    EXPECT_EQ(FCDB_ratePlayer(&aug, 0, 7, 0), 40);  // 60%: every rated 10 becomes 6
    EXPECT_EQ(aug.attributes[4], 6);
    EXPECT_EQ(aug.attributes[2], 10);               // not a rated attribute
    PlayerView april = v;
    FCDB_ratePlayer(&april, 1, 3, 1);
    EXPECT_EQ(april.attributes[4], 12);             // 6 doubled
    PlayerView strong = v;
    for (uint8_t& a : strong.attributes)
        a = 15;
    FCDB_ratePlayer(&strong, 20, 4, 1);
    EXPECT_EQ(strong.attributes[14], 15);           // 9 doubled, capped
    PlayerView june = v;
    EXPECT_EQ(FCDB_ratePlayer(&june, 3, 5, 0), 66); // outside the season: unchanged
    PlayerView mid = v;
    FCDB_ratePlayer(&mid, 15, 9, 0);                // mid October: 40 + 15 x 15 / 30 = 47.5%
    EXPECT_EQ(mid.attributes[1], 8);                // 6 + 2.85
    FCDB_scaleAttributes(&v);
    EXPECT_EQ(v.attributes[13], 6);
}

TEST(FcdbStadiums, TableByTeamId)
{
    EXPECT_EQ(FCDB_stadiumOf(1), 0);
    EXPECT_EQ(FCDB_stadiumOf(2), 13);
    EXPECT_EQ(FCDB_stadiumOf(20), 14);
    EXPECT_EQ(FCDB_stadiumOf(21), 20);
    EXPECT_EQ(FCDB_stadiumOf(30), 29);
    EXPECT_EQ(FCDB_stadiumOf(31), 20);
    EXPECT_EQ(FCDB_stadiumOf(82), 30);
    EXPECT_EQ(FCDB_stadiumOf(86), 0);
    EXPECT_EQ(FCDB_stadiumOf(300), 0);
}

TEST_F(DbTest, TransfersFollowTheRules)
{
    standard();
    // A national side calls up only its own nationals.
    PlayerView p;
    FCDB_getPlayer(&p, 103);
    EXPECT_EQ(p.nationality, 1);
    FcdbTable* players = FCDB_getTable(FCDB_TPLAYERS);
    uint8_t* rec = const_cast<uint8_t*>(FCDB_recordAt((const FcdbTable*)players, FCDB_findRecord(players, 104, nullptr)));
    fcdb_wr32(rec + 4, fcdb_setbits(fcdb_rd32(rec + 4), 24, 8, 7));
    EXPECT_EQ(FCDB_checkTransfer(104, 0, 90), 1);    // a foreign call-up
    EXPECT_EQ(FCDB_checkTransfer(103, 0, 90), 0);
    EXPECT_EQ(FCDB_checkTransfer(103, 1, 90), 1);    // a club cannot sell to a national side
    EXPECT_EQ(FCDB_checkTransfer(103, 1, 0), 1);     // nor to nobody
    EXPECT_EQ(FCDB_checkTransfer(103, 1, 1), 1);
    EXPECT_EQ(FCDB_checkTransfer(203, 1, 2), 1);     // not his team

    // A sale and a sale back.
    ASSERT_EQ(FCDB_recordTransfer(103, 1, 2), 1);
    TeamView a, b;
    FCDB_getTeam(&a, 1);
    FCDB_getTeam(&b, 2);
    EXPECT_EQ(a.squadCount, 16);
    EXPECT_EQ(FCDB_indexOfId(103, a.squadCount, a.squad), -1);
    EXPECT_EQ(b.squadCount, 18);
    EXPECT_EQ(b.squad[17], 103);
    EXPECT_EQ(FCDB_findTransferOut(103, 1), 0);
    EXPECT_EQ(FCDB_checkTransfer(103, 1, 2), 1);
    ASSERT_EQ(FCDB_recordTransfer(103, 2, 1), 1);
    EXPECT_EQ(FCDB_getTable(FCDB_TTRANSFERS)->count, 0u);
    FCDB_getTeam(&a, 1);
    EXPECT_EQ(a.squadCount, 17);
    EXPECT_EQ(a.squad[2], 103);    // back in database order

    // Squad limits: 19 in the buying squad, 11 in the selling one.
    ASSERT_EQ(FCDB_recordTransfer(104, 1, 2), 1);
    ASSERT_EQ(FCDB_recordTransfer(105, 1, 2), 1);
    EXPECT_EQ(FCDB_checkTransfer(106, 1, 2), 3);
    FCDB_clearTable(FCDB_getTable(FCDB_TTRANSFERS));
    // A national side of 12 can release one; at 11 it cannot.
    ASSERT_EQ(FCDB_recordTransfer(103, 0, 90), 1);
    EXPECT_EQ(FCDB_checkTransfer(103, 0, 90), 1);    // already called up
    ASSERT_EQ(FCDB_recordTransfer(103, 90, 0), 1);
    EXPECT_EQ(FCDB_getTable(FCDB_TTRANSFERS)->count, 0u);
    ASSERT_EQ(FCDB_recordTransfer(901, 90, 0), 1);
    EXPECT_EQ(FCDB_checkTransfer(902, 90, 0), 2);
}

TEST_F(DbTest, TransferIndexesPastTheTableCountAsNone)
{
    standard();
    FcdbTable* t = FCDB_getTable(FCDB_TTRANSFERS);
    uint8_t* r = FCDB_recordAt(t, FCDB_insertRecord(t, 205));
    fcdb_wr32(r, 205 | 300u << 14 | 400u << 23);    // indexes past the three teams
    TeamView b;
    FCDB_getTeam(&b, 2);
    EXPECT_EQ(b.squadCount, 17);
    EXPECT_EQ(FCDB_indexOfId(205, b.squadCount, b.squad), 4);
}

TEST_F(DbTest, ASquadAloneIsTheTeamViewsSquad)
{
    standard();
    ASSERT_EQ(FCDB_recordTransfer(103, 1, 2), 1);    // one out of team 1, into team 2
    for (int id : {1, 2, 90}) {
        SCOPED_TRACE(id);
        TeamView v;
        ASSERT_EQ(FCDB_getTeam(&v, id), 1);
        uint16_t squad[FCDB_SQUADMAX];
        ASSERT_EQ(FCDB_getSquad(id, squad), v.squadCount);
        EXPECT_EQ(memcmp(squad, v.squad, v.squadCount * sizeof squad[0]), 0);
    }
    uint16_t squad[FCDB_SQUADMAX];
    EXPECT_EQ(FCDB_getSquad(999, squad), -1);
    EXPECT_EQ(FCDB_getSquad(-1, squad), -1);
}

TEST(FcdbKits, ChoicesForClashingColours)
{
    struct Case {
        int homeA, awayA, homeB, awayB;
        uint32_t a, b;
    } cases[] = {
        {3, 9, 12, 14, 0, 0},    // no clash
        {3, 9, 3, 14, 0, 1},     // same home colour: B away
        {3, 9, 4, 14, 0, 1},     // 3 clashes with 4
        {3, 9, 4, 3, 1, 0},      // B's away is A's home: A away
        {3, 4, 4, 3, 1, 1},      // A's away is B's home too: both away
        {3, 3, 3, 3, 0, 0},      // nothing helps: both home
    };
    for (const Case& c : cases) {
        TeamView a{}, b{};
        a.homeColours[0] = (uint8_t)c.homeA;
        a.awayColours[0] = (uint8_t)c.awayA;
        b.homeColours[0] = (uint8_t)c.homeB;
        b.awayColours[0] = (uint8_t)c.awayB;
        a.homeKit1 = 11, a.awayKit1 = 12, a.homeKit2 = 13, a.awayKit2 = 14;
        b.homeKit1 = 21, b.awayKit1 = 22, b.homeKit2 = 23, b.awayKit2 = 24;
        KitChoice a1, b1, a2, rnd;
        rnd_seed(5);
        FCDB_resolveKitClash(&a, &b, &a1, &b1, &a2, nullptr, &rnd);
        EXPECT_EQ(a1.choice, c.a) << c.homeA << " " << c.homeB;
        EXPECT_EQ(b1.choice, c.b) << c.homeA << " " << c.homeB;
        EXPECT_EQ(a1.kit, c.a ? 12u : 11u);
        EXPECT_EQ(b1.kit, c.b ? 22u : 21u);
        EXPECT_EQ(a2.kit, c.a ? 14u : 13u);
        EXPECT_LE(rnd.choice, 1u);
        EXPECT_EQ(rnd.kit, 0u);
    }
    EXPECT_TRUE(FCDB_coloursClash(22, 2));
    EXPECT_TRUE(FCDB_coloursClash(2, 22));
    EXPECT_FALSE(FCDB_coloursClash(0, 15));
}

} // namespace
