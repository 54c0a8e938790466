// The link globals' address book and the table check: known check values,
// the book's file as stored, and books that are damaged or written
// elsewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "Frontend/feaddr.h"
#include "testutil.h"

namespace {

// Runs the address book's load, save and paging in a temporary current folder, so that
// save/addr.bk is each test's own file. SetUp enters the folder and then resets the link globals,
// which outlive a test. putbook plants a book with a valid check, while the tests plant damaged
// bytes directly or save through the front end and read the raw file back. TearDown resets the
// globals and restores the old folder before dir is destroyed.
struct AddrBookTest : ::testing::Test {
    testutil::TempDir dir;
    std::filesystem::path oldcwd;
    void SetUp() override
    {
        oldcwd = std::filesystem::current_path();
        std::filesystem::current_path(dir.path);
        FE_resetLinkGlobals();
    }
    void TearDown() override
    {
        FE_resetLinkGlobals();
        std::filesystem::current_path(oldcwd);
    }
    std::string bookfile() const { return testutil::readfile(dir / "save/addr.bk"); }
    // A stored book with a right check.
    void putbook(AddressBook b)
    {
        const uint16_t c = FE_tableCheck((const uint8_t*)&b + 4, sizeof b - 4);
        // All four bytes are cleared because the caller may have filled them and the check is only
        // 16 bits: 0x593C is stored as 3C 59 00 00.
        std::memset(b.check, 0, 4);
        b.check[0] = (uint8_t)c;
        b.check[1] = (uint8_t)(c >> 8);
        testutil::writefile(dir / "save/addr.bk", std::string((const char*)&b, sizeof b));
    }
};

TEST(TableCheck, KnownValues)
{
    struct Case {
        std::string bytes;
        uint16_t check;
    } cases[] = {
        {"", 0x0000},
        {"123456789", 0x593C},
        {"\xF0", 0x4600},   // the one high entry that differs from CRC-16/ARC
        {"\x01", 0xC0C1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FE_tableCheck(c.bytes.data(), c.bytes.size()), c.check) << c.bytes;
}

TEST_F(AddrBookTest, MissingShortOrWrongCheckGivesTheEmptyBook)
{
    // The empty string stands for no file, so it must come first: later cases leave one behind.
    // 711 bytes is one short; 712 has the right size but a check word of 0x78787878, more than 16
    // bits can hold.
    const std::string damaged[] = {"", std::string(711, 'x'), std::string(712, 'x')};
    for (const std::string& bytes : damaged) {
        if (!bytes.empty())
            testutil::writefile(dir / "save/addr.bk", bytes);
        FE_loadAddressBook();
        EXPECT_STREQ(FE_machineName, "PLAYER");
        EXPECT_STREQ(FE_matchName, "GAME");
        EXPECT_STREQ(FE_addressBook()->dial[3], "");
        EXPECT_EQ(FE_bookFirst(), 0);
    }
}

TEST_F(AddrBookTest, SavedBookIs712BytesCheckedFromByte4)
{
    FE_loadAddressBook();
    std::strcpy(FE_addressBook()->name[2], "OFFICE");
    std::strcpy(FE_addressBook()->dial[2], "0123456");
    std::strcpy(FE_machineName, "ROVERS");
    FE_saveAddressBook();
    const std::string f = bookfile();
    ASSERT_EQ(f.size(), 712u);
    // Low byte first. The uint8_t casts stop sign extension, and comparing all 32 bits also proves
    // the upper two bytes are zero.
    const uint32_t word = (uint8_t)f[0] | (uint8_t)f[1] << 8 | (uint8_t)f[2] << 16 | (uint32_t)(uint8_t)f[3] << 24;
    EXPECT_EQ(word, FE_tableCheck(f.data() + 4, 708));
    // Wipes the names in memory, so what is compared below can only come from the file.
    FE_resetLinkGlobals();
    FE_loadAddressBook();
    EXPECT_STREQ(FE_machineName, "ROVERS");
    EXPECT_STREQ(FE_addressBook()->name[2], "OFFICE");
    EXPECT_STREQ(FE_addressBook()->dial[2], "0123456");
    EXPECT_FALSE(testutil::exists(dir / "save/addr.bk.tmp"));
}

TEST_F(AddrBookTest, FullFieldsAreCutAndTheFirstEntryHeld)
{
    AddressBook b;
    // No field has a terminating zero, so loading has to cut each one itself.
    std::memset(&b, 'A', sizeof b);
    b.first[0] = 200;
    b.first[1] = b.first[2] = b.first[3] = 0;
    putbook(b);
    FE_loadAddressBook();
    EXPECT_EQ(std::strlen(FE_addressBook()->dial[15]), 19u);
    EXPECT_EQ(std::strlen(FE_addressBook()->name[0]), 19u);
    EXPECT_EQ(std::strlen(FE_machineName), 31u);
    EXPECT_EQ(std::strlen(FE_matchName), 31u);
    EXPECT_EQ(FE_bookFirst(), 0);   // loading shows the first page
    // Held to 0 to 12: -3 gives 0, 5 stays, 13 and 99 give 12.
    for (int first : {-3, 5, 12, 13, 99}) {
        FE_setBookFirst(first);
        EXPECT_EQ(FE_bookFirst(), std::min(std::max(first, 0), 12));
    }
}

} // namespace
