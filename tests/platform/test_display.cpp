/*
 * Drives the display through its null backend, and through a small counting one, and checks result
 * codes, surface memory and the pictures shown. A typical test opens a window, sets a mode,
 * creates surfaces, writes pixels by lock or fill, then flips or presents and reads the picture
 * back with lastframe or checksum. The order matters: a full-screen mode needs a window first, a
 * locked surface holds up flips and mode changes, and a new mode makes the earlier surfaces
 * useless. The pixel conversion is also tested by itself, on single pixels.
 */
#include "platform/display.h"

#include "testutil.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace plat;

// The test framework builds a new fixture for each test, so frame counts, modes and lost surfaces
// do not carry over from one to the next.
struct DisplayTest : ::testing::Test {
    std::unique_ptr<Display> d = display_null();

    // Opens a window and sets a full-screen mode.
    void open(int w, int h, int bits)
    {
        // A failed ASSERT leaves only this helper: the test is marked failed but its body runs on.
        ASSERT_NE(d->openwindow(w, h, true, "Kesto"), 0u);
        ASSERT_EQ(d->setmode(w, h, bits, true), DISP_OK);
    }
    // Fills a locked surface with one 16-bit colour, through its pitch.
    void paint16(Surface* s, uint16_t colour)
    {
        void* bits;
        int pitch;
        ASSERT_EQ(d->lock(s, &bits, &pitch), DISP_OK);
        SurfaceInfo in;
        d->info(s, in);
        // The row length comes from the width and the row start from the pitch, which is wider:
        // pixel (1, 2) lies at 2 * pitch + 2. Two bytes are written per pixel, so the surface must
        // be a 16-bit one.
        for (int y = 0; y < in.height; ++y)
            for (int x = 0; x < in.width; ++x)
                memcpy((uint8_t*)bits + y * pitch + x * 2, &colour, 2);
        ASSERT_EQ(d->unlock(s), DISP_OK);
    }
};

TEST_F(DisplayTest, ModesAreSetOnlyAsTheListAndTheApplicationAllow)
{
    auto modes = d->modes();
    for (int bits : {8, 16, 32})
        EXPECT_NE(std::find(modes.begin(), modes.end(), DisplayMode{640, 480, bits, bits, 0}), modes.end()) << bits;

    EXPECT_EQ(d->setmode(640, 480, 16, true), DISP_ERR_NOWINDOW);
    ASSERT_NE(d->openwindow(640, 480, true, "Kesto"), 0u);
    EXPECT_EQ(d->setmode(640, 480, 16, true), DISP_OK);
    EXPECT_EQ(d->currentmode(), (DisplayMode{640, 480, 16, 16, 0}));
    EXPECT_EQ(d->setmode(641, 480, 16, true), DISP_ERR_NOMODE);
    EXPECT_EQ(d->setmode(640, 480, 24, true), DISP_ERR_NOMODE);

    // Only this size and depth together are refused; 800x600 stays available at 8 bits.
    d->failmode(800, 600, 16);
    EXPECT_EQ(d->setmode(800, 600, 16, true), DISP_ERR_NOMODE);
    EXPECT_EQ(d->setmode(800, 600, 8, true), DISP_OK);

    // A window takes any size at the desktop's depth.
    d->setdesktop({1280, 1024, 32, 32, 60});
    EXPECT_EQ(d->setmode(500, 300, 8, false), DISP_OK);
    // The 8 bits asked for give way to the desktop's 32, while the desktop's last field, 60, is
    // not taken over.
    EXPECT_EQ(d->currentmode(), (DisplayMode{500, 300, 32, 32, 0}));

    // While switched away a full-screen change must wait.
    d->input().activate(false);
    EXPECT_EQ(d->setmode(640, 480, 16, true), DISP_ERR_NOEXCLUSIVE);
    d->input().activate(true);
    EXPECT_EQ(d->setmode(640, 480, 16, true), DISP_OK);
}

