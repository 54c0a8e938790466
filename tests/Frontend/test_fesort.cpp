// The front end's quicksort.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "Frontend/fesort.h"
#include "database/fcdbview.h"

namespace {

// Checks FE_sort against std::sort, by key order and by the payload that travels with a key. The
// comparators follow the qsort manner: untyped pointers in, a negative, zero or positive result
// out. Two of them add to this shared counter, which nothing clears between tests, so a test that
// reads it sets it to 0 first.
int compares;

int byfirst(const void* a, const void* b)
{
    compares++;
    // Both bytes are widened to int first, so the difference stays within -255 to 255 and keeps
    // its sign.
    return (int)*(const uint8_t*)a - (int)*(const uint8_t*)b;
}

struct Rec {
    int key;
    int tag;
};
int bykey(const void* a, const void* b)
{
    compares++;
    const Rec& x = *(const Rec*)a;
    const Rec& y = *(const Rec*)b;
    // Comparing instead of subtracting cannot overflow on keys far apart. The tag takes no part,
    // so records with equal keys compare as 0.
    return x.key < y.key ? -1 : x.key > y.key ? 1 : 0;
}

int byteamid(const void* a, const void* b)
{
    return (int)((const TeamView*)a)->id - (int)((const TeamView*)b)->id;
}

} // namespace

TEST(FeSort, NothingHappensBelowTwoRecords)
{
    uint8_t data[4] = {9, 3, 7, 1};
    compares = 0;
    FE_sort(data, 0, 1, byfirst);
    FE_sort(data, 1, 1, byfirst);
    EXPECT_EQ(compares, 0);
    EXPECT_EQ(data[0], 9);
    // A null base must return before the count of 5 is believed; reaching the end is the test.
    FE_sort(nullptr, 5, 1, byfirst);
}

TEST(FeSort, SmallCountsTakeTheSentinelAndTheInsertionPass)
{
    for (int n : {2, 3}) {
        std::vector<uint8_t> v = {30, 10, 20};
        // For 2 this leaves {30, 10}, which must come back as {10, 30}.
        v.resize(n);
        std::vector<uint8_t> want = v;
        std::sort(want.begin(), want.end());
        FE_sort(v.data(), n, 1, byfirst);
        EXPECT_EQ(v, want) << n;
    }
}

TEST(FeSort, EqualRecordsStayWhereTheyAre)
{
    for (int n : {2, 3, 4, 6, 7, 40}) {
        std::vector<Rec> v;
        // The tag is the starting index, so a single swap among these equal keys shows.
        for (int i = 0; i < n; i++)
            v.push_back({5, i});
        FE_sort(v.data(), n, sizeof(Rec), bykey);
        for (int i = 0; i < n; i++)
            EXPECT_EQ(v[i].tag, i) << n;
    }
}

TEST(FeSort, SortsRandomRecordsOfAnySize)
{
    std::mt19937 rng(7);
    for (int n : {4, 5, 6, 7, 13, 64, 257, 1000}) {
        // One-byte records.
        std::vector<uint8_t> bytes(n);
        // Seventeen values over up to 1000 bytes make plenty of duplicates.
        for (uint8_t& b : bytes)
            b = (uint8_t)(rng() % 17);
        std::vector<uint8_t> want = bytes;
        std::sort(want.begin(), want.end());
        FE_sort(bytes.data(), n, 1, byfirst);
        EXPECT_EQ(bytes, want) << n;
        // Records with a payload that must move with the key.
        std::vector<Rec> recs(n);
        for (int i = 0; i < n; i++)
            recs[i] = {(int)(rng() % 50), i};
        std::vector<Rec> before = recs;
        FE_sort(recs.data(), n, sizeof(Rec), bykey);
        for (int i = 1; i < n; i++)
            EXPECT_LE(recs[i - 1].key, recs[i].key);
        // The tag still names the record's old index, so the copy taken before the sort gives the
        // key it must have.
        for (const Rec& r : recs)
            EXPECT_EQ(before[r.tag].key, r.key) << "a record moved whole";
    }
    // Sorted and reversed input.
    std::vector<uint8_t> up(100), down(100);
    for (int i = 0; i < 100; i++) {
        up[i] = (uint8_t)i;
        down[i] = (uint8_t)(99 - i);
    }
    FE_sort(up.data(), 100, 1, byfirst);
    FE_sort(down.data(), 100, 1, byfirst);
    EXPECT_EQ(up, down);
    EXPECT_TRUE(std::is_sorted(up.begin(), up.end()));
}

TEST(FeSort, WholeTeamViews)
{
    std::vector<TeamView> teams(9);
    const int ids[9] = {40, 3, 77, 12, 3, 90, 1, 55, 8};
    for (int i = 0; i < 9; i++) {
        // The fill marks the whole view with its index before the id and the first letter are
        // written over it.
        memset(&teams[i], (int)i, sizeof(TeamView));
        teams[i].id = (uint16_t)ids[i];
        teams[i].name[0] = (char)('a' + i);
    }
    FE_sort(teams.data(), 9, (int)sizeof(TeamView), byteamid);
    for (int i = 1; i < 9; i++)
        EXPECT_LE(teams[i - 1].id, teams[i].id);
    // Id 1 started at index 6, hence the letter 'a' + 6 and the fill byte 6 in the rating.
    EXPECT_EQ(teams[0].id, 1);
    EXPECT_EQ(teams[0].name[0], 'g') << "the 196 bytes moved together";
    EXPECT_EQ(teams[0].averageRating, 6);
}
