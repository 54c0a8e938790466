// The texture manager against a recording driver of chosen capabilities.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <vector>

#include "texfixture.h"

namespace {

using namespace textest;

// Standard output into the death test's captured standard error.
void toStderr()
{
    fflush(stdout);
    dup2(2, 1);
}

struct DTexTest : TexFixture {
    void only(std::initializer_list<int> formats)
    {
        for (uint32_t& c : recorder.caps)
            c = 0;
        for (int f : formats)
            recorder.caps[f] = GLIMRA_CAP_SUPPORTED;
    }
};

TEST_F(DTexTest, OnlySquarePowerOfTwoTexturesAreMade)
{
    EXPECT_EQ(DTEX_create(64, 32, TEXTURE_ARGB_8888, 0, 0, "a"), nullptr);
    EXPECT_EQ(DTEX_create(48, 48, TEXTURE_ARGB_8888, 0, 0, "a"), nullptr);
    EXPECT_EQ(DTEX_create(0, 0, TEXTURE_ARGB_8888, 0, 0, "a"), nullptr);
    EXPECT_EQ(DTEX_textureCount(), 0);
    DTexture* t = DTEX_create(64, 64, TEXTURE_ARGB_8888, 0, 0, "longname1");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(memcmp(t->name, "longname", 8), 0);
    DTexInfo info;
    ASSERT_EQ(DTEX_getInfo(t, &info), 1);
    EXPECT_EQ(info.texels, reinterpret_cast<uint8_t*>(info.shape) + 16);
    EXPECT_EQ((uintptr_t)info.shape % 8, 0u);
    EXPECT_EQ(info.shape->width, 64);
    EXPECT_EQ(info.format, TEXTURE_ARGB_4444);   // 8-8-8-8 data prefers 4-4-4-4
    EXPECT_EQ(info.shape->type, 0x6D);
    EXPECT_EQ(DTEX_getInfo(nullptr, &info), 0);
}

TEST_F(DTexTest, FormatChoiceFollowsThePreferenceLists)
{
    struct Case {
        std::initializer_list<int> supported;
        int cls;
        int format;
    } cases[] = {
        {{4, 2}, TEXTURE_INDEX_8, TEXTURE_RGB_565},           // 16-bit first after start-up
        {{3, 7}, TEXTURE_RGB_565, TEXTURE_ARGB_1555},
        {{6}, TEXTURE_ARGB_8888, TEXTURE_ARGB_8888},
        {{}, TEXTURE_ARGB_8888, TEXTURE_NA},
        {{1, 2, 3, 4, 5, 6, 7, 8}, 9, TEXTURE_NA},            // no list
        {{1, 2, 3, 4, 5, 6, 7, 8}, 11, TEXTURE_NA},
        {{8, 7}, TEXTURE_ALPHAINTENSITY_44, TEXTURE_ALPHAINTENSITY_44},
    };
    for (const Case& c : cases) {
        only(c.supported);
        EXPECT_EQ(DTEX_chooseFormat(c.cls), c.format) << "class " << c.cls;
    }
    only({2, 4});
    DTEX_setPreferIndexed(1);
    EXPECT_EQ(DTEX_chooseFormat(TEXTURE_INDEX_8), TEXTURE_INDEX_8);
    DTEX_setPreferIndexed(0);
    EXPECT_EQ(DTEX_chooseFormat(TEXTURE_INDEX_8), TEXTURE_RGB_565);
    // One-bit alpha passes over a format marked unfit for it.
    only({3, 7});
    recorder.caps[3] |= GLIMRA_CAP_NO_ONEBIT_ALPHA;
    EXPECT_EQ(DTEX_chooseFormat(TEXTURE_ARGB_1555), TEXTURE_ARGB_4444);
    EXPECT_EQ(DTEX_chooseFormat(TEXTURE_ALPHAINTENSITY_44), TEXTURE_ARGB_4444);
}

TEST_F(DTexTest, TexturesShareTypesByWidthFormatAndLevels)
{
    only({4});
    DTexture* a = DTEX_create(32, 32, TEXTURE_RGB_565, 0, 0, "a");
    DTexture* b = DTEX_create(32, 32, TEXTURE_RGB_565, 0, 0, "b");
    DTexture* c = DTEX_create(64, 64, TEXTURE_RGB_565, 0, 0, "c");
    DTexture* d = DTEX_create(32, 32, TEXTURE_RGB_565, 0, 1, "d");
    EXPECT_EQ(a->type, b->type);
    EXPECT_NE(a->type, c->type);
    EXPECT_NE(a->type, d->type);
    EXPECT_EQ(DTEX_typeCount(), 3);
    EXPECT_EQ(a->serial, 0);
    EXPECT_EQ(b->serial, 1);
    EXPECT_EQ(DTEX_type(a->type).all, b);   // newest first
    DTexture* big = DTEX_create(256, 256, TEXTURE_RGB_565, 0, 1, "big");
    EXPECT_EQ(DTEX_type(big->type).byteSize, 163840);
    EXPECT_EQ(pixld32(&big->shape->position) >> 28, 1u);
}

TEST_F(DTexTest, ASeventeenthTypeEndsTheProgram)
{
    EXPECT_EXIT(
        {
            toStderr();   // the message goes to standard output
            for (int i = 0; i < 17; ++i)
                DTEX_create(1 << (i % 9), 1 << (i % 9), TEXTURE_ARGB_8888, 0, i / 9, "t");
        },
        ::testing::ExitedWithCode(255),
        "^\\[DTEXTURE\\] dtexture Error too many different texture types used\n Try using more textures of the "
        "same width/mipmap levels/ pixel format\n$");
}

TEST_F(DTexTest, PoolFailuresNameTheirCause)
{
    ASSERT_EQ(DTEX_createPool(4096), 1);
    EXPECT_EXIT(
        {
            toStderr();
            DTEX_create(64, 64, TEXTURE_ARGB_8888, 0, 0, "big");
        },
        ::testing::ExitedWithCode(255), "^\\[DTEXTURE\\] dtexture Error a texture does not fit in the texture pool\n$");
    only({});
    EXPECT_EXIT(
        {
            toStderr();
            for (int i = 0; i < 100; ++i)
                DTEX_create(1, 1, TEXTURE_ARGB_8888, 0, 0, "tiny");
        },
        ::testing::ExitedWithCode(255), "^\\[DTEXTURE\\] dtexture Error the texture pool is full of texture records\n$");
    EXPECT_EQ(DTEX_createPool(0), 0);
}

TEST_F(DTexTest, ConversionTable)
{
    struct Case {
        int from;
        int to;            // the only format the driver has
        int cls;           // the class asked for
        uint32_t source;   // the first source texel (32, 16 or 8 bits)
        uint32_t expect;   // the first texel written
    } cases[] = {
        {TEXTURE_ARGB_8888, TEXTURE_RGB_565, 4, 0x80FF8040, 0xFC08},
        {TEXTURE_RGB_888, TEXTURE_RGB_565, 4, 0x00123456, 0x11AA},
        {TEXTURE_ARGB_8888, TEXTURE_ARGB_1555, 3, 0x80FF8040, 0xFE08},
        {TEXTURE_ARGB_8888, TEXTURE_ARGB_1555, 3, 0x7FFF8040, 0x7E08},
        {TEXTURE_ARGB_8888, TEXTURE_ARGB_4444, 7, 0x80FF8040, 0x8F84},
        {TEXTURE_RGB_565, TEXTURE_XRGB_1555, 4, 0xFC08, 0xFE08},
        {TEXTURE_XRGB_1555, TEXTURE_RGB_565, 4, 0xFE08, 0xFC08},
        {TEXTURE_INDEX_8, TEXTURE_RGB_565, 4, 0x80, 0x8410},        // no palette: grey
        {TEXTURE_INDEX_8, TEXTURE_XRGB_1555, 4, 0x80, 0xC210},
        {TEXTURE_ARGB_1555, TEXTURE_ARGB_4444, 7, 0xFE08, 0xFF84},
        {TEXTURE_ARGB_1555, TEXTURE_ARGB_4444, 7, 0x7E08, 0x0F84},
        {TEXTURE_ALPHAINTENSITY_44, TEXTURE_ARGB_4444, 7, 0x9A, 0x9AAA},
        {TEXTURE_RGB_565, TEXTURE_RGB_565, 4, 0x1234, 0x1234},      // same format: copied
    };
    for (const Case& c : cases) {
        DTEX_reset();
        only({c.to});
        DTexture* t = DTEX_create(2, 2, c.from, c.cls, 0, "conv");
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(DTEX_getFormat(t), c.to) << c.from << " -> class " << c.cls;
        uint8_t src[16] = {};
        memcpy(src, &c.source, 4);
        DTEX_update(t, src, nullptr);
        uint16_t first;
        memcpy(&first, t->texels, 2);
        EXPECT_EQ(first, c.expect) << std::hex << c.from << " -> " << c.to << ": " << first;
        EXPECT_EQ(t->changed, 1);
    }
    // A palette gives the colours of indexed data.
    DTEX_reset();
    only({4});
    DTexture* t = DTEX_create(2, 2, TEXTURE_INDEX_8, 4, 0, "pal");
    uint32_t palette[256] = {};
    palette[3] = 0xFF00FF00;
    const uint8_t idx[4] = {3, 3, 3, 3};
    DTEX_update(t, idx, palette);
    uint16_t first;
    memcpy(&first, t->texels, 2);
    EXPECT_EQ(first, 0x07E0);
}

TEST_F(DTexTest, APairWithoutAConversionWritesNothing)
{
    only({TEXTURE_RGB_888});
    DTexture* t = DTEX_create(2, 2, TEXTURE_ARGB_8888, 5, 0, "none");
    ASSERT_EQ(DTEX_getFormat(t), TEXTURE_RGB_888);
    memset(t->texels, 0x5A, 12);
    const uint32_t src[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    DTEX_update(t, src, nullptr);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(t->texels[i], 0x5A);
}

TEST_F(DTexTest, PalettesGoOnlyIntoTexturesThatHaveOne)
{
    only({TEXTURE_INDEX_8});
    DTEX_setPreferIndexed(1);
    uint32_t palette[256];
    for (uint32_t i = 0; i < 256; ++i)
        palette[i] = 0xFF000000u | i;
    DTexture* t = DTEX_create(4, 4, TEXTURE_INDEX_8, 0, 0, "idx");
    ASSERT_NE(t->palette, nullptr);
    DTEX_update(t, std::vector<uint8_t>(16, 7).data(), palette);
    EXPECT_EQ(t->palette[200], 0xFF0000C8u);

    // A pool with no room left for the palette: the texture has none, and
    // an update with a palette leaves it so.
    ASSERT_EQ(DTEX_createPool(4096), 1);
    // Each: a record of the top, 1024 + 27 bytes of texels and 1024 of
    // palette from the bottom; the second's palette no longer fits.
    DTEX_create(32, 32, TEXTURE_INDEX_8, 0, 0, "fill");
    DTexture* last = DTEX_create(32, 32, TEXTURE_INDEX_8, 0, 0, "last");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->palette, nullptr);
    DTEX_update(last, std::vector<uint8_t>(1024, 1).data(), palette);
    EXPECT_EQ(last->texels[0], 1);
}

TEST_F(DTexTest, UploadSharesTheDriverAmongTheTypesNewestFirst)
{
    only({4});
    recorder.handles = 3;
    DTexture* a1 = DTEX_create(32, 32, TEXTURE_RGB_565, 0, 0, "a1");
    DTexture* a2 = DTEX_create(32, 32, TEXTURE_RGB_565, 0, 0, "a2");
    DTexture* a3 = DTEX_create(32, 32, TEXTURE_RGB_565, 0, 0, "a3");
    DTexture* b1 = DTEX_create(64, 64, TEXTURE_RGB_565, 0, 0, "b1");
    recorder.log.clear();
    DTEX_uploadAll();
    EXPECT_EQ(DTEX_isLive(), 1);
    // Round one: a3 (newest of type 0) and b1; round two: a2; then talloc fails.
    EXPECT_EQ(a3->handle, 1);
    EXPECT_EQ(b1->handle, 2);
    EXPECT_EQ(a2->handle, 3);
    EXPECT_EQ(a1->handle, 0);
    EXPECT_EQ(recorder.calls("talloc"), 4);
    EXPECT_TRUE(recorder.has("talloc 32x32 4 0 0"));

    // a1 takes over the least recently used texture of its type (a3) and is
    // loaded into it; selecting a3 again takes one back and reloads it.
    recorder.log.clear();
    DTEX_select(a1);
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"settexture 0", "tupdate 1", "settexture 1"}));
    EXPECT_EQ(a3->handle, 0);
    recorder.log.clear();
    DTEX_select(a1);
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"settexture 1"}));
    recorder.log.clear();
    DTEX_select(a3);
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"settexture 0", "tupdate 3", "settexture 3"}));
    EXPECT_EQ(a2->handle, 0);

    // Live updates reach the driver at once; refresh of a resident texture
    // only reloads it.
    recorder.log.clear();
    DTEX_update(a3, nullptr, nullptr);
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"tupdate 3"}));
    recorder.log.clear();
    DTEX_markChanged(a2);   // not resident: takes a1's handle without selecting
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"tupdate 1"}));
    EXPECT_EQ(a1->handle, 0);
}

