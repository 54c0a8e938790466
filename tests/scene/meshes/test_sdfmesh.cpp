// Model meshes: the model file, triangle lists, normalising, binding to
// banks and the pour into the banks' batches.
#include <gtest/gtest.h>

#include "meshfixture.h"
#include "scene/meshes/ground.h"
#include "scene/textures/batch.h"

namespace {

using namespace meshtest;

using SdfTest = MeshFixture;

// Follows a model from file bytes to batches. SdfMesh::read() fills vertices and faces,
// bindTextures() finds each face's bank among those added or in a bank list and rewrites its
// coordinates, buildParts() turns the faces into one triangle list a bank and releases them, and
// render() pours those lists into the banks' batches under the current camera. The steps must run
// in that order, since binding needs the faces that building releases. TriangleList is also tested
// alone, for sharing, sorting and its limits. gamesettings.software decides whether render()
// leaves the batches filled or flushes them at once.
SdfModel triangleModel()
{
    SdfModel m = modelOf({0, 0, 0, 1, 0, 0, 0, 1, 0}, {{{0, 1, 2}, "ab_c"}});
    const float uv[6] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    memcpy(m.faces[0].uv, uv, sizeof uv);
    m.spare = 7;
    // Each reference coordinate gets a value of its own, so a swapped point or axis would show:
    // point 3, z is 10 * 3 + 2 = 32.
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k)
            m.refs[i][k] = (float)(10 * i + k);
    return m;
}

TEST_F(SdfTest, TheSmallestModelReadsBack)
{
    std::vector<uint8_t> bytes = mksdf(triangleModel());
    // A header of 60 bytes (three counts and four reference points of 12 bytes), three vertices of
    // 12, and one face of 40: three corners, six coordinates and a four-character code. 60 + 36 +
    // 40 = 136.
    ASSERT_EQ(bytes.size(), 136u);
    SdfMesh mesh;
    GroundPlane ground;
    ground.init();
    ASSERT_EQ(mesh.read(write(bytes).c_str(), &ground), 1);
    EXPECT_EQ(mesh.vertexCount, 3);
    EXPECT_EQ(mesh.faceCount, 1);
    EXPECT_EQ(mesh.spareCount, 7);
    EXPECT_EQ(std::vector<float>(mesh.vertices, mesh.vertices + 9), (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0}));
    const SdfFace& f = mesh.faces[0];
    // Packs the three corners into one number, so a single comparison covers all of them.
    EXPECT_EQ(f.v[0] | f.v[1] << 8 | f.v[2] << 16, 0u | 1u << 8 | 2u << 16);
    EXPECT_FLOAT_EQ(f.uv[5], 0.6f);
    // The first character of the code sits in the lowest byte.
    EXPECT_EQ(f.code, (uint32_t)('a' | 'b' << 8 | '_' << 16 | 'c' << 24));
    EXPECT_EQ(f.flags, SDF_DRAWABLE);
    // Reading alone assigns no bank; -1 stays until bindTextures() finds the code.
    EXPECT_EQ(f.bank, -1);
    EXPECT_EQ(f.luv[0], 0.0f);
    // The reference points go to the ground, with a buffer to project them.
    EXPECT_EQ(ground.pointCount, 4);
    EXPECT_EQ(ground.quadCount, 0);
    EXPECT_EQ(ground.points[3][2], 32.0f);
    EXPECT_NE(ground.projection, nullptr);
    EXPECT_EQ(ground.projectionPoints, 4);
    ground.free();
}

