// Registry key check, 3D options file and the CD audio verb.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/msgbox.h"
#include "platform/registry.h"
#include "system/gamefile.h"
#include "system/regopts.h"
#include "system/settings.h"
#include "testutil.h"

namespace {

using testutil::ScopedEnv;
using testutil::TempDir;
using testutil::writefile;

// Checks the setup code that opens the game's registry key, restores the CD audio verb and parses
// the 3D options file. The registry tests point KESTO_REGISTRY at a file in a temporary folder and
// read the outcome from the message box history and installflags. The options tests feed text to
// the parser, or a file through the current folder, and read the global gamesettings. These
// globals outlive a test, so the fixtures reset them around each one.
struct RegistryTest : ::testing::Test {
    TempDir dir;
    // Built from dir, so it must stay declared after it: members are initialised in declaration
    // order.
    ScopedEnv reg{"KESTO_REGISTRY", (dir / "registry.txt").c_str()};
    RegistryTest()
    {
        plat::msgbox_reset();
        plat::msgbox_quiet(true);
        installflags = InstallFlags{};
    }
    ~RegistryTest() override { plat::msgbox_quiet(false); }
};

TEST_F(RegistryTest, MissingKeyShowsTheInstallBox)
{
    EXPECT_EQ(SETUP_openregistry(), 0);
    auto shown = plat::msgbox_history();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Error opening the main registry key, please reinstall the game.");
    EXPECT_EQ(shown[0].caption, "Kesto - Install Release");
    EXPECT_EQ(shown[0].type, (unsigned)plat::MB_OK);
    EXPECT_EQ(installflags.all, 0);
}

TEST_F(RegistryTest, KeyPresentMarksEverythingInstalled)
{
    ASSERT_TRUE(plat::reg_createkey("HKEY_LOCAL_MACHINE\\SOFTWARE\\VZ Raruvo\\The KU Veltane League Kesto Demo"));
    EXPECT_EQ(SETUP_openregistry(), 1);
    EXPECT_TRUE(plat::msgbox_history().empty());
    // Walks the struct as an array, which holds only while InstallFlags is seven adjacent int32_t
    // fields with all as the first.
    const int32_t* f = &installflags.all;
    for (int i = 0; i < 7; i++)
        EXPECT_EQ(f[i], 1) << i;
}

TEST_F(RegistryTest, CdVerbWrittenOnlyWhenTheKeyExists)
{
    // With the key absent the call must not create it, so a system without this verb key is left
    // as it was.
    SETUP_restorecdverb();
    EXPECT_FALSE(plat::reg_keyexists(SETUP_CDVERBKEY));
    ASSERT_TRUE(plat::reg_createkey(SETUP_CDVERBKEY));
    plat::reg_setstring(SETUP_CDVERBKEY, "", "stop");
    SETUP_restorecdverb();
    plat::RegValue v;
    // The path is given in lower case on purpose: registry key names are found whatever their
    // case.
    ASSERT_TRUE(plat::reg_getvalue("hkey_local_machine\\software\\classes\\audiocd\\shell", "", v));
    EXPECT_EQ(v.type, (uint32_t)plat::REG_SZ);
    // Length 5 takes in the terminating zero, which is stored as part of the REG_SZ data.
    EXPECT_EQ(std::string(v.data.begin(), v.data.end()), std::string("play", 5));
}

struct OptionsTest : ::testing::Test {
    // Parsing changes only the fields whose lines match, so each test has to start from the
    // defaults.
    OptionsTest() { SETUP_init3doptions(); }
    ~OptionsTest() override { SETUP_init3doptions(); }
    void parse(const std::string& text) { SETUP_parse3doptions(text.data(), text.size()); }
};

// The parser goes by line position, so the order here matters. Other tests cut this text at "Card
// Name" to keep the seven number lines and add their own names.
const char* const FULLFILE =
    "3D Card      : 1\n"
    "Software     : 0\n"
    "SkyDome      : 0\n"
    "Triple       : 1\n"
    "LightMaps    : 1\n"
    "Shadows      : 0\n"
    "TexDetail    : 2\n"
    "Card Name    : Matrox Millennium g100\n"
    "Second Name  : nothing\n";

TEST_F(OptionsTest, FullFileSetsEveryField)
{
    parse(FULLFILE);
    const GameSettings& s = gamesettings;
    EXPECT_EQ(s.card3d, 1u);
    EXPECT_EQ(s.software, 0u);
    EXPECT_EQ(s.skydome, 0u);
    EXPECT_EQ(s.triple, 1u);
    EXPECT_EQ(s.lightmaps, 1u);
    EXPECT_EQ(s.shadows, 0u);
    EXPECT_EQ(s.texdetail, 2u);
    // Names are stored in upper case, which lets the card type be found whatever the case in the
    // file.
    EXPECT_STREQ(s.cardname, "MATROX MILLENNIUM G100");
    EXPECT_STREQ(s.cardname2, "NOTHING");
    EXPECT_EQ(s.cardtype, (uint32_t)CARD_G100);
}

TEST_F(OptionsTest, FirstTwoLinesOnly)
{
    // Ends after two lines with CR LF endings: the fields of the absent lines keep their defaults,
    // 1 for skydome, shadows and texdetail.
    parse("3D Card      : 1\r\nSoftware     : 0\r\n");
    const GameSettings& s = gamesettings;
    EXPECT_EQ(s.card3d, 1u);
    EXPECT_EQ(s.software, 0u);
    EXPECT_EQ(s.skydome, 1u);
    EXPECT_EQ(s.shadows, 1u);
    EXPECT_EQ(s.texdetail, 1u);
    EXPECT_STREQ(s.cardname, "");
    EXPECT_EQ(s.cardtype, 0u);
}

TEST_F(OptionsTest, LineThatDoesNotMatchItsFormatKeepsTheDefault)
{
    // SkyDome and Triple swapped: both lines miss their labels.
    parse("3D Card      : 1\nSoftware     : 1\nTriple       : 0\nSkyDome      : 0\n"
          "LightMaps    : x\nShadows:0\n");
    const GameSettings& s = gamesettings;
    // The telling check: both swapped lines carry 0, so a 1 here can only be the default.
    EXPECT_EQ(s.skydome, 1u);
    EXPECT_EQ(s.triple, 0u);
    EXPECT_EQ(s.lightmaps, 0u);
    EXPECT_EQ(s.shadows, 0u);   // blanks in the label match none as well
}

TEST_F(OptionsTest, CardTypesFromTheNames)
{
    // A second name with PERMIDIA2 wins over a first name that is known by itself. "riva tnt2
    // ultra" contains "riva tnt" and still counts as unknown, so a plain substring search would
    // not pass.
    struct Case {
        const char* name;
        const char* second;
        uint32_t type;
    } cases[] = {
        {"Matrox MILLENNIUM G100", "", CARD_G100},
        {"millennium g200", "", CARD_UNKNOWN},
        {"nVidia Riva 128ZX", "", CARD_RIVA128},
        {"Riva TNT", "", CARD_RIVATNT},
        {"riva tnt2 ultra", "", CARD_UNKNOWN},
        {"Riva TNT", "3Dlabs permidia2", CARD_PERMEDIA2},
        {"Millennium G100", "PERMIDIA2", CARD_PERMEDIA2},
        {"Voodoo", "Permedia2", CARD_UNKNOWN},   // only the name as the tool spells it
    };
    for (const Case& c : cases) {
        SETUP_init3doptions();
        // The two pointers form a range, copying FULLFILE up to but not including "Card Name".
        std::string text = std::string(FULLFILE, strstr(FULLFILE, "Card Name")) + "Card Name    : " + c.name +
                           "\nSecond Name  : " + c.second + "\n";
        parse(text);
        EXPECT_EQ(gamesettings.cardtype, c.type) << c.name << " / " << c.second;
    }
}

TEST_F(OptionsTest, NameLinesWithoutColonOrOverlongAreHeld)
{
    std::string head(FULLFILE, strstr(FULLFILE, "Card Name"));
    // Without a colon there is no name to take, so the field stays empty; the 300 letters are cut
    // to 63.
    parse(head + "no colon here\n" + "Second:" + std::string(300, 'n') + "\n");
    EXPECT_STREQ(gamesettings.cardname, "");
    EXPECT_EQ(strlen(gamesettings.cardname2), 63u);
    // A name line ending at the colon, without a newline.
    SETUP_init3doptions();
    parse(head + "Card:");
    EXPECT_STREQ(gamesettings.cardname, "");
    // An overlong first line does not shift the lines after it.
    SETUP_init3doptions();
    // The line is 216 characters long. Its number comes early enough to be read, and the remainder
    // must be skipped, not taken as the Software line.
    parse("3D Card      : 1" + std::string(200, ' ') + "\nSoftware     : 0\n");
    EXPECT_EQ(gamesettings.card3d, 1u);
    EXPECT_EQ(gamesettings.software, 0u);
}

// A line holds at most 127 characters: a number in the 127th is read, one
// in the 128th is cut off, and the next line keeps its number either way.
TEST_F(OptionsTest, LinesAreReadUpTo127Characters)
{
    for (size_t length : {127u, 128u}) {
        SETUP_init3doptions();
        // Read after the reset, so the cut-off case compares with the real default, not a fixed
        // number.
        uint32_t unset = gamesettings.card3d;
        // 14 characters of label, length - 15 blanks and one digit: for 127 that is 112 blanks,
        // with the 7 as the 127th character.
        std::string first = "3D Card      :" + std::string(length - 15, ' ') + "7";
        ASSERT_EQ(first.size(), length);
        parse(first + "\nSoftware     : 0\n");
        EXPECT_EQ(gamesettings.card3d, length == 127 ? 7u : unset) << length;
        EXPECT_EQ(gamesettings.software, 0u) << length;
    }
}

TEST_F(OptionsTest, ReadFromTheGameFolder)
{
    TempDir dir;
    std::string olddir = std::filesystem::current_path();
    // The options file is looked up relative to the current folder, so the test moves into its
    // own.
    std::filesystem::current_path(dir.path);
    installflags = InstallFlags{1, 1, 1, 1, 1, 1, 1};
    SETUP_read3doptions();   // no file: defaults stay
    EXPECT_EQ(gamesettings.skydome, 1u);
    writefile(dir / "Setup/3DOPTIONS.DAT", FULLFILE);
    SETUP_read3doptions();
    EXPECT_EQ(gamesettings.skydome, 0u);
    EXPECT_EQ(gamesettings.cardtype, (uint32_t)CARD_G100);
    // The current folder belongs to the whole process, so it is put back for later tests. The
    // checks above are EXPECTs, which do not return early and skip this.
    std::filesystem::current_path(olddir);
}

} // namespace
