// Primitive batches and the bank registry: against the recording table,
// and a bank's pictures drawn through its batches by the real driver on
// both drawing paths.
#include <gtest/gtest.h>

#include "system/bind/bindsvc.h"
#include "system/shellsvc.h"
#include "texfixture.h"

namespace {

using namespace textest;

// A device that records its one draw.
struct DeviceCall {
    int calls = 0;
    uint32_t primtype = 0, vertextype = 0, vertexcount = 0, indexcount = 0, flags = 0;
};
DeviceCall deviceCall;
// Keeps the arguments of the latest draw only, while calls adds up. Neither pointer is looked at,
// so tests can check counts and flags here but not vertex data.
int recordIndexed(GLIMRA_DEVICE*, uint32_t primtype, uint32_t vertextype, const R3DVertex*, uint32_t vertexcount,
                  const uint16_t*, uint32_t indexcount, uint32_t flags)
{
    deviceCall.calls++;
    deviceCall.primtype = primtype;
    deviceCall.vertextype = vertextype;
    deviceCall.vertexcount = vertexcount;
    deviceCall.indexcount = indexcount;
    deviceCall.flags = flags;
    return 0;
}
GLIMRA_DEVICE recordingDevice{recordIndexed};

// Runs the batches against the recording table. Banks made through bank() belong to the fixture,
// so a test may drop its pointers without freeing them.
struct BatchTest : TexFixture {
    // A built bank of one opaque (or graded) picture.
    TextureBank* bank(uint32_t argb = 0xFFFF0000, int kind = TEXBANK_GENERAL)
    {
        auto* b = new (ARENA_NEW) TextureBank(sheet({solid("pict", 0, 0, 16, 16, argb)}).c_str(), kind);
        b->build();
        banks.push_back(b);
        return b;
    }
    std::vector<TextureBank*> banks;
    void TearDown() override
    {
        // The banks were made with ARENA_NEW, so they go back through ARENA_delete, and before the
        // base fixture takes down its own state.
        for (TextureBank* b : banks)
            ARENA_delete(b);
        TexFixture::TearDown();
    }
    // n vertices inside the screen after one reserve, then the triangles.
    static void fill(PrimitiveBatch* b, int vertices, std::initializer_list<int> tris)
    {
        // One reserve makes one group, so the numbers in tris count from the first vertex added
        // here and not from the front of the batch.
        ASSERT_NE(b->reserve(vertices), nullptr);
        for (int i = 0; i < vertices; ++i)
            b->addVertex(10.0f + i, 20.0f + (i % 3) * 30, 0.5f, 0.5f, 0xFFFFFFFF, 0, 0, 0);
        auto it = tris.begin();
        // Takes three numbers a pass and tests for the end only between passes, so the list's
        // length must be a multiple of three.
        while (it != tris.end()) {
            int a = *it++, c = *it++, d = *it++;
            b->addTriangle(a, c, d);
        }
    }
};

TEST_F(BatchTest, AnEmptyFlushDrawsNothing)
{
    TextureBank* b = bank();
    recorder.log.clear();
    b->batchA->flush();
    EXPECT_TRUE(recorder.log.empty());
    // Vertices without a triangle: emptied, not drawn.
    fill(b->batchA, 3, {});
    EXPECT_EQ(b->batchA->vertexCount, 3);
    b->batchA->flush();
    EXPECT_TRUE(recorder.log.empty());
    EXPECT_EQ(b->batchA->vertexCount, 0);
}

TEST_F(BatchTest, TheSoftwarePathGivesTheDriverTheTriangleCount)
{
    TextureBank* b = bank();
    // Uploading first gives the texture its driver handle. The log is compared whole below, so a
    // talloc or tupdate line during the flush would fail the test.
    DTEX_uploadAll();
    fill(b->batchA, 4, {0, 1, 2, 0, 2, 3});
    recorder.log.clear();
    b->batchA->flush();
    // Six indices over four vertices are two triangles, and the driver's entry is given the 2.
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"settexture " + std::to_string(b->current->handle),
                                                       "drawpointmesh 2"}));
    PrimitiveBatch& a = *b->batchA;
    // The OR is zero only if all four counters are, so one check covers the whole reset.
    EXPECT_EQ(a.vertexCount | a.indexCount | a.triangleCount | a.groupBase, 0);
}

