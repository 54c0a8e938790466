// Archive tree files: lookups, entry streams and refusal of bad archives.
#include "launcher/tree.h"
#include "testutil.h"
#include "treebuild.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using treebuild::File;
using treebuild::get32;
using treebuild::put32;

// Builds small archive images with treebuild, adds them from memory or a temporary file, and
// compares what lookups and entry streams return with the bytes that went in. Added archives and
// open handles outlive a single call, so the fixture frees them after each test, and a test that
// adds archives in a loop frees them between rounds. Refusal tests damage an image or layout that
// is otherwise good, so a failure points at the one change made.
class TreeTest : public ::testing::Test {
protected:
    void TearDown() override { tree_free_all(); }

    // Callers often pass a temporary image that is gone before its entries are read, so these
    // tests rely on the archive not needing this memory once the call returns.
    bool add(const std::string& img) { return tree_add_memory((const uint8_t*)img.data(), img.size()); }

    // The whole entry, or "<none>" when it does not open.
    static std::string entry(const std::string& name)
    {
        int h = tree_open(name);
        if (h == NULL_TREE_HANDLE)
            return "<none>";
        // Seeking to the end returns the entry's size, which sizes the buffer; the position must
        // then go back to 0 or the read would return nothing.
        std::string s(tree_seek(h, 0, TREE_SEEK_END), '\0');
        tree_seek(h, 0, TREE_SEEK_SET);
        // Shrinks to the count actually read, so a short read shows up as a mismatch instead of as
        // trailing zero bytes.
        s.resize(tree_read(s.data(), s.size(), h));
        tree_close(h);
        return s;
    }

    // Numbered lines that differ by seed: for 'r' (114) they start "entry 0r", "entry 17r", since
    // 114 % 97 is 17. The shared "entry " gives the compressors matches to find, and the cut to n
    // may fall inside a line.
    static std::string text(size_t n, char seed)
    {
        std::string s;
        for (size_t i = 0; s.size() < n; ++i)
            s += "entry " + std::to_string(i * (unsigned char)seed % 97) + (char)seed + "\n";
        s.resize(n);
        return s;
    }
};

TEST_F(TreeTest, NameHash)
{
    EXPECT_EQ(tree_name_hash("abc"), 442391u);
    EXPECT_EQ(tree_name_hash("ABC"), 442391u);
    EXPECT_NE(tree_name_hash("abd"), 442391u);
}

TEST_F(TreeTest, EveryMethodReadsBackExactly)
{
    std::vector<File> files = {
        {"readme.txt", text(3000, 'r'), treebuild::STORED},
        {"script.cfg", text(5000, 's'), treebuild::LZ},
        {"art\\back.bmp", text(7000, 'b'), treebuild::IMPLODE},
        {"empty.txt", "", treebuild::STORED},
        {"one.lz", "x", treebuild::LZ},
    };
    testutil::TempDir dir;
    testutil::writefile(dir / "game.tre", treebuild::build(files));
    ASSERT_TRUE(tree_add(dir / "game.tre"));
    for (const File& f : files)
        EXPECT_TRUE(entry(f.name) == f.data) << f.name;
    EXPECT_EQ(entry("missing.txt"), "<none>");
    EXPECT_EQ(entry(""), "<none>");
}

TEST_F(TreeTest, FirstArchiveAddedWins)
{
    ASSERT_TRUE(add(treebuild::build({{"autorun.cfg", "first"}})));
    // The second archive holds the same name with other contents and another method, plus a name
    // of its own, so both the precedence and the fall-through to later archives are seen.
    ASSERT_TRUE(add(treebuild::build({{"autorun.cfg", "second", treebuild::LZ}, {"only2.cfg", "two"}})));
    EXPECT_EQ(entry("autorun.cfg"), "first");
    EXPECT_EQ(entry("only2.cfg"), "two");
}

// The hash ignores letter case, and an archive keeps names only for entries that share a hash.
// With a single entry under the node there is no name to compare, so the hash alone decides.
TEST_F(TreeTest, LookupInAnotherCaseFindsASingleEntryNode)
{
    ASSERT_TRUE(add(treebuild::build({{"Data\\Pic.BMP", "picture"}})));
    EXPECT_EQ(entry("data\\pic.bmp"), "picture");
    EXPECT_EQ(entry("DATA\\PIC.BMP"), "picture");
}

TEST_F(TreeTest, CollisionListComparesWholeNamesExactly)
{
    // "abc" and "ABC" share a hash, so the collision list tells them apart.
    treebuild::Layout l = treebuild::layout({{"abc", "lower"}, {"ABC", "upper"}});
    ASSERT_EQ(l.nodes.size(), 1u);
    ASSERT_EQ(l.nodes[0].entry, kTreeCollision);
    ASSERT_TRUE(add(treebuild::serialize(l)));
    EXPECT_EQ(entry("abc"), "lower");
    EXPECT_EQ(entry("ABC"), "upper");
    // Reaches the same node, but neither listed name matches exactly, and there is no fallback to
    // a case-blind match.
    EXPECT_EQ(entry("Abc"), "<none>");
}

