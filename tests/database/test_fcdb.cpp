// The database tables: attaching and checking images, search, insertion
// and removal, undo copies, snapshots, table streams, id lists and sorts.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "database/fcdb.h"
#include "dbfixture.h"

namespace {

using namespace dbtest;

// Checks the database tables from single records up to whole images. The tests pick a table by
// number, change it with inserts, appends, loads or restores, and then compare counts, keys and
// raw record bytes. DbTest cases start with tables already reserved; those needing teams, players
// or groups first build and attach small images through standard() or db.build(). Edits go to
// separate edit tables laid over the read-only attached ones, which is why sorting and reading see
// changed names while the images keep their bytes.
FcdbTable* table(int n)
{
    return FCDB_getTable(n);
}

// Reads the ids in stored order, so a comparison with an expected vector checks the order as well
// as the contents.
std::vector<uint16_t> listids(int n)
{
    std::vector<uint16_t> v;
    const FcdbTable* l = table(n);
    for (uint32_t i = 0; i < l->count; i++)
        v.push_back((uint16_t)FCDB_recordKey(l, (int)i));
    return v;
}

TEST_F(DbTest, InitReservesOnceWithDefaultCapacities)
{
    // Already reserved by the fixture.
    EXPECT_EQ(FCDB_init(0, 0, 0, 0, 0, 0, 0, 0), 0u);
    // A reservation has to be freed before FCDB_init will make another.
    FCDB_free();
    uint32_t bytes = FCDB_init(0, 0, 0, 0, 0, 0, 0, 100);
    // Capacity times record size for the four edit tables: 144 + 2304 + 144 + 1536 = 4128 bytes.
    const uint32_t edits = 4 * 36 + 72 * 32 + 36 * 4 + 24 * 64;
    // The edit bytes count twice because each edit table has an undo copy of the same capacity.
    // Then comes one flag byte per edit record, 136 in all, and two bytes for each id of the three
    // lists: 8256 + 136 + 13036 = 21428. The player list has 6050 ids although the last argument
    // asked for 100.
    EXPECT_EQ(bytes, 2 * edits + (4 + 72 + 36 + 24) + 2 * (106 + 362 + 6050));
    EXPECT_EQ(table(FCDB_TPLAYERLIST)->capacity, 6050u);
    EXPECT_EQ(table(FCDB_TEDITPLAYERS)->capacity, 72u);
    EXPECT_EQ(table(FCDB_TEDITPLAYERS)->undo, table(8));
    EXPECT_EQ(table(8)->capacity, 72u);
    EXPECT_NE(table(8)->flags, nullptr);
    EXPECT_EQ(table(FCDB_TTEAMLIST)->keySource, table(FCDB_TTEAMS));
}

// Every hit and the lower bound of every miss, on the id list sorted by id
// (keys 2, 4, ..., 2n).
TEST_F(DbTest, SearchFindsEveryKeyAndTheLowerBoundOfEveryMiss)
{
    FcdbTable* l = table(FCDB_TPLAYERLIST);
    std::vector<int> sizes;
    // Every size up to 300 is tried, then steps of 397 up to 5955, and last the full capacity of
    // 6050.
    for (int n = 1; n <= 300; n++)
        sizes.push_back(n);
    for (int n = 397; n < 6050; n += 397)
        sizes.push_back(n);
    sizes.push_back(6050);
    for (int n : sizes) {
        l->count = 0;
        // FCDB_appendId adds at the end without sorting, so the ids must go in ascending for the
        // search to work.
        for (int i = 1; i <= n; i++)
            ASSERT_EQ(FCDB_appendId(l, (uint16_t)(2 * i)), 1);
        // With n = 3 the keys are 2, 4 and 6. Key 4 is found at index 1; key 5 is missed with
        // position 2, in front of 6; key 7 is missed with position 3, one past the end.
        for (int k = 0; k <= 2 * n + 1; k++) {
            // A start value that no search gives, so the checks below also prove that pos was
            // written, on a hit as well as on a miss.
            int pos = -7;
            int found = FCDB_findRecord(l, (uint32_t)k, &pos);
            if (k % 2 == 0 && k > 0) {
                ASSERT_EQ(found, k / 2 - 1) << "n " << n << " key " << k;
                ASSERT_EQ(pos, 0);
            } else {
                ASSERT_EQ(found, -1) << "n " << n << " key " << k;
                ASSERT_EQ(pos, k / 2 > n ? n : k / 2) << "n " << n << " key " << k;
            }
        }
    }
    // An empty list is a miss at position 0.
    l->count = 0;
    int pos = 5;
    EXPECT_EQ(FCDB_findRecord(l, 3, &pos), -1);
    EXPECT_EQ(pos, 0);
}

TEST_F(DbTest, InsertKeepsOrderAndRefusesWhenFullOrReadOnly)
{
    standard();
    FcdbTable* t = table(FCDB_TEDITTEAMS);
    // The result is the index where the record landed: 30 goes to 0, 10 then takes 0 in front of
    // it, and 20 goes between them at 1.
    EXPECT_EQ(FCDB_insertRecord(t, 30), 0);
    EXPECT_EQ(FCDB_insertRecord(t, 10), 0);
    EXPECT_EQ(FCDB_insertRecord(t, 20), 1);
    EXPECT_EQ(FCDB_insertRecord(t, 20), 1);    // existing key: same index
    EXPECT_EQ(t->count, 3u);
    EXPECT_EQ(FCDB_insertRecord(t, 40), 3);
    EXPECT_EQ(FCDB_insertRecord(t, 50), -1);   // capacity 4
    // Finding an existing key needs no free slot, so this succeeds on the full table where the
    // insert of 50 failed.
    EXPECT_EQ(FCDB_findOrInsert(t, 40), 3);
    EXPECT_EQ(FCDB_freeSlots(t), 0);
    // Attached tables are read-only: an insert gives -1 and a removal 0, even for team 1, which
    // exists.
    EXPECT_EQ(FCDB_insertRecord(table(FCDB_TTEAMS), 5), -1);
    EXPECT_EQ(FCDB_removeRecord(table(FCDB_TTEAMS), 1), 0);
    EXPECT_EQ(FCDB_removeRecord(t, 15), 0);
    EXPECT_EQ(FCDB_deleteRecord(t, 20), 1);
    // The records behind the deleted one close up, so 30 moves from index 2 to 1.
    EXPECT_EQ(FCDB_recordKey(t, 1), 30u);
    EXPECT_EQ(t->count, 3u);
}

TEST_F(DbTest, RemovingTheLastRecordAndInsertingItAgainRestoresTheBytes)
{
    FcdbTable* t = table(FCDB_TEDITPLAYERS);
    for (uint32_t id : {5u, 9u, 12u}) {
        // The insert returns an index, which FCDB_recordAt turns into a pointer to the 32-byte
        // record. The fill starts at byte 4 to leave the key alone.
        uint8_t* r = FCDB_recordAt(t, FCDB_insertRecord(t, id));
        for (int i = 4; i < 32; i++)
            r[i] = (uint8_t)(id * 7 + i);
    }
    std::vector<uint8_t> before(t->records, t->records + 3 * 32);
    uint8_t saved[32];
    // Copied out before the removal, since the slot is no longer this record's afterwards.
    memcpy(saved, FCDB_recordAt(t, 2), 32);
    ASSERT_EQ(FCDB_removeRecord(t, 12), 1);
    uint8_t* r = FCDB_recordAt(t, FCDB_insertRecord(t, 12));
    for (int i = 4; i < 32; i++)
        EXPECT_EQ(r[i], 0);    // zeroed before the caller writes
    memcpy(r, saved, 32);
    EXPECT_EQ(std::vector<uint8_t>(t->records, t->records + 3 * 32), before);
}

TEST_F(DbTest, TransferEntriesOfOnePlayerGoInFrontOfHisFirst)
{
    standard();    // team indexes 0-2 exist
    FcdbTable* t = table(FCDB_TTRANSFERS);
    // An entry is one 32-bit word, with the player id in the low 14 bits and the database team
    // index above them: player 7 of team index 1 is 7 + 16384 = 16391. The insert places the entry
    // by player, and the caller then writes the whole word.
    fcdb_wr32(FCDB_recordAt(t, FCDB_insertRecord(t, 7)), 7 | 1 << 14);
    fcdb_wr32(FCDB_recordAt(t, FCDB_insertRecord(t, 3)), 3);
    // Here a repeated player makes a new entry, unlike the edit teams, where an existing key gives
    // back its index. The new one takes index 1 and the older moves to 2.
    EXPECT_EQ(FCDB_insertRecord(t, 7), 1);
    fcdb_wr32(FCDB_recordAt(t, 1), 7 | 2 << 14);
    EXPECT_EQ(fcdb_rd32(FCDB_recordAt(t, 2)), 7u | 1 << 14);
    // Removal takes the entry of that player and database team.
    EXPECT_EQ(FCDB_removeRecord(t, 7 | 1 << 14), 1);
    ASSERT_EQ(t->count, 2u);
    EXPECT_EQ(fcdb_rd32(FCDB_recordAt(t, 1)), 7u | 2 << 14);
}

TEST_F(DbTest, UndoCopyAndSnapshotRestoreAnEarlierState)
{
    FcdbTable* t = table(FCDB_TTRANSFERS);
    FCDB_insertRecord(t, 4);
    FCDB_saveToUndo(t);
    EXPECT_EQ(t->savedCount, 1u);
    FCDB_insertRecord(t, 2);
    FCDB_insertRecord(t, 9);
    // The table held 2, 4 and 9 at this point; the undo copy brings back the single record 4.
    FCDB_restoreFromUndo(t);
    ASSERT_EQ(t->count, 1u);
    EXPECT_EQ(FCDB_recordKey(t, 0), 4u);

    FcdbTable* list = table(FCDB_TTEAMLIST);
    for (uint16_t id : {8, 3, 5})
        FCDB_appendId(list, id);
    void* snap = FCDB_snapshotTable(list);
    // Both the count and the first id are spoiled, so the restore has to bring back the records
    // and not just their number.
    list->count = 0;
    FCDB_appendId(list, 99);
    EXPECT_EQ(FCDB_restoreSnapshot(snap, list), 1);
    EXPECT_EQ(listids(FCDB_TTEAMLIST), (std::vector<uint16_t>{8, 3, 5}));
    // A snapshot of another table's records does not fit.
    snap = FCDB_snapshotTable(table(FCDB_TTRANSFERS));
    EXPECT_EQ(FCDB_restoreSnapshot(snap, list), 0);
    EXPECT_EQ(list->count, 3u);
}

TEST_F(DbTest, TableStreamsRoundTripAndRefuseBadCounts)
{
    FcdbTable* t = table(FCDB_TEDITTEAMS);
    // Room for the four-byte header and the table's full capacity of four 36-byte records.
    uint8_t stream[4 + 4 * 36];
    EXPECT_EQ(FCDB_saveTable(FCDB_TEDITTEAMS, stream, sizeof stream), 4u);    // empty: the header alone
    // The header word has the record count in its low part and 3 in its top byte, so an empty
    // table still writes a non-zero header.
    EXPECT_EQ(fcdb_rd32(stream), 3u << 24);
    FCDB_insertRecord(t, 81);
    FCDB_insertRecord(t, 83);
    FCDB_recordAt(t, 1)[20] = 0x5A;
    EXPECT_EQ(FCDB_saveTable(FCDB_TEDITTEAMS, stream, 10), 0u);    // no room
    ASSERT_EQ(FCDB_saveTable(FCDB_TEDITTEAMS, stream, sizeof stream), 4u + 72);
    EXPECT_EQ(fcdb_rd32(stream), 2u | 3u << 24);
    EXPECT_EQ(table(7)->count, 2u);    // saved into the undo copy first

    // Clearing empties the undo copy too, so what the load brings back can come from the stream
    // alone.
    FCDB_clearTable(t);
    EXPECT_EQ(table(7)->count, 0u);
    ASSERT_EQ(FCDB_loadTable(FCDB_TEDITTEAMS, stream, 76), 76u);
    EXPECT_EQ(t->count, 2u);
    EXPECT_EQ(FCDB_recordAt(t, 1)[20], 0x5A);

    // Past the end, or more records than the table holds: nothing changes.
    EXPECT_EQ(FCDB_loadTable(FCDB_TEDITTEAMS, stream, 75), 0u);
    uint8_t big[4 + 5 * 36] = {};
    // Five records against a capacity of four; the buffer is long enough for them, so length is
    // not what refuses it.
    fcdb_wr32(big, 5);
    EXPECT_EQ(FCDB_loadTable(FCDB_TEDITTEAMS, big, sizeof big), 0u);
    EXPECT_EQ(t->count, 2u);
    // The main team table can be neither loaded nor saved as a stream.
    EXPECT_EQ(FCDB_loadTable(FCDB_TTEAMS, stream, 76), 0u);
    EXPECT_EQ(FCDB_saveTable(FCDB_TTEAMS, stream, sizeof stream), 0u);

    // An empty stream empties the table and its undo copy.
    const uint8_t empty[4] = {0, 0, 0, 3};
    EXPECT_EQ(FCDB_loadTable(FCDB_TEDITTEAMS, empty, 4), 4u);
    EXPECT_EQ(t->count, 0u);
    EXPECT_EQ(table(7)->count, 0u);
}

TEST_F(DbTest, IdListsRefuseAppendsPastTheirCapacity)
{
    FCDB_free();
    // The seventh argument sets the capacity of the team list, here two ids.
    FCDB_init(0, 0, 0, 0, 0, 0, 2, 0);
    FcdbTable* l = table(FCDB_TTEAMLIST);
    EXPECT_EQ(FCDB_appendId(l, 1), 1);
    EXPECT_EQ(FCDB_appendId(l, 2), 1);
    EXPECT_EQ(FCDB_appendId(l, 3), 0);
    EXPECT_EQ(l->count, 2u);
    // An edit table is no id list, so the append is refused although the table is empty.
    EXPECT_EQ(FCDB_appendId(table(FCDB_TEDITTEAMS), 3), 0);
}

TEST(FcdbNames, FirstCharacterFoldsAndLaterOnesCount)
{
    // Only the first characters are folded; the rest compare by their byte values. For "aB" and
    // "Ab" the first letters fold alike, then B (66) comes before b (98). The literal "\x8A" "abc"
    // is split because a, b and c are hex digits and would otherwise be read as part of the
    // escape.
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"alpha", "Alpha", 0},     {"alpha", "Beta", -1},      {"Zed", "apple", 1},
        {"aB", "Ab", -1},          // a later difference of case still counts: B before b
        {"\xC9tienne", "Eric", 1}, // É folds to E, then 't' > 'r'
        {"\xD6rsted", "Ola", 1},   {"\xDF", "S", 0},           {"", "", 0},
        {"", "a", -1},             {"\x8A" "abc", "Sabc", 0},
    };
    for (const Case& c : cases) {
        int r = FCDB_compareNames(c.a, c.b);
        // Reduces the result to -1, 0 or 1, as just the sign of the comparison matters.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " / " << c.b;
    }
    EXPECT_EQ(FCDB_foldChar(231), 'C');
    EXPECT_EQ(FCDB_foldChar(253), 'Y');
    EXPECT_EQ(FCDB_foldChar('%'), '%');
}

