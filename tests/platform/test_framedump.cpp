#include "platform/display.h"

#include "testutil.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <functional>

namespace {

using namespace plat;

uint32_t be32(const uint8_t* p)
{
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

uint32_t crc(const uint8_t* p, size_t n)
{
    uint32_t c = 0xFFFFFFFF;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k)
            c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return ~c;
}

// Inflates the two kinds of deflate block the writer makes: stored and
// fixed Huffman codes.  False on anything else or on bad data.
bool inflate(const std::vector<uint8_t>& z, size_t pos, std::vector<uint8_t>& out, size_t& end)
{
    size_t bit = pos * 8;
    bool bad = false;
    auto get = [&](int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i, ++bit) {
            if (bit / 8 >= z.size()) {
                bad = true;
                return 0u;
            }
            v |= (uint32_t)((z[bit / 8] >> (bit % 8)) & 1) << i;
        }
        return v;
    };
    auto msb = [&](int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v = v << 1 | get(1);
        return v;
    };
    auto symbol = [&]() -> int {
        uint32_t c = msb(7);
        if (c <= 0x17)
            return 256 + (int)c;
        c = c << 1 | get(1);
        if (c >= 0x30 && c <= 0xBF)
            return (int)c - 0x30;
        if (c >= 0xC0 && c <= 0xC7)
            return 280 + (int)c - 0xC0;
        c = c << 1 | get(1);
        return 144 + (int)c - 0x190;
    };
    static const int lbase[29] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27,
                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const int lextra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    for (bool last = false; !last && !bad;) {
        last = get(1);
        uint32_t type = get(2);
        if (type == 0) {
            bit = (bit + 7) / 8 * 8;
            size_t p = bit / 8;
            if (p + 4 > z.size())
                return false;
            size_t len = z[p] | z[p + 1] << 8;
            if ((len ^ 0xFFFF) != (size_t)(z[p + 2] | z[p + 3] << 8) || p + 4 + len > z.size())
                return false;
            out.insert(out.end(), z.begin() + p + 4, z.begin() + p + 4 + len);
            bit = (p + 4 + len) * 8;
        } else if (type == 1) {
            for (int s; (s = symbol()) != 256 && !bad;) {
                if (s < 256) {
                    out.push_back((uint8_t)s);
                    continue;
                }
                if (s > 285)
                    return false;
                int len = lbase[s - 257] + (int)get(lextra[s - 257]);
                int d = (int)msb(5);
                if (d > 29)
                    return false;
                int dbase = 1, dextra = 0;
                for (int k = 0; k < d; ++k) {   // rebuild the distance table step by step
                    dextra = k < 2 ? 0 : k / 2 - 1;
                    dbase += 1 << dextra;
                }
                dextra = d < 2 ? 0 : d / 2 - 1;
                size_t dist = dbase + get(dextra);
                if (dist > out.size())
                    return false;
                for (int k = 0; k < len; ++k)
                    out.push_back(out[out.size() - dist]);
            }
        } else {
            return false;
        }
    }
    end = (bit + 7) / 8;
    return !bad;
}

// Reads back a PNG the writer made, checking every chunk's CRC, the zlib
// header and Adler-32 sum; returns false when anything is off.
bool readpng(const std::string& data, Frame& out)
{
    const uint8_t* p = (const uint8_t*)data.data();
    size_t n = data.size();
    if (n < 8 || memcmp(p, "\x89PNG\r\n\x1a\n", 8) != 0)
        return false;
    std::vector<uint8_t> idat;
    bool end = false;
    for (size_t pos = 8; pos + 12 <= n && !end;) {
        uint32_t len = be32(p + pos);
        if (len > n - pos - 12)
            return false;
        std::string type((const char*)p + pos + 4, 4);
        if (be32(p + pos + 8 + len) != crc(p + pos + 4, len + 4))
            return false;
        const uint8_t* body = p + pos + 8;
        if (type == "IHDR") {
            if (len != 13 || body[8] != 8 || body[9] != 2)
                return false;
            out.width = (int)be32(body);
            out.height = (int)be32(body + 4);
        } else if (type == "IDAT") {
            idat.insert(idat.end(), body, body + len);
        } else if (type == "IEND") {
            end = true;
        }
        pos += 12 + len;
    }
    if (!end || idat.size() < 6 || idat[0] != 0x78 || (idat[0] * 256 + idat[1]) % 31 != 0)
        return false;
    std::vector<uint8_t> raw;
    size_t i;
    if (!inflate(idat, 2, raw, i))
        return false;
    uint32_t a = 1, b = 0;
    for (uint8_t c : raw)
        a = (a + c) % 65521, b = (b + a) % 65521;
    if (i + 4 != idat.size() || be32(&idat[i]) != (b << 16 | a))
        return false;
    size_t row = (size_t)out.width * 3;
    if (raw.size() != (row + 1) * out.height)
        return false;
    out.rgb.clear();
    for (int y = 0; y < out.height; ++y) {
        if (raw[y * (row + 1)] != 0)
            return false;
        out.rgb.insert(out.rgb.end(), raw.begin() + y * (row + 1) + 1, raw.begin() + (y + 1) * (row + 1));
    }
    return true;
}

TEST(FrameDump, SpecsNameAFolderAndAStep)
{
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
            EXPECT_NE(err.find("KESTO_FRAME_DUMP"), std::string::npos) << c.value;
        }
    }
}

TEST(FrameDump, EveryNthPresentedFrameBecomesAReadablePng)
{
    testutil::TempDir t;
    auto d = display_null();
    d->setframedump({t / "shots", 2});
    ASSERT_NE(d->openwindow(640, 480, true, "Kesto"), 0u);
    ASSERT_EQ(d->setmode(640, 480, 32, true), DISP_OK);
    Surface* p = d->createprimary(1);
    Surface* back = d->backbuffer(p);
    for (int i = 0; i < 5; ++i) {
        void* bits;
        int pitch;
        ASSERT_EQ(d->lock(back, &bits, &pitch), DISP_OK);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                ((uint32_t*)((uint8_t*)bits + y * pitch))[x] = (uint32_t)(x ^ y ^ (i * 40)) << 8 | (uint32_t)y;
        d->unlock(back);
        ASSERT_EQ(d->flip(), DISP_OK);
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
    for (const char* f : {"frame_000002.png", "frame_000004.png"})
        EXPECT_FALSE(testutil::exists(t / "shots/" + f)) << f;
}

TEST(FrameDump, PngsOfFlatAndNoisyPicturesReadBackExactly)
{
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
        f.width = strcmp(c.what, "tiny") == 0 ? 1 : 400;
        f.height = strcmp(c.what, "tiny") == 0 ? 1 : 300;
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
    testutil::writefile(t / "file", "x");
    FrameDumper dump({t / "file", 1});
    Frame f{2, 1, {1, 2, 3, 4, 5, 6}};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(dump.offer(1, f));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("frame_000001.png"), std::string::npos);
    EXPECT_TRUE(dump.failed());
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
    testutil::ScopedEnv v("KESTO_VIDEO", "null");
    {
        testutil::ScopedEnv dump("KESTO_FRAME_DUMP", (t / "f:0").c_str());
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
    auto d = display_create(err);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->name(), "null");
}

#ifdef KESTO_HAVE_SDL
TEST(DisplayCreate, SdlWithoutADisplayFailsCleanlyWhenAskedAndFallsBackOtherwise)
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
        // A display that names no server: the automatic choice tries SDL and falls back.
        testutil::ScopedEnv v("KESTO_VIDEO", nullptr);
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
