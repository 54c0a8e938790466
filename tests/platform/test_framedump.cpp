/*
 * Checks how presented frames become PNG files and how environment settings pick a display
 * backend. A folder and step are parsed from text, the null display writes the chosen frames as
 * they are flipped, and a PNG reader kept apart from the encoder turns the files back into pixels
 * for comparison. The later tests set KESTO_ variables for the length of a block and look at what
 * display_create returns and which text it leaves in the error string or on standard error.
 */
#include "platform/display.h"
#include "platform/path.h"

#include "pngread.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <functional>

namespace {

using namespace plat;
using pngread::readpng;
using pngread::be32;
using pngread::crc;

// The text after the colon counts as a step only if it is a number; otherwise the whole value is
// the folder, as with "odd:name" and "dir:". Once it is a number it must also be usable: 0 and
// 12345678901, which does not fit 32 bits, are refused and not taken as part of a folder name.
TEST(FrameDump, SpecsNameAFolderAndAStep)
{
    // In rows with ok false, dir and every are only fillers: the loop compares them on success
    // alone.
    struct Case {
        const char* value;
        bool ok;
        const char* dir;
        unsigned every;
    } cases[] = {
        {"/tmp/frames", true, "/tmp/frames", 1},
        {"/tmp/frames:25", true, "/tmp/frames", 25},
        {"shots:1", true, "shots", 1},
        {"odd:name", true, "odd:name", 1},       // not a number: part of the folder
        {"dir:", true, "dir:", 1},
        {"dir:0", false, "", 0},
        {"dir:12345678901", false, "", 0},
        {":5", false, "", 0},
        {"", false, "", 0},
    };
    for (const Case& c : cases) {
        FrameDumpTarget s;
        std::string err;
        EXPECT_EQ(framedump_parse(c.value, s, err), c.ok) << c.value;
        if (c.ok) {
            EXPECT_EQ(s.dir, c.dir) << c.value;
            EXPECT_EQ(s.every, c.every) << c.value;
        } else {
            // The parser is handed only the value, yet its message must name the variable, so that
            // the user knows which setting to correct.
            EXPECT_NE(err.find("KESTO_FRAME_DUMP"), std::string::npos) << c.value;
        }
    }
}

TEST(FrameDump, EveryNthPresentedFrameBecomesAReadablePng)
{
    testutil::TempDir t;
    auto d = display_null();
    // With a step of 2 the first frame is written and then every second one: 1, 3 and 5 of the
    // five flipped below.
    d->setframedump({t / "shots", 2});
    ASSERT_NE(d->openwindow(640, 480, true, "Kesto"), 0u);
    ASSERT_EQ(d->setmode(640, 480, 32, true), DISP_OK);
    Surface* p = d->createprimary(1);
    Surface* back = d->backbuffer(p);
    for (int i = 0; i < 5; ++i) {
        void* bits;
        int pitch;
        ASSERT_EQ(d->lock(back, &bits, &pitch), DISP_OK);
        // Rows are found through pitch, which counts bytes and may be larger than 640 * 4. The i *
        // 40 term makes the five pictures differ, so a file holding a neighbouring frame would not
        // compare equal.
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                ((uint32_t*)((uint8_t*)bits + y * pitch))[x] = (uint32_t)(x ^ y ^ (i * 40)) << 8 | (uint32_t)y;
        d->unlock(back);
        ASSERT_EQ(d->flip(), DISP_OK);
        // The fifth flip has i == 4 but is named frame_000005: names count presented frames from
        // 1, not files written, of which this is the third.
        if (i == 4) {
            Frame want = d->lastframe();
            Frame got;
            ASSERT_TRUE(readpng(testutil::readfile(t / "shots/frame_000005.png"), got));
            EXPECT_EQ(got.width, 640);
            EXPECT_EQ(got.height, 480);
            EXPECT_EQ(got.rgb, want.rgb);
        }
    }
    for (const char* f : {"frame_000001.png", "frame_000003.png", "frame_000005.png"})
        EXPECT_TRUE(testutil::exists(t / "shots/" + f)) << f;
    // Skipped frames leave gaps in the numbering, so a file's name still tells which flip it came
    // from.
    for (const char* f : {"frame_000002.png", "frame_000004.png"})
        EXPECT_FALSE(testutil::exists(t / "shots/" + f)) << f;
}

TEST(FrameDump, PngsOfFlatAndNoisyPicturesReadBackExactly)
{
    // Each maxsize is an exclusive limit. A 400 by 300 picture is 360000 bytes of pixels plus one
    // filter byte for each of 300 rows, so 362000 leaves 1700 bytes for stored-block and chunk
    // overhead. The limits of 10000 and 60000 can only be met if the encoder really compresses.
    struct Case {
        const char* what;
        std::function<uint8_t(int, int, int)> px;
        size_t maxsize;
    } cases[] = {
        {"one colour", [](int, int, int c) { return (uint8_t)(c * 50); }, 10000},
        {"stripes", [](int x, int, int c) { return (uint8_t)((x / 7) * 13 + c); }, 60000},
        {"noise", [](int x, int y, int c) { return (uint8_t)((x * 7919 + y * 104729 + c * 31) * 2654435761u >> 13); },
         362000},   // no better than stored: stored it is
        {"tiny", [](int x, int, int) { return (uint8_t)x; }, 100},
    };
    for (const Case& c : cases) {
        Frame f;
        // The row's name decides the size, so renaming "tiny" would turn its 1 by 1 picture into a
        // 400 by 300 one.
        f.width = strcmp(c.what, "tiny") == 0 ? 1 : 400;
        f.height = strcmp(c.what, "tiny") == 0 ? 1 : 300;
        // Rows, then columns, then channels: the byte for channel k of (x, y) lands at 3 * (y *
        // width + x) + k.
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x)
                for (int k = 0; k < 3; ++k)
                    f.rgb.push_back(c.px(x, y, k));
        std::vector<uint8_t> png = png_encode(f);
        Frame back;
        ASSERT_TRUE(readpng(std::string(png.begin(), png.end()), back)) << c.what;
        EXPECT_EQ(back.width, f.width);
        EXPECT_EQ(back.height, f.height);
        EXPECT_EQ(back.rgb, f.rgb) << c.what;
        EXPECT_LT(png.size(), c.maxsize) << c.what;
    }
}