TEST_F(DisplayTest, LocksGiveMemoryWithAPitchWiderThanTheRow)
{
    open(640, 480, 16);
    // Two back buffers are refused and one is accepted. The result pointer may be left out.
    EXPECT_EQ(d->createprimary(2), nullptr);
    int r = -1;
    Surface* p = d->createprimary(1, &r);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(r, DISP_OK);
    // One primary at a time: a second is refused whatever its back buffer count, until the first
    // is released.
    EXPECT_EQ(d->createprimary(0, &r), nullptr);
    EXPECT_EQ(r, DISP_ERR_EXISTS);

    void* bits = nullptr;
    int pitch = 0;
    ASSERT_EQ(d->lock(p, &bits, &pitch), DISP_OK);
    // A row holds 640 * 2 = 1280 bytes. The extra width makes code that takes the pitch for the
    // row length draw visibly wrong.
    EXPECT_GT(pitch, 640 * 2);
    // One lock blocks a second lock of the surface, a flip and a mode change, since each could
    // pull the memory from under the holder.
    EXPECT_EQ(d->lock(p, &bits, &pitch), DISP_ERR_BUSY);
    EXPECT_EQ(d->flip(), DISP_ERR_BUSY);
    EXPECT_EQ(d->setmode(800, 600, 16, true), DISP_ERR_BUSY);
    // The last pixel of the last row is ours to write.
    memset((uint8_t*)bits + 479 * pitch, 0xFF, 640 * 2);
    EXPECT_EQ(d->unlock(p), DISP_OK);
    EXPECT_EQ(d->unlock(p), DISP_ERR_NOTLOCKED);

    ASSERT_EQ(d->present(), DISP_OK);
    Frame f = d->lastframe();
    ASSERT_EQ(f.width, 640);
    ASSERT_EQ(f.height, 480);
    // The last pixel is number 479 * 640 + 639 = 307199, and its red byte is at three times that.
    // The row above must still be black, so the write stayed in its own row.
    EXPECT_EQ(f.rgb[(479 * 640 + 639) * 3], 0xFF);
    EXPECT_EQ(f.rgb[(478 * 640 + 639) * 3], 0x00);
}

TEST_F(DisplayTest, MemoryLockedByAnotherThreadOutlivesTheSurfacesRelease)
{
    open(640, 480, 16);
    Surface* s = d->createoffscreen(64, 64);
    Surface* p = d->createprimary(1);
    void *a, *b;
    int pitch;
    ASSERT_EQ(d->lock(s, &a, &pitch), DISP_OK);
    ASSERT_EQ(d->lock(d->backbuffer(p), &b, &pitch), DISP_OK);
    // Both locks are still held here. The release and the close must drop the surfaces but keep
    // the locked memory alive, or the two writes below would hit freed memory.
    d->release(s);
    d->closewindow();   // the window goes while the back page is still being drawn
    memset(a, 1, 64 * 2);
    memset(b, 1, 640 * 2);
    // The handle is dead although its memory was kept, so the display has to recognise a stale
    // pointer instead of following it.
    EXPECT_EQ(d->unlock(s), DISP_ERR_INVALID);
    EXPECT_EQ(d->primary(), nullptr);
}

TEST_F(DisplayTest, FlipShowsTheBackBufferAndCountsFrames)
{
    open(640, 480, 16);
    Surface* p = d->createprimary(1);
    Surface* back = d->backbuffer(p);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(d->presented(), 0u);
    EXPECT_EQ(d->checksum(), 0u);

    paint16(back, 0xF800);   // red
    ASSERT_EQ(d->flip(), DISP_OK);
    EXPECT_EQ(d->presented(), 1u);
    Frame f = d->lastframe();
    EXPECT_EQ(f.rgb[0], 0xFF);
    EXPECT_EQ(f.rgb[1], 0x00);
    uint64_t red = d->checksum();
    EXPECT_EQ(red, frame_checksum(f));

    // After a flip the same handle names the page now hidden, so blue goes to the other page and
    // red stays on the screen until the next flip.
    paint16(back, 0x001F);   // blue
    ASSERT_EQ(d->flip(), DISP_OK);
    EXPECT_EQ(d->presented(), 2u);
    EXPECT_EQ(d->lastframe().rgb[2], 0xFF);
    EXPECT_NE(d->checksum(), red);
    ASSERT_EQ(d->flip(), DISP_OK);   // the red page comes back
    EXPECT_EQ(d->checksum(), red);

    // Without a chain, the back page is copied to the screen and presented.
    d->release(p);
    // Possible only because the chain was released; otherwise the old primary would still be in
    // the way.
    Surface* single = d->createprimary(0);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(d->flip(), DISP_ERR_NOFLIP);
    Surface* off = d->createoffscreen(640, 480);
    paint16(off, 0xF800);
    ASSERT_EQ(d->blit(single, 0, 0, off, 0, 0, 640, 480), DISP_OK);
    ASSERT_EQ(d->present(), DISP_OK);
    EXPECT_EQ(d->checksum(), red);
    // Three flips and one present make four; the refused flip is not counted.
    EXPECT_EQ(d->presented(), 4u);
}

