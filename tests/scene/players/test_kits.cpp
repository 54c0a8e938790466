// Team kits: strip files by kit word, the keepers' words, the kit sheet's
// six cells, faces and numbers painted per player, repaints after changes
// in the team, the appearance clamps and the strip cache's limit.
#include <gtest/gtest.h>

#include "kitfixture.h"
#include "match/evt.h"

namespace {

using namespace kittest;

struct KitTest : KitFixture {};

TEST_F(KitTest, KitWordsNameFileSideAndEntry)
{
    const struct {
        uint32_t word;
        const char* path;
    } cases[] = {
        {40, "artingame\\models\\strips\\shirtfrontaway0.fsh"},
        {41, "artingame\\models\\strips\\shirtfronthome1.fsh"},
        {0, "artingame\\models\\strips\\shirtfrontaway0.fsh"},
        {1, "artingame\\models\\strips\\shirtfronthome0.fsh"},
        {80, "artingame\\models\\strips\\shirtfrontaway1.fsh"},
        {65535, "artingame\\models\\strips\\shirtfronthome1638.fsh"},
    };
    for (auto c : cases) {
        char path[160];
        KIT_stripPath(path, sizeof path, "shirtfront", c.word);
        EXPECT_STREQ(path, c.path) << c.word;
    }
    // Entries "040", "041" and "000" land in the bank's five kit entries.
    dataSet();
    strips({40, 41, 0});
    ASSERT_EQ(build(), 1);
    for (uint32_t w : {40u, 41u, 0u}) {
        ASSERT_EQ(kits->buildKit(MP_HOMEKIT, w), 1) << w;
        for (int part = 0; part < 5; ++part)
            EXPECT_TRUE(shows(players->kitBanks[MP_HOMEKIT], part, w)) << w << " " << part;
    }
    // A word without its files ends that kit only.
    EXPECT_EQ(kits->buildKit(MP_AWAYKIT, 65535), 0);
    EXPECT_TRUE(shows(players->kitBanks[MP_AWAYKIT], 0, 21));
}

TEST_F(KitTest, KeepersWearTheSecondWordOfTheKitTheirSideWears)
{
    // Home words 11..14, away 21..24; colours 3 and 3 clash.
    const struct {
        const char* what;
        uint8_t awayHome, awayAway;   // the away side's colours
        uint32_t home, homeKeeper, away, awayKeeper;
    } cases[] = {
        {"no clash", 9, 16, 11, 12, 21, 22},
        {"only the home side can change", 3, 3, 13, 14, 21, 22},
        {"the away side changes", 3, 16, 11, 12, 23, 24},
    };
    for (auto c : cases) {
        teams[0] = kitTeam(11, 12, 13, 14, 3, 12);
        teams[1] = kitTeam(21, 22, 23, 24, c.awayHome, c.awayAway);
        dataSet();
        ASSERT_EQ(build(), 1) << c.what;
        EXPECT_TRUE(shows(players->kitBanks[MP_HOMEKIT], 0, c.home)) << c.what;
        EXPECT_TRUE(shows(players->kitBanks[MP_HOMEKEEPER], 0, c.homeKeeper)) << c.what;
        EXPECT_TRUE(shows(players->kitBanks[MP_AWAYKIT], 0, c.away)) << c.what;
        EXPECT_TRUE(shows(players->kitBanks[MP_AWAYKEEPER], 0, c.awayKeeper)) << c.what;
        EXPECT_EQ(players->skinBanks[0], players->kitBanks[MP_HOMEKIT]);
        EXPECT_EQ(players->skinBanks[2], players->kitBanks[MP_REFEREEKIT]);
        ARENA_delete(kits);
        kits = nullptr;
    }
}

TEST_F(KitTest, AKitSheetWithoutSixCellsFailsTheBuildAndLeavesNoBanks)
{
    for (int cells : {5, 7}) {
        dataSet();
        put("strip.fsh", mkkit::stripSheet(cells));
        EXPECT_EQ(build(), 0) << cells;
        EXPECT_EQ(kits->banks, nullptr);
        for (TextureBank* b : players->kitBanks)
            EXPECT_EQ(b, nullptr);
        ARENA_delete(kits);
        kits = nullptr;
    }
    // No sheet at all: the same.
    std::filesystem::remove(std::filesystem::path(dir.path) / "artingame/models/strips/strip.fsh");
    EXPECT_EQ(build(), 0);
}

TEST_F(KitTest, FacesLayerSkinHairAndBeardWithTheClampedAppearance)
{
    // Appearance bytes: skin tone 15, face 17, hair colour 18, style 19,
    // beard 20, beard colour 21.
    auto look = [&](int slot, uint8_t tone, uint8_t face, uint8_t hairColour, uint8_t style, uint8_t beard,
                    uint8_t beardColour) {
        uint8_t* v = reinterpret_cast<uint8_t*>(&views[slot / 11][slot % 11]);
        v[15] = tone, v[17] = face, v[18] = hairColour, v[19] = style, v[20] = beard, v[21] = beardColour;
    };
    look(1, 2, 6, 1, 8, 0, 2);             // face 6 as 2, hair style 8 as 6
    look(2, 2, 2, 1, 6, 4, 2);             // the same face and hair; beard 4 as 0
    look(3, 255, 255, 255, 255, 255, 255); // every byte at its clamp
    look(4, 0, 0, 0, 12, 3, 0);            // no hair, no beard
    dataSet();
    ASSERT_EQ(build(), 1);
    const struct {
        int slot;
        uint32_t face, hair, beard;   // shape numbers, 0 none
    } cases[] = {
        {1, 2 * 3 + 1 + 1, 6 * 4 + 1 + 1, 0 * 4 + 2 + 1},
        {2, 2 * 3 + 1 + 1, 6 * 4 + 1 + 1, 0 * 4 + 2 + 1},
        {3, 8 * 3 + 2 + 1, 0, 0},
        {4, 0 * 3 + 0 + 1, 0, 0},
    };
    for (auto c : cases) {
        const void* img = KIT_faceImage(c.slot);
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(pixel(img, 5, 30), 0xFF000000u | (0x1000 + c.face)) << c.slot;
        EXPECT_EQ(pixel(img, 5, 2), 0xFF000000u | (c.hair ? 0x2000 + c.hair : 0x1000 + c.face)) << c.slot;
        EXPECT_EQ(pixel(img, 5, 60), 0xFF000000u | (c.beard ? 0x3000 + c.beard : 0x1000 + c.face)) << c.slot;
    }
    // Head variants and skin indices follow hair style and tone.
    EXPECT_EQ(players->slots[1].head, 0);   // style 8
    EXPECT_EQ(players->slots[3].head, 1);   // style 13
    EXPECT_EQ(players->skinIndex[1], 1);
    EXPECT_EQ(players->skinIndex[3], 2);
    EXPECT_EQ(players->skinIndex[4], 0);
}

TEST_F(KitTest, NumbersGoToTheCommonBankAndOntoTheKeepersShirtBack)
{
    views[1][4].shirtNumber = 42;
    dataSet();
    ASSERT_EQ(build(), 1);
    TextureBank* common = players->kitBanks[MP_COMMON];
    ASSERT_NE(common, nullptr);
    // Home slot 1 in "0001", away slot 15 (player 4) in "0014".
    EXPECT_EQ(common->shapeAt(common->indexOf("0001")),
              reinterpret_cast<SHAPEHDR*>(static_cast<const WIND*>(KIT_numberImage(1))->base));
    EXPECT_EQ(common->shapeAt(common->indexOf("0014")),
              reinterpret_cast<SHAPEHDR*>(static_cast<const WIND*>(KIT_numberImage(15))->base));
    // The keeper's number is blended into his shirt back, not a number cell.
    TextureBank* keeper = players->kitBanks[MP_HOMEKEEPER];
    const SHAPEHDR* back = keeper->shapeAt(keeper->indexOf("SRTB"));
    const uint8_t* px = reinterpret_cast<const uint8_t*>(back) + 16;
    int painted = 0;
    for (int y = 29; y < 84; ++y)
        for (int x = 37; x < 92; ++x) {
            uint32_t p;
            memcpy(&p, px + 4 * ((size_t)y * back->width + x), 4);
            painted += (p & 0xFFFFFF) == 0xFFFFFF;
        }
    EXPECT_GT(painted, 20);
}

// The generated numbers are outlined: every light pixel of a number has
// opaque neighbours, so it reads on a light shirt (white on the white
// away shirts was lost).
TEST_F(KitTest, NumbersAreOutlinedSoTheyReadOnAnyShirt)
{
    dataSet();
    ASSERT_EQ(build(), 1);
    for (int slot : {1, 15}) {
        const void* image = KIT_numberImage(slot);
        ASSERT_NE(image, nullptr);
        int light = 0, bare = 0;
        for (int y = 1; y < 31; ++y)
            for (int x = 1; x < 31; ++x) {
                const uint32_t p = pixel(image, x, y);
                if ((p >> 24) == 0 || (p & 0xFF) < 0x80)
                    continue;
                ++light;
                for (const auto& d : {std::make_pair(1, 0), std::make_pair(-1, 0), std::make_pair(0, 1),
                                      std::make_pair(0, -1)})
                    bare += (pixel(image, x + d.first, y + d.second) >> 24) == 0;
            }
        EXPECT_GT(light, 20) << slot;
        EXPECT_EQ(bare, 0) << slot;
    }
}

TEST_F(KitTest, ASubstitutionRepaintsOneFaceAndOneNumberOnly)
{
    dataSet();
    ASSERT_EQ(build(), 1);
    std::vector<uint32_t> before;
    for (int s = 0; s < KIT_PLAYERSLOTS; ++s)
        before.push_back(pixel(KIT_faceImage(s), 5, 30));
    const void* number3 = KIT_numberImage(3);
    // A new man in place 3 with another face and number.
    PlayerView sub = views[0][3];
    sub.id = 999;
    reinterpret_cast<uint8_t*>(&sub)[17] = 4;
    sub.shirtNumber = 77;
    records[0][3].view = &sub;
    KIT_handleEvent(9);   // not a kit event
    EXPECT_EQ(pixel(KIT_faceImage(3), 5, 30), before[3]);
    recorder.log.clear();
    KIT_handleEvent(7);
    for (int s = 0; s < KIT_PLAYERSLOTS; ++s) {
        if (s == 3) {
            EXPECT_EQ(pixel(KIT_faceImage(s), 5, 30), 0xFF000000u | (0x1000 + 4 * 3 + 1));
        } else {
            EXPECT_EQ(pixel(KIT_faceImage(s), 5, 30), before[s]) << s;
        }
    }
    EXPECT_EQ(KIT_numberImage(3), number3);   // repainted in place
    EXPECT_GT(recorder.calls("tupdate"), 0);  // the common bank refreshed
    // Nothing changed since: no rebuild.
    recorder.log.clear();
    KIT_handleEvent(50);
    EXPECT_EQ(recorder.calls("tupdate"), 0);
}

TEST_F(KitTest, ASendingOffRefreshesOnlyTheCommonBank)
{
    dataSet();
    ASSERT_EQ(build(), 1);
    std::vector<uint32_t> before;
    for (int s = 0; s < KIT_PLAYERSLOTS; ++s)
        before.push_back(pixel(KIT_faceImage(s), 5, 30));
    matchteams[1].playerCount = 10;
    recorder.log.clear();
    KIT_handleEvent(16);
    EXPECT_EQ(kits->sides[1].onPitch, 10u);
    EXPECT_EQ(recorder.calls("tupdate"), 3);   // the common bank's three levels
    for (int s = 0; s < KIT_PLAYERSLOTS; ++s)
        EXPECT_EQ(pixel(KIT_faceImage(s), 5, 30), before[s]) << s;
}

TEST_F(KitTest, StripCacheSharesFilesRefusesOneMoreThanABuildNeedsAndKeepsNoFailures)
{
    for (int i = 0; i <= KIT_STRIPCACHE; ++i)
        put("s" + std::to_string(i) + ".fsh", mkkit::stripFile(0, {{"001", kitOf(1)}}));
    TextureBank* first = KIT_loadStrip("artingame\\models\\strips\\s0.fsh");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(KIT_loadStrip("ARTINGAME\\MODELS\\STRIPS\\S0.FSH"), first);
    EXPECT_EQ(KIT_loadStrip("artingame\\models\\strips\\missing.fsh"), nullptr);
    EXPECT_EQ(KIT_stripCount(), 1);
    for (int i = 1; i < KIT_STRIPCACHE; ++i)
        ASSERT_NE(KIT_loadStrip(("artingame\\models\\strips\\s" + std::to_string(i) + ".fsh").c_str()), nullptr);
    EXPECT_EQ(KIT_loadStrip(("artingame\\models\\strips\\s" + std::to_string(KIT_STRIPCACHE) + ".fsh").c_str()),
              nullptr);
    EXPECT_EQ(KIT_stripCount(), KIT_STRIPCACHE);
    KIT_clearStrips();
    EXPECT_EQ(KIT_stripCount(), 0);
}

TEST_F(KitTest, FourKitsInFourFilesStillLeaveRoomForFacesAndNumbers)
{
    // Home 333 (home file 8), its keeper 484 (away 12), away 37 (home 0),
    // its keeper 60 (away 1): twenty kit files and the referee's five.
    teams[0] = kitTeam(333, 484, 130, 300, 3, 12);
    teams[1] = kitTeam(37, 60, 74, 100, 9, 16);
    dataSet();
    strips({333, 484, 37, 60});
    ASSERT_EQ(build(), 1);
    EXPECT_EQ(KIT_stripCount(), 25 + 3 + 1);
    EXPECT_EQ(pixel(KIT_faceImage(5), 5, 30), 0xFF000000u | (0x1000 + 1));
}

TEST_F(KitTest, ExtremeKitWordsAndMissingFilesEndOnlyTheirStep)
{
    teams[0] = kitTeam(0, 65535, 1, 2, 3, 12);
    teams[1] = kitTeam(65535, 0, 3, 4, 9, 16);
    dataSet();
    strips({0});
    std::filesystem::remove(std::filesystem::path(dir.path) / "artingame/models/strips/beards.fsh");
    EXPECT_EQ(build(), 0);
    // The kits that could be built are there, with textures.
    ASSERT_NE(players->kitBanks[MP_HOMEKIT], nullptr);
    EXPECT_TRUE(shows(players->kitBanks[MP_HOMEKIT], 0, 0));
    EXPECT_NE(players->kitBanks[MP_HOMEKIT]->current, nullptr);
    EXPECT_NE(players->kitBanks[MP_COMMON], nullptr);
    EXPECT_EQ(KIT_current(), kits);
}

} // namespace

