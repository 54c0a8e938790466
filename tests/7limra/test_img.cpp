// Full-screen images against an in-memory back buffer behind a fake lock.
#include "7limra/img.h"
#include "7limra/inithal.h"
#include "../win/winfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The back buffer the fake driver hands out.
struct FakeScreen {
    std::vector<uint8_t> pixels;
    GLIMRA_LOCK lock{};
    // The window starts at -1, a number the code under test doesn't select, so a missing call
    // shows. Comparing the two counters shows a lock left held.
    int window = -1, locks = 0, unlocks = 0;
    bool fail = false;
};
// The driver table holds plain functions without a user argument, so the fakes reach the running
// test's buffer through this pointer. SetUp sets it.
FakeScreen* screen = nullptr;

void fakewindow(int n) { screen->window = n; }
// A refused lock returns null and is not counted, so locks and unlocks still match when nothing
// was locked.
GLIMRA_LOCK* fakelock()
{
    if (screen->fail)
        return nullptr;
    ++screen->locks;
    return &screen->lock;
}
void fakeunlock(GLIMRA_LOCK*) { ++screen->unlocks; }

// A 32-bit shape in a plain buffer.
struct Shape32 {
    // A 16-byte header followed by 4 bytes for each pixel, without row padding; a 7 x 5 shape
    // takes 16 + 140 = 156 bytes. Other type values can be given to test refusals, and the buffer
    // keeps the 32-bit size then.
    std::vector<uint8_t> bytes;
    Shape32(int w, int h, uint32_t fill = 0, uint8_t type = 0x7D) : bytes(16 + (size_t)w * h * 4)
    {
        SHAPEHDR hd{};
        hd.type = type;
        hd.width = (uint16_t)w;
        hd.height = (uint16_t)h;
        memcpy(bytes.data(), &hd, 16);
        for (int i = 0; i < w * h; ++i)
            memcpy(&bytes[16 + 4 * i], &fill, 4);
    }
    const SHAPEHDR* hdr() const { return reinterpret_cast<const SHAPEHDR*>(bytes.data()); }
    // Takes the row length from the header. In a 2 x 2 shape, pixel (1, 1) is at byte 16 + 4 * 3 =
    // 28. Coordinates are not checked.
    void set(int x, int y, uint32_t v) { memcpy(&bytes[16 + 4 * ((size_t)y * hdr()->width + x)], &v, 4); }
};

// Puts three fake functions into the driver table, so that image code works on a buffer the test
// can inspect, and restores the whole table afterwards.
struct ImageTest : shapetest::WinFixture {
    GLIMRA_ENTRIES saved{};
    FakeScreen fs;

    void SetUp() override
    {
        WinFixture::SetUp();
        saved = GLIMRA_TABLE;
        // Set before the fakes go into the table, since each of them uses this pointer without a
        // check.
        screen = &fs;
        GLIMRA_TABLE.window = fakewindow;
        GLIMRA_TABLE.lockwindow = fakelock;
        GLIMRA_TABLE.unlockwindow = fakeunlock;
        // The fade levels are global and some tests change them, so they are reset both before and
        // after a test.
        IMG_fade = IMGFADE{};
        backbuffer(8, 4, GLIMRA_FMT_565);
    }
    void TearDown() override
    {
        // The real table returns before screen becomes null, so no fake can be reached without a
        // buffer.
        GLIMRA_TABLE = saved;
        screen = nullptr;
        IMG_fade = IMGFADE{};
        WinFixture::TearDown();
    }
    // A back buffer whose rows carry 4 padding bytes filled with 0xEE.
    void backbuffer(int w, int h, uintptr_t format)
    {
        // Adds 8 spare bytes after the last row to catch writes past the end: 8 x 4 gives 20 * 4 +
        // 8 = 88 bytes. The assignment may move the buffer, so the lock is rebuilt from its new
        // address. Tests that change the format must call this before IMG_initblit, which reads
        // it.
        fs.pixels.assign((size_t)(2 * w + 4) * h + 8, 0xEE);
        fs.lock = GLIMRA_LOCK{fs.pixels.data(), (uintptr_t)(2 * w + 4), format, (uintptr_t)w, (uintptr_t)h};
    }
    uint16_t screenpx(int x, int y) const
    {
        uint16_t v;
        // Copied bytewise because the buffer is a byte array, which avoids reading it through a
        // pointer of another type.
        memcpy(&v, &fs.pixels[y * fs.lock.pitch + 2 * x], 2);
        return v;
    }
    static uint32_t px(WIND* img, int x, int y)
    {
        uint32_t v;
        // The row table holds byte offsets from the base, so no assumption is made about how rows
        // are spaced in memory.
        memcpy(&v, img->base + img->rowtable[y] + 4 * x, 4);
        return v;
    }
    static void fill(WIND* img, uint32_t v)
    {
        for (int y = 0; y < img->height; ++y)
            for (int x = 0; x < img->width; ++x)
                memcpy(img->base + img->rowtable[y] + 4 * x, &v, 4);
    }
    // The pixels row by row, leaving out whatever lies between rows, so that two images of one
    // size can be compared as a whole.
    static std::vector<uint32_t> all(WIND* img)
    {
        std::vector<uint32_t> out;
        for (int y = 0; y < img->height; ++y)
            for (int x = 0; x < img->width; ++x)
                out.push_back(px(img, x, y));
        return out;
    }
};

