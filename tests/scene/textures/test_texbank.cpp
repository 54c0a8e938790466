// Texture banks and bank lists from generated sheets.
#include <gtest/gtest.h>

#include <filesystem>

#include "texfixture.h"

namespace {

using namespace textest;

using BankTest = TexFixture;

// Gives 0 for a missing texture, so a failed build shows up as a wrong size and not as a crash.
// Only the width is read.
int texSize(const DTexture* t)
{
    return t ? t->shape->width : 0;
}

// The page is as wide as the furthest right edge until the build rounds it up to a power of two.
// The texture stops at 256, so an extent of 257 gives a 512 page but still a 256 texture.
TEST_F(BankTest, ThePageSizeFollowsTheWidestShape)
{
    struct Case {
        int extent;
        int page;
        int texture;
    } cases[] = {{20, 32, 32}, {200, 256, 256}, {256, 256, 256}, {257, 512, 256}};
    for (const Case& c : cases) {
        // The second shape is placed by its right edge: for 257 it starts at 247 and is 10 wide,
        // so it alone sets the extent.
        TextureBank bank(sheet({solid("a", 0, 0, 8, 8, 0xFFFF0000), solid("b", c.extent - 10, 4, 10, 4, 0xFF00FF00)}).c_str());
        EXPECT_EQ(bank.pageWidth, c.extent);
        bank.build();
        EXPECT_EQ(bank.pageWidth, c.page) << c.extent;
        EXPECT_EQ(texSize(bank.current), c.texture) << c.extent;
        bank.free();
    }
}

TEST_F(BankTest, ATallSheetKeepsItsLowerShapes)
{
    // The shapes are only 10 wide but reach down to row 240. The width of 256 after the build
    // therefore comes from the height, since the page is square.
    TextureBank bank(sheet({solid("top", 0, 0, 10, 10, 0xFFFF0000), solid("low", 0, 200, 10, 40, 0xFF0000FF)}).c_str());
    bank.build();
    EXPECT_EQ(bank.pageWidth, 256);
    ASSERT_EQ(texSize(bank.current), 256);
    // The texture is 5-6-5 (opaque pictures): blue where the low shape is.
    uint16_t texel;
    // Row 220, column 5 lies inside the low shape, which covers rows 200 to 239 and columns 0 to
    // 9. Rows are 256 texels of two bytes; memcpy reads the texel without an aligned pointer.
    memcpy(&texel, bank.current->texels + 2 * (220 * 256 + 5), 2);
    EXPECT_EQ(texel, 0x001F);
}

TEST_F(BankTest, TheFormatClassComesFromThePagesAlpha)
{
    // A single pixel decides the class of the whole page. The cases sit on both sides of the upper
    // limit: alpha 0xFA still counts as opaque, 0xF9 as partial. Alpha 0x03 counts as clear and
    // needs just one bit. The class and the texture's format differ for partial alpha, where class
    // 8-8-8-8 ends up as a 4-4-4-4 texture.
    struct Case {
        uint32_t odd;        // one pixel of the shape
        int cls;
        int format;          // with every format supported
    } cases[] = {
        {0xFF808080, TEXTURE_RGB_565, TEXTURE_RGB_565},
        {0x80808080, TEXTURE_ARGB_8888, TEXTURE_ARGB_4444},
        {0x03808080, TEXTURE_ARGB_1555, TEXTURE_ARGB_1555},
        {0xFA808080, TEXTURE_RGB_565, TEXTURE_RGB_565},
        {0xF9808080, TEXTURE_ARGB_8888, TEXTURE_ARGB_4444},
    };
    for (const Case& c : cases) {
        SheetShape s = solid("pict", 0, 0, 16, 16, 0xFFFFFFFF);
        s.argb.assign(256, 0xFFFFFFFF);
        // Pixel 17 of the 16 by 16 shape is row 1, column 1; the other 255 stay opaque white.
        s.argb[17] = c.odd;
        TextureBank bank(sheet({s}).c_str());
        bank.build();
        EXPECT_EQ(bank.formatClass, c.cls) << std::hex << c.odd;
        EXPECT_EQ(DTEX_getFormat(bank.current), c.format) << std::hex << c.odd;
        bank.free();
    }
    // Light maps on the card without one-bit alpha take 4-4-4-4.
    gamesettings.cardtype = 1;
    TextureBank lights(sheet({solid("lm", 0, 0, 16, 16, 0xFFFFFFFF)}).c_str(), TEXBANK_LIGHTMAPS);
    lights.build();
    EXPECT_EQ(lights.formatClass, TEXTURE_ARGB_4444);
}

TEST_F(BankTest, LookUpsByNameAndCode)
{
    // "Ball" and "ball" become the same code, because names are compared without regard to case.
    // Both are kept as entries, so the count is 4.
    TextureBank bank(sheet({solid("Ball", 0, 0, 16, 8, 0xFFFFFFFF), solid("net1", 20, 30, 10, 6, 0xFFFFFFFF, 1),
                            solid("post", 40, 0, 4, 4, 0xFFFFFFFF, 2), solid("ball", 50, 0, 4, 4, 0xFFFFFFFF)})
                          .c_str());
    EXPECT_EQ(bank.count(), 4);
    bank.build();
    // The widest reach is 50 + 4 = 54, which rounds up to 64, the divisor of the coordinates
    // below.
    ASSERT_EQ(bank.pageWidth, 64);
    float u = -1, v = -1;
    EXPECT_EQ(bank.getUVTopLeft("BALL", &u, &v), 1);
    // Corners are taken half a texel inside the shape. For net1, at 20, 30 and 10 by 6, the right
    // edge is 20 + 10 - 0.5 = 29.5 and the bottom 30 + 6 - 0.5 = 35.5.
    EXPECT_FLOAT_EQ(u, 0.5f / 64);
    EXPECT_FLOAT_EQ(v, 0.5f / 64);
    EXPECT_EQ(bank.getUVBottomRight("net1", &u, &v), 1);
    EXPECT_FLOAT_EQ(u, 29.5f / 64);
    EXPECT_FLOAT_EQ(v, 35.5f / 64);
    EXPECT_EQ(bank.getUVTopRight("net1", &u, &v), 1);
    EXPECT_FLOAT_EQ(v, 30.5f / 64);
    EXPECT_EQ(bank.getUVBottomLeft("net1", &u, &v), 1);
    EXPECT_FLOAT_EQ(u, 20.5f / 64);
    // A failed coordinate look-up leaves the outputs as they were, so the 7 must survive.
    u = v = 7;
    EXPECT_EQ(bank.getUVTopLeft("none", &u, &v), 0);
    EXPECT_EQ(u, 7);

    int32_t w, h, x, y, flags;
    EXPECT_EQ(bank.getRectFlags(R3D_nameToCode("net1"), &w, &h, &x, &y, &flags), 1);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 6);
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 30);
    EXPECT_EQ(flags, 1);
    // A code in lower case is written out and made a code again.
    const uint32_t lower = 'p' | 'o' << 8 | 's' << 16 | (uint32_t)'t' << 24;
    EXPECT_EQ(bank.getRectFlags(lower, &w, &h, &x, &y, &flags), 1);
    EXPECT_EQ(flags, 2);
    EXPECT_EQ(bank.hasCode(lower), 0);   // compared as given
    EXPECT_EQ(bank.getRect(R3D_nameToCode("gone"), &w, &h, &x, &y), 0);
    // Unlike the coordinate look-ups, a failed getRect clears its outputs. They still held the
    // post's 4, 4, 40 and 0 before the call, and the OR is 0 only if all four were cleared.
    EXPECT_EQ(w | h | x | y, 0);
    EXPECT_EQ(bank.indexOf("ball"), 0);   // the first of two equal codes
    EXPECT_EQ(bank.indexOf("nope"), -1);
    EXPECT_EQ(bank.hasName("NeT1"), 1);
    // Indexes outside the entries, below or above, give 0, the same answer as an entry without
    // flags.
    EXPECT_EQ(bank.flagsAt(-1), 0);
    EXPECT_EQ(bank.flagsAt(0), 0);
    EXPECT_EQ(bank.flagsAt(2), 2);
    EXPECT_EQ(bank.flagsAt(99), 0);
    // Four characters of the code and the terminator.
    char name[5];
    bank.getCodeName(1, name);
    EXPECT_STREQ(name, "NET1");
    EXPECT_EQ(bank.codeAt(3), R3D_nameToCode("BALL"));
    EXPECT_NE(bank.shapeAt(3), nullptr);
    EXPECT_EQ(bank.shapeAt(4), nullptr);
}

