// The binding with the real software driver: a triangle drawn through the
// table lands in the page the binding locks and in the presented frame.
#include "glimratest.h"

#include "7limra/glimrastate.h"

namespace {

using namespace glimratest;

// Filled by present through its user pointer. The starting values are not the ones the test
// expects (centre 0xF800, corner 0), so a frame that never arrives can't pass for a correct one.
struct Presented {
    int frames = 0;
    uint16_t centre = 0, corner = 0xFFFF;
};

void present(void* user, const GLIMRA_LOCK* page)
{
    Presented& p = *static_cast<Presented*>(user);
    // The pitch counts bytes, so the row is found on a char pointer before the cast to 16-bit
    // pixels. With a pitch of 1280, row 150 starts 192000 bytes in.
    auto row = [&](int y) { return reinterpret_cast<const uint16_t*>(static_cast<const char*>(page->pixels) + y * page->pitch); };
    ++p.frames;
    p.centre = row(150)[200];
    p.corner = row(10)[10];
}

using GlimraSoftware = GlimraTest;

TEST_F(GlimraSoftware, ATriangleThroughTheTableReachesThePageAndTheScreen)
{
    Presented shown;
    // The host gets the address of this local, and the presenter that of shown, so both must stay
    // alive as long as frames can be presented.
    GLIMRA_PRESENTER presenter{present, &shown};
    host.presenter = &presenter;

    testing::internal::CaptureStdout();
    ASSERT_EQ(GLIMRA_setdriver(("!" + std::string(GLIMRA_SOFTDRIVER)).c_str()), 1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("/GlimraSoftwareR.so\n"), std::string::npos) << out;
    for (int slot = 0; slot < GLIMRA_SLOTS; ++slot)
        EXPECT_TRUE(GLIMRA_bound(slot)) << slot;
    ASSERT_EQ(inithal(), 1);
    ASSERT_EQ(GLIMRA_initgraphics(0, 0, 0), 1);
    // A pitch of 1280 is 640 pixels of 2 bytes, without padding. Type 120 is 0x78.
    EXPECT_EQ(pagetext(host.page1.page), "1:640x480/16 pitch 1280 type 120 bits 16");
    EXPECT_EQ(pagetext(host.page2.page), "2:640x480/16 pitch 1280 type 120 bits 16");

    drawredtriangle(0xFF000000u);

    ASSERT_EQ(GLIMRA_setwindow(wind(host.page2)), 1);
    FakeWind& page = host.page2;
    ASSERT_NE(page.pixels, nullptr);
    auto px = [&](int x, int y) { return reinterpret_cast<const uint16_t*>(static_cast<char*>(page.pixels) + y * page.rowbytes)[x]; };
    EXPECT_EQ(px(200, 150), 0xF800);   // red in 5-6-5
    EXPECT_EQ(px(10, 10), 0);
    EXPECT_EQ(px(250, 250), 0);
    EXPECT_EQ(GLIMRA_windowlocked(), 1);

    // Compared as a difference, so frames presented before this point don't matter.
    int before = shown.frames;
    GLIMRA_pageflip();
    // The flip itself gives up the lock that GLIMRA_setwindow took; the test makes no unlock call.
    EXPECT_EQ(GLIMRA_windowlocked(), 0);
    EXPECT_EQ(shown.frames, before + 1);
    EXPECT_EQ(shown.centre, 0xF800);
    EXPECT_EQ(shown.corner, 0);

    GLIMRA_restoregraphics();
    EXPECT_EQ(host.state, 0u);
    EXPECT_FALSE(host.window);
}

// With the headless stand-in host the driver presents and counts the
// frames itself.
TEST_F(GlimraSoftware, TheHeadlessStandInHostRunsTheDriver)
{
    GLIMRA_host = GLIMRA_defaulthost();
    GLIMRA_host.addexitfunc = recordexitfunc;   // this test process keeps running
    testing::internal::CaptureStdout();
    ASSERT_EQ(GLIMRA_setdriver("!GlimraSoftwareR"), 1);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(inithal(), 1);
    ASSERT_EQ(GLIMRA_initgraphics(0, 0, 0), 1);
    EXPECT_EQ(GLIMRA_host.graphicsstate(), 1u);
    int w, h, d;
    GLIMRA_host.getdisplaysize(&w, &h, &d);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_EQ(d, 16);

    GLIMRA_STATS before{}, after{};
    // The address of the struct travels as an integer and the driver fills the struct in. Reading
    // it before and after the flip shows one more frame and a changed checksum, whatever the
    // counts were at the start.
    GLIMRA_TABLE.setstate(GLS_STATS, (intptr_t)&before);
    GLIMRA_TABLE.window(2);
    R3DVertex a = vertex(10, 10, 0xFF00FF00), b = vertex(600, 20, 0xFF00FF00), c = vertex(300, 400, 0xFF00FF00);
    GLIMRA_TABLE.drawtri(&a, &b, &c);
    GLIMRA_pageflip();
    GLIMRA_TABLE.setstate(GLS_STATS, (intptr_t)&after);
    EXPECT_EQ(after.frames, before.frames + 1);
    EXPECT_NE(after.checksum, before.checksum);

    GLIMRA_restoregraphics();
    EXPECT_EQ(GLIMRA_host.graphicsstate(), 0u);
    EXPECT_EQ(GLIMRA_host.getmainhwnd(), nullptr);
}

} // namespace