TEST_F(SdfTest, ABadOrMissingFileLeavesTheMeshEmptyAndNamesTheFile)
{
    const std::vector<uint8_t> good = mksdf(triangleModel());
    // Copies the good file and overwrites four bytes at the offset, lowest byte first. Offset 0
    // holds the vertex count, 4 the face count, and 96 is where the first face begins after the
    // 60-byte header and 36 bytes of vertices.
    auto with32 = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> b = good;
        for (int k = 0; k < 4; ++k)
            b[at + (size_t)k] = (uint8_t)(value >> (8 * k));
        return b;
    };
    // Each case breaks a different check. Four vertices would need 148 bytes of the 136. The count
    // 0x40000000 times 12 bytes is 3 * 2^32, which is 0 in 32 bits, so a size computed that way
    // would seem to fit. Corner 3 is one past the last valid index, 2.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"a header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 59)},
        {"vertices past the end", with32(0, 4)},
        {"faces past the end", with32(4, 2)},
        {"a count that wraps", with32(0, 0x40000000)},
        {"a corner beyond the vertices", with32(96 + 8, 3)},
        {"no file", {}},
    };
    for (const Case& c : cases) {
        SdfMesh mesh;
        // A good model is read first, so the zeros checked below show that a failed read clears
        // what the mesh held before.
        ASSERT_EQ(mesh.read(model(triangleModel()).c_str(), nullptr), 1);
        // Empty bytes stand for the case in which no file is written at all.
        std::string path = c.bytes.empty() ? dir / "absent.sdf" : write(c.bytes);
        GroundPlane ground;
        ground.init();
        testing::internal::CaptureStdout();
        EXPECT_EQ(mesh.read(path.c_str(), &ground), 0) << c.what;
        std::string said = testing::internal::GetCapturedStdout();
        EXPECT_NE(said.find(path), std::string::npos) << c.what << ": " << said;
        EXPECT_EQ(mesh.vertexCount, 0) << c.what;
        EXPECT_EQ(mesh.faceCount, 0) << c.what;
        EXPECT_EQ(mesh.faces, nullptr) << c.what;
        // Even the case with the bad corner, whose header and reference points are whole, passes
        // no points to the ground.
        EXPECT_EQ(ground.pointCount, 0) << c.what;
        // An empty mesh binds, builds and draws nothing.
        mesh.bindTextures();
        mesh.buildParts(1);
        recorder.log.clear();
        view();
        mesh.render();
        EXPECT_TRUE(recorder.log.empty()) << c.what;
    }
}

TEST_F(SdfTest, CoordinatesSnapToTexelCentres)
{
    struct Case {
        float u;
        float texels;
    } cases[] = {{0.0f, 0.5f},  {1.0f, 31.5f},   {0.5f, 15.5f},   {2.0f, 63.5f},
                 {-0.01f, 0.5f}, {1.25f, 39.5f}, {0.51f, 16.5f}, {-1.0f, -32.5f}};
    // A value on a texel edge goes to the texel before it (16 to 15.5), one inside a texel to that
    // texel's centre (16.32 to 16.5). 0 and -0.32 would land on -0.5 by this rule and get 0.5
    // instead, while -32 still gives -32.5.
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(SDF_snapTexel(c.u * 32.0f, 32), c.texels) << c.u;
    // Binding adds the entry's place and divides by the page.
    TextureBank* b = bank({solid("aaaa", 0, 0, 32, 32, 0xFFFF0000), solid("bbbb", 32, 0, 32, 16, 0xFF00FF00, 2)});
    ASSERT_EQ(b->pageWidth, 64);
    SdfModel m = modelOf({0, 0, 0, 1, 0, 0, 0, 1, 0}, {{{0, 1, 2}, "bbbb"}, {{0, 1, 2}, "none"}});
    const float uv[6] = {0.5f, 1.0f, 0.0f, 0.0f, 2.0f, 0.5f};
    memcpy(m.faces[0].uv, uv, sizeof uv);
    memcpy(m.faces[1].uv, uv, sizeof uv);
    SdfMesh mesh;
    // Banks may be added before the file is read; read() keeps them.
    mesh.addBank(b);
    ASSERT_EQ(mesh.read(model(m).c_str(), nullptr), 1);
    mesh.bindTextures();
    const SdfFace& f = mesh.faces[0];
    EXPECT_EQ(f.bank, 0);
    EXPECT_EQ(f.flags, SDF_DRAWABLE | SDF_ENTRY2);
    // Worked for the first corner: u 0.5 * 32 = 16 snaps to 15.5, plus the entry's x of 32, over
    // 64; v 1.0 * 16 snaps to 15.5, with the entry's y of 0. The third corner's u of 2 is not
    // wrapped, so it ends beyond 1.
    const float expect[6] = {(15.5f + 32) / 64, 15.5f / 64, (0.5f + 32) / 64, 0.5f / 64, (63.5f + 32) / 64, 7.5f / 64};
    for (int k = 0; k < 6; ++k)
        EXPECT_FLOAT_EQ(f.uv[k], expect[k]) << k;
    // A code in no bank: no bank, coordinates 0.
    EXPECT_EQ(mesh.faces[1].bank, -1);
    for (float c : mesh.faces[1].uv)
        EXPECT_EQ(c, 0.0f);
}

