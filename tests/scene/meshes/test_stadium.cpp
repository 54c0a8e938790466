// Stadium sections: the section record, the high bank, light maps, the
// ground faces of section 0 and the software sections' far-to-near lists.
#include <gtest/gtest.h>

#include <cstdio>

#include "meshfixture.h"
#include "scene/meshes/stadium.h"
#include "system/matchset.h"

namespace {

using namespace meshtest;

SectionModel::Face face(uint32_t a, uint32_t b, uint32_t c, const std::string& code, const std::string& light,
                        uint8_t flags = 0)
{
    SectionModel::Face f;
    f.v[0] = a, f.v[1] = b, f.v[2] = c;
    const float uv[6] = {0, 0, 1, 0, 1, 1};
    memcpy(f.uv, uv, sizeof uv);
    memcpy(f.luv, uv, sizeof uv);
    f.code = code;
    f.lightCode = light;
    f.flags = flags;
    return f;
}

// Six faces over one square in front of the camera: two ground faces, a
// wall, a hidden wall, a roof of the high bank and a wall with a short code.
SectionModel groundSection()
{
    SectionModel s;
    s.vertices = {-50, -50, 0, 50, -50, 0, 50, 50, 0, -50, 50, 0};
    s.faces = {face(0, 1, 2, "gras", "lm01"), face(0, 2, 3, "gras", "lm01"), face(0, 1, 2, "wall", "lm01"),
               face(0, 2, 3, "wall", "lm01", 4), face(1, 2, 3, "roof", "lm01"), face(0, 1, 3, "wl", "lm01", 8)};
    return s;
}

struct StadiumTest : MeshFixture {
    TextureBank* walls = nullptr;
    TextureBank* high = nullptr;
    TextureBankList lightMaps;
    void SetUp() override
    {
        MeshFixture::SetUp();
        gamesettings.software = 0;
        gamesettings.lightmaps = 1;
        gamesettings.sideflag = 0;
        gamesettings.sideflagptr = &gamesettings.sideflag;
        TEXBANK_clearLarge();
        walls = bank({solid("wall", 0, 0, 16, 16, 0xFF808080), solid("wl", 16, 0, 16, 16, 0xFF404040),
                      solid("gras", 32, 0, 16, 16, 0xFF00FF00)},
                     TEXBANK_STADIUM);
        high = bank({solid("roof", 0, 0, 16, 16, 0xFF0000FF, 1), solid("post", 16, 0, 8, 8, 0xFFFFFFFF)},
                    TEXBANK_STADIUM);
        ASSERT_TRUE(lightMaps.load(sheet({solid("lm01", 0, 0, 16, 16, 0xFF202020)}).c_str(), TEXBANK_LIGHTMAPS));
        lightMaps.buildAll();
    }
    void TearDown() override
    {
        lightMaps.free();
        gamesettings.sideflagptr = nullptr;
        MeshFixture::TearDown();
    }
    // Reads a record written to a file into the section.
    bool readInto(StadiumMesh& s, const std::vector<uint8_t>& record)
    {
        FILE* f = fopen(write(record, ".ssf").c_str(), "rb");
        bool ok = s.read(f);
        fclose(f);
        return ok;
    }
    // A section read, given the banks and built.
    void prepare(StadiumMesh& s, const SectionModel& m, int index)
    {
        s.sectionIndex = index;
        ASSERT_TRUE(readInto(s, mksection(m)));
        s.addBank(walls);
        s.addBank(high);
        s.setLightMapList(&lightMaps);
        s.bindTextures();
        s.buildParts(1);
    }
};

TEST_F(StadiumTest, TheSectionRecordReadsBack)
{
    SectionModel m = groundSection();
    std::vector<uint8_t> record = mksection(m);
    ASSERT_EQ(record.size(), 96u + 8 + 12 * 4 + 69 * 6);
    StadiumMesh s;
    ASSERT_TRUE(readInto(s, record));
    EXPECT_EQ(s.vertexCount, 4);
    EXPECT_EQ(s.faceCount, 6);
    EXPECT_EQ(s.faces[5].code, (uint32_t)('w' | 'l' << 8));   // "wl__": the '_' bytes are 0
    EXPECT_EQ(s.faces[0].lightCode, (uint32_t)('l' | 'm' << 8 | '0' << 16 | '1' << 24));
    // Hidden faces lose the drawable bit, the others get it.
    EXPECT_EQ(s.faces[3].flags, SDF_HIDDEN);
    EXPECT_EQ(s.faces[2].flags, SDF_DRAWABLE);
    EXPECT_EQ(s.faces[5].flags, SDF_DRAWABLE | SDF_LARGE);
    // A large texture's code is listed for the size rules.
    ASSERT_EQ(largeTextures.count, 1);
    EXPECT_EQ(largeTextures.codes[0], R3D_nameToCode("WL"));
    // A record cut short leaves the section empty.
    record.resize(record.size() - 1);
    s.setName("artingame\\stads\\hillD.ssf");
    s.sectionIndex = 4;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(readInto(s, record));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("hillD.ssf section 4"), std::string::npos);
    EXPECT_EQ(s.vertexCount, 0);
    EXPECT_EQ(s.faces, nullptr);
}