TEST(FrameDump, AFolderThatCannotBeWrittenStopsTheDumpNotTheGame)
{
    testutil::TempDir t;
    // An ordinary file stands where the folder should be. This fails for any user, whereas a
    // folder without write permission would not stop root.
    testutil::writefile(t / "file", "x");
    FrameDumper dump({t / "file", 1});
    Frame f{2, 1, {1, 2, 3, 4, 5, 6}};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(dump.offer(1, f));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("frame_000001.png"), std::string::npos);
    EXPECT_TRUE(dump.failed());
    // Frame 2 matches the step of 1 and would be due, but the first failure is remembered and
    // turns it away.
    EXPECT_FALSE(dump.offer(2, f));
}

TEST(DisplayCreate, SettingsChooseTheBackendAndCheckTheirValues)
{
    testutil::TempDir t;
    std::string err;
    {
        testutil::ScopedEnv v("KESTO_VIDEO", "directdraw");
        EXPECT_EQ(display_create(err), nullptr);
        EXPECT_NE(err.find("KESTO_VIDEO"), std::string::npos);
    }
    // Stays set to the end of the test, so the blocks below fail for their own setting and not for
    // the choice of backend.
    testutil::ScopedEnv v("KESTO_VIDEO", "null");
    {
        testutil::ScopedEnv dump("KESTO_FRAME_DUMP", (t / "f:0").c_str());
        // err still holds the previous failure's text; emptying it makes sure the search below
        // reads a new message.
        err.clear();
        EXPECT_EQ(display_create(err), nullptr);
        EXPECT_NE(err.find("frame step"), std::string::npos) << err;
    }
    {
        testutil::writefile(t / "in.txt", "0 key A down\n10 key NOSUCHKEY up\n");
        testutil::ScopedEnv in("KESTO_INPUT", (t / "in.txt").c_str());
        err.clear();
        EXPECT_EQ(display_create(err), nullptr);
        EXPECT_NE(err.find("in.txt: line 2: unknown key 'NOSUCHKEY'"), std::string::npos) << err;
    }
    {
        testutil::ScopedEnv in("KESTO_INPUT", (t / "missing.txt").c_str());
        EXPECT_EQ(display_create(err), nullptr);
        EXPECT_NE(err.find("missing.txt"), std::string::npos) << err;
    }
    {
        // "%p" is the program's own name: one setting gives each program a
        // script of its own, here the test program's (line 2 is wrong).
        testutil::writefile(t / (plat::programname() + ".txt"), "0 key A down\n10 key NOSUCHKEY up\n");
        testutil::ScopedEnv in("KESTO_INPUT", (t / "%p.txt").c_str());
        EXPECT_EQ(display_create(err), nullptr);
        EXPECT_NE(err.find(plat::programname() + ".txt: line 2"), std::string::npos) << err;
    }
    // The bad dump and input settings ended with their blocks. Were one still in force, this call
    // would return null as it did above.
    auto d = display_create(err);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->name(), "null");
}

