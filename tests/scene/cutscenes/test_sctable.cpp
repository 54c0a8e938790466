// The cut-scene table: installing it from a file image, which names make
// file names, the all-matching query and the situation query's tiers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../../../tools/mkdata/mkscene.h"
#include "match/pitch.h"
#include "scene/cutscenes/sctable.h"

namespace {

constexpr uint32_t ANY = MKSCENE_ANYCONTEXT;
// The command-file road: an ordinary match (8), no competition stage
// (0x8000), the pitch along x (4).
constexpr uint32_t ROAD = 8 | 0x8000 | 4;

// The defaults make an entry that fits any match and asks for no detail, so a test spells out only
// the fields it is about.
MkSceneEntry entry(const std::string& name, uint32_t situation, uint32_t detail = 0, uint32_t context = ANY,
                   uint32_t extra = MKSCENE_ANYEXTRA, const std::string& tag = "")
{
    return {name, situation, detail, context, extra, tag};
}

// Both query helpers fill the one list, and names() reads whatever the latest of them left there.
struct Table : ::testing::Test {
    SceneList list{};
    void SetUp() override
    {
        // The table is global, so it is emptied before and after each test. The reference point
        // lies along x to agree with the pitch bit 4 in ROAD.
        SCTABLE_clear();
        pitchgeom.endPoint[0] = {2364, 0, 0};
    }
    void TearDown() override { SCTABLE_clear(); }
    void install(const std::vector<MkSceneEntry>& entries)
    {
        std::vector<uint8_t> image = mkscene_table(entries);
        // The image ends with this call, while the entries are read later. A failed ASSERT leaves
        // only this helper, not the test that called it.
        ASSERT_EQ(SCTABLE_set(image.data(), image.size()), (int)entries.size());
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> v;
        for (int i = 0; i < list.count; ++i) {
            v.push_back(list.entries[i]->name);
            // These are C strings, so EXPECT_EQ compares addresses: a listed tag must point into
            // its own entry, not merely read the same.
            EXPECT_EQ(list.tags[i], list.entries[i]->tag);
        }
        return v;
    }
    void situation(uint32_t mask, uint32_t context = ROAD)
    {
        // A filter holds four words: situation, detail, context and extra. The mask 0x10400 splits
        // into situation 0x400 and detail 0x10000. The 0 passed to the query asks for the tiered
        // search.
        SceneFilter f{mask & ~SCTABLE_DETAILBITS, mask & SCTABLE_DETAILBITS, context & ~SCTABLE_EXTRABITS,
                      context & SCTABLE_EXTRABITS};
        SCTABLE_query(&f, 0, &list);
    }
    void all(uint32_t context = ROAD)
    {
        // The same 0xFFFFF that group code -3 selects, split in the same way. The 1 passed to the
        // query asks for every match instead of tiers.
        SceneFilter f{0xFFFFF & ~SCTABLE_DETAILBITS, 0xFFFFF & SCTABLE_DETAILBITS, context & ~SCTABLE_EXTRABITS,
                      context & SCTABLE_EXTRABITS};
        SCTABLE_query(&f, 1, &list);
    }
};

TEST_F(Table, InstallsNoMoreThanTheImageHoldsAndTwoHundred)
{
    std::vector<MkSceneEntry> many;
    // The names carry their index, so the last kept entry shows that the first 200 stay, in order,
    // and the 30 after them are dropped.
    for (int i = 0; i < 230; ++i)
        many.push_back(entry("s" + std::to_string(i) + ".scn", 1));
    std::vector<uint8_t> image = mkscene_table(many);
    EXPECT_EQ(SCTABLE_set(image.data(), image.size()), SCTABLE_MAX);
    EXPECT_STREQ(sctable.entries[199].name, "s199.scn");

    // A count far beyond the entries that follow, and a cut last entry.
    std::vector<uint8_t> three = mkscene_table({entry("a.scn", 1), entry("b.scn", 1), entry("c.scn", 1)});
    // The count stands low byte first ahead of the entries, so 3 becomes 65535. The size passed
    // below is one byte short, which leaves only two whole entries to install.
    three[0] = 0xFF;
    three[1] = 0xFF;
    EXPECT_EQ(SCTABLE_set(three.data(), three.size() - 1), 2);
    EXPECT_STREQ(sctable.entries[1].name, "b.scn");
    // Three bytes cannot hold even the four-byte count. This and the null image both give 0 and
    // also empty the table that held two entries.
    EXPECT_EQ(SCTABLE_set(three.data(), 3), 0);
    EXPECT_EQ(SCTABLE_set(nullptr, 100), 0);
    EXPECT_EQ(sctable.count, 0);
}

TEST_F(Table, ANameOnlyListsWhenItMakesAFileNameInTheDataFolder)
{
    std::vector<uint8_t> image = mkscene_table({entry("good.scn", 1), entry("../up.scn", 1), entry("a/b.scn", 1),
                                                entry("a\\b.scn", 1), entry("c:x.scn", 1), entry("", 1),
                                                entry("x..y.scn", 1), entry("fine_2.scn", 1)});
    // An entry whose name fills all its 16 bytes.
    std::vector<uint8_t> full = mkscene_table({entry("sixteen", 1)});
    // The name starts right after the four-byte count. Filling all 16 bytes leaves no terminating
    // zero, so reading it as a plain C string would run on into the next field.
    memset(full.data() + 4, 'n', 16);
    image.insert(image.end(), full.begin() + 4, full.end());
    // The appended entry is not in the count that the generator wrote for eight, so the count is
    // raised to 9.
    image[0] = 9;
    // All nine are installed: names are judged when a list or a path is made, not here. Entries
    // therefore keep their index, and 8 below is the one without a terminator.
    ASSERT_EQ(SCTABLE_set(image.data(), image.size()), 9);
    all();
    EXPECT_EQ(names(), (std::vector<std::string>{"good.scn", "fine_2.scn"}));
    situation(1, ROAD);
    EXPECT_EQ(names(), (std::vector<std::string>{"good.scn", "fine_2.scn"}));

    char path[32];
    ASSERT_TRUE(SCTABLE_path(&sctable.entries[0], path, sizeof path));
    EXPECT_STREQ(path, "dataingame\\good.scn");
    EXPECT_FALSE(SCTABLE_path(&sctable.entries[1], path, sizeof path));
    EXPECT_FALSE(SCTABLE_path(&sctable.entries[8], path, sizeof path));
}

TEST_F(Table, TheAllMatchingQueryNeedsAKindAPitchAndAStageOfTheMatch)
{
    // Under ROAD each of the left-out entries fails on one thing: nostage.scn has no stage bits,
    // league.scn wants kind 256, finalonly.scn stage 0x2000, and zonly.scn pitch bit 2.
    install({entry("all.scn", 0, 0, ANY), entry("nostage.scn", 0x2000, 0, ANY & ~0xE000u),
             entry("league.scn", 1, 0, 256 | 6 | 0xE000), entry("finalonly.scn", 1, 0, 8 | 6 | 0x2000),
             entry("zonly.scn", 1, 0, 8 | 2 | 0xE000), entry("cupextra.scn", 1, 0, ANY, 0x400),
             entry("core.scn", 1, 0, ANY, MKSCENE_ANYEXTRA, "CORE")});
    all(ROAD);
    // CORE entries do appear in this query, unlike in the situation query. The extra mask 0x400
    // does no harm here, since ROAD carries no extra bits.
    EXPECT_EQ(names(), (std::vector<std::string>{"all.scn", "cupextra.scn", "core.scn"}));
    // A cup final with the extra bit 0x800: the cup entry's extra mask misses.
    all(0x200 | 0x800 | 0x2000 | 2);
    EXPECT_EQ(names(), (std::vector<std::string>{"all.scn", "core.scn"}));
    // Kind 256 lets league.scn in, and with no extra bit asked cupextra.scn is back as well.
    all(256 | 0x4000 | 2);
    EXPECT_EQ(names(), (std::vector<std::string>{"all.scn", "league.scn", "cupextra.scn", "core.scn"}));
}

// Only entries sharing the situation are candidates, and every tier needs a detail fit. First come
// full context fits, then those that fit the kind and extra but not the whole context, last those
// with the detail alone. One entry in an earlier tier hides all later ones.
TEST_F(Table, TheSituationQueryGivesItsFirstTierThatListsAnything)
{
    // f2 of the road is 8 | 0x8000 | 4.
    const uint32_t partial = 8 | 0xE000 | 2;   // lacks the pitch bit 4
    const uint32_t kindless = 0xE000 | 6;      // lacks every kind
    struct Case {
        const char* what;
        std::vector<MkSceneEntry> entries;
        uint32_t mask;
        std::vector<std::string> listed;
        // Comes last so that rows may leave it out; only the row about extra bits sets its own.
        uint32_t context = ROAD;
    } cases[] = {
        {"full fits before partial ones",
         {entry("p.scn", 0x400, 0x10000, partial), entry("f.scn", 0x400, 0x10000), entry("g.scn", 0x400, 0x10000)},
         0x10400,
         {"f.scn", "g.scn"}},
        {"partial fits with the extra fit",
         {entry("p.scn", 0x400, 0x10000, partial), entry("k.scn", 0x400, 0x10000, kindless),
          entry("q.scn", 0x400, 0x10000, partial, 0x400)},
         0x10400,
         {"p.scn"},
         ROAD | 0x800},
        {"the second tier takes the same entry, not the k-th of another list",
         {entry("nodetail.scn", 0x400, 0x20000, partial), entry("k.scn", 0x400, 0x10000, kindless),
          entry("p.scn", 0x400, 0x10000, partial)},
         0x10400,
         {"p.scn"}},
        {"detail fits alone last",
         {entry("k.scn", 0x400, 0x10000, kindless), entry("x.scn", 0x400, 0x20000)},
         0x10400,
         {"k.scn"}},
        {"candidates without a detail fit give nothing",
         {entry("a.scn", 0x400, 0x20000), entry("b.scn", 0x400, 0x40000)},
         0x10400,
         {}},
        {"no detail bits asked: every candidate fits",
         {entry("a.scn", 0x800, 0x20000), entry("b.scn", 0x800)},
         0x800,
         {"a.scn", "b.scn"}},
        {"CORE entries stay out of situation queries",
         {entry("core.scn", 0x800, 0, ANY, MKSCENE_ANYEXTRA, "CORE"), entry("b.scn", 0x800),
          entry("corex.scn", 0x800, 0, ANY, MKSCENE_ANYEXTRA, "COREX")},
         0x800,
         {"b.scn", "corex.scn"}},
        {"the CORE query lists only CORE entries",
         {entry("core.scn", 0, 0, 0, 0, "CORE"), entry("b.scn", 0x800)},
         0x100000,
         {"core.scn"}},
        {"oriented situations need the pitch bit of the reference point",
         {entry("z.scn", 0x10, 0x80, 8 | 2 | 0xE000), entry("x.scn", 0x10, 0x80, 8 | 4 | 0xE000)},
         0x90,
         {"x.scn"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        install(c.entries);
        situation(c.mask, c.context);
        // The order is compared too: listed entries keep their order in the table.
        EXPECT_EQ(names(), c.listed);
    }
    // With the reference point along z the other orientation is asked for.
    pitchgeom.endPoint[0] = {0, 0, 5000};
    // The same two entries as in the last row above, now with the opposite answer. The context
    // passed below changes its pitch bit from 4 to 2 along with the reference point.
    install({entry("z.scn", 0x10, 0x80, 8 | 2 | 0xE000), entry("x.scn", 0x10, 0x80, 8 | 4 | 0xE000)});
    situation(0x90, 8 | 0x8000 | 2);
    EXPECT_EQ(names(), std::vector<std::string>{"z.scn"});
}

TEST_F(Table, AtMostSeventyFiveCandidatesAreWeighed)
{
    std::vector<MkSceneEntry> v;
    // These share the situation 0x400, so they take up all 75 places, but their detail 0x20000
    // does not fit the 0x10000 asked for.
    for (int i = 0; i < 75; ++i)
        v.push_back(entry("n" + std::to_string(i) + ".scn", 0x400, 0x20000));
    // The only entry whose detail fits, placed as the 76th candidate. An empty list shows that the
    // limit counts candidates before their detail is looked at.
    v.push_back(entry("late.scn", 0x400, 0x10000));
    install(v);
    situation(0x10400);
    EXPECT_TRUE(names().empty());
}

}  // namespace