TEST_F(StadiumTest, TheGroundFacesStayOutOfTheTextureListsAndTakeLightMapsByDay)
{
    struct Case {
        int section;
        int night;
        int wallTriangles;   // faces 2, 3, 5 (hidden faces too); 0 and 1 only outside section 0
        int lightTriangles;  // drawable faces: never face 3; 0 and 1 not in section 0 at night
    } cases[] = {{0, 0, 3, 5}, {0, 2, 3, 3}, {1, 2, 5, 5}};
    for (const Case& c : cases) {
        matchsettings.dayornight = c.night;
        StadiumMesh s;
        prepare(s, groundSection(), c.section);
        ASSERT_EQ(s.partCount, 1);
        EXPECT_EQ(s.parts[0].triangleCount, c.wallTriangles) << c.section << " " << c.night;
        ASSERT_EQ(s.lightMapPartCount, 1);
        EXPECT_EQ(s.lightMapParts[0].triangleCount, c.lightTriangles) << c.section << " " << c.night;
        EXPECT_EQ(s.highPart.triangleCount, 1);
    }
}

TEST_F(StadiumTest, TheHighBankIsDrawnOnlyByItsOwnCall)
{
    matchsettings.dayornight = 0;
    StadiumMesh s;
    prepare(s, groundSection(), 1);
    EXPECT_EQ(s.highBank, high);
    EXPECT_EQ(s.bankCount, 1);   // the high bank is not among the others
    view();
    s.project();
    s.render();
    EXPECT_EQ(walls->batchA->triangleCount, 5);
    EXPECT_EQ(high->batchA->triangleCount, 0);
    s.renderHigh();
    EXPECT_EQ(high->batchA->triangleCount, 1);
    // Light maps with the tint given, unless switched off.
    TextureBank* lm = lightMaps.banks[0];
    s.renderLightMaps(0xFF336699);
    EXPECT_EQ(lm->batchA->triangleCount, 5);
    EXPECT_EQ(lm->batchA->vertices[0].colour, 0xFF336699u);
    lm->batchA->flush();
    s.lightMapsOn = 0;
    s.renderLightMaps(0xFF336699);
    EXPECT_EQ(lm->batchA->triangleCount, 0);
}

TEST_F(StadiumTest, WithoutTheLightMapOptionThereAreNoLightMapLists)
{
    gamesettings.lightmaps = 0;
    StadiumMesh s;
    prepare(s, groundSection(), 1);
    EXPECT_EQ(s.lightMapBankCount, 0);
    EXPECT_EQ(s.lightMapParts, nullptr);
    view();
    s.project();
    s.renderLightMaps(0xFFFFFFFF);
    EXPECT_EQ(lightMaps.banks[0]->batchA->vertexCount, 0);
}