TEST_F(DTexTest, ATypeWithoutDriverTexturesAsksForOneWhenSelected)
{
    only({4});
    recorder.handles = 1;
    DTexture* a = DTEX_create(32, 32, TEXTURE_RGB_565, 0, 0, "a");
    DTexture* b = DTEX_create(64, 64, TEXTURE_RGB_565, 0, 0, "b");
    DTEX_uploadAll();
    ASSERT_EQ(a->handle, 1);
    ASSERT_EQ(b->handle, 0);
    // The driver has room again: b gets a texture of its own.
    recorder.handles = 1;
    recorder.log.clear();
    DTEX_select(b);
    EXPECT_EQ(recorder.log,
              (std::vector<std::string>{"talloc 64x64 4 0 0", "settexture 0", "tupdate 2", "settexture 2"}));
    // With none left, a new type's texture selects no texture.
    DTexture* c = DTEX_create(128, 128, TEXTURE_RGB_565, 0, 0, "c");
    recorder.log.clear();
    DTEX_select(c);
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"talloc 128x128 4 0 0", "settexture 0"}));
    EXPECT_EQ(c->handle, 0);
    DTEX_select(nullptr);
    EXPECT_EQ(recorder.texture, 0);
}

TEST_F(DTexTest, ResetFreesTheDriverTexturesAndThePool)
{
    DTEX_create(32, 32, TEXTURE_ARGB_8888, 0, 0, "a");
    DTEX_uploadAll();
    recorder.log.clear();
    DTEX_reset();
    EXPECT_EQ(recorder.log, std::vector<std::string>{"treset"});
    EXPECT_EQ(DTEX_textureCount(), 0);
    EXPECT_EQ(DTEX_typeCount(), 0);
    EXPECT_EQ(DTEX_isLive(), 0);
    // A new pool comes with the next texture.
    EXPECT_NE(DTEX_create(32, 32, TEXTURE_ARGB_8888, 0, 0, "b"), nullptr);
}