TEST_F(TreeTest, CollisionMatchNeedsEqualLength)
{
    // A node under the hash of "abcd" whose list holds only "abc": the
    // longer name must not match the shorter record's prefix.
    treebuild::Layout l = treebuild::layout({{"abc", "short"}});
    // Replaces the only node, so the lookup of "abcd" surely reaches the list rather than failing
    // at the hash.
    l.nodes[0] = TreeHashNode{tree_name_hash("abcd"), kTreeCollision};
    l.collisions = {{"abc", 0}};
    ASSERT_TRUE(add(treebuild::serialize(l)));
    EXPECT_EQ(entry("abcd"), "<none>");
}

TEST_F(TreeTest, ManyEntriesSearchTheTree)
{
    // With distinct hashes, 200 nodes make a tree eight levels deep, so lookups have to turn both
    // ways; names that happen to share a hash go through the collision list.
    std::vector<File> files;
    for (int i = 0; i < 200; ++i)
        files.push_back({"file" + std::to_string(i) + ".dat", "content " + std::to_string(i)});
    ASSERT_TRUE(add(treebuild::build(files)));
    for (const File& f : files)
        EXPECT_EQ(entry(f.name), f.data);
}

TEST_F(TreeTest, TwentySlots)
{
    ASSERT_TRUE(add(treebuild::build({{"a", "1"}, {"b", "22", treebuild::LZ}})));
    std::vector<int> handles;
    for (int i = 0; i < MAX_OPEN_TREE_ENTRIES; ++i) {
        // The same two entries are opened again and again: each open takes a slot of its own,
        // whether the entry is stored or compressed.
        handles.push_back(tree_open(i % 2 ? "a" : "b"));
        ASSERT_NE(handles.back(), NULL_TREE_HANDLE) << i;
    }
    EXPECT_EQ(tree_open("a"), NULL_TREE_HANDLE);
    tree_close(handles[7]);
    // With every other slot taken, the freed one is the only handle that can come back.
    EXPECT_EQ(tree_open("a"), handles[7]);
}

TEST_F(TreeTest, StreamReadSeekTellAndEnd)
{
    for (treebuild::Method m : {treebuild::STORED, treebuild::LZ, treebuild::IMPLODE}) {
        ASSERT_TRUE(add(treebuild::build({{"e", "0123456789", m}})));
        int h = tree_open("e");
        ASSERT_NE(h, NULL_TREE_HANDLE);
        char buf[16] = {};
        EXPECT_EQ(tree_read(buf, 4, h), 4u);
        EXPECT_EQ(std::string(buf, 4), "0123");
        EXPECT_EQ(tree_tell(h), 4);
        EXPECT_EQ(tree_read(buf, 0, h), 0u);
        // Only 6 of the 10 bytes are left, so asking for 16 gives a short count, not a failure.
        EXPECT_EQ(tree_read(buf, 16, h), 6u);
        EXPECT_TRUE(tree_eof(h));
        EXPECT_EQ(tree_read(buf, 1, h), 0u) << "nothing after the end";
        EXPECT_EQ(tree_seek(h, -3, TREE_SEEK_END), 7);
        EXPECT_FALSE(tree_eof(h));
        EXPECT_EQ(tree_read(buf, 3, h), 3u);
        EXPECT_EQ(std::string(buf, 3), "789");
        // From position 10 this would land on -10; the failed seek must leave the position at 10,
        // as the next line checks.
        EXPECT_EQ(tree_seek(h, -20, TREE_SEEK_CUR), -1) << "before the start";
        EXPECT_EQ(tree_tell(h), 10);
        EXPECT_EQ(tree_seek(h, 2, TREE_SEEK_SET), 2);
        EXPECT_EQ(tree_seek(h, 5, 7), -1) << "no such reference point";
        tree_close(h);
        // Without this the next round would still find the "e" of the first archive, and only the
        // stored method would be tested.
        tree_free_all();
    }
}

TEST_F(TreeTest, StoredEntriesShareTheArchiveFile)
{
    std::string a = text(500, 'a'), b = text(500, 'b');
    testutil::TempDir dir;
    testutil::writefile(dir / "x.tre", treebuild::build({{"a", a}, {"b", b}, {"c", text(900, 'c'), treebuild::LZ}}));
    ASSERT_TRUE(tree_add(dir / "x.tre"));
    int ha = tree_open("a"), hb = tree_open("b");
    std::string ga, gb;
    // Fifty reads of 10 bytes cover each 500-byte entry. Alternating them shows that each handle
    // keeps its own position instead of relying on where the last read left the file.
    for (int i = 0; i < 50; ++i) {
        char buf[10];
        ga.append(buf, tree_read(buf, sizeof buf, ha));
        gb.append(buf, tree_read(buf, sizeof buf, hb));
        if (i == 20)
            tree_close(tree_open("c"));   // decoding another entry moves the file too
    }
    EXPECT_TRUE(ga == a);
    EXPECT_TRUE(gb == b);
}