TEST_F(DbTest, SortingByNamePutsCaseVariantsTogether)
{
    std::vector<FcdbBuildPlayer> p = {makeplayer(1, 0, 10, 8, false, "baker"), makeplayer(2, 2, 30, 8, false, "Adams"),
                                      makeplayer(3, 3, 20, 8, false, "Baxter"),
                                      makeplayer(4, 4, 40, 8, false, "\xC1lvarez")};
    db.addteam(maketeam(1, idsof(p)), p);
    ASSERT_EQ(db.build(), 1);
    FcdbTable* l = table(FCDB_TPLAYERLIST);
    for (uint16_t id : {1, 2, 3, 4})
        FCDB_appendId(l, id);
    FCDB_sortPlayerList(0);
    // Adams comes before \xC1lvarez because the accented letter folds to A and then d < l; baker
    // comes before Baxter because k < x.
    EXPECT_EQ(listids(FCDB_TPLAYERLIST), (std::vector<uint16_t>{2, 4, 1, 3}));
    FCDB_sortPlayerList(2);    // code Q, highest first
    EXPECT_EQ(listids(FCDB_TPLAYERLIST), (std::vector<uint16_t>{4, 2, 3, 1}));
    FCDB_sortPlayerList(1);    // position code
    EXPECT_EQ(listids(FCDB_TPLAYERLIST), (std::vector<uint16_t>{1, 2, 3, 4}));
    // An edited surname sorts by its new name.
    PlayerView v;
    // The view is filled from the stored player first, so putting it back changes the surname and
    // nothing else.
    FCDB_getPlayer(&v, 1);
    strcpy(v.surname, "Zimmer");
    ASSERT_EQ(FCDB_putPlayer(&v, 1), 1);
    FCDB_sortPlayerList(0);
    EXPECT_EQ(listids(FCDB_TPLAYERLIST), (std::vector<uint16_t>{2, 4, 3, 1}));
}