// Clearing forgets every texture as a reset does but keeps the pool: the
// next set starts at the same addresses, on zeroed texels and records.
TEST_F(DTexTest, ClearForgetsTheTexturesAndKeepsAZeroedPool)
{
    DTexture* first = DTEX_create(32, 32, TEXTURE_ARGB_8888, 0, 0, "a");
    ASSERT_NE(first, nullptr);
    uint8_t* texels = first->texels;
    std::vector<uint32_t> white(32 * 32, 0xFFFFFFFFu);
    DTEX_update(first, white.data(), nullptr);
    DTEX_uploadAll();
    recorder.log.clear();
    DTEX_clear();
    EXPECT_EQ(recorder.log, std::vector<std::string>{"treset"});
    EXPECT_EQ(DTEX_textureCount(), 0);
    EXPECT_EQ(DTEX_typeCount(), 0);
    EXPECT_EQ(DTEX_isLive(), 0);
    DTexture* again = DTEX_create(32, 32, TEXTURE_ARGB_8888, 0, 0, "b");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->texels, texels);
    const int32_t bytes = (int32_t)DTEX_type(again->type).byteSize;
    EXPECT_GT(bytes, 0);
    EXPECT_EQ(std::count(texels, texels + bytes, 0), bytes);
    EXPECT_EQ(DTEX_textureCount(), 1);
}

} // namespace