TEST_F(BatchTest, TheHardwarePathMakesOneIndexedDrawOnTheDevice)
{
    gamesettings.software = 0;
    TextureBank* b = bank();
    DTEX_uploadAll();
    // deviceCall is a global that outlives a test, so its count is zeroed before use.
    deviceCall = DeviceCall{};
    BATCH_device = &recordingDevice;
    fill(b->batchA, 4, {0, 1, 2, 0, 2, 3});
    recorder.log.clear();
    b->batchA->flush();
    EXPECT_EQ(deviceCall.calls, 1);
    EXPECT_EQ(deviceCall.primtype, (uint32_t)GLIMRA_PT_TRIANGLELIST);
    EXPECT_EQ(deviceCall.vertextype, 3u);
    EXPECT_EQ(deviceCall.vertexcount, 4u);
    // The device is given the index count, 2 triangles x 3 = 6, where the driver's entry on the
    // software path gets 2.
    EXPECT_EQ(deviceCall.indexcount, 6u);
    EXPECT_EQ(deviceCall.flags, 12u);
    EXPECT_EQ(recorder.calls("drawpointmesh"), 0);
    // With no device in the slot the driver's own indexed entry draws.
    BATCH_device = nullptr;
    fill(b->batchA, 3, {0, 1, 2});
    b->batchA->flush();
    // Still 1 from the first flush: the second one went past the device.
    EXPECT_EQ(deviceCall.calls, 1);
    EXPECT_EQ(recorder.calls("drawpointmesh 1"), 1);
    // submit draws with the texture already selected and empties nothing.
    recorder.log.clear();
    BATCH_device = &recordingDevice;
    const R3DVertex v[3] = {vtx(1, 1, 0.5f), vtx(9, 1, 0.5f), vtx(1, 9, 0.5f)};
    const uint16_t idx[3] = {0, 1, 2};
    // Takes vertex and index counts, so one triangle is 3 and 3. The empty log below shows that no
    // settexture was made either.
    PrimitiveBatch::submit(v, 3, idx, 3);
    EXPECT_EQ(deviceCall.calls, 2);
    EXPECT_TRUE(recorder.log.empty());
}

TEST_F(BatchTest, ReserveAndTheTwoCapacities)
{
    TextureBank* b = bank();
    PrimitiveBatch& a = *b->batchA;
    EXPECT_EQ(a.vertexCapacity, BATCH_VERTICES);
    EXPECT_EQ(a.triangleCapacity, BATCH_TRIANGLES_A);
    EXPECT_EQ(b->batchB->triangleCapacity, BATCH_TRIANGLES_B);
    // More than the whole capacity cannot fit even in an emptied batch, so the answer is null.
    EXPECT_EQ(a.reserve(BATCH_VERTICES + 1), nullptr);
    // Vertices that do not fit empty the batch first (drawing it).
    fill(&a, 1000, {0, 1, 2});
    recorder.log.clear();
    // 1000 + 600 vertices are past the capacity, so the one waiting triangle is drawn and the
    // space handed out starts at the front of the array again.
    R3DVertex* at = a.reserve(600);
    EXPECT_EQ(at, a.vertices);
    EXPECT_EQ(recorder.calls("drawpointmesh 1"), 1);
    EXPECT_EQ(a.groupBase, 0);
    // The group base offsets the triangles of each reserve.
    for (int i = 0; i < 3; ++i)
        a.addVertex(1, 1, 0.5f, 0.5f, 0, 0, 0, 0);
    // Three vertices are already written, so this group starts at 3 and triangle 0, 1, 2 is stored
    // as 3, 4, 5.
    a.reserve(3);
    for (int i = 0; i < 3; ++i)
        a.addVertex(2, 2, 0.5f, 0.5f, 0, 0, 0, 0);
    a.addTriangle(0, 1, 2);
    EXPECT_EQ(a.indices[0], 3);
    EXPECT_EQ(a.indices[2], 5);
    // Stands for vertex 3 + 3 = 6, while the six written are 0 to 5.
    a.addTriangle(0, 1, 3);   // past the vertices written: dropped
    EXPECT_EQ(a.triangleCount, 1);
}