TEST_F(SdfTest, ListVerticesAreSharedOnlyWithEqualCoordinates)
{
    const uint32_t a[3] = {0, 1, 2}, b[3] = {0, 2, 3};
    const float same[6] = {0, 0, 1, 0, 1, 1}, shared[6] = {0, 0, 1, 1, 0, 1}, moved[6] = {0.5f, 0, 1, 1, 0, 1};
    TriangleList list;
    ASSERT_TRUE(list.addFace(a, same, 100, nullptr));
    ASSERT_TRUE(list.addFace(b, shared, 100, nullptr));
    EXPECT_EQ(list.vertexCount, 4);   // vertices 0 and 2 shared
    ASSERT_TRUE(list.addFace(b, moved, 100, nullptr));
    EXPECT_EQ(list.vertexCount, 5);   // vertex 0 with another u is a new list vertex
    // Adding a vertex that is already there, with the same key and coordinates, returns its index
    // and leaves the count alone.
    EXPECT_EQ(list.addVertex(3, 0, 1), 3);
    list.finish();
    EXPECT_EQ(list.triangleCount, 3);
    // keys leads from a list vertex back to the mesh vertex, in order of arrival. Key 0 appears
    // twice because list vertex 4 is mesh vertex 0 with u 0.5.
    EXPECT_EQ(std::vector<uint32_t>(list.keys, list.keys + 5), (std::vector<uint32_t>{0, 1, 2, 3, 0}));
    list.reset();
    EXPECT_EQ(list.keys, nullptr);
}

TEST_F(SdfTest, FinishOrdersTrianglesByTheirMeanVertex)
{
    TriangleList list;
    for (uint32_t k = 0; k < 9; ++k)
        list.addVertex(k, 0, 0);
    // The means are 7, 3 and 1, so finish() reverses the order of the triangles; the corners
    // inside each keep theirs, as 0, 8, 1 shows.
    list.addTriangle(6, 7, 8);
    list.addTriangle(0, 8, 1);   // mean 3
    list.addTriangle(0, 1, 2);
    list.finish();
    EXPECT_EQ(std::vector<uint32_t>(list.indices, list.indices + 9),
              (std::vector<uint32_t>{0, 1, 2, 0, 8, 1, 6, 7, 8}));
    // Empties the list so that the expanded form below starts again at vertex 0.
    list.reset();
    // Expanded: white slots (three spare), tags after the indices, order kept.
    for (uint32_t k = 0; k < 3; ++k)
        list.addVertex(k, 0.25f * (float)k, 0.5f);
    list.addTaggedTriangle(2, 1, 0, 7);
    list.addTaggedTriangle(0, 1, 2, 9);
    list.finishExpanded();
    EXPECT_EQ(list.indices[0], 2u);
    EXPECT_EQ(list.tags()[0], 7u);
    EXPECT_EQ(list.tags()[1], 9u);
    // Slot 2 carries its vertex's u, 0.25 * 2. Slot 5 is the last of the three spare ones and is
    // white although no vertex was put there.
    EXPECT_EQ(list.slots[2].u, 0.5f);
    EXPECT_EQ(list.slots[5].colour, 0xFFFFFFFFu);
    list.reset();
}