#ifdef KESTO_HAVE_SDL
// An explicit KESTO_VIDEO=sdl makes display_create return null with a reason, while display_open
// and the automatic choice hand out the null display and report that on standard error.
TEST(DisplayCreate, SdlWithoutADisplayFailsWhenAskedAndFallsBackOtherwiseSayingSo)
{
    testutil::ScopedEnv x("DISPLAY", nullptr);
    testutil::ScopedEnv w("WAYLAND_DISPLAY", nullptr);
    testutil::ScopedEnv drv("SDL_VIDEODRIVER", "x11");
    std::string err;
    {
        testutil::ScopedEnv v("KESTO_VIDEO", "sdl");
        EXPECT_EQ(display_create(err), nullptr);
        EXPECT_NE(err.find("KESTO_VIDEO=sdl"), std::string::npos) << err;
    }
    {
        // Left to itself SDL starts without a display on a driver that
        // shows nothing; the game ran on into no window and said nothing.
        // Asked for, it fails; opened, the null display stands in and
        // standard error says why.
        testutil::ScopedEnv free("SDL_VIDEODRIVER", nullptr);
        testutil::ScopedEnv v("KESTO_VIDEO", "sdl");
        err.clear();
        EXPECT_EQ(display_create(err), nullptr);
        EXPECT_NE(err.find("KESTO_VIDEO=sdl: no display"), std::string::npos) << err;
        testing::internal::CaptureStderr();
        auto d = display_open();
        // Fetched before the ASSERT, which leaves the test on failure and would otherwise leave
        // the capture running.
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_NE(d, nullptr);
        EXPECT_STREQ(d->name(), "null");
        EXPECT_NE(said.find("KESTO_VIDEO=sdl: no display"), std::string::npos) << said;
        EXPECT_NE(said.find("using the null display"), std::string::npos) << said;
    }
    {
        // A display that names no server: the automatic choice tries SDL and falls back.
        testutil::ScopedEnv v("KESTO_VIDEO", nullptr);
        // SDL_VIDEODRIVER is "x11" again here, since the block that removed it has ended, so SDL
        // has to try this display name.
        testutil::ScopedEnv bogus("DISPLAY", ":987");
        testing::internal::CaptureStderr();
        auto d = display_create(err);
        std::string said = testing::internal::GetCapturedStderr();
        ASSERT_NE(d, nullptr);
        EXPECT_STREQ(d->name(), "null");
        EXPECT_NE(said.find("using the null display"), std::string::npos) << said;
    }
}
#endif

} // namespace