TEST_F(BatchTest, AFullIndexArrayIsDrawnBeforeTheNextTriangle)
{
    TextureBank* b = bank();
    PrimitiveBatch& a = *b->batchA;
    fill(&a, 3, {});
    // Fills the index array exactly. Being full draws nothing yet; the draw waits for a triangle
    // that finds no room.
    for (int i = 0; i < BATCH_TRIANGLES_A; ++i)
        a.addTriangle(0, 1, 2);
    EXPECT_EQ(recorder.calls("drawpointmesh"), 0);
    a.addTriangle(2, 1, 0);
    EXPECT_EQ(recorder.calls("drawpointmesh " + std::to_string(BATCH_TRIANGLES_A)), 1);
    EXPECT_EQ(a.triangleCount, 1);
    EXPECT_EQ(a.vertexCount, 3);   // the vertices stay for the triangles that follow
    // The newest triangle was given in reverse order, so a 2 at the front tells it from the
    // earlier ones, which start with 0.
    EXPECT_EQ(a.indices[0], 2);
}

TEST_F(BatchTest, TheFillingProcedureSortsTrianglesIntoTheTwoBatches)
{
    TextureBank* b = bank();
    PrimitiveBatch& a = *b->batchA;
    R3DVertex* v = a.reserve(4);
    v[0] = vtx(100, 100, 0.5f), v[1] = vtx(200, 100, 0.5f), v[2] = vtx(100, 200, 0.5f), v[3] = vtx(700, 150, 0.5f);
    // Vertices written straight through the pointer from reserve() are not counted until
    // vertexCount is raised by hand; addVertex does both.
    a.vertexCount += 4;
    uint8_t codes[4];
    for (int i = 0; i < 4; ++i)
        R3D_outcode(&v[i], &codes[i]);
    const uint8_t inside[3] = {codes[0], codes[1], codes[2]};
    BATCH_fillTriangle(b, 0, 1, 2, inside);
    EXPECT_EQ(a.triangleCount, 1);
    const uint8_t across[3] = {codes[0], codes[3], codes[2]};
    // Corners (100,100), (700,150) and (100,200) cross x = 640. The cut replaces the outer corner
    // with (640,145) and (640,155), which leaves four corners and so two triangles.
    BATCH_fillTriangle(b, 0, 3, 2, across);
    EXPECT_EQ(a.triangleCount, 1);
    PrimitiveBatch& clipped = *b->batchB;
    EXPECT_EQ(clipped.vertexCount, 4);   // the triangle cut at the right edge
    EXPECT_EQ(clipped.triangleCount, 2);
    for (int i = 0; i < clipped.vertexCount; ++i)
        EXPECT_LE(clipped.vertices[i].x, 640.0f);
    // All three codes share the right-hand bit, so the triangle lies wholly beyond one edge and is
    // dropped. The vertices named are on the screen, which shows that the codes alone decide.
    const uint8_t right[3] = {R3D_RIGHT, R3D_RIGHT | R3D_TOP, R3D_RIGHT};
    BATCH_fillTriangle(b, 0, 1, 2, right);
    EXPECT_EQ(a.triangleCount + clipped.triangleCount, 3);
}