TEST_F(BankTest, AListCutsTheSheetIntoCells)
{
    TextureBankList list;
    // Cells are 256 pixels square. The far shape at x 300 falls in column 1, and the low one at y
    // 600 in row 2, which is cell 80 at 40 cells to a row.
    std::string path = sheet({solid("far", 300, 0, 8, 8, 0xFF00FF00), solid("near", 10, 0, 8, 8, 0xFFFF0000),
                              solid("neg", -20, 4, 8, 8, 0xFF0000FF), solid("low", 20, 600, 8, 8, 0xFF0000FF),
                              solid("nea2", 30, 40, 8, 8, 0xFFFF0000, 2)});
    ASSERT_TRUE(list.load(path.c_str(), TEXBANK_MISC));
    // The count covers each shape in the file, including the one that no bank takes.
    EXPECT_EQ(list.shapeCount, 5);
    ASSERT_EQ(list.bankCount, 3);   // cells 0, 1 and 80; the negative shape has none
    // Banks in cell order, entries in file order.
    EXPECT_EQ(list.banks[0]->count(), 2);
    EXPECT_EQ(list.banks[0]->codeAt(0), R3D_nameToCode("NEAR"));
    EXPECT_EQ(list.banks[0]->codeAt(1), R3D_nameToCode("NEA2"));
    EXPECT_EQ(list.banks[0]->flagsAt(1), 2);
    EXPECT_STREQ(list.banks[0]->fileName, "WORKSHEET");
    EXPECT_EQ(list.banks[0]->kind, TEXBANK_MISC);
    int32_t w, h, x, y;
    ASSERT_EQ(list.banks[1]->getRect(R3D_nameToCode("far"), &w, &h, &x, &y), 1);
    // Positions become relative to the cell: 300 - 256 = 44 here, and 600 - 2 * 256 = 88 for the
    // low shape.
    EXPECT_EQ(x, 44);
    EXPECT_EQ(y, 0);
    ASSERT_EQ(list.banks[2]->getRect(R3D_nameToCode("low"), &w, &h, &x, &y), 1);
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 88);
    EXPECT_EQ(list.findByName("far"), list.banks[1]);
    EXPECT_EQ(list.findByCode(R3D_nameToCode("NEAR")), list.banks[0]);
    EXPECT_EQ(list.findByName("neg"), nullptr);
    list.buildAll();
    // Each cell's page from its own shapes: (38, 48), (52, 8) and (28, 96).
    EXPECT_EQ(texSize(list.banks[0]->current), 64);
    EXPECT_EQ(texSize(list.banks[1]->current), 64);
    EXPECT_EQ(texSize(list.banks[2]->current), 128);
    // Building a bank also registers it, so three banks give three entries under the misc batch.
    EXPECT_EQ(BatchRegistry::count(BATCH_MISC), 3);
    list.free();
    EXPECT_EQ(list.bankCount, 0);
    EXPECT_FALSE(list.load((dir / "missing.fsh").c_str(), TEXBANK_MISC));
    EXPECT_EQ(list.bankCount, 0);
}

