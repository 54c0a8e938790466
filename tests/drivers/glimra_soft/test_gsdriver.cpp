// The driver's entries: exports, about, pages and locks, presentation,
// textures and their budget, rectangles, queued triangles, scene checksums.
#include "gsfixture.h"

#include "platform/backend.h"
#include "testutil.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

namespace {

TEST_F(Glimra, ExportsAllEntriesUnderPlainAndDecoratedNames)
{
    // Goes through the GLIMRA_EXPORTS table itself, so a name added there is looked up here too,
    // and the failure text names the one not found.
    for (const char* name : GLIMRA_EXPORTS)
        EXPECT_NE(plat::module_symbol(module, name), nullptr) << name;
    // The game binds the decorated names; the loader strips them.
    EXPECT_EQ(plat::module_symbol(module, "_GLIMRA_drawtri@12"), (void*)api.drawtri);
    // In 32-bit stdcall decoration the number after @ is the size of the arguments in bytes: 12
    // for drawtri's three vertex pointers, 8 for setstate's id and value.
    EXPECT_EQ(plat::module_symbol(module, "_GLIMRA_setstate@8"), (void*)api.setstate);
}

TEST_F(Glimra, AboutGivesVersionAndCapabilityWords)
{
    const GLIMRA_ABOUT* a = api.about();
    ASSERT_NE(a, nullptr);
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(a);
    // The version and the capability pointer are copied out of the raw bytes at offsets 8 and 48,
    // not read through member names, so the test pins the binary layout a caller relies on. A
    // member moved in the struct fails here even though everything still compiles.
    uint32_t version;
    std::memcpy(&version, raw + 8, 4);
    EXPECT_EQ(version, 104u);
    const uint32_t* caps;
    std::memcpy(&caps, raw + 48, sizeof caps);
    ASSERT_NE(caps, nullptr);
    // The capability words are indexed by the texture format number. Comparing the masked word
    // with 1 also fixes the supported flag as bit 0.
    for (int f : {GLIMRA_TEX_INDEX_8, GLIMRA_TEX_ARGB_1555, GLIMRA_TEX_RGB_565, GLIMRA_TEX_ARGB_4444,
                  GLIMRA_TEX_ARGB_8888, GLIMRA_TEX_XRGB_1555})
        EXPECT_EQ(caps[f] & GLIMRA_CAP_SUPPORTED, 1u) << f;
    EXPECT_EQ(caps[GLIMRA_TEX_NA] & GLIMRA_CAP_SUPPORTED, 0u);
    EXPECT_EQ(caps[GLIMRA_TEX_ARGB_1555] & GLIMRA_CAP_NO_ONEBIT_ALPHA, 0u);
}

// Uses the pixel pointer as the identity of a page: windows 2 and 1 must give different pointers,
// a flip must bring the old back page's pointer to window 1, and window 0 has no page to lock, so
// the call returns null.
TEST_F(Glimra, LockRecordDescribesTheSelectedPage)
{
    GLIMRA_LOCK* l = api.lockwindow();
    ASSERT_NE(l, nullptr);
    // The pitch is in bytes: 640 pixels of 2 bytes each make 1280.
    EXPECT_EQ(l->pitch, 1280u);
    EXPECT_EQ(l->format, (uintptr_t)GLIMRA_FMT_565);
    EXPECT_EQ(l->width, 640u);
    EXPECT_EQ(l->height, 480u);
    void* back = l->pixels;
    api.unlockwindow(l);
    api.window(1);
    l = api.lockwindow();
    ASSERT_NE(l, nullptr);
    EXPECT_NE(l->pixels, back);
    api.unlockwindow(l);
    // After a flip the pages swap places.
    api.pageflip();
    l = api.lockwindow();
    EXPECT_EQ(l->pixels, back);
    api.unlockwindow(l);
    api.window(0);
    EXPECT_EQ(api.lockwindow(), nullptr);
}

// The callback is a plain function pointer that gets a flag and no user pointer, so the log has to
// be static. The test clears it before use because it outlives a single run.
struct LockLog {
    static std::vector<int> calls;
    static void lock(int flag) { calls.push_back(flag); }
};
std::vector<int> LockLog::calls;

TEST_F(Glimra, LocksGoThroughTheLibraryLockCallback)
{
    GLIMRA_CALLBACKS cb{};
    cb.cb_lock = LockLog::lock;
    LockLog::calls.clear();
    api.setstate(GLS_CALLBACKS, (intptr_t)&cb);
    GLIMRA_LOCK* l = api.lockwindow();
    api.unlockwindow(l);
    // The callbacks are taken out before cb, a local, goes out of scope. The log must then hold
    // exactly one 1 from the lock and one 0 from the unlock, in that order.
    api.setstate(GLS_CALLBACKS, 0);
    EXPECT_EQ(LockLog::calls, (std::vector<int>{1, 0}));
}

// Counts presentations step by step from the starting value: a flush of the back page adds none,
// the flip adds one, unlocking window 1 adds one, and two idle ticks after one drawing add one
// between them.
TEST_F(Glimra, PageflipAndUnlockingWindowOnePresent)
{
    uint64_t before = stats().frames;
    quad(0, 0, 640, 480, 0xFF102030);
    api.flushwindow();
    EXPECT_EQ(stats().frames, before);   // the back page is not shown by a flush
    api.pageflip();
    GLIMRA_STATS s = stats();
    EXPECT_EQ(s.frames, before + 1);
    // The checksum is that of the page now visible.
    api.window(1);
    std::vector<uint16_t> shown = page();   // unlocking window 1 presents again
    EXPECT_EQ(stats().frames, before + 2);
    uint32_t crc = 0;
    {
        // An independent CRC-32 (reflected polynomial 0xEDB88320, start and end inverted) over the
        // page's pixels, low byte first. It is worked out here so that the driver's checksum is
        // compared with something other than its own code.
        static uint32_t table[256];
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        crc = ~0u;
        for (uint16_t px : shown)
            for (int k = 0; k < 2; ++k)
                crc = table[(crc ^ (px >> (8 * k))) & 255] ^ (crc >> 8);
        crc = ~crc;
    }
    EXPECT_EQ(stats().checksum, crc);
    // The record taken right after the flip must agree as well: nothing was drawn between the flip
    // and reading window 1, so both presentations showed the same pixels.
    EXPECT_EQ(s.checksum, crc);
    // Drawing into window 1 is shown by the next idle tick, once.
    quad(0, 0, 10, 10, 0xFFFFFFFF);
    api.idle();
    api.idle();
    EXPECT_EQ(stats().frames, before + 3);
}

// Stands in for a host that shows the frames itself. The user pointer carries the width back to
// the test, while the count and the first pixel are static; the pixel is copied during the call,
// as the page pointer is not kept.
struct HostLog {
    static int presents;
    static uint16_t first;
    static void present(void* user, const GLIMRA_LOCK* page)
    {
        ++presents;
        *static_cast<int*>(user) = (int)page->width;
        first = static_cast<const uint16_t*>(page->pixels)[0];
    }
};
int HostLog::presents = 0;
uint16_t HostLog::first = 0;

TEST_F(Glimra, AHostPresenterReceivesThePages)
{
    int width = 0;
    GLIMRA_PRESENTER p{HostLog::present, &width};
    api.setstate(GLS_PRESENT, (intptr_t)&p);
    HostLog::presents = 0;
    quad(0, 0, 640, 480, 0xFFFF0000);
    api.pageflip();
    // Removed before p and width, both locals, go out of scope; a later flip would otherwise call
    // through pointers into a dead stack frame.
    api.setstate(GLS_PRESENT, 0);
    EXPECT_EQ(HostLog::presents, 1);
    EXPECT_EQ(width, 640);
    // Full red in 5-6-5 is 31 << 11, which is 0xF800.
    EXPECT_EQ(HostLog::first, 0xF800);
}

TEST_F(Glimra, FrameDumpWritesEveryNthFrameAsPng)
{
    testutil::TempDir dir;
    // The setting is a directory and, after the colon, the interval between dumped frames. It only
    // has to be in the environment while init runs, which is why the ScopedEnv block ends before
    // the flips.
    std::string setting = dir.path + "/frames:2";
    api.restore();
    EXPECT_EQ(api.is(), 0);
    {
        testutil::ScopedEnv env("KESTO_FRAME_DUMP", setting.c_str());
        ASSERT_EQ(api.init(), 1);
    }
    EXPECT_EQ(api.is(), 1);
    api.window(2);
    // The counts are the process's own: this test's are the steps.
    uint64_t start = stats().frames, dumped = stats().dumped;
    // Four flips in a row cover two even frame numbers whatever the starting count was, so the
    // test does not depend on how many frames earlier tests presented.
    for (int i = 0; i < 4; ++i)
        api.pageflip();
    EXPECT_EQ(stats().dumped - dumped, 2u);
    int files = 0;
    for (uint64_t f = start + 1; f <= start + 4; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame%06llu.png", (unsigned long long)f);
        std::string data = testutil::readfile(dir.path + "/frames" + name);
        // An empty result is taken as a frame that was not dumped. The loop tries all four
        // numbers, so a file under an odd number would be found and fail the check below.
        if (data.empty())
            continue;
        ++files;
        EXPECT_EQ(f % 2, 0u);
        EXPECT_EQ(data.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
        // The exact size of a PNG with stored, uncompressed data: 8 signature, 25 header chunk, 12
        // around the data chunk, 12 end chunk. Inside are 2 bytes of zlib header, 480 rows of one
        // filter byte plus 640 x 3, 5 bytes for each stored block and a 4-byte checksum. 922,080
        // row bytes at no more than 65,535 a block need 15 blocks.
        EXPECT_EQ(data.size(), 8 + 25 + 12 + (2 + 480 * 1921 + 5 * 15 + 4) + 12u);
    }
    EXPECT_EQ(files, 2);
    api.restore();
    ASSERT_EQ(api.init(), 1);   // without the setting: no more dumps
}

// Draws each format's texel over a small quad and reads the page back widened to eight bits, so
// expected colours carry 5-6-5 rounding. Green 0x80 becomes 32 in six bits and returns as 32 << 2
// | 32 >> 4 = 0x82. Two-byte texels are listed low byte first: {0x00, 0xF8} is 0xF800, red.
TEST_F(Glimra, TextureFormatsDecode)
{
    api.setstate(GLS_DEPTHTEST, 0);
    api.setstate(GLS_COMBINE, 2);   // texture colour alone
    uint32_t palette[256] = {};
    palette[7] = 0xFF00FF00;
    struct Case {
        int format;
        std::vector<uint8_t> texel;   // one texel, repeated over 2 x 2
        bool drawn;
        uint32_t expect;
    } cases[] = {
        {GLIMRA_TEX_RGB_565, {0x00, 0xF8}, true, 0xFF0000},
        {GLIMRA_TEX_ARGB_1555, {0x1F, 0x80}, true, 0x0000FF},
        {GLIMRA_TEX_ARGB_1555, {0x1F, 0x00}, false, 0},   // alpha 0: not drawn
        {GLIMRA_TEX_ARGB_4444, {0xF0, 0xFF}, true, 0xFFFF00},
        {GLIMRA_TEX_INDEX_8, {7}, true, 0x00FF00},
        {GLIMRA_TEX_INDEX_4, {7}, true, 0x00FF00},
        {GLIMRA_TEX_ARGB_8888, {0x00, 0x80, 0xFF, 0xFF}, true, 0xFF8200},
        {GLIMRA_TEX_RGB_888, {0xFF, 0x00, 0x00}, true, 0x0000FF},
        {GLIMRA_TEX_XRGB_1555, {0xE0, 0x83}, true, 0x00FF00},
        {GLIMRA_TEX_AI_44, {0xFF}, true, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        // Clearing before each case lets a texel that must not be drawn show as 0, instead of the
        // colour left by the case before.
        api.clearwindow();
        int h = api.talloc(2, 2, c.format, 0, 0);
        ASSERT_NE(h, 0) << c.format;
        std::vector<uint8_t> texels;
        for (int i = 0; i < 4; ++i)
            texels.insert(texels.end(), c.texel.begin(), c.texel.end());
        EXPECT_EQ(api.tupdate(h, texels.data(), palette), 1);
        api.settexture(h);
        quad(0, 0, 16, 16, 0xFFFFFFFF);
        EXPECT_EQ(pixel(8, 8), c.drawn ? c.expect : 0u) << "format " << c.format;
    }
    // Modulation by the vertex colour.
    api.setstate(GLS_COMBINE, 0);
    int h = api.talloc(2, 2, GLIMRA_TEX_RGB_565, 0, 0);
    const uint16_t white[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    api.tupdate(h, white, nullptr);
    api.settexture(h);
    quad(0, 0, 16, 16, 0xFF808080);
    // Half grey times white stays 0x80 and then rounds differently by channel: 16 in five bits
    // widens to 0x84, 32 in six bits to 0x82.
    EXPECT_EQ(pixel(8, 8), 0x848284u);
}

// A texel drawn alone lands as its channels widened to eight bits and
// packed to the page would (a 5-bit green's sixth bit repeats its top one),
// and the alpha reference keeps exactly the texels whose alpha reaches it.
TEST_F(Glimra, TexelsDrawnAloneKeepTheirBitsAndTheAlphaReference)
{
    api.setstate(GLS_DEPTHTEST, 0);
    api.setstate(GLS_COMBINE, 2);   // texture colour alone
    // Widens five bits to eight by repeating the top bits: 16 gives 128 | 4 = 132. Packed to six
    // bits for green that is 132 >> 2 = 33, so the low bit is set, while 15 gives 123 and then 30,
    // with it clear. The texels 0x8200 and 0x81E0 below are these two cases.
    auto e5 = [](uint32_t c) { return (c << 3) | (c >> 2); };
    struct Texel {
        int format;
        uint32_t value;   // as the format stores it
        uint32_t argb;    // widened
    };
    std::vector<Texel> texels;
    for (uint16_t v : {0xFFFF, 0x83E0, 0x8200, 0x81E0, 0x8421, 0xFC1F, 0x7C00, 0x03FF}) {
        uint32_t rgb = e5((v >> 10) & 31u) << 16 | e5((v >> 5) & 31u) << 8 | e5(v & 31u);
        // The same stored value is tried in both 16-bit layouts: 0x7C00 has its top bit clear, so
        // it has alpha 0 as ARGB_1555 but is opaque as XRGB_1555, where that bit is ignored.
        texels.push_back({GLIMRA_TEX_ARGB_1555, v, (v & 0x8000 ? 0xFF000000u : 0) | rgb});
        texels.push_back({GLIMRA_TEX_XRGB_1555, v, 0xFF000000u | rgb});
    }
    for (uint32_t v : {0xFFFFFFFFu, 0x80FF8040u, 0x00123456u, 0x7F808080u, 0x01FEFDFCu, 0xFE07F8E7u})
        texels.push_back({GLIMRA_TEX_ARGB_8888, v, v});
    // The references include both ends: 0 keeps even a texel of alpha 0, and 256 is above any
    // 8-bit alpha, so nothing may be drawn. At 128, alpha 0x80 stays and 0x7F goes.
    for (int alpharef : {0, 1, 128, 255, 256})
        for (const Texel& x : texels) {
            api.clearwindow();
            api.setstate(GLS_ALPHAREF, alpharef);
            int h = api.talloc(2, 2, x.format, 0, 0);
            ASSERT_NE(h, 0);
            const uint32_t four32[4] = {x.value, x.value, x.value, x.value};
            const uint16_t four16[4] = {(uint16_t)x.value, (uint16_t)x.value, (uint16_t)x.value, (uint16_t)x.value};
            api.tupdate(h, x.format == GLIMRA_TEX_ARGB_8888 ? (const void*)four32 : (const void*)four16, nullptr);
            api.settexture(h);
            quad(0, 0, 16, 16, 0xFFFFFFFF);
            uint32_t c = x.argb;
            uint16_t expect = (int)(c >> 24) >= alpharef ? gs_pack565((c >> 16) & 255, (c >> 8) & 255, c & 255) : 0;
            EXPECT_EQ(page()[8 * 640 + 8], expect)
                << "format " << x.format << " reference " << alpharef << " texel " << std::hex << x.value;
            api.treset();
        }
}

TEST_F(Glimra, TallocRefusesBadTexturesAndStopsAtTheBudget)
{
    // Refused in turn: a side that is not a power of two, the format number for no texture, a
    // format number outside the table, and a side of 2048. A refusal is the handle 0, which
    // settexture elsewhere takes as no texture.
    EXPECT_EQ(api.talloc(48, 48, GLIMRA_TEX_RGB_565, 0, 0), 0);
    EXPECT_EQ(api.talloc(64, 64, GLIMRA_TEX_NA, 0, 0), 0);
    EXPECT_EQ(api.talloc(64, 64, 99, 0, 0), 0);
    EXPECT_EQ(api.talloc(2048, 2048, GLIMRA_TEX_RGB_565, 0, 0), 0);
    // 80 KB is 81,920 bytes, exactly two textures of 40,960. The second one therefore still fits,
    // and after it even a 2 x 2 texture of 16 bytes must be refused. A limit that was off by one
    // in either direction would fail one of the two checks.
    api.setstate(GLS_TEXBUDGET, 80 * 1024);
    // 128 x 128 at 16 bits with one extra level: 32768 + 8192 bytes.
    int a = api.talloc(128, 128, GLIMRA_TEX_RGB_565, 0, 1);
    EXPECT_NE(a, 0);
    EXPECT_EQ(stats().texused, 40960u);
    EXPECT_NE(api.talloc(128, 128, GLIMRA_TEX_ARGB_4444, 0, 1), 0);
    EXPECT_EQ(api.talloc(2, 2, GLIMRA_TEX_ARGB_8888, 0, 0), 0);   // full
    EXPECT_EQ(api.tupdate(999, nullptr, nullptr), 0);
    api.treset();
    EXPECT_EQ(stats().texused, 0u);
    EXPECT_NE(api.talloc(128, 128, GLIMRA_TEX_RGB_565, 0, 1), 0);
}

TEST_F(Glimra, WriterectAndReadrectCopyClippedRectangles)
{
    std::vector<uint16_t> in(20 * 10);
    // Values start at 1 so that no source pixel looks like an untouched, cleared one.
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = (uint16_t)(i + 1);
    EXPECT_EQ(api.writerect(630, 475, 20, 10, in.data()), 1);   // hangs over two edges
    std::vector<uint16_t> out(20 * 10, 0xAAAA);
    EXPECT_EQ(api.readrect(630, 475, 20, 10, out.data()), 1);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            // Clipping must not change the row length of the caller's buffer. Only 10 columns and
            // 5 rows are on the page (630 + 10 = 640, 475 + 5 = 480), yet row y still starts at y
            // * 20, and the entries outside keep their 0xAAAA.
            size_t i = (size_t)y * 20 + x;
            EXPECT_EQ(out[i], x < 10 && y < 5 ? in[i] : 0xAAAA) << x << "," << y;
        }
    EXPECT_EQ(api.readrect(0, 0, 0, 5, out.data()), 0);
    EXPECT_EQ(api.writerect(0, 0, 5, 5, nullptr), 0);
}

TEST_F(Glimra, VideoModeAndDisplay)
{
    EXPECT_EQ(api.setvideomode(1, 2, 1), 1);
    EXPECT_EQ(api.setvideomode(13, 2, 1), 0);   // only 640 x 480 here
    api.selectdisplay(1);
    EXPECT_EQ(api.sync(1), 1);
    // An id the driver does not know returns 1, not the value given; for GS_STATE_BANDS, used
    // further down, the value set comes back.
    EXPECT_EQ(api.setstate(0x1234, 5), 1);       // unknown ids are kept
}

TEST_F(Glimra, ClearwindowWithColourOrDepthOnly)
{
    api.setstate(GLS_CLEARCOLOUR, 0xFF82D1FD);
    api.clearwindow();
    // 0x82D1FD after a trip through 5-6-5: red 16 widens to 0x84, green 52 to 0xD3 and blue 31 to
    // 0xFF.
    EXPECT_EQ(pixel(5, 5), 0x84D3FFu);
    // Puts 0.1 in the depth buffer over the whole page. The quad at 0.9 below can pass the depth
    // test only if the clear without colour really reset the depth.
    quad(0, 0, 640, 480, 0xFF000000, 0.1f);
    api.setstate(GLS_CLEARCOLOURON, 0);
    api.clearwindow();   // depth only: the black stays, a far quad now draws
    EXPECT_EQ(pixel(5, 5), 0u);
    quad(0, 0, 20, 20, 0xFFFFFFFF, 0.9f);
    EXPECT_EQ(pixel(5, 5), 0xFFFFFFu);
}

// Queued triangles are drawn before anything else sees or changes the page,
// depth or texels.  Each sequence runs with triangles drawn at once and
// queued in bands; everything it reads back must agree.
struct Sequence {
    const char* name;
    // Draws, then appends whatever it reads back to seen; the two runs are compared on that vector
    // alone, so a result not appended is not tested.
    std::function<void(std::vector<uint16_t>& seen)> run;
};

// Texel (0, 0) and the others whose row and column add up to an even number get b, the odd ones a.
// The handle stays allocated until treset.
int checkerTexture(uint32_t a, uint32_t b)
{
    std::vector<uint32_t> texels(16 * 16);
    for (int i = 0; i < 256; ++i)
        texels[(size_t)i] = ((i / 16 + i % 16) & 1) ? a : b;
    int h = Glimra::api.talloc(16, 16, GLIMRA_TEX_ARGB_8888, 0, 0);
    Glimra::api.tupdate(h, texels.data(), nullptr);
    return h;
}

void texturedQuad(float x0, float y0, float x1, float y1, float z)
{
    // Texture coordinates run from 0 to 2, so the texture repeats twice each way, and w is 1 at
    // all four corners, so there is no perspective.
    R3DVertex q[4] = {{x0, y0, z, 1, 0xFFFFFFFF, 0, 0, 0}, {x1, y0, z, 1, 0xFFFFFFFF, 0, 2, 0},
                      {x1, y1, z, 1, 0xFFFFFFFF, 0, 2, 2}, {x0, y1, z, 1, 0xFFFFFFFF, 0, 0, 2}};
    Glimra::api.drawquad(&q[0], &q[1], &q[2], &q[3]);
}

void readback(std::vector<uint16_t>& seen, int x, int y, int w, int h)
{
    std::vector<uint16_t> r((size_t)w * h);
    Glimra::api.readrect(x, y, w, h, r.data());
    seen.insert(seen.end(), r.begin(), r.end());
}

std::vector<Sequence> sequences()
{
    // The lambdas are run after this function has returned. That works because api is a reference
    // to the static Glimra::api; a plain local captured by [&] would be gone by then.
    GsApi& api = Glimra::api;
    return {
        {"read back", [&](std::vector<uint16_t>& seen) {
             Glimra::quad(10, 10, 300, 200, 0xFF00FF00);
             readback(seen, 0, 0, 320, 240);
         }},
        {"locked page", [&](std::vector<uint16_t>& seen) {
             Glimra::quad(10, 10, 300, 200, 0xFFFF0000);
             std::vector<uint16_t> p = Glimra::page();
             seen.insert(seen.end(), p.begin(), p.end());
         }},
        {"line and point over triangles", [&](std::vector<uint16_t>& seen) {
             Glimra::quad(0, 0, 200, 200, 0xFF0000FF);
             R3DVertex l[2] = {Glimra::vtx(0, 100, 0xFFFFFF00, 0.9f), Glimra::vtx(200, 100, 0xFFFFFF00, 0.9f)};
             // With the depth test off, drawing order alone decides what is seen: the line must
             // lie over the blue quad and the last quad over the line. A queue emptied too late
             // would bury the line.
             api.setstate(GLS_DEPTHTEST, 0);
             api.drawline(&l[0], &l[1]);
             api.drawpoint(&l[1]);
             Glimra::quad(50, 50, 60, 150, 0xFFFF00FF);
             readback(seen, 0, 0, 220, 220);
         }},
        {"texels replaced after use", [&](std::vector<uint16_t>& seen) {
             int h = checkerTexture(0xFFE0E0E0, 0xFF2060A0);
             api.settexture(h);
             texturedQuad(0, 0, 100, 100, 0.5f);
             std::vector<uint32_t> red(256, 0xFFFF0000);
             // The first quad may still be queued here, and it must be drawn with the checker it
             // was given, not with the red texels that replace it under the same handle.
             api.tupdate(h, red.data(), nullptr);
             texturedQuad(100, 0, 200, 100, 0.5f);
             readback(seen, 0, 0, 200, 100);
         }},
        {"textures reset and made after use", [&](std::vector<uint16_t>& seen) {
             api.settexture(checkerTexture(0xFFE0E0E0, 0xFF2060A0));
             texturedQuad(0, 0, 100, 100, 0.5f);
             // The first quad may be waiting with a reference to its texture while 40 more are
             // made, so growing the table must not leave that reference pointing at moved storage.
             for (int i = 0; i < 40; ++i)   // the table grows
                 checkerTexture(0xFF000000u | (uint32_t)i, 0xFFFFFFFF);
             api.settexture(checkerTexture(0xFF102030, 0xFF405060));
             texturedQuad(50, 50, 150, 150, 0.4f);
             api.treset();
             readback(seen, 0, 0, 160, 160);
         }},
        {"cleared and written after triangles", [&](std::vector<uint16_t>& seen) {
             Glimra::quad(0, 0, 100, 100, 0xFF00FF00, 0.2f);
             api.setstate(GLS_CLEARCOLOURON, 0);
             api.clearwindow();   // depth only: a far quad now covers the green
             Glimra::quad(20, 20, 80, 80, 0xFFFF0000, 0.9f);
             std::vector<uint16_t> block(10 * 10, 0x1234);
             Glimra::quad(0, 0, 30, 30, 0xFF0000FF, 0.1f);
             // The block covers 25 to 34 both ways, over the blue quad's corner, and the white
             // quad starts at 30. Their overlaps show whether the block was written after the one
             // and before the other.
             api.writerect(25, 25, 10, 10, block.data());
             Glimra::quad(30, 30, 40, 40, 0xFFFFFFFF, 0.1f);
             readback(seen, 0, 0, 100, 100);
         }},
        {"drawn while locked", [&](std::vector<uint16_t>& seen) {
             Glimra::quad(0, 0, 100, 100, 0xFF00FF00);
             GLIMRA_LOCK* l = api.lockwindow();
             // The pitch is in bytes, so it is halved to index 16-bit pixels.
             static_cast<uint16_t*>(l->pixels)[5 * (l->pitch / 2) + 5] = 0x4321;
             Glimra::quad(0, 0, 10, 10, 0xFFFF0000, 0.1f);   // the host's pixel is under it
             // No driver call comes between the quad and this write, so while the page is locked a
             // quad must be on it by the time the call returns. Drawn later, at the unlock, it
             // would cover this pixel.
             static_cast<uint16_t*>(l->pixels)[6 * (l->pitch / 2) + 6] = 0x1234;   // ... and this one on top
             api.unlockwindow(l);
             readback(seen, 0, 0, 20, 20);
         }},
        {"presented frames", [&](std::vector<uint16_t>& seen) {
             Glimra::quad(0, 0, 320, 240, 0xFF00FF00);
             api.pageflip();
             Glimra::quad(320, 240, 640, 480, 0xFFFF0000);
             api.window(1);
             Glimra::quad(100, 100, 200, 200, 0xFF0000FF);
             api.flushwindow();
             GLIMRA_STATS st = Glimra::stats();
             // The checksum stands for the presented page; it is split into halves because seen
             // holds 16-bit values.
             seen.push_back((uint16_t)st.checksum), seen.push_back((uint16_t)(st.checksum >> 16));
             Glimra::quad(0, 0, 50, 50, 0xFFFFFFFF, 0.1f);
             api.idle();
             st = Glimra::stats();
             seen.push_back((uint16_t)st.checksum), seen.push_back((uint16_t)(st.checksum >> 16));
             api.window(2);
         }},
    };
}

TEST_F(Glimra, QueuedTrianglesAreDrawnBeforeThePageIsUsed)
{
    for (const Sequence& s : sequences()) {
        std::vector<uint16_t> seen[2];
        for (int queued = 0; queued < 2; ++queued) {
            // Both runs start from a fresh set-up, so that only the queueing differs between them
            // and nothing drawn or set by the previous sequence leaks in.
            SetUp();
            ASSERT_EQ(api.setstate(GS_STATE_BANDS, queued ? 32 : 0), queued ? 32 : 0);
            s.run(seen[queued]);
        }
        EXPECT_TRUE(seen[0] == seen[1]) << s.name;
        // Two blank pages would also agree, so at least one value read must be nonzero.
        EXPECT_GT(std::count_if(seen[0].begin(), seen[0].end(), [](uint16_t v) { return v != 0; }), 0) << s.name;
    }
    api.setstate(GS_STATE_BANDS, 0);
}

TEST_F(Glimra, RestoreWithTrianglesQueuedDrawsThemBeforeFreeingThePages)
{
    api.setstate(GS_STATE_BANDS, 32);
    api.settexture(checkerTexture(0xFFE0E0E0, 0xFF2060A0));
    texturedQuad(0, 0, 300, 300, 0.5f);
    api.restore();   // pages freed with triangles queued on them
    ASSERT_EQ(api.init(), 1);
    api.window(2);
    // Nothing is read back from the freed pages; what counts is that restore and init get through
    // with triangles still waiting, and that the driver takes settings again afterwards.
    EXPECT_EQ(api.setstate(GS_STATE_BANDS, 0), 0);
}

// A small scene: a clear, a textured perspective quad, a Gouraud triangle
// blended over it, a line and a point.  Its checksum pins the output.
uint32_t scene(GsApi& api, int variant)
{
    api.setstate(GLS_CLEARCOLOUR, 0xFF203040);
    api.clearwindow();
    std::vector<uint32_t> checker(16 * 16);
    for (int i = 0; i < 256; ++i)
        checker[i] = ((i / 16 + i % 16) & 1) ? 0xFFE0E0E0 : 0xFF2060A0;
    int h = api.talloc(16, 16, GLIMRA_TEX_ARGB_8888, 0, 0);
    api.tupdate(h, checker.data(), nullptr);
    api.settexture(h);
    // A wall seen at an angle: its left edge is 320 pixels high and its right edge 80, in the same
    // 4 to 1 ratio as w, 0.8 to 0.2. Texture steps are thus uneven along the rows, and perspective
    // errors change the checksum.
    R3DVertex q[4] = {
        {100, 80, 0.2f, 0.8f, 0xFFFFFFFF, 0, 0, 0},
        {540, 200, 0.8f, 0.2f, 0xFFFFFFFF, 0, 1, 0},
        {540, 280, 0.8f, 0.2f, 0xFFFFFFFF, 0, 1, 1},
        {100, 400, 0.2f, 0.8f, 0xFFFFFFFF, 0, 0, 1},
    };
    api.drawquad(&q[0], &q[1], &q[2], &q[3]);
    api.settexture(0);
    // Each variant adds to the one before, so the first checksum that fails tells which part
    // changed: the textured quad, the blended triangle, or the line and point.
    if (variant >= 1) {
        api.setstate(GLS_BLEND, 2);
        R3DVertex t[3] = {{320, 40, 0.1f, 0.9f, 0x80FF0000, 0, 0, 0},
                          {600, 440, 0.1f, 0.9f, 0x8000FF00, 0, 0, 0},
                          {40, 440, 0.1f, 0.9f, 0x800000FF, 0, 0, 0}};
        api.drawtri(&t[0], &t[1], &t[2]);
        api.setstate(GLS_BLEND, 0);
    }
    if (variant >= 2) {
        R3DVertex l[2] = {{0, 0, 0, 1, 0xFFFFFF00, 0, 0, 0}, {639, 479, 0, 1, 0xFF00FFFF, 0, 0, 0}};
        api.setstate(GLS_DEPTHTEST, 0);
        api.drawline(&l[0], &l[1]);
        api.drawpoint(&l[1]);
    }
    api.pageflip();
    GLIMRA_STATS s{};
    // This state works as a query: the value passed is the address of a record, which the driver
    // fills in. Asked for after the flip, it holds the checksum of the page just shown.
    api.setstate(GLS_STATS, (intptr_t)&s);
    return s.checksum;
}

TEST_F(Glimra, SceneChecksums)
{
    const uint32_t expect[] = {0x596479a4, 0xf38f9c4a, 0xc1cc7173};
    for (int v = 0; v < 3; ++v) {
        SetUp();
        uint32_t got = scene(api, v);
        EXPECT_EQ(got, expect[v]) << "scene " << v << ": 0x" << std::hex << got;
        SetUp();
        // Run again from a fresh set-up to tell apart two failures: output that changed but is
        // steady fails only the check above, output that varies from run to run fails here.
        EXPECT_EQ(scene(api, v), got) << "not repeatable";
    }
}

// With the null state every call is taken and counted but nothing reaches
// the pages or the depth buffer, and turning it off draws as before.
TEST_F(Glimra, TheNullStateTakesEveryCallAndDrawsNothing)
{
    // The driver counts from the last flip: one here leaves out what the
    // tests before this one drew.
    api.pageflip();
    api.window(1);
    std::vector<uint16_t> front = page();
    api.window(2);
    std::vector<uint16_t> back = page();
    ASSERT_EQ(api.setstate(GS_STATE_NULLRASTER, 1), 1);
    scene(api, 2);   // a clear, quads, a blended triangle, a line, a point and a flip
    // The quad counts as two triangles and the blended one as the third; the line and the point
    // are not counted.
    EXPECT_EQ(counters().lasttriangles, 3u);
    EXPECT_EQ(counters().lastpixels, 0u);
    // The flip inside scene swapped the pages, so the comparisons are crossed: window 2 now holds
    // what was in front before, and window 1 what was at the back.
    EXPECT_TRUE(page() == front) << "the back page was drawn";
    api.window(1);
    EXPECT_TRUE(page() == back) << "the visible page was drawn";
    api.window(2);
    EXPECT_EQ(api.setstate(GS_STATE_NULLRASTER, 0), 0);
    // No depth was written: a far quad where the scene's quad stood shows.
    quad(300, 200, 340, 260, 0xFFFFFFFF, 0.99f);
    EXPECT_EQ(pixel(320, 230), 0xFFFFFFu);
    SetUp();
    EXPECT_EQ(scene(api, 2), 0xc1cc7173u);
}

// KESTO_DRAW=off, read as the driver starts, leaves the drawing out only
// where no frame can be seen: a null display and no frame dump.
TEST_F(Glimra, DrawingIsLeftOutOnlyWhereNoFrameIsSeen)
{
    testutil::TempDir dir;
    const std::string frames = dir.path + "/frames";
    struct Case {
        const char* draw;
        const char* video;
        const char* dump;
        bool drawn;
    };
    // Only the exact word off together with a null display and no dump directory leaves the
    // drawing out; 0 and an unset variable both draw. A null pointer here stands for a variable
    // that is not set.
    std::vector<Case> cases = {
        {"off", "null", nullptr, false},
        {"off", "null", frames.c_str(), true},
        {"on", "null", nullptr, true},
        {"0", "null", nullptr, true},
        {nullptr, "null", nullptr, true},
    };
    if (plat::sdlbuiltin())   // a window shows every frame
        cases.push_back({"off", "sdl", nullptr, true});
    for (const Case& c : cases) {
        api.restore();
        {
            testutil::ScopedEnv draw("KESTO_DRAW", c.draw), video("KESTO_VIDEO", c.video);
            testutil::ScopedEnv dump("KESTO_FRAME_DUMP", c.dump);
            ASSERT_EQ(api.init(), 1);
        }
        api.window(2);
        api.setstate(GLS_CLEARCOLOUR, 0x0000FF);
        api.clearwindow();
        quad(300, 200, 340, 260, 0xFFFFFFFF);
        const uint32_t centre = pixel(320, 230), corner = pixel(10, 10);
        std::vector<uint16_t> lines = page();
        const uint64_t shown = stats().frames;
        api.pageflip();
        // Leaving out the drawing must not stop the frame count, since callers may pace themselves
        // or wait by it.
        EXPECT_EQ(stats().frames, shown + 1) << "every frame is still presented";
        std::string what = std::string(c.draw ? c.draw : "unset") + " " + c.video + (c.dump ? " dump" : "");
        if (c.drawn) {
            EXPECT_EQ(centre, 0xFFFFFFu) << what;
            EXPECT_EQ(corner, 0x0000FFu) << what;
        } else {
            // The whole page must be zero, which shows that the blue clear was left out as well as
            // the quad.
            EXPECT_TRUE(std::all_of(lines.begin(), lines.end(), [](uint16_t p) { return p == 0; })) << what;
        }
        api.setstate(GS_STATE_NULLRASTER, 0);
    }
    // Starts the driver again outside the ScopedEnv blocks, so that the last case's settings do
    // not stay in force for the tests that follow.
    api.restore();
    ASSERT_EQ(api.init(), 1);
}

// Triangles are counted as handed over; pixels are those of the covered
// rows inside the clip rectangle, before the depth test, while counting is
// on; a flip keeps them as the last frame's and starts again.
TEST_F(Glimra, FrameCountersCountTrianglesAndCoveredPixels)
{
    struct Case {
        const char* name;
        int bands, countpixels, nullraster;
        std::function<void()> draw;
        uint64_t triangles, pixels;
    };
    auto strip = [] {
        R3DVertex v[4] = {vtx(20, 20), vtx(30, 20), vtx(20, 30), vtx(30, 30)};
        api.drawtristrip(4, v);
    };
    const Case cases[] = {
        {"a 10 x 10 quad", 0, 1, 0, [] { quad(0, 0, 10, 10, 0xFFFFFFFF); }, 2, 100},
        {"queued for bands", 32, 1, 0, [] { quad(0, 0, 10, 10, 0xFFFFFFFF); }, 2, 100},
        {"hidden behind another", 0, 1, 0,
         [] {
             quad(0, 0, 10, 10, 0xFFFFFFFF, 0.2f);
             quad(0, 0, 10, 10, 0xFFFFFFFF, 0.8f);
         },
         4, 200},
        {"half outside the clip", 0, 1, 0, [] { quad(630, 0, 650, 10, 0xFFFFFFFF); }, 2, 100},
        {"a strip, and a list with an empty triangle", 0, 1, 0,
         [strip] {
             strip();
             R3DVertex v[3] = {vtx(0, 0), vtx(8, 0), vtx(0, 8)};
             // The second triangle uses vertex 0 twice and covers nothing, but it is still
             // counted: two from the strip and two from the list make 4. The first covers 7 + 6 +
             // ... + 1 = 28 pixels.
             const uint16_t idx[6] = {0, 1, 2, 0, 0, 1};
             api.drawpointmesh(2, v, idx);
         },
         4, 100 + 28},   // the long edge is a right edge: x + y <= 6
        {"pixels not counted", 0, 0, 0, [] { quad(0, 0, 10, 10, 0xFFFFFFFF); }, 2, 0},
        {"the null state", 0, 1, 1, [] { quad(0, 0, 10, 10, 0xFFFFFFFF); }, 2, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        api.pageflip();   // a frame boundary: what SetUp drew is not counted
        api.setstate(GS_STATE_BANDS, c.bands);
        EXPECT_EQ(api.setstate(GS_STATE_COUNTPIXELS, c.countpixels), c.countpixels);
        api.setstate(GS_STATE_NULLRASTER, c.nullraster);
        c.draw();
        // Read before the flip, so in the banded case the queued quad's 100 pixels must already be
        // included when the counters are fetched.
        GsCounters now = counters();
        EXPECT_EQ(now.triangles, c.triangles) << c.name;
        EXPECT_EQ(now.pixels, c.pixels) << c.name;
        api.pageflip();
        GsCounters after = counters();
        EXPECT_EQ(after.lasttriangles, c.triangles) << c.name;
        EXPECT_EQ(after.lastpixels, c.pixels) << c.name;
        EXPECT_EQ(after.triangles, 0u) << c.name;
        EXPECT_EQ(after.pixels, 0u) << c.name;
    }
    SetUp();
}

} // namespace

namespace {

// The library runs idle from whichever thread serves its system tasks.
TEST_F(Glimra, IdleFromAnotherThreadWhileDrawing)
{
    // Window 1 is the visible page, and drawing into it is presented by idle, so the ticker thread
    // has real work that overlaps with the drawing.
    api.window(1);
    uint64_t before = stats().frames;
    std::atomic<bool> stop{false};
    std::thread ticker([&] {
        while (!stop.load())
            api.idle();
    });
    for (int i = 0; i < 200; ++i)
        quad((float)i, 10, (float)i + 40, 50, 0xFF00FF00 + (uint32_t)i);
    stop = true;
    ticker.join();
    // The ticker may have stopped before the last quads were drawn; this tick shows what is left,
    // so a new frame is certain even if the thread hardly ran.
    api.idle();
    EXPECT_GT(stats().frames, before);   // the drawing in window 1 was shown
    // The quad moves right by one pixel a step and is 40 wide, so column 230 is covered only from
    // step 191 on; a nonzero pixel there shows that the last drawing was not lost.
    EXPECT_NE(pixel(230, 30), 0u);
}

} // namespace
