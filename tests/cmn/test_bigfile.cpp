/*
 * Looks up entries in small archives of both directory forms, by name and by number, and checks
 * that damaged directories are refused. Most archives come from makebig; one is written out byte
 * by byte to pin the older form's fields. The global abortonerror decides how a failed lookup
 * ends: at 0 it returns null or 0, at 1 it exits the process with code 3. Tests therefore set it
 * to 0 first and put it back to 1.
 */
#include "cmn/bigfile.h"

#include "bigbuild.h"
#include "win/abort.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using testutil::makebig;

// The parameter is the archive type, 1 or 2. It goes to makebig and is also the answer expected
// from typeofbigfile.
struct BigFile : ::testing::TestWithParam<int> {
    void SetUp() override { abortonerror = 0; }
    void TearDown() override { abortonerror = 1; }
};

TEST_P(BigFile, LooksUpEntriesByNameWithoutCaseAndByNumber)
{
    std::string a = makebig(GetParam(), {{"Motion.Bin", "MOTION"}, {"crowd\\set1.snd", "SND"}});
    const void* h = a.data();
    EXPECT_EQ(typeofbigfile(h), GetParam());
    EXPECT_EQ(bigfilecount(h), 2u);
    EXPECT_TRUE(bigfilecheck(h, a.size(), a.size()));
    uint32_t off = 1, size = 1;
    const char* e = findbigentry(h, "MOTION.BIN", 1, &off, &size);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e, "Motion.Bin");
    EXPECT_EQ(a.substr(off, size), "MOTION");
    EXPECT_EQ(memcmp(locatebig(h, "CROWD\\SET1.SND"), "SND", 3), 0);
    EXPECT_EQ(locatebignum(h, 1), locatebig(h, "crowd\\set1.snd"));
    EXPECT_EQ(locatebignum(h, 2), nullptr);
    // Without a name the number picks the entry. Comparing with a std::string compares the text,
    // not the pointers.
    EXPECT_EQ(findbigentry(h, nullptr, 0, nullptr, nullptr), std::string("Motion.Bin"));
    // off and size still hold the values of the entry found before, so the zeros below show that a
    // failed lookup overwrites both.
    EXPECT_EQ(findbigentry(h, "missing", 0, &off, &size), nullptr);
    EXPECT_EQ(off, 0u);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(bigentryoffset(h, nullptr), 0u);
    char name[260];
    EXPECT_EQ(bigentryname(h, 1, name), name);
    EXPECT_STREQ(name, "crowd\\set1.snd");
    // Only entries 0 and 1 exist. The buffer still holds the last name, so the empty string shows
    // that it is cleared on failure.
    EXPECT_EQ(bigentryname(h, 5, name), nullptr);
    EXPECT_STREQ(name, "");

    // An array rather than a literal, as locatebigs takes a writable list; the last check of this
    // test expects its text unchanged afterwards.
    char list[] = "motion.bin,CROWD\\SET1.SND";
    void* adr[2];
    locatebigs(h, list, adr);
    EXPECT_EQ(adr[0], locatebig(h, "motion.bin"));
    EXPECT_NE(adr[1], nullptr);
    EXPECT_STREQ(list, "motion.bin,CROWD\\SET1.SND");
}

// An entry whose offset is 0 answers as a missing one, by name and by number.
TEST_P(BigFile, AnEntryAtOffsetZeroAnswersZero)
{
    std::string a = makebig(GetParam(), {{"zero", "ZZ"}, {"kept", "KK"}});
    // Overwrites the first entry's offset, which directly follows the fixed header: three bytes at
    // 6 in type 1, four bytes at 16 in type 2.
    testutil::putbe(a, GetParam() == 1 ? 6 : 16, 0, GetParam() == 1 ? 3 : 4);
    const void* h = a.data();
    EXPECT_EQ(locatebignum(h, 0), nullptr);
    EXPECT_EQ(locatebig(h, "zero"), nullptr);
    EXPECT_EQ(bigentryoffset(h, "zero"), 0u);
    ASSERT_NE(locatebignum(h, 1), nullptr);
    EXPECT_EQ(memcmp(locatebignum(h, 1), "KK", 2), 0);
}