TEST_F(BankTest, KitsGetThreeLevels)
{
    SheetShape s = solid("shrt", 0, 0, 64, 64, 0xFF000000);
    s.argb.resize(64 * 64);
    // Neighbouring pixels alternate between black and white, so each 2 by 2 block holds two of
    // each and averages to 255 / 2, cut to 0x7F.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            s.argb[(size_t)y * 64 + x] = 0xFF000000u | (uint32_t)((x + y) % 2 ? 0xFFFFFF : 0);
    TextureBank bank(sheet({s}).c_str(), TEXBANK_KITS);
    bank.build();
    EXPECT_EQ(bank.levelCount, 3);
    EXPECT_EQ(texSize(bank.levels[0]), 64);
    EXPECT_EQ(texSize(bank.levels[1]), 32);
    EXPECT_EQ(texSize(bank.levels[2]), 16);
    EXPECT_EQ(bank.current, bank.levels[0]);
    // The checks average to grey in the smaller levels.
    uint16_t texel;
    memcpy(&texel, bank.levels[1]->texels, 2);
    // 0x7F cut to 5, 6 and 5 bits gives 15, 31 and 15, which pack to 0x7BEF.
    EXPECT_EQ(texel, (uint16_t)((0x7F >> 3) << 11 | (0x7F >> 2) << 5 | (0x7F >> 3)));
}

