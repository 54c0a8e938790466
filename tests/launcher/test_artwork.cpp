// Bitmap loading, refusal of malformed files, palettes and remapping.
#include "launcher/artwork.h"

#include "bmpbuild.h"
#include "testutil.h"

#include <gtest/gtest.h>

namespace {

// Feeds bitmap files built in memory to the artwork loader and inspects the resulting image
// through its size, row size, palette and pixels. Tests that need a special file patch bytes at
// known offsets before parsing. One test loads from disk by name instead. The remapping test makes
// one image use another's palette, after which the two are tied together: the owner of the palette
// has to outlive the image that borrows it.
std::vector<uint8_t> bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TEST(Artwork, EightBitHasItsPaletteAndPixels)
{
    bmpbuild::Layout s;
    s.width = 3, s.height = 2, s.bitcount = 8;
    s.colours = {0x000000, 0xFF0000, 0x00FF00};
    s.used = 3;
    s.fill = 1;
    // The file is 14 bytes of file header, 40 of info header and 4 per palette entry, so with
    // three colours the pixel rows begin at offset 66.
    std::string f = bmpbuild::make(s);
    // Bottom row (stored first) pixel 0 gets colour 2: it is the picture's lower-left.
    f[14 + 40 + 3 * 4] = 2;
    ArtworkImage img;
    ASSERT_TRUE(artwork_parse(bytes(f), img));
    EXPECT_EQ(artwork_width(img), 3);
    EXPECT_EQ(artwork_height(img), 2);
    // Rows are padded to a multiple of four bytes, so three 8-bit pixels take 4.
    EXPECT_EQ(artwork_row_size(img), 4u);
    ASSERT_TRUE(img.palette);
    EXPECT_EQ(img.palette->count, 3);
    EXPECT_EQ(img.palette->entries[1].red, 0xFF);
    EXPECT_EQ(img.palette->entries[1].blue, 0);
    EXPECT_EQ(artwork_pixel(img, 0, 1), 0x00FF00u);   // lower-left
    EXPECT_EQ(artwork_pixel(img, 0, 0), 0xFF0000u);
    EXPECT_EQ(artwork_pixel(img, 5, 0), 0u);          // outside
    artwork_free(img);
}

TEST(Artwork, FourBitWithNoColourCountHasSixteenEntries)
{
    bmpbuild::Layout s;
    // A colour count of zero stands for the full table of the bit depth, here 2 to the 4th or 16
    // entries. The negative height marks rows stored from the top down, and the image still has
    // two rows.
    s.width = 5, s.height = -2, s.bitcount = 4, s.used = 0;
    s.colours.assign(16, 0);
    s.colours[10] = 0x123456;
    // Each byte holds two pixels, and 0xAA puts index 10 in both halves, so every pixel shows
    // colours[10].
    s.fill = 0xAA;
    ArtworkImage img;
    ASSERT_TRUE(artwork_parse(bytes(bmpbuild::make(s)), img));
    ASSERT_TRUE(img.palette);
    EXPECT_EQ(img.palette->count, 16);
    EXPECT_EQ(artwork_pixel(img, 4, 1), 0x123456u);
    artwork_free(img);
}

TEST(Artwork, TwentyFourBitHasNoPalette)
{
    bmpbuild::Layout s;
    s.width = 2, s.height = 2, s.bitcount = 24;
    s.used = 0;
    s.fill = 0x40;
    ArtworkImage img;
    ASSERT_TRUE(artwork_parse(bytes(bmpbuild::make(s)), img));
    EXPECT_FALSE(img.palette);
    // Two pixels of three bytes make 6, padded to 8.
    EXPECT_EQ(artwork_row_size(img), 8u);
    EXPECT_EQ(artwork_pixel(img, 1, 1), 0x404040u);
}

TEST(Artwork, MalformedFilesAreRefused)
{
    bmpbuild::Layout ok;
    ok.width = 4, ok.height = 4, ok.bitcount = 8;
    const std::string good = bmpbuild::make(ok);
    struct Case {
        const char* what;
        std::string data;
    };
    // Each patched case starts from a new copy of the good file, so a refusal comes from the one
    // field changed. The BMP offsets used are 10 for the start of the pixels, 14 for the info
    // header size, 18 for width, 22 for height, 28 for bit count, 30 for compression and 46 for
    // the colour count.
    auto with32 = [&](size_t at, uint32_t v) {
        std::string f = good;
        bmpbuild::put32(f, at, v);
        return f;
    };
    auto with16 = [&](size_t at, uint16_t v) {
        std::string f = good;
        bmpbuild::put16(f, at, v);
        return f;
    };
    bmpbuild::Layout many = ok;
    many.used = 257;
    many.table = 0;
    // Two heights probe the arithmetic. 0x80000000 has no positive counterpart in 32 signed bits,
    // and 0x7FFFFFFF rows of 4 bytes come to 8589934588, more than 32 bits can hold.
    const std::vector<Case> cases = {
        {"empty", ""},
        {"header only", good.substr(0, 20)},
        {"bad magic", "XY" + good.substr(2)},
        {"truncated rows", good.substr(0, good.size() - 1)},
        {"truncated table", good.substr(0, 54 + 100)},
        {"info header past the end", with32(14, 0x7FFFFFF0)},
        {"small info header", with32(14, 12)},
        {"bits offset past the end", with32(10, uint32_t(good.size()))},
        {"bits offset inside the table", with32(10, 60)},
        {"zero width", with32(18, 0)},
        {"negative width", with32(18, 0xFFFFFFFF)},
        {"zero height", with32(22, 0)},
        {"most negative height", with32(22, 0x80000000)},
        {"huge height", with32(22, 0x7FFFFFFF)},
        {"bit count 7", with16(28, 7)},
        {"compressed", with32(30, 1)},
        {"more than 256 colours", bmpbuild::make(many)},
        {"colour count past the file", with32(46, 256 + 200)},
    };
    for (const Case& c : cases) {
        ArtworkImage img;
        std::string why;
        EXPECT_FALSE(artwork_parse(bytes(c.data), img, &why)) << c.what;
        EXPECT_FALSE(artwork_loaded(img)) << c.what;
    }
}

TEST(Artwork, LoadsByNameAndEmptyFileIsNotLoaded)
{
    testutil::TempDir dir;
    testutil::writefile(dir / "back.bmp", bmpbuild::solid8(8, 8, 0x102030));
    testutil::writefile(dir / "empty.bmp", "");
    ArtworkImage img;
    EXPECT_EQ(load_artwork(dir / "back.bmp", img), 1);
    EXPECT_EQ(artwork_pixel(img, 3, 3), 0x102030u);
    // The image still holds back.bmp here. A failed load must leave it unloaded, not showing the
    // earlier picture.
    EXPECT_EQ(load_artwork(dir / "empty.bmp", img), 0);
    EXPECT_FALSE(artwork_loaded(img));
    EXPECT_EQ(load_artwork(dir / "missing.bmp", img), 0);
}

TEST(Artwork, RemapTakesNearestColoursAndSharesThePalette)
{
    ArtworkImage back, button;
    ASSERT_TRUE(artwork_parse(bytes(bmpbuild::solid8(4, 4, 0xFF0000)), back));
    ASSERT_TRUE(artwork_parse(bytes(bmpbuild::solid8(4, 2, 0xF00808)), button));
    ASSERT_TRUE(artwork_remap(button, back.palette));
    EXPECT_TRUE(button.shared_palette);
    EXPECT_EQ(button.palette, back.palette);
    // Near-red maps onto the backdrop's red (index 7); the table was copied.
    EXPECT_EQ(button.bits[0], 7);
    EXPECT_EQ(artwork_pixel(button, 1, 1), 0xFF0000u);
    // Palette entries lie in the file as blue, green, red and a spare byte, so entry 7 starts at
    // 54 + 28 and its red is at offset 84.
    EXPECT_EQ(uint8_t(button.data[54 + 7 * 4 + 2]), 0xFF);

    // Only 256-entry palettes are remapped.
    bmpbuild::Layout s;
    s.bitcount = 4;
    ArtworkImage small;
    ASSERT_TRUE(artwork_parse(bytes(bmpbuild::make(s)), small));
    EXPECT_FALSE(artwork_remap(small, back.palette));
    EXPECT_FALSE(small.shared_palette);
    // Each palette is freed once: the button's belongs to the backdrop.
    artwork_free(button);
    artwork_free(small);
    // Reading a pixel goes through the palette, so this fails if freeing the button released the
    // backdrop's table.
    EXPECT_EQ(artwork_pixel(back, 0, 0), 0xFF0000u);
    artwork_free(back);
}

} // namespace