TEST_F(ImageTest, MultiplicationTableIsScaledProduct)
{
    ASSERT_EQ(IMG_initblit(0, 0), 1);
    // The product is shifted down by 8, not divided by 255: 65025 >> 8 = 254. Full strength
    // therefore loses one step, which explains many of the odd-looking values expected below.
    EXPECT_EQ(IMG_multable[255][255], 254);
    EXPECT_EQ(IMG_multable[128][200], 100);
    EXPECT_EQ(IMG_multable[0][255], 0);
}

TEST_F(ImageTest, InitBlitReadsTheFormatAndAlwaysUnlocks)
{
    struct Case { uintptr_t format; int result, green; } cases[] = {
        {GLIMRA_FMT_565, 1, 6}, {GLIMRA_FMT_555, 1, 5}, {11, 1, 5}, {GLIMRA_FMT_8, 0, 0}, {GLIMRA_FMT_32, 0, 0}};
    // The 8-bit and 32-bit formats are refused, but only after the lock was taken to read them.
    // The unlock count shows that this path releases it too.
    for (const Case& c : cases) {
        fs.locks = fs.unlocks = 0;
        fs.lock.format = c.format;
        EXPECT_EQ(IMG_initblit(0, 0), c.result) << c.format;
        EXPECT_EQ(fs.window, 1);
        EXPECT_EQ(fs.locks, 1);
        EXPECT_EQ(fs.unlocks, 1);
        // The green width has a meaning only after a successful start.
        if (c.result) {
            EXPECT_EQ(IMG_greenbits(), c.green);
        }
    }
    // With no lock to read the format from, the start must report failure.
    fs.fail = true;
    EXPECT_EQ(IMG_initblit(0, 0), 0);
}

TEST_F(ImageTest, ShowPacksPixelsForEachConverterAndFormat)
{
    // Worked for 0x123456: red 18 >> 3 = 2, green 52 >> 2 = 13 and blue 86 >> 3 = 10 give 0x11AA
    // in 5-6-5. In 5-5-5 green is 52 >> 3 = 6, giving 0x08CA. The alpha of 0x80 must leave no
    // trace in the unused top bit.
    struct Case { uintptr_t format; int mmx, dither; uint32_t argb; uint16_t want; } cases[] = {
        {GLIMRA_FMT_565, 0, 0, 0xFFFFFFFF, 0xFFFF}, {GLIMRA_FMT_565, 1, 0, 0xFFFFFFFF, 0xFFFF},
        {GLIMRA_FMT_555, 0, 0, 0xFFFFFFFF, 0x7FFF}, {GLIMRA_FMT_555, 1, 0, 0xFFFFFFFF, 0x7FFF},
        {GLIMRA_FMT_565, 0, 0, 0x00123456, 0x11AA}, {GLIMRA_FMT_565, 1, 0, 0x00123456, 0x11AA},
        {GLIMRA_FMT_555, 0, 0, 0x80123456, 0x08CA}, {GLIMRA_FMT_555, 1, 0, 0x80123456, 0x08CA},
        {GLIMRA_FMT_565, 0, 1, 0xFFFFFFFF, 0xFFFF}, {GLIMRA_FMT_555, 0, 1, 0xFF000000, 0x0000},
    };
    // Six wide: the four-at-a-time converter has a tail to pack too.
    WIND* img = IMG_create(6, 3);
    for (const Case& c : cases) {
        backbuffer(6, 3, c.format);
        ASSERT_EQ(IMG_initblit(c.mmx, c.dither), 1);
        fill(img, c.argb);
        // Reset here because IMG_initblit has already locked and unlocked once.
        fs.locks = fs.unlocks = 0;
        ASSERT_EQ(IMG_showfullscreen(img), 1);
        EXPECT_EQ(fs.unlocks, fs.locks);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 6; ++x)
                ASSERT_EQ(screenpx(x, y), c.want) << std::hex << c.argb << " mmx " << c.mmx << " at " << x;
    }
    IMG_free(img);
    IMG_free(nullptr);
}

