// The whole way from the game library to the screen: the real software
// driver bound with the display library's host, graphics started through
// the library, a triangle drawn by the driver and a shape drawn by the
// library into the page window, a page flip, and what the platform display
// was given to show.
#include "7limra/glimrastate.h"
#include "glimratest.h"
#include "7limra/glimrawire.h"
#include "7limra/initgrf.h"
#include "7limra/inithal.h"
#include "cmn/memstd.h"
#include "cmn/row.h"
#include "platform/display.h"
#include "testutil.h"
#include "xserver.h"
#include "win/abort.h"
#include "win/ddlock.h"
#include "win/ddraw.h"
#include "win/drawshp.h"
#include "win/initgrf.h"
#include "win/pageflip.h"
#include "win/shapebank.h"
#include "win/startup.h"
#include "win/window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <tuple>

namespace {

using glimratest::drawredtriangle;
using glimratest::vertex;

using Backend = std::tuple<const char*, bool>;   // display backend, full screen

// Red, green and blue of a presented pixel as 0xRRGGBB.
uint32_t shown(const plat::Frame& f, int x, int y)
{
    const uint8_t* p = &f.rgb[((size_t)y * f.width + x) * 3];
    return (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
}

struct DriverOnDisplay : ::testing::TestWithParam<Backend> {
    testutil::ScopedEnv video{"KESTO_VIDEO", "null"};
    testutil::OnXServer x;
    testutil::TempDir dumps;
    testutil::ScopedEnv dump{"KESTO_FRAME_DUMP", dumps.path.c_str()};
    plat::Display* d = nullptr;

    void SetUp() override
    {
        if (!memclasses[0].load())
            initmem(4 << 20);
        std::string err;
        std::unique_ptr<plat::Display> dev;
        if (std::string(std::get<0>(GetParam())) == "sdl") {
            if (!x.ready())
                GTEST_SKIP() << testutil::NO_XSERVER;
            dev = plat::display_sdl(err);
            if (!dev)
                GTEST_SKIP() << err;
            plat::FrameDumpTarget target{dumps.path, 1};
            dev->setframedump(target);
        }
        setdisplaydevice(std::move(dev));   // null: made from the settings, as the game's is
        d = displaydevice();
        displayflags = std::get<1>(GetParam()) ? 0x45 : 0x44;
        displaypages = 2;
    }
    // The real driver with the host GLIMRA_host starts as.
    static void bind()
    {
        testing::internal::CaptureStdout();
        int bound = GLIMRA_setdriver("!GlimraSoftwareR");
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(bound, 1);
        ASSERT_EQ(inithal(), 1);
    }
    void TearDown() override
    {
        restoregraphics();
        restorehal();
        GLIMRA_close();
        freerowspace();
        setdisplaydevice(nullptr);
        restoremem();
    }
};

TEST_P(DriverOnDisplay, ATriangleAndAShapeReachThePlatformDisplayOnPageflip)
{
    ASSERT_NO_FATAL_FAILURE(bind());
    ASSERT_EQ(initgraphics(0, 0, 0), 1);
    EXPECT_EQ(graphicsstate.load(), 1u);
    EXPECT_EQ(displaywidth.load() * 1000 + displayheight.load(), 640480u);

    drawredtriangle(0xFF0000FFu);

    // A 4 x 3 green 5-6-5 shape at (400, 50), drawn by the library.
    std::vector<uint8_t> green;
    for (int i = 0; i < 12; ++i)
        green.insert(green.end(), {0xE0, 0x07});
    SHAPEHDR* shape = shapetest::shapeof(shapetest::loadblock(shapetest::makeshape(0x78, 4, 3, green), "green"));
    ASSERT_EQ(setwindow(getpage2window()), 1);
    EXPECT_EQ(issurfacelocked(), 1);   // the driver's window lock reaches the library
    EXPECT_EQ(ddrawsurfacelocked(), 1);
    drawshape(shape, 400, 50);

    uint64_t before = d->presented();
    pageflip();
    EXPECT_EQ(issurfacelocked(), 0);
    EXPECT_EQ(d->presented(), before + 1);
    plat::Frame f = d->lastframe();
    ASSERT_EQ(f.width * 1000 + f.height, 640480);
    EXPECT_EQ(shown(f, 200, 150), 0xFF0000u);   // inside the triangle
    EXPECT_EQ(shown(f, 401, 51), 0x00FF00u);    // the shape
    EXPECT_EQ(shown(f, 403, 52), 0x00FF00u);
    EXPECT_EQ(shown(f, 404, 52), 0x0000FFu);    // beside it: the clear colour
    EXPECT_EQ(shown(f, 10, 10), 0x0000FFu);
    EXPECT_EQ(d->checksum(), plat::frame_checksum(f));

    // The frames went to the display's dump (frame_NNNNNN.png), the driver
    // wrote none of its own.
    int ours = 0, drivers = 0;
    for (const auto& e : std::filesystem::directory_iterator(dumps.path))
        (e.path().filename().string().rfind("frame_", 0) == 0 ? ours : drivers) += 1;
    EXPECT_EQ(ours, (int)d->presented());
    EXPECT_EQ(drivers, 0);

    restoregraphics();
    EXPECT_EQ(graphicsstate.load(), 0u);
    EXPECT_EQ(getmainhwnd(), 0u);
}

// Graphics taken down and brought up again start from a clean row space.
TEST_P(DriverOnDisplay, GraphicsComeUpAgainAfterARestore)
{
    ASSERT_NO_FATAL_FAILURE(bind());
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(initgraphics(0, 0, 0), 1) << round;
        ASSERT_EQ(setwindow(getpage2window()), 1);
        fillrect(0, 0, 8, 8, 0x001F);
        uint64_t before = d->presented();
        pageflip();
        EXPECT_EQ(d->presented(), before + 1);
        EXPECT_EQ(shown(d->lastframe(), 7, 7), 0x0000FFu);
        restoregraphics();
        EXPECT_EQ(getmainhwnd(), 0u);
    }
}

// The front end draws the visible page without flipping: it is shown when
// the library lets go of it, and what the driver drew there shows at the
// next idle call, from whichever thread runs the system tasks.
TEST_P(DriverOnDisplay, TheVisiblePageShowsWithoutAFlip)
{
    ASSERT_NO_FATAL_FAILURE(bind());
    ASSERT_EQ(initgraphics(0, 0, 0), 1);
    ASSERT_EQ(setwindow(getpage1window()), 1);
    fillrect(0, 0, 16, 16, 0xF800);
    uint64_t before = d->presented();
    unsetwindow();
    EXPECT_EQ(d->presented(), before + 1);
    EXPECT_EQ(shown(d->lastframe(), 15, 15), 0xFF0000u);

    GLIMRA_TABLE.window(1);
    R3DVertex a = vertex(100, 100, 0xFF00FF00), b = vertex(200, 100, 0xFF00FF00), c = vertex(100, 200, 0xFF00FF00);
    GLIMRA_TABLE.drawtri(&a, &b, &c);
    GLIMRA_TABLE.window(0);
    std::thread tasks([] { GLIMRA_idletask(0, 0); });   // the idle task, as a tick runs it
    tasks.join();
    EXPECT_EQ(d->presented(), before + 2);
    EXPECT_EQ(shown(d->lastframe(), 110, 110), 0x00FF00u);
    EXPECT_EQ(shown(d->lastframe(), 15, 15), 0xFF0000u);
}

// The same page gives the same picture in a 16-bit and a 32-bit mode.
TEST_P(DriverOnDisplay, APageLooksTheSameWhateverTheDisplaysDepth)
{
    ASSERT_NO_FATAL_FAILURE(bind());
    ASSERT_EQ(initgraphics(0, 0, 0), 1);
    plat::SurfaceInfo si;
    ASSERT_TRUE(d->info(d->primary(), si));
    EXPECT_EQ(si.bitcount, std::get<1>(GetParam()) ? 16 : d->desktop().bitcount);

    GLIMRA_TABLE.window(2);
    for (int x = 0; x < 32; ++x) {   // every red, green and blue step of 5-6-5
        R3DVertex a = vertex(x * 20.0f, 0, 0xFF000000u | (uint32_t)(x * 8) << 16 | (uint32_t)(x * 8) << 8 | (x * 8));
        R3DVertex b = vertex(x * 20.0f + 20, 0, a.colour), c = vertex(x * 20.0f, 40, a.colour);
        GLIMRA_TABLE.drawtri(&a, &b, &c);
    }
    pageflip();
    plat::Frame f = d->lastframe();
    for (uint32_t x = 0; x < 32; ++x) {   // the low bits repeat the high ones
        uint32_t rb = x << 3 | x >> 2, g = (2 * x) << 2 | (2 * x) >> 4;
        EXPECT_EQ(shown(f, (int)x * 20 + 2, 2), rb << 16 | g << 8 | rb) << x;
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, DriverOnDisplay,
                         ::testing::Values(Backend{"null", true}, Backend{"null", false}, Backend{"sdl", true},
                                           Backend{"sdl", false}),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) ? "FullScreen" : "Windowed");
                         });

} // namespace