TEST_F(TreeTest, BadArchivesAreRefusedWhole)
{
    // One image with a shared hash, a compressed entry and a plain node, so that each table has
    // something to damage. It is added undamaged first to prove that it is accepted.
    const std::string good = treebuild::build({{"abc", "lower"}, {"ABC", "upper", treebuild::LZ}, {"z", "zz"}});
    ASSERT_TRUE(add(good));
    tree_free_all();
    // Where the three tables start, read from the header. Entries take 12 bytes (offset, size
    // word, full size) and hash nodes 8 (hash, entry), so entries + 24 + 4 is the size word of
    // "z".
    uint32_t entries = get32(good, 12), hashes = get32(good, 20), coll = get32(good, 28);
    struct Case {
        const char* what;
        // Some values aim at 32-bit overflow: 0xFFFFFFFF nodes of 8 bytes come to 0xFFFFFFF8
        // modulo 2^32, which would put the table's end 8 bytes before its start. The stored-size
        // case changes both sizes alike, because a stored entry is known by their being equal.
        std::function<void(std::string&)> damage;
    } cases[] = {
        {"header cut short", [](std::string& s) { s.resize(31); }},
        {"version 3", [](std::string& s) { put32(s, 4, 3); }},
        {"entry table past the end", [](std::string& s) { put32(s, 12, (uint32_t)s.size() - 20); }},
        {"entry count huge", [](std::string& s) { put32(s, 8, 0x20000000); }},
        {"hash table past the end", [](std::string& s) { put32(s, 20, 0xFFFFFFF0); }},
        {"hash count huge", [](std::string& s) { put32(s, 16, 0xFFFFFFFF); }},
        {"collision list past the end", [](std::string& s) { put32(s, 24, get32(s, 24) + 1); }},
        {"entry data past the end", [=](std::string& s) { put32(s, entries, (uint32_t)s.size()); }},
        {"stored size past the end", [=](std::string& s) { put32(s, entries + 24 + 4, 0x1000); put32(s, entries + 24 + 8, 0x1000); }},
        {"compressed size past the end", [=](std::string& s) { put32(s, entries + 12 + 4, kTreeLzFlag | 0x1000); }},
        {"hash node entry out of range", [=](std::string& s) { put32(s, hashes + 4, 3); }},
        {"collision entry out of range", [=](std::string& s) { put32(s, coll + 4, 7); }},
        {"collision record past the list", [=](std::string& s) { s[coll] = 100; }},
        {"a file of nothing", [](std::string& s) { s.clear(); }},
    };
    for (const Case& c : cases) {
        std::string bad = good;
        c.damage(bad);
        EXPECT_FALSE(add(bad)) << c.what;
        // A refused archive must leave nothing behind, not even the entries that were good.
        EXPECT_EQ(tree_entry_count(0), 0u) << c.what;
        tree_free_all();
    }
    EXPECT_FALSE(tree_add("/nonexistent/x.tre"));
}

TEST_F(TreeTest, EntriesThatDoNotDecodeToTheirFullSizeDoNotOpen)
{
    treebuild::Layout l = treebuild::layout({{"lz", "0123456789", treebuild::LZ},
                                              {"imp", "0123456789", treebuild::IMPLODE},
                                              {"big", "abc", treebuild::LZ},
                                              {"cut", "0123456789", treebuild::IMPLODE},
                                              {"ok", "fine", treebuild::LZ}});
    // The add below still succeeds, since these sizes are only found wrong by decoding: "lz"
    // yields 10 bytes where 11 are claimed, and "imp" yields more than its 9.
    l.table[0].full_size = 11;
    l.table[1].full_size = 9;
    l.table[2].full_size = 0x3FFFFFFF;   // claims a gigabyte
    // Drops the last byte, which holds part of the end code, and lowers the size word to match, so
    // the entry stays within the file.
    l.blobs[3].pop_back();
    l.table[3].size_word = (uint32_t)l.blobs[3].size();
    ASSERT_TRUE(add(treebuild::serialize(l)));
    for (const char* name : {"lz", "imp", "big", "cut"})
        EXPECT_EQ(tree_open(name), NULL_TREE_HANDLE) << name;
    for (int i = 0; i < MAX_OPEN_TREE_ENTRIES; ++i)
        EXPECT_NE(tree_open("ok"), NULL_TREE_HANDLE) << "a failed open keeps no slot";
}

} // namespace
