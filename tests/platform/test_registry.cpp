/*
 * Checks a registry kept in a text file, whose place KESTO_REGISTRY gives. Keys must be created
 * before values can be set in them, and values come back with their types through the get and
 * enumerate calls. Names ignore case, and short and long root names mean the same root. The later
 * tests damage the file and write it from several processes, to show that readable entries survive
 * and that no update is lost.
 */
#include "platform/registry.h"

#include "testutil.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

using testutil::ScopedEnv;
using testutil::TempDir;

namespace {

const char kGameKey[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\VZ Raruvo\\The KU Veltane League Kesto Demo";

struct RegistryTest : ::testing::Test {
    TempDir t;
    ScopedEnv store{"KESTO_REGISTRY", (t / "reg/registry.txt").c_str()};
};

TEST_F(RegistryTest, KeyExistsOnlyOnceCreated)
{
    EXPECT_FALSE(plat::reg_keyexists(kGameKey));
    EXPECT_FALSE(plat::reg_setstring(kGameKey, "x", "y"));     // no key, no value
    ASSERT_TRUE(plat::reg_createkey(kGameKey));
    EXPECT_TRUE(plat::reg_keyexists(kGameKey));
    EXPECT_TRUE(plat::reg_keyexists("hklm\\software\\vz raruvo"));   // parents too
    EXPECT_TRUE(plat::reg_keyexists("HKLM\\SOFTWARE\\VZ RARUVO\\THE KU VELTANE LEAGUE KESTO DEMO"));
    // The root must be a known one; others are refused, not created.
    EXPECT_FALSE(plat::reg_createkey("HKEY_NOWHERE\\x"));
}

TEST_F(RegistryTest, ValuesSurviveTheFileWithTheirTypes)
{
    ASSERT_TRUE(plat::reg_createkey("HKCR\\AudioCD\\shell"));
    // Holds what a line-based text file has to escape: a newline, a quote, backslash, tab and a
    // control byte. The space after \x01 is needed, since the e of end would otherwise be read as
    // another hex digit.
    std::string tricky = "line1\nquote\" back\\slash\ttab \x01 end";
    // The empty name is the key's default value, and it is stored and counted like a named one.
    EXPECT_TRUE(plat::reg_setstring("HKCR\\AudioCD\\shell", "", "play"));
    EXPECT_TRUE(plat::reg_setstring("HKCR\\AudioCD\\shell", "Tricky", tricky));
    EXPECT_TRUE(plat::reg_setdword("HKCR\\AudioCD\\shell", "Count", 0xDEADBEEF));
    plat::RegValue bin;
    bin.type = plat::REG_BINARY;
    bin.data = {0, 1, 0xff, 0x7f};
    EXPECT_TRUE(plat::reg_setvalue("HKCR\\AudioCD\\shell", "Blob", bin));

    std::string s;
    uint32_t d = 0;
    plat::RegValue back;
    EXPECT_TRUE(plat::reg_getstring("HKEY_CLASSES_ROOT\\audiocd\\SHELL", "", s));
    EXPECT_EQ(s, "play");
    EXPECT_TRUE(plat::reg_getstring("HKCR\\AudioCD\\shell", "tricky", s));
    EXPECT_EQ(s, tricky);
    EXPECT_TRUE(plat::reg_getdword("HKCR\\AudioCD\\shell", "COUNT", d));
    EXPECT_EQ(d, 0xDEADBEEFu);
    EXPECT_TRUE(plat::reg_getvalue("HKCR\\AudioCD\\shell", "Blob", back));
    EXPECT_EQ(back.type, (uint32_t)plat::REG_BINARY);
    EXPECT_EQ(back.data, bin.data);
    // Blob is four bytes long, the size of a dword, so only the stored type can make this fail.
    EXPECT_FALSE(plat::reg_getdword("HKCR\\AudioCD\\shell", "Blob", d));   // wrong type

    // Overwrite keeps one value; delete removes it.
    EXPECT_TRUE(plat::reg_setstring("HKCR\\AudioCD\\shell", "", "stop"));
    std::string name;
    int n = 0;
    while (plat::reg_enumvalue("HKCR\\AudioCD\\shell", n, name))
        ++n;
    // The default value, Tricky, Count and Blob make four; a fifth would mean that "stop" was
    // added beside "play".
    EXPECT_EQ(n, 4);
    EXPECT_TRUE(plat::reg_deletevalue("HKCR\\AudioCD\\shell", "tricky"));
    EXPECT_FALSE(plat::reg_getstring("HKCR\\AudioCD\\shell", "Tricky", s));
}

TEST_F(RegistryTest, DeletingAKeyTakesItsSubtreeOnly)
{
    ASSERT_TRUE(plat::reg_createkey("HKCU\\A\\B\\C"));
    // BB begins with the text of B, so a delete that compared plain prefixes instead of whole key
    // names would take it too.
    ASSERT_TRUE(plat::reg_createkey("HKCU\\A\\BB"));
    std::string name;
    ASSERT_TRUE(plat::reg_enumkey("HKCU\\A", 0, name));
    EXPECT_EQ(name, "B");
    ASSERT_TRUE(plat::reg_enumkey("HKCU\\A", 1, name));
    EXPECT_EQ(name, "BB");
    // Enumeration lists direct children only: C lies below B and is not counted.
    EXPECT_FALSE(plat::reg_enumkey("HKCU\\A", 2, name));

    EXPECT_TRUE(plat::reg_deletekey("HKCU\\A\\B"));
    EXPECT_FALSE(plat::reg_keyexists("HKCU\\A\\B\\C"));
    EXPECT_TRUE(plat::reg_keyexists("HKCU\\A\\BB"));
    EXPECT_FALSE(plat::reg_deletekey("HKCU\\A\\B"));
}

TEST_F(RegistryTest, WritesAtomicallyAndIgnoresJunkLines)
{
    ASSERT_TRUE(plat::reg_createkey("HKLM\\K"));
    ASSERT_TRUE(plat::reg_setstring("HKLM\\K", "v", "1"));
    // No temporary file is left behind.
    for (auto& e : std::filesystem::directory_iterator(t / "reg"))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    // A damaged store keeps what it can read.
    std::string text = testutil::readfile(t / "reg/registry.txt");
    // Puts a stray line, a section with an unknown root and a malformed value before the good
    // text, and an unclosed quote after it. The read that follows must skip these and still find
    // v.
    testutil::writefile(t / "reg/registry.txt", "garbage\n[HKNOPE\\x]\n\"a\"=dword\n" + text + "\"bad\n");
    std::string s;
    EXPECT_TRUE(plat::reg_getstring("HKLM\\K", "v", s));
    EXPECT_EQ(s, "1");
}

TEST_F(RegistryTest, ConcurrentWritersLoseNothing)
{
    // The key has to exist before the forks, because setting a value does not create it.
    ASSERT_TRUE(plat::reg_createkey("HKLM\\K"));
    const int kids = 4, each = 10;
    for (int k = 0; k < kids; ++k) {
        if (fork() == 0) {
            for (int i = 0; i < each; ++i)
                plat::reg_setdword("HKLM\\K", "v" + std::to_string(k) + "_" + std::to_string(i), i);
            // _exit keeps the child from running the rest of the test and from destroying its copy
            // of the fixture, which would touch the parent's folder.
            _exit(0);
        }
    }
    for (int k = 0; k < kids; ++k)
        wait(nullptr);
    std::string name;
    int n = 0;
    while (plat::reg_enumvalue("HKLM\\K", n, name))
        ++n;
    // The names run from v0_0 to v3_9, so 4 times 10 gives 40 distinct values. Two writers saving
    // from the same old contents would leave fewer.
    EXPECT_EQ(n, kids * each);
}

TEST(RegistryPath, FollowsTheEnvironment)
{
    // Cleared first because a set KESTO_REGISTRY names the file itself; then XDG_CONFIG_HOME
    // decides, and without it .config under HOME.
    ScopedEnv a("KESTO_REGISTRY", nullptr);
    ScopedEnv b("XDG_CONFIG_HOME", "/cfg");
    EXPECT_EQ(plat::reg_storepath(), "/cfg/kesto/registry.txt");
    ScopedEnv c("XDG_CONFIG_HOME", nullptr);
    ScopedEnv d("HOME", "/home/u");
    EXPECT_EQ(plat::reg_storepath(), "/home/u/.config/kesto/registry.txt");
}

} // namespace