TEST_F(SdfTest, AFullScratchRefusesTheWholeFace)
{
    TriangleList list;
    for (uint32_t k = 0; k < TRILIST_KEYS; ++k)
        ASSERT_EQ(list.addVertex(k, 0, 0), (int32_t)k);
    EXPECT_EQ(list.addVertex(TRILIST_KEYS, 0, 0), -1);
    // The search for an equal vertex comes before the test for room, so a full list still answers
    // for those it holds.
    EXPECT_EQ(list.addVertex(5, 0, 0), 5);   // present already
    const uint32_t corners[3] = {1, 2, 99999};
    const float uv[6] = {};
    // Corners 1 and 2 are present but 99999 needs a new place, so no triangle is added and the
    // count stays as it was.
    EXPECT_FALSE(list.addFace(corners, uv, TRILIST_KEYS, nullptr));
    EXPECT_EQ(list.vertexCount, TRILIST_KEYS);
    EXPECT_EQ(list.triangleCount, 0);
    list.clear();
    // A vertex limit below the scratch's: the face that would pass it goes whole.
    const uint32_t first[3] = {0, 1, 2}, second[3] = {2, 3, 4};
    EXPECT_TRUE(list.addFace(first, uv, 4, nullptr));
    EXPECT_FALSE(list.addFace(second, uv, 4, nullptr));
    // The second face shares vertex 2 and needs two more. Vertex 3 would fit as the fourth, vertex
    // 4 would not, and the count of 3 shows that vertex 3 was not left behind.
    EXPECT_EQ(list.vertexCount, 3);
    list.clear();
    // The same triangle is accepted again and again: duplicates are not merged, and each takes
    // three index entries.
    for (int t = 0; t < TRILIST_ENTRIES / 3; ++t)
        ASSERT_TRUE(list.addTriangle(0, 1, 2));
    EXPECT_FALSE(list.addTriangle(0, 1, 2));
    list.clear();
}

TEST_F(SdfTest, FittingRotatingAndPlacing)
{
    // A flat mesh: x extent 4, z extent 2, every y 5.
    SdfModel m = modelOf({-1, 5, 0, 3, 5, 0, 3, 5, 2}, {{{0, 1, 2}, "a"}});
    SdfMesh mesh;
    ASSERT_EQ(mesh.read(model(m).c_str(), nullptr), 1);
    // The centre (1, 5, 1) moves to the origin and each axis is scaled by itself: x by 2 / 4, z by
    // 8 / 2. The y extent is 0, so there is nothing to divide by and y just becomes 0.
    mesh.fitToSize(2, 3, 8);
    EXPECT_EQ(std::vector<float>(mesh.vertices, mesh.vertices + 9),
              (std::vector<float>{-1, 0, -4, 1, 0, -4, 1, 0, 4}));
    // Degrees about x, then y, then z.
    SdfModel axes = modelOf({0, 1, 0, 1, 0, 0, 0, 0, 1}, {{{0, 1, 2}, "a"}});
    ASSERT_EQ(mesh.read(model(axes).c_str(), nullptr), 1);
    mesh.rotate(90, 0, 0);
    // Taken after the read and used across both turns, which change the vertices in place; the
    // second therefore starts from the result of the first.
    const float* v = mesh.vertices;
    EXPECT_NEAR(v[2], 1.0f, 1e-6);   // y went to z
    EXPECT_NEAR(v[7], -1.0f, 1e-6);  // z went to -y
    mesh.rotate(0, 90, 0);
    EXPECT_NEAR(v[0], 1.0f, 1e-6);   // then z to x
    EXPECT_NEAR(v[5], -1.0f, 1e-6);  // x to -z
    // Placing on a fitted ground: its centre to the origin, its two scales.
    GroundPlane g;
    g.init();
    g.centre[0] = 1, g.centre[1] = 2, g.centre[2] = 3;
    g.scaleA = 2, g.scaleB = 3;
    SdfModel one = modelOf({2, 3, 4, 1, 2, 3, 1, 2, 3}, {{{0, 1, 2}, "a"}});
    ASSERT_EQ(mesh.read(model(one).c_str(), nullptr), 1);
    // (2, 3, 4) less the centre is (1, 1, 1). The result (2, 3, 2) has scaleA in x and z and
    // scaleB in y.
    mesh.placeOnGround(&g);
    EXPECT_EQ(std::vector<float>(mesh.vertices, mesh.vertices + 3), (std::vector<float>{2, 3, 2}));
}

// Three faces, one a bank, in front of the camera.
struct ThreeBanks {
    TextureBank* banks[3];
    // The faces share the same three vertices but the last two wind the other way, so the batch
    // counts also show that facing does not matter.
    SdfModel model = modelOf({-50, -50, 0, 50, -50, 0, 0, 50, 0}, {{{0, 1, 2}, "red"}, {{0, 2, 1}, "grn"}, {{1, 0, 2}, "blu"}});
};