TEST_F(DbTest, GroupsListTheirTeamsThroughSubgroups)
{
    standard();
    EXPECT_EQ(FCDB_listGroupTeams(7), 3);
    EXPECT_EQ(listids(FCDB_TTEAMLIST), (std::vector<uint16_t>{1, 2, 90}));
    EXPECT_EQ(FCDB_listGroupTeams(4), 0);
    GroupView g;
    ASSERT_EQ(FCDB_getGroup(&g, 7), 1);
    EXPECT_STREQ(g.name, "Everything");
    // This is a mark and not a count: it says that the group's two items are group ids rather than
    // team ids.
    EXPECT_EQ(g.subgroups, 1);
    EXPECT_EQ(g.count, 2);
    EXPECT_EQ(g.items[1], 5);
    EXPECT_EQ(FCDB_getGroup(&g, 6), 0);
    EXPECT_EQ(FCDB_listTeamPlayers(1), 17);
    EXPECT_EQ(listids(FCDB_TPLAYERLIST)[0], 101);
    // Teams sort by id (mode 5) and by name.
    FCDB_listGroupTeams(7);
    FcdbTable* l = table(FCDB_TTEAMLIST);
    // Swaps the first and third ids, two bytes each, making the list 90, 2, 1 so that the sort has
    // work to do.
    fcdb_wr16(l->records, 90);
    fcdb_wr16(l->records + 4, 1);
    FCDB_sortList(l, 5);
    EXPECT_EQ(listids(FCDB_TTEAMLIST), (std::vector<uint16_t>{1, 2, 90}));
    TeamView v;
    FCDB_getTeam(&v, 1);
    strcpy(v.name, "Zulu");
    ASSERT_EQ(FCDB_putTeam(&v, 1), 1);
    FCDB_sortList(l, 0);
    EXPECT_EQ(listids(FCDB_TTEAMLIST), (std::vector<uint16_t>{2, 90, 1}));
}