namespace {

using namespace textest;
using DTexDriverTest = DriverTexFixture;

// The texture's colour as the driver draws it in a quad over the whole
// texture (the first vertex at u = v = 0).
uint16_t drawn(DTexture* t)
{
    GLIMRA_TABLE.clearwindow();
    DTEX_select(t);
    R3DVertex a = vtx(100, 100, 0.5f, 0xFFFFFFFF, 0, 0), b = vtx(164, 100, 0.5f, 0xFFFFFFFF, 1, 0),
              c = vtx(164, 164, 0.5f, 0xFFFFFFFF, 1, 1), d = vtx(100, 164, 0.5f, 0xFFFFFFFF, 0, 1);
    R3D_drawQuad(&a, &b, &c, &d);
    return SoftwareDriver::page()[132 * 640 + 132];
}

// The real driver with room for two textures: the third takes over the
// least recently used one, which is reloaded when it is drawn again.
TEST_F(DTexDriverTest, ASmallDriverBudgetIsSharedByTakingOver)
{
    GLIMRA_TABLE.setstate(GLS_TEXBUDGET, 2 * 32 * 32 * 2);
    const uint32_t colours[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    DTexture* t[3];
    for (int k = 0; k < 3; ++k) {
        t[k] = DTEX_create(32, 32, TEXTURE_RGB_565, 0, 0, "solid");
        ASSERT_EQ(DTEX_getFormat(t[k]), TEXTURE_RGB_565);
        std::vector<uint16_t> texels(32 * 32, rgb565(colours[k]));
        DTEX_update(t[k], texels.data(), nullptr);
    }
    DTEX_uploadAll();
    EXPECT_EQ(t[0]->handle, 0);   // newest first: the oldest found no room
    EXPECT_NE(t[1]->handle, 0);
    EXPECT_NE(t[2]->handle, 0);
    for (int k : {0, 2, 1, 0, 2})
        EXPECT_EQ(drawn(t[k]), rgb565(colours[k])) << "texture " << k;
    // A live update reaches the driver at once.
    std::vector<uint16_t> white(32 * 32, 0xFFFF);
    DTEX_update(t[2], white.data(), nullptr);
    EXPECT_EQ(drawn(t[2]), 0xFFFF);
}

} // namespace