TEST_F(StadiumTest, BoundsComeFromTheVertices)
{
    SectionModel m;
    m.vertices = {-2, 0, 1, 4, 6, 3, 0, 1, 9};
    m.faces = {face(0, 1, 2, "wall", "")};
    StadiumMesh s;
    ASSERT_TRUE(readInto(s, mksection(m)));
    s.computeBounds();
    EXPECT_EQ(std::vector<float>(s.points[0], s.points[0] + 3), (std::vector<float>{-2, 0, 1}));
    EXPECT_EQ(std::vector<float>(s.points[7], s.points[7] + 3), (std::vector<float>{4, 6, 9}));
    EXPECT_EQ(std::vector<float>(s.points[8], s.points[8] + 3), (std::vector<float>{1, 3, 1}));
    EXPECT_EQ(std::vector<float>(s.points[9], s.points[9] + 3), (std::vector<float>{1, 3, 5}));
    EXPECT_EQ(std::vector<float>(s.points[10], s.points[10] + 3), (std::vector<float>{1, 3, 9}));
}

// Faces at z 300, 100, 200, 250, 50 and 150 in front of the camera (500
// units further from the eye): one with flags 16, one of a flag-1 entry,
// one without a bank.
SectionModel depthSection()
{
    SectionModel s;
    for (float z : {300.0f, 100.0f, 200.0f, 250.0f, 50.0f, 150.0f})
        s.vertices.insert(s.vertices.end(), {-20, -20, z, 20, -20, z, 0, 20, z});
    s.faces = {face(0, 1, 2, "wall", ""), face(3, 4, 5, "wall", ""), face(6, 7, 8, "wall", ""),
               face(9, 10, 11, "post", ""), face(12, 13, 14, "wall", "", 16), face(15, 16, 17, "none", "")};
    return s;
}

TEST_F(StadiumTest, SoftwareSectionsDrawFarToNearATriangleAtATime)
{
    gamesettings.software = 1;
    // "post" is a flag-1 entry of a bank that is not a high bank.
    TextureBank* sky = bank({solid("wall", 0, 0, 16, 16, 0xFF808080), solid("post", 16, 0, 8, 8, 0xFFFFFFFF, 1)},
                            TEXBANK_STADIUM);
    SoftwareStadiumMesh s;
    s.sectionIndex = 3;
    ASSERT_TRUE(readInto(s, mksection(depthSection())));
    s.addBank(sky);
    s.bindTextures();
    s.buildParts(1);
    EXPECT_EQ(s.lightMapsOn, 0);
    EXPECT_EQ(s.sortedParts[1].triangleCount, 0);
    DTEX_uploadAll();
    view();
    for (int skyFlag : {0, 1}) {
        gamesettings.sideflag = (uint32_t)skyFlag;
        recorder.triangles.clear();
        recorder.log.clear();
        s.render();
        std::vector<float> w;
        for (const Tri& t : recorder.triangles)
            w.push_back(t.v[0].w);
        // The flags-16 face (depth 50) is never drawn; the flag-1 face
        // (depth 250) only with the sky flag, before the others.
        std::vector<float> depths = skyFlag ? std::vector<float>{750, 800, 700, 650, 600}
                                            : std::vector<float>{800, 700, 650, 600};
        ASSERT_EQ(w.size(), depths.size()) << skyFlag;
        for (size_t i = 0; i < w.size(); ++i)
            EXPECT_NEAR(1.0f / (w[i] * 0.01f), depths[i], 0.5f) << skyFlag << " " << i;
        EXPECT_EQ(recorder.calls("drawtri"), (int)depths.size());
        // The face without a bank goes without texture.
        EXPECT_TRUE(recorder.has("settexture 0"));
    }
}

} // namespace