TEST_F(DbTest, ASubgroupCycleEndsTheWalk)
{
    auto a = fullsquad(100);
    db.addteam(maketeam(1, idsof(a)), a);
    // Groups 1 and 2 list groups, group 3 lists teams. From 1 the walk enters 2, where the items 1
    // and 2 lead back into groups already being walked and add nothing, while 3 gives team 1
    // twice. Repeated teams are kept, hence a count of 2.
    db.groups = {{1, 0, 1, 0, {2}, "One"}, {2, 0, 1, 0, {1, 3, 2}, "Two"}, {3, 0, 0, 0, {1, 1}, "Three"}};
    ASSERT_EQ(db.build(), 1);
    EXPECT_EQ(FCDB_listGroupTeams(1), 2);
    EXPECT_EQ(listids(FCDB_TTEAMLIST), (std::vector<uint16_t>{1, 1}));
}

TEST_F(DbTest, AttachingTwiceChangesNothingInTheImages)
{
    standard();
    // Copies of the images as the first attach left them, to show that a second attach alters no
    // byte.
    std::vector<uint8_t> main = db.images.main, teams = db.images.teamText, players = db.images.playerText;
    ASSERT_EQ(db.attach(), 1);
    EXPECT_EQ(db.images.main, main);
    EXPECT_EQ(db.images.teamText, teams);
    EXPECT_EQ(db.images.playerText, players);
    EXPECT_EQ(table(FCDB_TTEAMS)->count, 3u);
    EXPECT_EQ(table(FCDB_TTEAMS)->readOnly, 1u);
    EXPECT_EQ(table(FCDB_TTEAMS)->overlay, table(FCDB_TEDITTEAMS));
    TeamView v;
    EXPECT_EQ(FCDB_getTeam(&v, 2), 1);
    EXPECT_STREQ(v.name, "Team Number 2");
}

