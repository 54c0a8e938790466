// Model files and stadium section records from arbitrary bytes: read as a
// model, finished as an object is (sized, turned, bound to generated banks,
// built) and drawn into a counting driver table on both paths; read again
// as a section record, bound and built as a hardware and as a software
// section, and drawn.  The last byte chooses the path and the section.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../../tools/mkdata/mksheet.h"
#include "7limra/inithal.h"
#include "cmn/memstd.h"
#include "cmn/row.h"
#include "fuzztemp.h"
#include "scene/meshes/ground.h"
#include "scene/meshes/object3d.h"
#include "scene/meshes/stadium.h"
#include "scene/pipeline/r3dclip.h"
#include "scene/pipeline/r3dmath.h"
#include "scene/pipeline/r3dview.h"
#include "scene/textures/batch.h"
#include "scene/textures/dtexture.h"
#include "scene/textures/texbank.h"
#include "system/arena.h"
#include "system/matchset.h"
#include "system/settings.h"
#include "win/abort.h"

#include "fuzzscene.h"

namespace {

using namespace fuzzscene;

// setup() fixes these names once. The loaders take file names rather than memory, so each input is
// written over modelPath and read back from there, twice per run.
std::string modelPath, sheetPath, highPath;

void setup()
{
    // Set before the work starts. That is enough because a failure below aborts, so no later call
    // can meet a half-made set-up.
    static bool done = false;
    if (done)
        return;
    done = true;
    startScene();
    const std::string dir = fuzztempdir("fuzz-sdf");
    if (dir.empty())
        abort();
    modelPath = std::string(dir) + "/model.sdf";
    sheetPath = std::string(dir) + "/pict.fsh";
    highPath = std::string(dir) + "/high.fsh";
    std::vector<uint8_t> sheet = mksheet({shape("pict", 0, 0, 0xFFFF0000), shape("gras", 16, 0, 0xFF00FF00, 2),
                                          shape("wall", 0, 16, 0x80808080), shape("lm01", 16, 16, 0xFF202020)});
    std::vector<uint8_t> high = mksheet({shape("roof", 0, 0, 0xFF0000FF, 1), shape("sky", 16, 0, 0xFF8080FF)});
    if (!writeFile(sheetPath, sheet.data(), sheet.size()) || !writeFile(highPath, high.data(), high.size()))
        abort();
}

void camera()
{
    R3DTransform cam;
    const float eye[3] = {0, 30, -3}, target[3] = {0, 0, 0};
    R3D_lookAt(&cam, eye, target);
    R3D_setCamera(cam.m, cam.t);
}

void asModel(TextureBank* bank, uint8_t knobs)
{
    Object3D o;
    o.load(modelPath.c_str(), bank);
    SdfMesh* mesh = o.getMesh();
    if (!mesh)
        return;
    // The low two bits pick this number and also serve elsewhere: with knobs 3 it is 3, the
    // software setting is on and the model is finished with a 90 degree turn.
    mesh->setFaceCode(knobs % 4, R3D_nameToCode("gras"));
    o.finish(knobs & 2 ? 90.0f : 0.0f, 30.0f, 0.0f, 20, 10, 20);
    const float at[3] = {0, 0, 0};
    o.setRotation(0, 45, 0, at);
    R3DTransform cam;
    const float eye[3] = {0, 30, -3}, target[3] = {0, 0, 0};
    R3D_lookAt(&cam, eye, target);
    o.render(&cam);
    // One entry more than the vertices, so a mesh with none still hands over a real array.
    std::vector<uint32_t> colours((size_t)mesh->vertexCount + 1, 0x80FFFFFFu);
    o.renderLit(&cam, colours.data());
    bank->batchA->flush();
    bank->batchB->flush();
}

// Reads the same bytes again as a section record. Bit 2 picks the class while bit 0 sets
// gamesettings.software, so either class runs under either setting. The result of the read is not
// looked at: whatever it left in the section goes through every later step.
void asSection(TextureBank* bank, TextureBank* high, TextureBankList* lightMaps, uint8_t knobs)
{
    StadiumMesh* s = knobs & 4 ? new (ARENA_NEW) SoftwareStadiumMesh : new (ARENA_NEW) StadiumMesh;
    if (!s)
        return;
    s->sectionIndex = knobs & 8 ? 0 : 5;
    if (FILE* f = fopen(modelPath.c_str(), "rb")) {
        s->read(f);
        fclose(f);
    }
    GroundPlane ground;
    ground.init();
    // Four corners as x, y, z triples: a 40 by 30 rectangle in the z = 0 plane, which fit() is
    // then given as 100 by 60.
    const float refs[12] = {0, 0, 0, 40, 0, 0, 40, 30, 0, 0, 30, 0};
    ground.takeReferencePoints(refs);
    ground.fit(100, 60);
    s->placeOnGround(&ground);
    s->rotate(270, 270, 0);
    s->addBank(bank);
    s->addBank(high);
    s->setLightMapList(lightMaps);
    s->bindTextures();
    s->buildParts(1);
    s->computeBounds();
    camera();
    s->project();
    s->renderHigh();
    s->render();
    s->renderLightMaps(0xFF808080);
    ground.draw(bank);
    ground.free();
    ARENA_delete(s);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    setup();
    if (size > (1 << 20) || !writeFile(modelPath, data, size))
        return 0;
    // The byte stays part of the file as well. Worked example, 0x2D: bit 0 software, bit 2 the
    // software section class, bit 3 section 0 instead of 5, bit 5 dayornight 2; bits 1 and 4 are
    // clear, so no 90 degree turn and sideflag 0.
    const uint8_t knobs = size ? data[size - 1] : 0;
    gamesettings.software = knobs & 1;
    gamesettings.lightmaps = 1;
    gamesettings.sideflag = (knobs >> 4) & 1;
    gamesettings.sideflagptr = &gamesettings.sideflag;
    matchsettings.dayornight = knobs & 32 ? 2 : 0;
    BATCH_device = nullptr;

    // Everything the run takes from the arena comes after this mark, and the release at the end
    // gives it back, so inputs do not pile up.
    ArenaMark mark;
    ARENA_mark(&mark);
    {
        TextureBank* bank = new (ARENA_NEW) TextureBank(sheetPath.c_str());
        TextureBank* high = new (ARENA_NEW) TextureBank(highPath.c_str(), TEXBANK_STADIUM);
        // A local of the inner block: its lifetime ends before the arena is released below.
        TextureBankList lightMaps;
        lightMaps.load(sheetPath.c_str(), TEXBANK_LIGHTMAPS);
        bank->build();
        high->build();
        lightMaps.buildAll();
        auto* work = new (ARENA_NEW) TextureBank(4, TEXBANK_WORKSHEET);
        work->build();
        TEXBANK_clearLarge();
        asModel(bank, knobs);
        asSection(bank, high, &lightMaps, knobs);
        // The batches are flushed while the banks that drawing used still exist; the deletes
        // follow.
        BatchRegistry::flushOpaque();
        BatchRegistry::flushTranslucent();
        BatchRegistry::flushLightMaps();
        lightMaps.free();
        ARENA_delete(work);
        ARENA_delete(high);
        ARENA_delete(bank);
    }
    BatchRegistry::clear();
    DTEX_reset();
    ARENA_release(&mark);
    return 0;
}