INSTANTIATE_TEST_SUITE_P(BothForms, BigFile, ::testing::Values(1, 2));

TEST(BigFileForms, OlderFormFieldsAndEmptyDirectories)
{
    abortonerror = 0;
    // Header size 11 + 4 = 15, one entry, offset 0x10 = 16, size 0x20 = 32, name "ab". No data
    // follows, so the test may compare the offset but must not read through it.
    const unsigned char t1[] = {0xC0, 0xFB, 0, 11, 0, 1, 0, 0, 0x10, 0, 0, 0x20, 'a', 'b', 0};
    uint32_t off = 0, size = 0;
    ASSERT_NE(findbigentry(t1, "AB", 0, &off, &size), nullptr);
    EXPECT_EQ(off, 16u);
    EXPECT_EQ(size, 32u);
    EXPECT_EQ(bigheadersize(t1), 15u);
    std::string t2 = makebig(2, {});
    EXPECT_EQ(bigheadersize(t2.data()), 16u);
    EXPECT_EQ(findbigentry(t2.data(), nullptr, 0, nullptr, nullptr), nullptr);
    EXPECT_TRUE(bigfilecheck(t2.data(), t2.size(), t2.size()));
    EXPECT_EQ(typeofbigfile("PK\3\4"), 0);
    EXPECT_EQ(typeofbigfile(nullptr), 0);
    abortonerror = 1;
    // The exit happens in a child process, so the test itself goes on. abortonerror has to be 1 by
    // now for the child to exit at all.
    EXPECT_EXIT(typeofbigfile("PK\3\4"), testing::ExitedWithCode(3), "FILE IS NOT A BIG FILE");
    EXPECT_EXIT(locatebigentry(t1, nullptr, 4, nullptr, nullptr), testing::ExitedWithCode(3),
                "ENTRY #4 NOT FOUND");
}

TEST(BigFileCheck, CorruptDirectoriesAreRefused)
{
    // The directory takes 16 + 10 + 10 = 36 bytes. Entry "a" has its offset at 16, size at 20 and
    // name at 24; "b" starts at 26 and its terminator is byte 35. The data fills 36 to 42, 43
    // bytes in all. The patches below rely on these positions.
    std::string good = makebig(2, {{"a", "xyz"}, {"b", "1234"}});
    ASSERT_TRUE(bigfilecheck(good.data(), good.size(), good.size()));
    struct {
        const char* what;
        std::string data;
    } bad[] = {
        {"header size past the file", [&] { auto s = good; testutil::putbe(s, 12, 5000, 4); return s; }()},
        {"entry data past the end", [&] { auto s = good; testutil::putbe(s, 20, 1000, 4); return s; }()},
        {"offset wraps", [&] { auto s = good; testutil::putbe(s, 16, 0xFFFFFFF0, 4); return s; }()},
        {"name runs out of the header", [&] { auto s = good; s[35] = 'x'; return s; }()},
        {"truncated archive", good.substr(0, good.size() - 1)},
        {"cut inside the header", good.substr(0, 12)},
        {"foreign", "PK\3\4 not an archive"},
    };
    for (auto& b : bad)
        EXPECT_FALSE(bigfilecheck(b.data.data(), b.data.size(), b.data.size())) << b.what;
    std::string old = makebig(1, {{"a", "xyz"}});
    EXPECT_TRUE(bigfilecheck(old.data(), old.size(), old.size()));
    EXPECT_FALSE(bigfilecheck(old.data(), old.size() - 1, old.size() - 1));
    // Only the header held: the data is checked against the archive's size.
    EXPECT_TRUE(bigfilecheck(good.data(), 36, good.size()));
    // In an archive of 38 bytes even the first entry, 36 + 3 = 39, runs past the end.
    EXPECT_FALSE(bigfilecheck(good.data(), 36, 38));
}

} // namespace