// Each check of the attach, by corrupting a good image.
TEST_F(DbTest, BadImagesAreRefusedNamingTheImage)
{
    standard();
    const FcdbBuiltImages good = db.images;
    // The main image's header holds section offsets: groups at byte 8, teams at 12, players at 16.
    // In the team and player sections the records begin 8 bytes in, which the spoilers below build
    // on.
    uint32_t teamsec = fcdb_rd32(good.main.data() + 12);
    uint32_t playersec = fcdb_rd32(good.main.data() + 16);
    uint32_t groupsec = fcdb_rd32(good.main.data() + 8);
    struct Case {
        const char* what;
        int image;
        // A plain function pointer takes only lambdas without captures, so the section offsets are
        // passed in as arguments.
        void (*spoil)(FcdbBuiltImages&, uint32_t, uint32_t, uint32_t);
    } cases[] = {
        {"short main", FCDB_IMAGEMAIN, [](FcdbBuiltImages& i, uint32_t, uint32_t, uint32_t) { i.main.resize(12); }},
        {"team section past the end", FCDB_IMAGEMAIN,
         [](FcdbBuiltImages& i, uint32_t, uint32_t, uint32_t) { fcdb_wr32(i.main.data() + 12, 0xFFFFFFF0); }},
        {"team count too large", FCDB_IMAGEMAIN,
         [](FcdbBuiltImages& i, uint32_t t, uint32_t, uint32_t) { fcdb_wr32(i.main.data() + t, 0x10000000); }},
        {"team ids out of order", FCDB_IMAGEMAIN,
         [](FcdbBuiltImages& i, uint32_t t, uint32_t, uint32_t) { fcdb_wr32(i.main.data() + t + 8, 5); }},
        {"squad of 19", FCDB_IMAGEMAIN,
         [](FcdbBuiltImages& i, uint32_t t, uint32_t, uint32_t) { i.main[t + 8 + 19] = 19; }},
        {"squad names a missing player", FCDB_IMAGEMAIN,
         [](FcdbBuiltImages& i, uint32_t t, uint32_t, uint32_t) { fcdb_wr16(i.main.data() + t + 8 + 24, 555); }},
        {"duplicate player id", FCDB_IMAGEMAIN,
         [](FcdbBuiltImages& i, uint32_t, uint32_t p, uint32_t) { fcdb_wr32(i.main.data() + p + 8 + 24, 101); }},
        {"group offset outside", FCDB_IMAGEMAIN,
         [](FcdbBuiltImages& i, uint32_t, uint32_t, uint32_t g) { fcdb_wr32(i.main.data() + g + 8, 0x7FFFFFFF); }},
        {"team texts short", FCDB_IMAGETEAMTEXT,
         [](FcdbBuiltImages& i, uint32_t, uint32_t, uint32_t) {
             uint32_t s = fcdb_rd32(i.teamText.data() + 12);
             // Says two teams where the main image has three.
             fcdb_wr32(i.teamText.data() + s, 2);
         }},
        {"team text record runs out", FCDB_IMAGETEAMTEXT,
         [](FcdbBuiltImages& i, uint32_t, uint32_t, uint32_t) { i.teamText.resize(i.teamText.size() - 40); }},
        {"unterminated surname", FCDB_IMAGEPLAYERTEXT,
         [](FcdbBuiltImages& i, uint32_t, uint32_t, uint32_t) { i.playerText.back() = 'x'; }},
    };
    for (const Case& c : cases) {
        // Each case spoils a new copy, so one case's damage can't be what refuses the next.
        FcdbBuiltImages bad = good;
        c.spoil(bad, teamsec, playersec, groupsec);
        db.images = bad;
        EXPECT_EQ(db.attach(), 0) << c.what;
        int image = -1;
        EXPECT_STRNE(FCDB_attachError(&image), "") << c.what;
        EXPECT_EQ(image, c.image) << c.what << ": " << FCDB_attachError();
        // The tables stay on the good images.
        EXPECT_EQ(table(FCDB_TTEAMS)->count, 3u) << c.what;
    }
    db.images = good;
    // An earlier refusal does not stop a good set from attaching.
    EXPECT_EQ(db.attach(), 1);
}

TEST(FcdbHelpers, CopyTextAndIndexOfId)
{
    char out[6];
    // Filled with x so that a missing terminator would show in the comparison.
    memset(out, 'x', sizeof out);
    // The size counts the terminator, so six bytes hold five characters.
    FCDB_copyText(out, "abcdefgh", 6);
    EXPECT_STREQ(out, "abcde");
    FCDB_copyText(out, "ab", 6);
    EXPECT_STREQ(out, "ab");
    // A null source or a size of 0 leaves the buffer as it was.
    FCDB_copyText(out, nullptr, 6);
    FCDB_copyText(out, "zz", 0);
    EXPECT_STREQ(out, "ab");
    const uint16_t ids[4] = {5, 7, 7, 9};
    // The first of equal ids is given.
    EXPECT_EQ(FCDB_indexOfId(7, 4, ids), 1);
    EXPECT_EQ(FCDB_indexOfId(8, 4, ids), -1);
    // With a count of 0 the array is not searched, although 5 is its first id.
    EXPECT_EQ(FCDB_indexOfId(5, 0, ids), -1);
}

} // namespace