TEST_F(BatchTest, TheRegistryGroupsBanksByKindAndFormat)
{
    TextureBank* opaque = bank(0xFFFF0000);
    TextureBank* graded = bank(0x80FF0000);          // 8-8-8-8 data, 4-4-4-4 texture
    TextureBank* stadium = bank(0x80FF0000, TEXBANK_STADIUM);
    TextureBank* sky = bank(0xFF0000FF, TEXBANK_SKY);
    TextureBank* lights = bank(0xFF808080, TEXBANK_LIGHTMAPS);
    TextureBank* kit = bank(0xFF808080, TEXBANK_KITS);
    std::vector<TextureBank*> misc = {bank(0xFF00FF00, TEXBANK_MISC), bank(0xFF00FF00, TEXBANK_MISC),
                                      bank(0xFF00FF00, TEXBANK_MISC)};
    DTEX_uploadAll();
    EXPECT_EQ(DTEX_getFormat(graded->current), TEXTURE_ARGB_4444);
    // The sky, light map, kit and misc banks have opaque pictures too but are not counted here:
    // their kind places them before their format does.
    EXPECT_EQ(BatchRegistry::count(BATCH_OPAQUE), 1);
    EXPECT_EQ(BatchRegistry::count(BATCH_TRANSLUCENT), 2);
    // Banks of a group keep the order they were made in; the stadium bank joins by its graded
    // alpha, after the general one.
    EXPECT_EQ(BatchRegistry::at(BATCH_TRANSLUCENT, 1), stadium);
    EXPECT_EQ(BatchRegistry::skyBank(), sky);
    EXPECT_EQ(BatchRegistry::at(BATCH_LIGHTMAPS, 0), lights);
    EXPECT_EQ(BatchRegistry::at(BATCH_KITS, 0), kit);
    EXPECT_EQ(BatchRegistry::count(BATCH_MISC), 3);   // more than the two the list started with
    EXPECT_EQ(BatchRegistry::at(BATCH_MISC, 2), misc[2]);

    // Translucent banks are flushed only with their group.
    fill(graded->batchA, 3, {0, 1, 2});
    fill(opaque->batchA, 3, {0, 1, 2});
    recorder.log.clear();
    BatchRegistry::flushOpaque();
    EXPECT_EQ(recorder.calls("drawpointmesh"), 1);
    EXPECT_EQ(graded->batchA->triangleCount, 1);
    BatchRegistry::flushTranslucent();
    EXPECT_EQ(recorder.calls("drawpointmesh"), 2);
    EXPECT_EQ(graded->batchA->triangleCount, 0);

    // Uses the second batch, to show that a group's flush reaches batchB as well as batchA.
    fill(lights->batchB, 3, {0, 1, 2});
    recorder.log.clear();
    BatchRegistry::flushLightMaps();
    // The state is set to 3 before the draw and put back to 0 after it; the line between the first
    // setstate and the draw is the texture's selection.
    ASSERT_EQ(recorder.log.size(), 4u);
    EXPECT_EQ(recorder.log.front(), "setstate 104 3");
    EXPECT_EQ(recorder.log[2], "drawpointmesh 1");
    EXPECT_EQ(recorder.log.back(), "setstate 104 0");
    fill(sky->batchA, 3, {0, 1, 2});
    fill(kit->batchA, 3, {0, 1, 2});
    fill(misc[1]->batchB, 3, {0, 1, 2});
    recorder.log.clear();
    BatchRegistry::flushSky();
    BatchRegistry::flushKind4();
    BatchRegistry::flushKind6();
    EXPECT_EQ(recorder.calls("drawpointmesh 1"), 3);

    // The world goes: registration starts again at the front of each list.
    TextureBank work(0, TEXBANK_WORKSHEET);
    work.build();
    EXPECT_EQ(BatchRegistry::workBank(), &work);
    // Empties the group lists and forgets the work bank, but the sky bank's pointer stays, as the
    // last check of this test shows.
    BatchRegistry::clear();
    EXPECT_EQ(BatchRegistry::workBank(), nullptr);
    for (int g = 0; g < BATCH_GROUPS; ++g)
        EXPECT_EQ(BatchRegistry::count((BatchGroup)g), 0);
    TextureBank* next = bank(0xFF00FF00, TEXBANK_MISC);
    EXPECT_EQ(BatchRegistry::at(BATCH_MISC, 0), next);
    EXPECT_EQ(BatchRegistry::skyBank(), sky);
}

TEST_F(BatchTest, TheShellsSceneEntriesAreBound)
{
    ShellServices saved = shellservices;
    // Starts from an empty table, so an entry found set below was set by this call of
    // SETUP_bindservices.
    shellservices = ShellServices{};
    SETUP_bindservices();
    ASSERT_NE(shellservices.R3D_initConstants, nullptr);
    ASSERT_NE(shellservices.DTEX_setPreferIndexed, nullptr);
    // Zeroed so that the seed seen afterwards must come from the call through the table.
    R3D_recipSeed = 0;
    shellservices.R3D_initConstants();
    EXPECT_EQ(R3D_recipSeed, 0x7F000000u);
    recorder.caps[TEXTURE_INDEX_8] = GLIMRA_CAP_SUPPORTED;
    shellservices.DTEX_setPreferIndexed(1);
    EXPECT_EQ(DTEX_chooseFormat(TEXTURE_INDEX_8), TEXTURE_INDEX_8);
    shellservices.DTEX_setPreferIndexed(0);
    EXPECT_EQ(DTEX_chooseFormat(TEXTURE_INDEX_8), TEXTURE_RGB_565);
    shellservices = saved;
}