TEST_F(ImageTest, DitherCarriesDroppedBitsAcrossPixels)
{
    backbuffer(4, 1, GLIMRA_FMT_565);
    ASSERT_EQ(IMG_initblit(0, 1), 1);
    EXPECT_EQ(IMG_converterkind(), IMG_DITHER);
    WIND* img = IMG_create(4, 1);
    // Blue 4: nothing kept, half a step dropped each time; red 255 stays at
    // its maximum whatever carries.
    fill(img, 0x00FF0004);
    ASSERT_EQ(IMG_showfullscreen(img), 1);
    // Blue 4 >> 3 is 0 with 4 left over. The next pixel adds that to its own 4, and 8 >> 3 gives
    // one step with nothing left, so the pattern repeats after two pixels.
    EXPECT_EQ(screenpx(0, 0), 0xF800);
    EXPECT_EQ(screenpx(1, 0), 0xF801);
    EXPECT_EQ(screenpx(2, 0), 0xF800);
    EXPECT_EQ(screenpx(3, 0), 0xF801);
}

TEST_F(ImageTest, ScreenFadeScalesEveryChannel)
{
    backbuffer(4, 2, GLIMRA_FMT_565);
    ASSERT_EQ(IMG_initblit(1, 0), 1);
    WIND* img = IMG_create(4, 2);
    fill(img, 0xFFFFFFFF);
    // The level is changed after IMG_initblit and still takes effect, so it is read when the image
    // is shown.
    IMG_fade.screen = 0;
    ASSERT_EQ(IMG_showfullscreen(img), 1);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(screenpx(x, 1), 0);
    // 255 * 128 >> 8 = 127 in every channel.
    IMG_fade.screen = 128;
    ASSERT_EQ(IMG_showfullscreen(img), 1);
    // The 127 is then packed: 127 >> 3 = 15 for red and blue, 127 >> 2 = 31 for green.
    EXPECT_EQ(screenpx(3, 1), (15 << 11) | (31 << 5) | 15);
}

TEST_F(ImageTest, ShowConvertsOnlyTheCommonArea)
{
    // Called while the back buffer is still 8 x 4. The new one has the same format, so the
    // converter still fits; size and pitch must come from the lock taken when showing.
    ASSERT_EQ(IMG_initblit(0, 0), 1);
    // Image wider than the back buffer, back buffer taller than the image.
    backbuffer(4, 6, GLIMRA_FMT_565);
    WIND* img = IMG_create(8, 4);
    fill(img, 0xFFFFFFFF);
    ASSERT_EQ(IMG_showfullscreen(img), 1);
    for (int y = 0; y < 6; ++y) {
        // The image has 4 rows, so rows 4 and 5 keep the 0xEE filler, which reads as 0xEEEE in a
        // 16-bit pixel.
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(screenpx(x, y), y < 4 ? 0xFFFF : 0xEEEE) << x << "," << y;
        // Row padding is never written.
        EXPECT_EQ(fs.pixels[y * fs.lock.pitch + 8], 0xEE);
    }
    // The last of the spare bytes behind the final row.
    EXPECT_EQ(fs.pixels.back(), 0xEE);
    fs.fail = true;
    EXPECT_EQ(IMG_showfullscreen(img), 0);
}

TEST_F(ImageTest, GrabWidensOrCopiesRowsAndReleasesTheLock)
{
    backbuffer(3, 2, GLIMRA_FMT_565);
    // Full white, a middle value with red 16, green 32 and blue 1, and black.
    const uint16_t vals[3] = {0xFFFF, (16 << 11) | (32 << 5) | 1, 0};
    for (int x = 0; x < 3; ++x)
        memcpy(&fs.pixels[2 * x], &vals[x], 2);
    WIND* img = IMG_create(4, 1);
    fill(img, 0x12345678);
    ASSERT_EQ(IMG_grabscreen(img), 1);
    EXPECT_EQ(px(img, 0, 0), 0xFFFFFFFFu);
    // Channels are scaled to 255 and rounded down: 16 * 255 / 31 = 131, 32 * 255 / 63 = 129, 1 *
    // 255 / 31 = 8. Repeating the high bits in the low ones would give 132 and 130 for the first
    // two.
    EXPECT_EQ(px(img, 1, 0), 0xFF838108u);   // 131, 129, 8
    EXPECT_EQ(px(img, 2, 0), 0xFF000000u);
    EXPECT_EQ(px(img, 3, 0), 0x12345678u);   // beyond the back buffer
    EXPECT_EQ(IMG_widen16(0x7FFF, 5), 0xFFFFFFFFu);

    // A window of the screen's own depth gets the 16-bit values as they are, without widening.
    WIND* raw = createwindow(2, 2, 16, 0);
    ASSERT_EQ(IMG_grabscreen(raw), 1);
    uint16_t got;
    memcpy(&got, raw->base + raw->rowtable[0] + 2, 2);
    EXPECT_EQ(got, vals[1]);

    WIND* pal = createwindow(2, 2, 8, 0);
    fs.locks = fs.unlocks = 0;
    EXPECT_EQ(IMG_grabscreen(pal), 0);
    // The unsupported depth is refused after the lock was taken, so the lock must be released on
    // this path as well.
    EXPECT_EQ(fs.unlocks, 1);
}