TEST_F(BankTest, SizeRulesByKindDetailAndCard)
{
    // The 300 wide shape makes a 512 page in each case, so the differences come from the settings
    // alone. For the sky, detail 1 gives 128 and detail 0 gives 64, and the Riva halves once more:
    // detail 1 drops from 128 to 64.
    struct Case {
        int kind;
        uint32_t detail, card;
        int texture;
    } cases[] = {
        {TEXBANK_SKY, 1, CARD_UNKNOWN, 128},   // two halvings of the 512 page
        {TEXBANK_SKY, 1, CARD_RIVA128, 64},
        {TEXBANK_SKY, 2, CARD_RIVA128, 128},
        {TEXBANK_SKY, 0, CARD_UNKNOWN, 64},
        {TEXBANK_LIGHTMAPS, 1, CARD_UNKNOWN, 128},
        {TEXBANK_GENERAL, 0, CARD_RIVA128, 256},
        {TEXBANK_STADIUM, 0, CARD_UNKNOWN, 64},   // fewer than 8 entries
    };
    for (const Case& c : cases) {
        gamesettings.texdetail = c.detail;
        gamesettings.cardtype = c.card;
        TextureBank bank(sheet({solid("sky1", 0, 0, 300, 8, 0xFF2040FF)}).c_str(), c.kind);
        bank.build();
        EXPECT_EQ(bank.pageWidth, 512);
        EXPECT_EQ(texSize(bank.current), c.texture) << "kind " << c.kind << " detail " << c.detail << " card " << c.card;
        bank.free();
    }
    // A stadium bank holding a listed large texture stays small on the card.
    gamesettings.texdetail = 2;
    gamesettings.cardtype = CARD_RIVA128;
    // Nine entries keep clear of the rule for small stadium banks. The last shape ends at 8 * 20 +
    // 16 = 176, so the page is 256 and any smaller texture is due to the list of large textures.
    std::vector<SheetShape> many;
    for (int i = 0; i < 9; ++i)
        many.push_back(solid("st" + std::to_string(i), 20 * i, 0, 16, 16, 0xFF808080));
    // The list is shared by the whole program, so it is emptied before the plain bank is built and
    // again at the end.
    TEXBANK_clearLarge();
    TextureBank plain(sheet(many).c_str(), TEXBANK_STADIUM);
    plain.build();
    EXPECT_EQ(texSize(plain.current), 256);
    TEXBANK_addLarge(R3D_nameToCode("st4"));
    // Adding a code twice must keep one entry.
    TEXBANK_addLarge(R3D_nameToCode("st4"));
    EXPECT_EQ(largeTextures.count, 1);
    TextureBank large(sheet(many).c_str(), TEXBANK_STADIUM);
    large.build();
    EXPECT_EQ(texSize(large.current), 128);
    TEXBANK_clearLarge();
}