// ---- Through the real driver ----

using DriverBatchTest = DriverTexFixture;

TEST_F(DriverBatchTest, ABanksPicturesLandAtTheirPlacesOnBothPaths)
{
    if (!SoftwareDriver::samplesFractionalOriginsRight())
        GTEST_SKIP() << "the software driver shifts textures whose first vertex has a fractional texel "
                        "coordinate; the pictures cannot be placed until it samples them right";
    const uint32_t colours[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    std::vector<uint8_t> bytes = mksheet({solid("red", 0, 0, 32, 32, colours[0]), solid("gren", 64, 0, 32, 32, colours[1]),
                                          solid("blue", 0, 64, 64, 32, colours[2])});
    testutil::writefile(dir / "pict.fsh", std::string(bytes.begin(), bytes.end()));
    TextureBank bank((dir / "pict.fsh").c_str());
    bank.build();
    // The pictures reach 96 texels across and down, and the page is the next power of two.
    ASSERT_EQ(bank.pageWidth, 128);
    DTEX_uploadAll();
    const char* names[3] = {"red", "gren", "blue"};
    for (int software = 1; software >= 0; --software) {
        gamesettings.software = (uint32_t)software;
        // Cleared first, so a device found in the slot on the hardware pass was put there by the
        // setstate call, which is handed the slot's address.
        BATCH_device = nullptr;
        if (!software) {
            GLIMRA_TABLE.setstate(GLS_DEVICE, (intptr_t)&BATCH_device);
            ASSERT_NE(BATCH_device, nullptr);
        }
        GLIMRA_TABLE.window(2);
        GLIMRA_TABLE.clearwindow();
        PrimitiveBatch& a = *bank.batchA;
        for (int k = 0; k < 3; ++k) {
            // The squares are 80 pixels wide and start at x = 60, 260 and 460, all between y = 200
            // and 280.
            float x0 = 60.0f + 200 * k, y0 = 200, x1 = x0 + 80, y1 = y0 + 80;
            float u0, v0, u1, v1;
            ASSERT_TRUE(bank.getUVTopLeft(names[k], &u0, &v0));
            ASSERT_TRUE(bank.getUVBottomRight(names[k], &u1, &v1));
            // A new group for each square lets all three use corners 0 to 3; the second square's
            // are stored as 4 to 7.
            a.reserve(4);
            a.addVertex(x0, y0, 0.5f, 0.5f, 0xFFFFFFFF, 0, u0, v0);
            a.addVertex(x1, y0, 0.5f, 0.5f, 0xFFFFFFFF, 0, u1, v0);
            a.addVertex(x1, y1, 0.5f, 0.5f, 0xFFFFFFFF, 0, u1, v1);
            a.addVertex(x0, y1, 0.5f, 0.5f, 0xFFFFFFFF, 0, u0, v1);
            a.addTriangle(0, 1, 2);
            a.addTriangle(0, 2, 3);
        }
        // All three squares share the bank's page, so one flush draws their 12 vertices and 6
        // triangles.
        a.flush();
        GLIMRA_TABLE.pageflip();
        ASSERT_EQ(shown.pixels.size(), 640u * 480u);
        for (int k = 0; k < 3; ++k) {
            int cx = 100 + 200 * k, cy = 240;
            EXPECT_EQ(shown.pixels[(size_t)cy * 640 + cx], rgb565(colours[k])) << names[k] << " software " << software;
            // 38 pixels up and left of the centre is two pixels inside the corner, (62,202) for
            // the first square, so a picture shifted by more than that shows here.
            EXPECT_EQ(shown.pixels[(size_t)(cy - 38) * 640 + cx - 38], rgb565(colours[k])) << names[k];
        }
        // Two places that must stay black: above the squares, and at x = 180 in the gap between
        // the first, ending at 140, and the second, starting at 260.
        EXPECT_EQ(shown.pixels[100 * 640 + 100], 0) << "software " << software;
        EXPECT_EQ(shown.pixels[240 * 640 + 180], 0) << "software " << software;
    }
}

} // namespace