TEST_F(DisplayTest, LostSurfacesShowNothingUntilRestored)
{
    open(640, 480, 16);
    Surface* p = d->createprimary(1);
    Surface* back = d->backbuffer(p);
    paint16(back, 0x07E0);
    d->losesurfaces();
    void* bits;
    int pitch;
    EXPECT_TRUE(d->islost(p));
    EXPECT_EQ(d->lock(p, &bits, &pitch), DISP_ERR_LOST);
    EXPECT_EQ(d->present(), DISP_ERR_LOST);
    EXPECT_EQ(d->flip(), DISP_ERR_LOST);
    EXPECT_EQ(d->presented(), 0u);

    // Restoring waits for the application to be active again.
    d->input().activate(false);
    EXPECT_EQ(d->restore(p), DISP_ERR_NOEXCLUSIVE);
    d->input().activate(true);
    EXPECT_EQ(d->restore(p), DISP_OK);
    EXPECT_FALSE(d->islost(back));   // the chain comes back whole
    ASSERT_EQ(d->lock(back, &bits, &pitch), DISP_OK);
    // The green painted earlier, 0x07E0, has 0xE0 as its first byte in memory, so a zero shows
    // that restoring gives blank pages.
    EXPECT_EQ(((uint8_t*)bits)[0], 0);   // contents are gone
    d->unlock(back);
    EXPECT_EQ(d->flip(), DISP_OK);

    // A mode change loses the surfaces for good.
    ASSERT_EQ(d->setmode(800, 600, 16, true), DISP_OK);
    // Restoring cannot help here: surfaces of the old mode have to be created again.
    EXPECT_EQ(d->restore(p), DISP_ERR_WRONGMODE);
}

TEST_F(DisplayTest, MovedMemoryGivesANewAddressWithTheSameContents)
{
    open(640, 480, 8);
    Surface* s = d->createoffscreen(64, 64);
    void *a, *b;
    int pitch;
    ASSERT_EQ(d->lock(s, &a, &pitch), DISP_OK);
    ((uint8_t*)a)[5] = 42;
    d->unlock(s);
    ASSERT_EQ(d->lock(s, &b, &pitch), DISP_OK);
    EXPECT_EQ(a, b);   // unmoved memory stays put
    d->unlock(s);
    // A pointer from an earlier lock must not be kept across an unlock, because the memory may
    // move in between; only the contents are carried over.
    d->movememory(s);
    ASSERT_EQ(d->lock(s, &b, &pitch), DISP_OK);
    EXPECT_NE(a, b);
    EXPECT_EQ(((uint8_t*)b)[5], 42);
    d->unlock(s);
}

TEST_F(DisplayTest, EightBitFramesGoThroughThePalette)
{
    open(640, 480, 8);
    Surface* p = d->createprimary(0);
    void* bits;
    int pitch;
    ASSERT_EQ(d->lock(p, &bits, &pitch), DISP_OK);
    ((uint8_t*)bits)[0] = 1;
    ((uint8_t*)bits)[1] = 2;
    d->unlock(p);
    PaletteEntry pal[2] = {{10, 20, 30, 0}, {200, 100, 50, 0}};
    // The first argument is the starting index and the second the count, so pal[0] becomes entry 1
    // and pal[1] entry 2. Entry 0 stays black, which the third pixel, left at 0, shows.
    d->setpalette(1, 2, pal);
    PaletteEntry back[3];
    d->getpalette(0, 3, back);
    EXPECT_EQ(back[2].r, 200);
    ASSERT_EQ(d->present(), DISP_OK);
    Frame f = d->lastframe();
    EXPECT_EQ((std::vector<uint8_t>(f.rgb.begin(), f.rgb.begin() + 9)),
              (std::vector<uint8_t>{10, 20, 30, 200, 100, 50, 0, 0, 0}));
    uint64_t before = d->checksum();

    // A palette change alone changes the picture.
    pal[0].r = 11;
    // The new colour reaches the picture with the next present; the pixels themselves are
    // untouched.
    d->setpalette(1, 1, pal);
    d->present();
    EXPECT_NE(d->checksum(), before);
    EXPECT_EQ(d->lastframe().rgb[0], 11);
}