TEST_F(BankTest, MiscBanksOnTheRivaGetAnExtraLevelOfTheirOwnPage)
{
    gamesettings.cardtype = CARD_RIVA128;
    SheetShape s = solid("mark", 0, 0, 32, 32, 0xFFFFFFFF);
    s.argb.assign(32 * 32, 0xFFFFFFFF);
    // Two rows are needed because one row of the half-size level averages two rows of the full
    // one; a single black row would come out grey.
    for (int x = 0; x < 32; ++x)
        s.argb[x] = s.argb[32 + x] = 0xFF000000;   // two black rows on top
    TextureBank bank(sheet({s}).c_str(), TEXBANK_MISC);
    bank.build();
    ASSERT_EQ(texSize(bank.current), 32);
    EXPECT_EQ(pixld32(&bank.current->shape->position) >> 28, 1u);
    // Both levels count towards the size: 2048 bytes for the 32 level and 512 for the 16 level,
    // 2560 together.
    EXPECT_EQ(DTEX_type(bank.current->type).byteSize, 32 * 32 * 2 + 16 * 16 * 2);
    // The smaller level follows the full one: black on its first row,
    // white on the next.
    const uint8_t* small = bank.current->texels + 32 * 32 * 2;
    uint16_t a, b;
    memcpy(&a, small, 2);
    // One row of the small level is 16 texels of two bytes.
    memcpy(&b, small + 16 * 2, 2);
    EXPECT_EQ(a, 0x0000);
    EXPECT_EQ(b, 0xFFFF);
}

TEST_F(BankTest, StadiumBanksDarkenAtNightWithoutLightMaps)
{
    matchsettings.dayornight = 2;
    gamesettings.software = 1;
    TextureBank night(sheet({solid("stnd", 0, 0, 16, 16, 0xFFC08040)}).c_str(), TEXBANK_STADIUM);
    night.build();
    // The background darkens too and no longer counts as background: its
    // clear pixels make the page one-bit alpha.
    EXPECT_EQ(night.formatClass, TEXTURE_ARGB_1555);
    uint16_t texel;
    memcpy(&texel, night.current->texels, 2);
    // Each colour channel is halved, 0xC0, 0x80 and 0x40 becoming 0x60, 0x40 and 0x20. With the
    // alpha bit set this packs to 0xB104.
    EXPECT_EQ(texel, 0x8000 | (0x60 >> 3) << 10 | (0x40 >> 3) << 5 | (0x20 >> 3));
    matchsettings.dayornight = 0;
    TextureBank day(sheet({solid("stnd", 0, 0, 16, 16, 0xFFC08040)}).c_str(), TEXBANK_STADIUM);
    day.build();
    memcpy(&texel, day.current->texels, 2);
    EXPECT_EQ(texel, rgb565(0xFFC08040));
}

TEST_F(BankTest, RebuildDrawsTheNewShapesIntoTheSameTextures)
{
    std::string first = sheet({solid("shrt", 0, 0, 16, 16, 0xFFFF0000), solid("sock", 16, 0, 16, 16, 0xFF00FF00)});
    std::string second = sheet({solid("new", 100, 100, 16, 16, 0xFF0000FF)});
    TextureBank bank(first.c_str(), TEXBANK_KITS);
    // This bank is never built; it only supplies the shape that is put into the other one.
    TextureBank replacement(second.c_str());
    bank.build();
    // The pointers are kept to show that rebuilding reuses the textures, so whoever holds one
    // stays valid.
    DTexture* levels[3] = {bank.levels[0], bank.levels[1], bank.levels[2]};
    bank.replaceShape(1, replacement.shapeAt(0));
    int32_t x, y;
    // The new shape was at 100, 100 in its own sheet and must take over the place of the entry it
    // replaces.
    shapegetposition(bank.shapeAt(1), &x, &y);
    EXPECT_EQ(x, 16);
    EXPECT_EQ(y, 0);
    bank.rebuild();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(bank.levels[i], levels[i]);
    EXPECT_EQ(bank.current, levels[0]);
    uint16_t texel;
    // Texel 20 of the first row lies in columns 16 to 31, the replaced shape; texel 0 belongs to
    // the shirt, which must stay red.
    memcpy(&texel, bank.current->texels + 2 * 20, 2);
    EXPECT_EQ(texel, 0x001F);   // blue where the socks were
    memcpy(&texel, bank.current->texels, 2);
    EXPECT_EQ(texel, 0xF800);
}