TEST_F(SdfTest, AModelOfThreeBanksFillsThreeBanksBatches)
{
    gamesettings.software = 0;
    ThreeBanks t;
    const char* names[3] = {"red", "grn", "blu"};
    for (int i = 0; i < 3; ++i)
        t.banks[i] = bank({solid(names[i], 0, 0, 8, 8, 0xFF000000u | 0xFFu << (8 * i))});
    SdfMesh mesh;
    ASSERT_EQ(mesh.read(model(t.model).c_str(), nullptr), 1);
    for (TextureBank* b : t.banks)
        mesh.addBank(b);
    // Adding a bank twice must not create a second entry, or the count and the face bank numbers
    // would drift apart.
    mesh.addBank(t.banks[1]);   // held already
    EXPECT_EQ(mesh.bankCount, 3);
    mesh.colour = 0xFF406080;
    mesh.bindTextures();
    mesh.buildParts(1);
    EXPECT_EQ(mesh.faces, nullptr);
    ASSERT_EQ(mesh.partCount, 3);
    view();
    recorder.log.clear();
    mesh.render();
    EXPECT_TRUE(recorder.log.empty());   // the hardware path waits for the group flushes
    for (TextureBank* b : t.banks) {
        EXPECT_EQ(b->batchA->vertexCount, 3);
        EXPECT_EQ(b->batchA->triangleCount, 1);
        EXPECT_EQ(b->batchA->vertices[0].colour, 0xFF406080u);
        EXPECT_EQ(b->batchB->triangleCount, 0);
        // Empties the hardware path's triangles so that the software render below starts from
        // empty batches.
        b->batchA->flush();
    }
    // The software path flushes each bank at once, white.
    gamesettings.software = 1;
    DTEX_uploadAll();
    recorder.log.clear();
    // The flushes above were recorded too; without this the three triangles expected below would
    // be mixed with theirs.
    recorder.triangles.clear();
    mesh.render();
    EXPECT_EQ(recorder.calls("drawpointmesh 1"), 3);
    EXPECT_EQ(recorder.calls("settexture"), 3);
    ASSERT_EQ(recorder.triangles.size(), 3u);
    // mesh.colour is still 0xFF406080, so white here means that the software path does not apply
    // it.
    EXPECT_EQ(recorder.triangles[0].v[0].colour, 0xFFFFFFFFu);
}

TEST_F(SdfTest, ABankListAddsTheBanksHoldingTheCodes)
{
    TextureBankList list;
    ASSERT_TRUE(list.load(sheet({solid("near", 10, 0, 8, 8, 0xFFFF0000), solid("far", 300, 0, 8, 8, 0xFF00FF00)}).c_str(),
                          TEXBANK_STADIUM));
    list.buildAll();
    // The faces name far, near and far again, so the banks are added in that order and the third
    // face reuses the first. NEAR matches the entry near, so case does not count.
    SdfModel m = modelOf({0, 0, 0, 1, 0, 0, 0, 1, 0}, {{{0, 1, 2}, "far"}, {{0, 1, 2}, "NEAR"}, {{0, 1, 2}, "far"}});
    SdfMesh mesh;
    ASSERT_EQ(mesh.read(model(m).c_str(), nullptr), 1);
    mesh.bankList = &list;
    mesh.bindTextures();
    ASSERT_EQ(mesh.bankCount, 2);
    EXPECT_EQ(mesh.banks[0], list.findByName("far"));
    EXPECT_EQ(mesh.banks[1], list.findByName("near"));
    EXPECT_EQ(mesh.faces[1].bank, 1);
    // The mesh goes first because its banks array points at banks that the list holds.
    mesh.free();
    list.free();
}