namespace {

using namespace kittest;

TEST_F(KitTest, GeneratedKitFilesHoldEveryWordTheTeamsNameAndASixCellSheet)
{
    const std::vector<mkkit::TeamKits> sides = {{40, 0, 41, 511, {3, 0, 0}, {12, 0, 0}},
                                                {1, 80, 2, 81, {9, 0, 0}, {16, 0, 0}}};
    for (const mkkit::File& f : mkkit::files(sides))
        put(f.path.substr(f.path.rfind('/') + 1), f.bytes);
    for (const mkkit::TeamKits& t : sides)
        for (uint32_t w : {t.homeKit1, t.homeKit2, t.awayKit1, t.awayKit2})
            for (int part = 0; part < 5; ++part) {
                char path[160], entry[8];
                KIT_stripPath(path, sizeof path, mkkit::PARTS[part], w);
                snprintf(entry, sizeof entry, "%03u", w);
                TextureBank* file = KIT_loadStrip(path);
                ASSERT_NE(file, nullptr) << path;
                EXPECT_GE(file->indexOf(entry), 0) << path << " " << entry;
            }
    KIT_clearStrips();
    // The sheet: six cells, the kit cells alike, the common cell's faces and numbers.
    TextureBankList sheet;
    ASSERT_TRUE(sheet.load("artingame\\models\\strips\\strip.fsh", TEXBANK_KITS));
    ASSERT_EQ(sheet.bankCount, 6);
    for (int b = 0; b < 5; ++b)
        for (const char* e : {"SRTF", "SRTB", "SLEV", "SHRT", "SOCK", "boot", "legs", "arms", "hand"})
            EXPECT_GE(sheet.banks[b]->indexOf(e), 0) << b << " " << e;
    TextureBank* common = sheet.banks[5];
    EXPECT_EQ(common->indexOf("NUMB"), 0);   // before "FACE", which covers it
    for (const char* e : {"FACE", "F001", "F021", "0001", "0020"})
        EXPECT_GE(common->indexOf(e), 0) << e;
    sheet.free();
}

} // namespace