// The picture is converted only when asked for, and then as it was shown.
TEST_F(DisplayTest, ThePresentedFrameIsReadAsShownAfterTheSurfaceAndPaletteChange)
{
    open(640, 480, 8);
    Surface* p = d->createprimary(0);
    PaletteEntry pal[1] = {{10, 20, 30, 0}};
    d->setpalette(1, 1, pal);
    ASSERT_EQ(d->fill(p, 0, 0, 1, 1, 1), DISP_OK);
    ASSERT_EQ(d->present(), DISP_OK);
    pal[0].r = 99;
    d->setpalette(1, 1, pal);
    ASSERT_EQ(d->fill(p, 0, 0, 2, 1, 0), DISP_OK);

    // This is the first reading since the present, after both the palette and the pixels changed.
    // It must still give 10, 20, 30, not 99 or black.
    const Frame f = d->lastframe();
    EXPECT_EQ((std::vector<uint8_t>(f.rgb.begin(), f.rgb.begin() + 6)),
              (std::vector<uint8_t>{10, 20, 30, 0, 0, 0}));
    EXPECT_EQ(d->checksum(), frame_checksum(f));
    ASSERT_EQ(d->present(), DISP_OK);
    EXPECT_EQ(d->lastframe().rgb[0], 0);
}

TEST(FrameConvert, EachPixelFormatGivesItsColours)
{
    // Pixels are listed low byte first. {0x10, 0x84} is 0x8410: red 16, green 32, blue 16.
    // Widening repeats the top bits below, so 16 gives 128 + 4 = 132 and 32 gives 128 + 2 = 130.
    struct Case {
        int bitcount, depth;
        std::vector<uint8_t> pixel;
        uint8_t r, g, b;
    } cases[] = {
        {16, 16, {0x00, 0xF8}, 255, 0, 0},        // 5-6-5 red
        {16, 16, {0xE0, 0x07}, 0, 255, 0},        // 5-6-5 green
        {16, 16, {0x10, 0x84}, 132, 130, 132},    // 5-6-5 halves
        {16, 15, {0x00, 0x7C}, 255, 0, 0},        // 5-5-5 red
        {16, 15, {0xE0, 0x83}, 0, 255, 0},        // 5-5-5 green, opaque bit ignored
        {24, 24, {0x01, 0x02, 0x03}, 3, 2, 1},    // blue, green, red bytes
        {32, 32, {0x01, 0x02, 0x03, 0xFF}, 3, 2, 1},
    };
    for (const Case& c : cases) {
        Frame f;
        std::vector<uint8_t> row = c.pixel;
        row.resize(64);
        ASSERT_TRUE(frame_convert(row.data(), 64, 1, 1, c.bitcount, c.depth, nullptr, f));
        EXPECT_EQ(f.rgb, (std::vector<uint8_t>{c.r, c.g, c.b})) << c.bitcount << "/" << c.depth;
    }
    Frame f;
    uint8_t px[8] = {};
    EXPECT_FALSE(frame_convert(px, 8, 1, 1, 8, 8, nullptr, f));   // 8 bits needs a palette
    EXPECT_FALSE(frame_convert(px, 2, 2, 1, 16, 16, nullptr, f)); // pitch shorter than a row
    EXPECT_FALSE(frame_convert(px, 8, 1, 1, 12, 12, nullptr, f));
}

TEST_F(DisplayTest, BlitsClipAndSkipTheColourKey)
{
    open(640, 480, 8);
    Surface* src = d->createoffscreen(4, 1);
    Surface* dst = d->createoffscreen(4, 1);
    SurfaceInfo in;
    ASSERT_TRUE(d->info(src, in));
    EXPECT_EQ(in.bitcount, 8);
    void* bits;
    int pitch;
    d->lock(src, &bits, &pitch);
    memcpy(bits, "\x01\xFF\x03\x04", 4);   // 0xFF is the 8-bit source key
    d->unlock(src);
    ASSERT_EQ(d->fill(dst, 0, 0, 4, 1, 9), DISP_OK);
    // The second source pixel equals the key, so the 9 filled in before shows through there.
    ASSERT_EQ(d->blit(dst, 0, 0, src, 0, 0, 4, 1, BLIT_SRCKEY), DISP_OK);
    d->lock(dst, &bits, &pitch);
    EXPECT_EQ(memcmp(bits, "\x01\x09\x03\x04", 4), 0);
    d->unlock(dst);

    // Off the edges: only the part inside both surfaces is copied.
    ASSERT_EQ(d->fill(dst, -10, -10, 100, 100, 0), DISP_OK);
    // Source column -1 does not exist, so the copy starts at column 0 and its target moves from 2
    // to 3. The target is 4 wide, so just one pixel, the 1, arrives.
    ASSERT_EQ(d->blit(dst, 2, 0, src, -1, 0, 10, 5), DISP_OK);
    d->lock(dst, &bits, &pitch);
    EXPECT_EQ(memcmp(bits, "\x00\x00\x00\x01", 4), 0);
    d->unlock(dst);

    // A blit between different pixel sizes is refused, not converted.
    Surface* wide = d->createoffscreen(4, 1, 16);
    EXPECT_EQ(d->blit(dst, 0, 0, wide, 0, 0, 4, 1), DISP_ERR_INVALID);
}