TEST_F(ImageTest, CopyScreenRefusesWhatDoesNotFit)
{
    WIND* img = IMG_create(8, 6);
    Shape32 s(8, 4, 0xAB000001);
    // The shape is 8 x 4 and the image 8 x 6, so x must be 0 and y at most 2. At y = 3 it would
    // need 7 rows.
    struct Case { int x, y, result; } cases[] = {{0, 0, 1}, {0, 2, 1}, {1, 0, 0}, {0, 3, 0}, {-1, 0, 0}, {9, 0, 0}};
    for (const Case& c : cases) {
        fill(img, 0);
        EXPECT_EQ(IMG_copyscreen(img, s.hdr(), c.x, c.y), c.result) << c.x << "," << c.y;
        const auto pix = all(img);
        const int copied = (int)std::count(pix.begin(), pix.end(), 0xAB000001u);
        // A copy is all or nothing: 8 * 4 = 32 pixels when it fits, none when it is refused. It is
        // never clipped.
        EXPECT_EQ(copied, c.result ? 32 : 0);
    }
    Shape32 s16(8, 4, 0, 0x78);
    EXPECT_EQ(IMG_copyscreen(img, s16.hdr(), 0, 0), 0);
}

TEST_F(ImageTest, BlendMixesByAlphaThroughTheTable)
{
    ASSERT_EQ(IMG_initblit(0, 0), 1);
    WIND* img = IMG_create(4, 4);
    Shape32 s(2, 1);
    s.set(0, 0, 0x80FF0000);
    // Alpha 0 over white: the colour must not show, and the pixel at (2, 1) stays as it was.
    s.set(1, 0, 0x00FFFFFF);
    fill(img, 0x110000FF);
    ASSERT_EQ(IMG_blend(img, s.hdr(), 1, 1, 0), 1);
    // red 128*255>>8 + 127*0>>8, blue 0 + 127*255>>8; the image keeps its alpha.
    EXPECT_EQ(px(img, 1, 1), 0x117F007Eu);
    EXPECT_EQ(px(img, 2, 1), 0x110000FFu);
    EXPECT_EQ(px(img, 0, 1), 0x110000FFu);

    // At alpha 255 the pixel is copied whole, its alpha byte included. Through the table 0x10
    // would come out as 15, since 255 * 16 >> 8 = 15.
    Shape32 opaque(2, 2, 0xFF102030);
    ASSERT_EQ(IMG_blend(img, opaque.hdr(), 2, 2, 0), 1);
    EXPECT_EQ(px(img, 3, 3), 0xFF102030u);
}