TEST_F(BankTest, BanksThatCannotLoadStayEmpty)
{
    TextureBank missing((dir / "none.fsh").c_str());
    EXPECT_EQ(missing.count(), 0);
    EXPECT_EQ(missing.loaded, 0);
    testutil::writefile(dir / "bad.fsh", std::string("NOTASHAPEFILE...........", 24));
    TextureBank bad;
    EXPECT_EQ(bad.load((dir / "bad.fsh").c_str()), 0);
    EXPECT_EQ(bad.loaded, 0);
    // Built without a texture and registered all the same, with the work
    // bank's batch size.
    missing.build();
    EXPECT_EQ(missing.current, nullptr);
    ASSERT_NE(missing.batchA, nullptr);
    EXPECT_EQ(missing.batchA->triangleCapacity, BATCH_TRIANGLES_WORK);
    EXPECT_EQ(missing.batchB->triangleCapacity, BATCH_TRIANGLES_B);
    EXPECT_EQ(BatchRegistry::count(BATCH_OPAQUE), 1);
    missing.build();   // built already: nothing more
    EXPECT_EQ(BatchRegistry::count(BATCH_OPAQUE), 1);
}

TEST_F(BankTest, LongFileNamesAreCutToTheField)
{
    // Each pass adds 61 characters until the folder reaches 300. Several short folder names are
    // used because file systems limit the length of a single one.
    std::string folder = dir.path;
    while (folder.size() < 300)
        folder += "/" + std::string(60, 'd');
    std::filesystem::create_directories(folder);
    std::vector<uint8_t> bytes = mksheet({solid("a", 0, 0, 4, 4, 0xFFFFFFFF)});
    std::string path = folder + "/s.fsh";
    testutil::writefile(path, std::string(bytes.begin(), bytes.end()));
    TextureBank bank(path.c_str());
    // The load works from the full path; only the stored name is cut, to 255 characters and a
    // terminator.
    EXPECT_EQ(bank.loaded, 1);
    EXPECT_EQ(strlen(bank.fileName), 255u);
    EXPECT_EQ(std::string(bank.fileName), path.substr(0, 255));
}

TEST_F(BankTest, WorkSheetsTakeEntriesUpToTheirCapacity)
{
    TextureBank source(sheet({solid("a", 0, 0, 4, 4, 0xFFFFFFFF), solid("b", 10, 20, 4, 4, 0xFFFFFFFF),
                              solid("c", 40, 0, 4, 4, 0xFFFFFFFF)})
                           .c_str());
    TextureBank work(2, TEXBANK_GENERAL);
    EXPECT_STREQ(work.fileName, "WORKSHEET");
    for (int i = 0; i < 3; ++i)
        work.addEntry(source.shapeAt(i), source.codeAt(i));
    EXPECT_EQ(work.count(), 2);
    // The third entry is turned away and leaves the extents alone: b gives 10 + 4 = 14 and 20 + 4
    // = 24, while c would have widened the page to 44.
    EXPECT_EQ(work.pageWidth, 14);
    EXPECT_EQ(work.pageHeight, 24);
    work.build();
    EXPECT_EQ(texSize(work.current), 32);

    // A work sheet with no room for entries gets no texture, yet building it still makes it the
    // registry's work bank.
    TextureBank empty(0, TEXBANK_WORKSHEET);
    empty.build();
    EXPECT_EQ(empty.current, nullptr);
    EXPECT_EQ(BatchRegistry::workBank(), &empty);
}

} // namespace