TEST_F(DisplayTest, SurfacesOfAFiveFiveFiveModeKeepItsLayout)
{
    // The list must be in place before the mode is set. Both entries match 640x480 at 16 bits, so
    // their order decides the layout.
    d->setmodelist({{640, 480, 16, 15, 0}, {640, 480, 16, 16, 0}});
    open(640, 480, 16);
    EXPECT_EQ(d->currentmode().depth, 15);   // the first 16-bit mode listed
    SurfaceInfo in;
    ASSERT_TRUE(d->info(d->createoffscreen(8, 8, 16), in));
    EXPECT_EQ(in.depth, 15);
    ASSERT_TRUE(d->info(d->createoffscreen(8, 8, 32), in));
    EXPECT_EQ(in.depth, 32);
    Surface* p = d->createprimary(0);
    // Read as 5-6-5, 0x7C00 would be red 15 and green 32, about 123 and 130, so the two checks
    // below tell the layouts apart.
    ASSERT_EQ(d->fill(p, 0, 0, 1, 1, 0x7C00), DISP_OK);   // 5-5-5 red
    ASSERT_EQ(d->present(), DISP_OK);
    EXPECT_EQ(d->lastframe().rgb[0], 255);
    EXPECT_EQ(d->lastframe().rgb[1], 0);
}

// A backend that counts what the display asks of it, and loses its
// window when told.
class CountingDisplay : public Display {
public:
    const char* name() const override { return "counting"; }
    int pumps = 0, shown = 0;
    // The false says that only the window went, not the connection to the window system.
    void losewindow() { lose("the window went", false); }

protected:
    bool openwin(int, int, bool, const std::string&) override { return true; }
    void closewin() override {}
    bool applymode(const DisplayMode&, bool) override { return true; }
    void pumpevents() override { ++pumps; }
    // Sleeps on the queue alone, so a post or the timeout ends the wait.
    void waitevents(int ms) override { queue().waitnonempty(ms); }
    void show(const Frame&) override { ++shown; }
};

// Once the window is lost under the program the backend is left alone:
// its events are no longer pumped nor its frames shown, posted messages
// still come, and nobody waits for a window thread to handle them.
TEST(LostWindow, TheBackendIsLeftAloneAndMessagesStillCome)
{
    CountingDisplay d;
    std::string why;
    int told = 0;
    d.setlosthook([&](const std::string& w, bool) {
        why = w;
        ++told;
    });
    ASSERT_NE(d.openwindow(640, 480, false, "Kesto"), 0u);
    ASSERT_EQ(d.setmode(640, 480, 32, false), DISP_OK);
    ASSERT_NE(d.createprimary(0), nullptr);
    ASSERT_EQ(d.present(), DISP_OK);
    WinMsg m;
    d.getmessage(m, 0);
    EXPECT_GT(d.pumps, 0);
    EXPECT_EQ(d.shown, 1);

    // Posted before the loss and read after it, to show that the queue survives.
    ASSERT_TRUE(d.post(WM_USER, 0, 0));
    EXPECT_FALSE(d.lost());
    EXPECT_FALSE(d.messageshandled());
    d.losewindow();
    d.losewindow();   // told once
    EXPECT_EQ(told, 1);
    EXPECT_EQ(why, "the window went");
    EXPECT_TRUE(d.lost());
    // The posted message is still in the queue, yet the answer turns true: after a loss nobody
    // should wait for it to be handled.
    EXPECT_TRUE(d.messageshandled());
    const int pumps = d.pumps;
    ASSERT_TRUE(d.getmessage(m, 1000));
    EXPECT_EQ(m.message, (uint32_t)WM_USER);
    EXPECT_FALSE(d.getmessage(m, 20));
    EXPECT_EQ(d.pumps, pumps);
    EXPECT_EQ(d.present(), DISP_OK);   // kept, counted, not shown
    EXPECT_EQ(d.presented(), 2u);
    EXPECT_EQ(d.shown, 1);
}

} // namespace