// The shape is mirrored first and clipped afterwards. Its row 1 2 3 4, drawn at x = 2 in a 4-wide
// image, shows 1 2; mirrored by 2 it reads 4 3 2 1 and shows 4 3.
TEST_F(ImageTest, MirroredBlendLosesTheColumnsThatFallOutside)
{
    ASSERT_EQ(IMG_initblit(0, 0), 1);
    WIND* img = IMG_create(4, 2);
    Shape32 s(4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            s.set(x, y, 0xFF000000u | (uint32_t)(y * 16 + x + 1));
    // 2 swaps left and right, 4 swaps top and bottom, and 6 does both. 5 draws unmirrored, like 0,
    // although it contains the bit of 4, so the value counts as a whole.
    struct Case { int mirror; uint32_t at2, at3, row1at2; } cases[] = {
        {0, 1, 2, 0x11}, {2, 4, 3, 0x14}, {4, 0x11, 0x12, 1}, {6, 0x14, 0x13, 4}, {5, 1, 2, 0x11}};
    for (const Case& c : cases) {
        fill(img, 0);
        ASSERT_EQ(IMG_blend(img, s.hdr(), 2, 0, c.mirror), 1);
        EXPECT_EQ(px(img, 2, 0) & 0xFF, c.at2) << c.mirror;
        EXPECT_EQ(px(img, 3, 0) & 0xFF, c.at3) << c.mirror;
        EXPECT_EQ(px(img, 2, 1) & 0xFF, c.row1at2) << c.mirror;
        // The column left of the drawing position stays clear even when the shape is mirrored.
        EXPECT_EQ(px(img, 1, 0), 0u);
    }
}

TEST_F(ImageTest, BlendRefusals)
{
    ASSERT_EQ(IMG_initblit(0, 0), 1);
    WIND* img = IMG_create(4, 4);
    Shape32 s(2, 2, 0xFFFFFFFF);
    Shape32 s8(2, 2, 0, 0x7B);
    WIND* w16 = createwindow(4, 4, 16, 0);
    EXPECT_EQ(IMG_blend(w16, s.hdr(), 0, 0, 0), 0);
    EXPECT_EQ(IMG_blend(img, s8.hdr(), 0, 0, 0), 0);
    // One past the edge is refused, while a position exactly on the edge, tested below, succeeds
    // and draws nothing.
    EXPECT_EQ(IMG_blend(img, s.hdr(), 5, 0, 0), 0);
    EXPECT_EQ(IMG_blend(img, s.hdr(), 0, 5, 0), 0);
    EXPECT_EQ(IMG_blend(img, s.hdr(), -2, 0, 0), 0);
    EXPECT_EQ(IMG_blend(img, s.hdr(), 4, 0, 0), 1);   // at the edge: nothing visible
    // x + width is 1 + 0x7FFFFFFF, which doesn't fit a signed 32-bit integer, so such a size has
    // to be refused before the right edge is used.
    EXPECT_EQ(IMG_blendscaled(img, s.hdr(), 1, 0, 0x7FFFFFFF, 2, 0), 0);
    // The silhouette is refused only further left.
    EXPECT_EQ(IMG_blendtinted(img, s.hdr(), -3, 0, 0, 1, 2, 3), 1);
    EXPECT_EQ(IMG_blendtinted(img, s.hdr(), -4, 0, 0, 1, 2, 3), 0);
    // None of the calls above, refused or accepted, may have left a white pixel in the image.
    const auto pix = all(img);
    EXPECT_EQ(std::count(pix.begin(), pix.end(), 0xFFFFFFFFu), 0);
}

TEST_F(ImageTest, FadingBlendsApplyOpacityAndBlendLevelOnce)
{
    ASSERT_EQ(IMG_initblit(0, 0), 1);
    WIND* a = IMG_create(3, 3);
    WIND* b = IMG_create(3, 3);
    Shape32 s(2, 2, 0xFFFFFFFF);
    s.set(1, 1, 0x40FF0000);
    fill(a, 0x22000000);
    fill(b, 0x22000000);
    ASSERT_EQ(IMG_blend(a, s.hdr(), 1, 1, 2), 1);
    // Opacity 255 must give the pixels of the plain blend, although 255 * 255 >> 8 would take a
    // step off the alpha.
    ASSERT_EQ(IMG_blendfade(b, s.hdr(), 1, 1, 2, 255), 1);
    EXPECT_EQ(all(a), all(b));

    // Opacity 128: alpha 255 -> 127, white over black gives 126.
    fill(a, 0x22000000);
    // Alpha becomes 255 * 128 >> 8 = 127, then white gives 255 * 127 >> 8 = 126 = 0x7E. The image
    // keeps its own alpha, 0x22.
    ASSERT_EQ(IMG_blendfade(a, s.hdr(), 0, 0, 0, 128), 1);
    EXPECT_EQ(px(a, 0, 0), 0x227E7E7Eu);

    // Blend level 128 with opacity 255 at the shape's own size: level 127.
    fill(a, 0x22000000);
    fill(b, 0x22000000);
    // The level turns opacity 255 into 255 * 128 >> 8 = 127. Applied a second time it would give
    // 63, and the comparison with a plain opacity of 127 would fail.
    IMG_fade.blend = 128;
    ASSERT_EQ(IMG_blendscaledfade(a, s.hdr(), 0, 0, 2, 2, 0, 255), 1);
    IMG_fade.blend = 255;
    ASSERT_EQ(IMG_blendfade(b, s.hdr(), 0, 0, 0, 127), 1);
    EXPECT_EQ(all(a), all(b));
    // Opacity 127: alpha 255 -> 126, white over black gives 125.
    EXPECT_EQ(px(a, 0, 0), 0x227D7D7Du);
}

TEST_F(ImageTest, ScaledBlendSamplesFromTheClippedStart)
{
    ASSERT_EQ(IMG_initblit(0, 0), 1);
    WIND* img = IMG_create(4, 1);
    Shape32 s(2, 1);
    s.set(0, 0, 0xFF0000AA);
    s.set(1, 0, 0xFF0000BB);
    ASSERT_EQ(IMG_blendscaled(img, s.hdr(), 0, 0, 4, 1, 0), 1);
    // Doubling the width moves half a source pixel per column, so the columns read from 0, 0.5, 1
    // and 1.5, rounded down to 0, 0, 1, 1.
    EXPECT_EQ(all(img), (std::vector<uint32_t>{0xFF0000AA, 0xFF0000AA, 0xFF0000BB, 0xFF0000BB}));
    fill(img, 0);
    ASSERT_EQ(IMG_blendscaled(img, s.hdr(), -1, 0, 4, 1, 0), 1);
    // One column is cut off at the left, so drawing starts at source position 0.5, not at 0.
    // Starting again at 0 would show the first colour twice. The last image column lies outside
    // the picture and stays 0.
    EXPECT_EQ(all(img), (std::vector<uint32_t>{0xFF0000AA, 0xFF0000BB, 0xFF0000BB, 0}));
    fill(img, 0);
    ASSERT_EQ(IMG_blendscaled(img, s.hdr(), 0, 0, 4, 1, 2), 1);
    EXPECT_EQ(all(img), (std::vector<uint32_t>{0xFF0000BB, 0xFF0000BB, 0xFF0000AA, 0xFF0000AA}));
    // Shrinking never samples past the shape.
    fill(img, 0);
    ASSERT_EQ(IMG_blendscaled(img, s.hdr(), 0, 0, 1, 1, 0), 1);
    EXPECT_EQ(px(img, 0, 0), 0xFF0000AAu);
}

TEST_F(ImageTest, AStretchedPictureDrawnInPiecesGivesThePixelsOfOneDrawnWhole)
{
    // Opaque rows and rows with clear and half-clear pixels; sizes enough
    // to cycle whatever is kept between draws of one size.
    ASSERT_EQ(IMG_initblit(0, 0), 1);
    Shape32 s(7, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            s.set(x, y, 0xFF000000u | (uint32_t)(y * 40 + x * 3) << 16 | (uint32_t)(x * 30) << 8 | (uint32_t)(y * 9));
    // Gives the first and last rows pixels that are not opaque and leaves the three between fully
    // opaque, so both kinds of row get stretched.
    s.set(0, 0, 0x00FFFFFF);
    s.set(3, 0, 0x80FF0000);
    s.set(6, 4, 0x40000000);
    // The last size repeats the first after others have been drawn in between, so anything kept
    // from the earlier draw must be still right or be made again.
    struct Case { int w, h, mirror; } cases[] = {{37, 23, 0}, {37, 23, 2}, {37, 23, 4}, {7, 5, 0}, {7, 5, 2}, {3, 2, 0},
                                                {40, 30, 6}, {11, 13, 0}, {29, 5, 0}, {5, 29, 2}, {37, 23, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " mirror " + std::to_string(c.mirror));
        WIND* whole = IMG_create(40, 30);
        WIND* pieces = IMG_create(40, 30);
        fill(whole, 0x11223344);
        fill(pieces, 0x11223344);
        ASSERT_EQ(IMG_blendscaled(whole, s.hdr(), 1, 2, c.w, c.h, c.mirror), 1);
        // Five strips each way make 25 pieces. The last cut suits the width of 40 and is lowered
        // to 30 for the height.
        const int32_t cuts[] = {0, 3, 9, 17, 22, 40};
        for (int i = 0; i + 1 < 6; ++i)
            for (int j = 0; j + 1 < 6; ++j) {
                // The maximum is exclusive, so one piece ends where the next begins. Overlapping
                // pieces would blend the half-clear pixels twice and show as a difference.
                pieces->minx = cuts[i], pieces->maxx = cuts[i + 1];
                pieces->miny = cuts[j], pieces->maxy = std::min(cuts[j + 1], 30);
                IMG_blendscaled(pieces, s.hdr(), 1, 2, c.w, c.h, c.mirror);   // 0 for a piece it misses
            }
        // Holds only if a piece samples from the origin of the whole picture, not from its own
        // corner.
        EXPECT_EQ(all(pieces), all(whole));
    }
}

TEST_F(ImageTest, TintedBlendPaintsTheTintThroughTheAlpha)
{
    ASSERT_EQ(IMG_initblit(0, 0), 1);
    WIND* img = IMG_create(2, 1);
    // The shape's own colour must not appear in the result: a tinted blend takes only its alpha.
    Shape32 s(2, 1, 0x00123456);
    s.set(0, 0, 0xFF123456);
    fill(img, 0x33008000);
    ASSERT_EQ(IMG_blendtinted(img, s.hdr(), 0, 0, 0, 255, 0, 0), 1);
    // alpha 255 * level 255 >> 8 = 254: red 255*254>>8 + 0, green 0 + 128*1>>8.
    EXPECT_EQ(px(img, 0, 0), 0x33FD0000u);
    EXPECT_EQ(px(img, 1, 0), 0x33008000u);
}

// Each channel as the byte table gives it: t[a][s] + t[255 - a][d].
uint32_t tablemix(uint32_t s, uint32_t d, uint32_t a)
{
    // The mix leaves the top byte of the destination as it is and works on the three colour
    // channels below it.
    uint32_t out = d & 0xFF000000u;
    // The two table values add up to at most 255 * 255 >> 8 = 254, so a channel can't spill into
    // the next one.
    for (int sh = 0; sh <= 16; sh += 8)
        out |= (uint32_t)(IMG_multable[a][s >> sh & 0xFF] + IMG_multable[255 - a][d >> sh & 0xFF]) << sh;
    return out;
}

// Every alpha over channels at both ends and between, for each blend kind
// and a fade level part way: the word-wide mixing floors each channel as
// the table does, and no channel carries into its neighbour.
TEST_F(ImageTest, BlendsMixEachChannelAsTheTableDoesForEveryAlpha)
{
    ASSERT_EQ(IMG_initblit(0, 0), 1);
    const uint32_t colours[] = {0x00FFFFFF, 0x00000000, 0x00FF00FF, 0x0000FF00, 0x0080017F, 0x00FE0102};
    WIND* img = IMG_create(256, 1);
    // One column for each alpha, so a single draw covers all 256.
    Shape32 s(256, 1);
    for (uint32_t sc : colours)
        for (uint32_t dc : colours) {
            for (uint32_t a = 0; a < 256; ++a)
                s.set((int)a, 0, a << 24 | sc);
            // The top byte 0x5A differs from nearly all the source alphas, so a blend that
            // overwrites the image's alpha is noticed.
            const uint32_t d = 0x5A000000u | dc;
            struct Case {
                int kind;          // 0 plain, 1 fading, 2 tinted
                int level;         // IMG_fade.blend
            } cases[] = {{0, 255}, {1, 200}, {2, 255}, {2, 77}};
            for (const Case& c : cases) {
                fill(img, d);
                IMG_fade.blend = (uint8_t)c.level;
                if (c.kind == 0)
                    IMG_blend(img, s.hdr(), 0, 0, 0);
                else if (c.kind == 1)
                    IMG_blendfade(img, s.hdr(), 0, 0, 0, 255);
                else
                    IMG_blendtinted(img, s.hdr(), 0, 0, 0, sc >> 16, sc >> 8 & 0xFF, sc & 0xFF);
                for (uint32_t a = 0; a < 256; ++a) {
                    // A fading blend's opacity is 255 taken down by the level.
                    const uint32_t level = c.kind == 1 ? (255u * c.level) >> 8 : (uint32_t)c.level;
                    // The fade scales the alpha before mixing. For the fading case at level 200
                    // the opacity is 255 * 200 >> 8 = 199, so alpha 255 becomes 255 * 199 >> 8 =
                    // 198.
                    const uint32_t w = c.kind == 0 ? a : (a * level) >> 8;
                    // Clear pixels leave the image alone in all three kinds. Only the plain blend
                    // copies an opaque pixel whole; the rest goes through the table, where 255
                    // would come out as 254.
                    const uint32_t want = a == 0 ? d : c.kind == 0 && a == 255 ? (a << 24 | sc) : tablemix(sc, d, w);
                    ASSERT_EQ(px(img, (int)a, 0), want) << "kind " << c.kind << " alpha " << a << std::hex
                                                        << " source " << sc << " under " << dc;
                }
            }
        }
}

TEST_F(ImageTest, AnInkBoxHoldsEveryPixelThatIsNotClear)
{
    struct Case {
        int w, h;
        std::vector<std::pair<int, int>> ink;   // pixels given alpha 1
        uint8_t type;
        // Right and bottom are exclusive: a single pixel at (2, 1) gives the box 2, 1, 3, 2. A
        // picture without ink gives all zeros.
        IMGBOX want;
    } cases[] = {
        {5, 4, {}, 0x7D, {}},
        {5, 4, {{2, 1}}, 0x7D, {2, 1, 3, 2}},
        {5, 4, {{0, 3}, {4, 0}}, 0x7D, {0, 0, 5, 4}},
        {5, 4, {{1, 2}, {3, 2}}, 0x7D, {1, 2, 4, 3}},
        {5, 4, {{2, 1}}, 0x7B, {}},             // not a 32-bit picture
    };
    for (const Case& c : cases) {
        Shape32 s(c.w, c.h, 0x00FFFFFF, c.type);
        for (auto [x, y] : c.ink)
            s.set(x, y, 0x01FFFFFF);
        // Filled with nines so that the empty cases prove the box is written even when the result
        // is 0.
        IMGBOX box{9, 9, 9, 9};
        EXPECT_EQ(IMG_inkbox(s.hdr(), &box), c.want.x1 > c.want.x0 ? 1 : 0);
        EXPECT_EQ(std::vector<int>({box.x0, box.y0, box.x1, box.y1}),
                  std::vector<int>({c.want.x0, c.want.y0, c.want.x1, c.want.y1}));
    }
    EXPECT_EQ(IMG_inkbox(nullptr, nullptr), 0);
}

// Lines of glyphs that overlap one another and the image's and clip
// rectangle's edges, more of them than a run holds at once, pictures of
// every alpha (clear rims, a clear picture, one not of 32 bits): a run
// drawn in one call leaves the pixels of its glyphs tinted one by one, at
// every fade level.
TEST_F(ImageTest, ATintedRunGivesThePixelsOfItsGlyphsBlendedOneByOne)
{
    ASSERT_EQ(IMG_initblit(0, 0), 1);
    // A fixed seed gives the same pictures and positions on each run, so a failure can be
    // repeated.
    uint32_t seed = 12345;
    // Steps the generator, then returns the value without its low 8 bits, which repeat after short
    // cycles in a generator of this kind.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    // The run below keeps pointers to the headers in these buffers, so the shapes are all built
    // first and must outlive it.
    std::vector<Shape32> shapes;
    const int sizes[][2] = {{5, 9}, {7, 12}, {1, 1}, {3, 16}, {9, 5}, {6, 6}};
    for (auto [w, h] : sizes) {
        shapes.emplace_back(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 1; x + 1 < w; ++x) {
                // About a third of the pixels are clear, a third opaque and the rest of a random
                // alpha. The loop leaves out the first and last column, which stay clear, so the 1
                // x 1 shape is clear altogether.
                const uint32_t r = next(), a = r % 3 == 0 ? 0 : r % 3 == 1 ? 255 : next() & 0xFF;
                shapes.back().set(x, y, a << 24 | (next() & 0xFFFFFF));
            }
    }
    shapes.emplace_back(4, 4, 0x00FFFFFF);
    shapes.emplace_back(4, 4, 0xFFFFFFFF, 0x7B);
    shapes.emplace_back(1, 1, 0xFF80FF00);
    std::vector<IMGGLYPH> run;
    // Glyphs stand 3 pixels apart and are up to 9 wide, so neighbours overlap. Three lines of 36
    // make 108 glyphs, reaching past all four edges of the 96 x 40 image.
    for (int line = 0; line < 3; ++line)
        for (int x = -6; x < 100; x += 3) {
            const Shape32& s = shapes[next() % shapes.size()];
            IMGGLYPH g{s.hdr(), x, line * 14 - 5 + (int)(next() % 3), {}};
            // The result is ignored: a picture without ink, or of another type, still goes into
            // the run with an empty box.
            IMG_inkbox(g.shape, &g.ink);
            run.push_back(g);
        }
    WIND* ref = IMG_create(96, 40);
    WIND* img = IMG_create(96, 40);
    std::vector<uint32_t> backdrop;
    for (int i = 0; i < 96 * 40; ++i)
        backdrop.push_back(next() | 0xFF000000u);
    // Restores the backdrop and the clip rectangle, so a level doesn't build on the pixels of the
    // one before.
    auto start = [&backdrop](WIND* w, bool clipped) {
        for (int y = 0; y < 40; ++y)
            memcpy(w->base + w->rowtable[y], &backdrop[(size_t)y * 96], 96 * 4);
        w->minx = clipped ? 3 : 0, w->miny = clipped ? 2 : 0, w->maxx = clipped ? 90 : 96, w->maxy = clipped ? 37 : 40;
    };
    for (bool clipped : {false, true})
        for (int level = 0; level < 256; ++level) {
            IMG_fade.blend = (uint8_t)level;
            // The tint changes along with the level. The mask keeps blue within a byte: level 100
            // gives 700 & 0xFF = 188.
            const int r = level, g = 255 - level, b = level * 7 & 0xFF;
            start(ref, clipped);
            // The result is not checked here, because the glyph that isn't 32-bit is refused. The
            // run must pass over such glyphs and still report success.
            for (const IMGGLYPH& glyph : run)
                IMG_blendtinted(ref, glyph.shape, glyph.x, glyph.y, 0, r, g, b);
            start(img, clipped);
            ASSERT_EQ(IMG_blendtintedrun(img, run.data(), (int)run.size(), r, g, b), 1);
            // Compares whole rows, so pixels outside the clip rectangle must match too.
            for (int y = 0; y < 40; ++y)
                ASSERT_EQ(memcmp(img->base + img->rowtable[y], ref->base + ref->rowtable[y], 96 * 4), 0)
                    << "row " << y << " level " << level << (clipped ? " clipped" : "");
        }
    // A null glyph array is refused even though the count says 3.
    EXPECT_EQ(IMG_blendtintedrun(img, nullptr, 3, 0, 0, 0), 0);
    IMG_free(ref);
    IMG_free(img);
}

} // namespace