TEST_F(SdfTest, ClippedTrianglesGoToBatchBAndHiddenOnesNowhere)
{
    gamesettings.software = 0;
    TextureBank* b = bank({solid("pict", 0, 0, 8, 8, 0xFFFF0000)});
    // One triangle across the screen's left edge, one wholly to its left.
    SdfModel m = modelOf({440, -40, 0, 440, 40, 0, 560, 0, 0, 900, 0, 0, 950, 10, 0, 950, -10, 0},
                         {{{0, 1, 2}, "pict"}, {{3, 4, 5}, "pict"}});
    SdfMesh mesh;
    mesh.addBank(b);
    ASSERT_EQ(mesh.read(model(m).c_str(), nullptr), 1);
    mesh.bindTextures();
    mesh.buildParts(1);
    view();
    mesh.render();
    // All six vertices enter batch A even though neither triangle is drawn from it; the vertices
    // that clipping creates go to batch B.
    EXPECT_EQ(b->batchA->vertexCount, 6);
    EXPECT_EQ(b->batchA->triangleCount, 0);
    // One corner lies outside, so cutting it off leaves four corners, drawn as two triangles. The
    // hidden triangle adds none.
    EXPECT_EQ(b->batchB->triangleCount, 2);   // the clipped quad as a fan
    for (int i = 0; i < b->batchB->vertexCount; ++i) {
        EXPECT_GE(b->batchB->vertices[i].x, 0.0f);
        EXPECT_LE(b->batchB->vertices[i].x, 640.0f);
    }
}

TEST_F(SdfTest, LitVerticesTakeTheirColoursOnTheHardwarePath)
{
    gamesettings.software = 0;
    TextureBank* b = bank({solid("pict", 0, 0, 8, 8, 0xFFFF0000)});
    SdfMesh mesh;
    mesh.addBank(b);
    ASSERT_EQ(mesh.read(model(modelOf({-50, -50, 0, 50, -50, 0, 0, 50, 0}, {{{0, 1, 2}, "pict"}})).c_str(), nullptr), 1);
    mesh.bindTextures();
    mesh.buildParts(1);
    const uint32_t colours[3] = {0x80102030, 0x00FFFFFF, 0xFF000000};
    view();
    mesh.renderLit(colours);
    const R3DVertex* v = b->batchA->vertices;
    // The colour's alpha is replaced by 0xFF, and the original alpha is repeated in the three low
    // bytes of colour2: 0x80 becomes 0x808080, 0 becomes 0 and 0xFF becomes 0xFFFFFF.
    EXPECT_EQ(v[0].colour, 0xFF102030u);
    EXPECT_EQ(v[0].colour2, 0x808080u);
    EXPECT_EQ(v[1].colour, 0xFFFFFFFFu);
    EXPECT_EQ(v[1].colour2, 0u);
    EXPECT_EQ(v[2].colour2, 0xFFFFFFu);
}

TEST_F(SdfTest, FacesBeyondAListsRoomAreLeftOutWithAMessage)
{
    gamesettings.software = 0;
    TextureBank* b = bank({solid("gras", 0, 0, 8, 8, 0xFF00FF00)});
    // 44 x 44 cells: 2025 vertices and 3872 faces, more than one list holds.
    SdfModel grid = mksdf_grid(44, 44, 10.0f, "gras");
    // Moves the grid by half its side, 44 * 10 / 2 = 220, so that it is centred under the camera
    // used below.
    for (size_t i = 0; i < grid.vertices.size(); i += 3)
        grid.vertices[i] -= 220, grid.vertices[i + 2] -= 220;
    SdfMesh mesh;
    mesh.addBank(b);
    std::string path = model(grid);
    ASSERT_EQ(mesh.read(path.c_str(), nullptr), 1);
    mesh.bindTextures();
    testing::internal::CaptureStdout();
    mesh.buildParts(1);
    std::string said = testing::internal::GetCapturedStdout();
    // The message comes from buildParts(), long after the file was read, so the mesh has to
    // remember its path.
    EXPECT_NE(said.find(path), std::string::npos) << said;
    const TriangleList& part = mesh.parts[0];
    EXPECT_LE(part.vertexCount, BATCH_VERTICES);
    EXPECT_LE(part.triangleCount, TRILIST_ENTRIES / 3);
    // Guards against giving up too early: the list must be well filled, not merely within its
    // limits.
    EXPECT_GT(part.triangleCount, 1900);
    // The part goes into the batch with one reserve.
    const R3DTransform cam = [] {
        R3DTransform c;
        const float eye[3] = {0, 800, -10}, target[3] = {0, 0, 0};
        R3D_lookAt(&c, eye, target);
        return c;
    }();
    R3D_setCamera(cam.m, cam.t);
    mesh.render();
    // Equal counts show that the whole part is in the batch at once, with no flush partway that
    // would have left only its tail.
    EXPECT_EQ(b->batchA->vertexCount, part.vertexCount);
}

} // namespace
