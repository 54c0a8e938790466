// Stadium files from arbitrary bytes: read by the world's stadium reader
// into nine sections and the ground, then (when accepted) fitted, the
// lights placed, the sections placed, bound to generated banks, built,
// bounded and drawn into a counting driver table.  The last byte chooses
// hardware or software sections, day or night, and light maps.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../../tools/mkdata/mksheet.h"
#include "7limra/inithal.h"
#include "cmn/memstd.h"
#include "cmn/row.h"
#include "fuzztemp.h"
#include "match/pitch.h"
#include "scene/meshes/stadium.h"
#include "scene/pipeline/r3dclip.h"
#include "scene/pipeline/r3dmath.h"
#include "scene/pipeline/r3dview.h"
#include "scene/textures/batch.h"
#include "scene/textures/dtexture.h"
#include "scene/textures/texbank.h"
#include "scene/world/world.h"
#include "system/arena.h"
#include "system/matchset.h"
#include "system/settings.h"
#include "win/abort.h"

#include "fuzzscene.h"

namespace {

using namespace fuzzscene;

// Each input becomes the stadium file on disk and goes from reading to drawing, with its last byte
// also choosing the settings. The two texture sheets are written once by the set-up and shared by
// later inputs, while the world, sections and banks are made anew each time. That work sits
// between an arena mark and its release, and the sections hold pointers to the local bank lists,
// so they are deleted before the lists are freed.
std::string stadiumPath, sheetPath, lightPath;

// The flag is set before the work starts, so later calls return at once; a folder or sheet that
// cannot be made ends the run.
void setup()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    startScene();
    pitch_init(2);
    const std::string dir = fuzztempdir("fuzz-ssf");
    if (dir.empty())
        abort();
    stadiumPath = std::string(dir) + "/stadium.ssf";
    sheetPath = std::string(dir) + "/stadium.fsh";
    lightPath = std::string(dir) + "/stadiumLMD.fsh";
    // The generated stadiums' codes: stands in one cell, the roof first in the next.
    std::vector<uint8_t> sheet = mksheet({shape("crwd", 0, 0, 0xFFFF0000), shape("bord", 16, 0, 0xFFFFFFFF),
                                          shape("wall", 0, 16, 0x80808080), shape("apro", 16, 16, 0xFF00FF00),
                                          shape("roof", 256, 0, 0xFF0000FF, 1)});
    SheetShape ground = shape("0###", 0, 0, 0xFFC0C0C0);
    ground.depth = 16;
    std::vector<uint8_t> lights = mksheet({ground, shape("1###", 256, 0, 0xFF808080)});
    if (!writeFile(sheetPath, sheet.data(), sheet.size()) || !writeFile(lightPath, lights.data(), lights.size()))
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    setup();
    if (size > (1 << 20) || !writeFile(stadiumPath, data, size))
        return 0;
    // The byte stays part of the file as well. A last byte of 5 gives software sections, no light
    // maps and dayornight 2; an empty input counts as 0.
    const uint8_t knobs = size ? data[size - 1] : 0;
    gamesettings.software = knobs & 1;
    gamesettings.lightmaps = (knobs >> 1) & 1;
    gamesettings.sideflag = 1;
    gamesettings.sideflagptr = &gamesettings.sideflag;
    matchsettings.dayornight = knobs & 4 ? 2 : 0;
    BATCH_device = nullptr;

    ArenaMark mark;
    ARENA_mark(&mark);
    {
        static MatchWorld w;
        // The world is static, so it still holds the last input's pointers into released arena
        // memory. Clearing it makes the null tests on lights and flares below hold, and must come
        // before ground.init, whose work it would wipe.
        memset(static_cast<void*>(&w), 0, sizeof w);
        w.ground.init();
        w.standTint = w.baseTint = 0xFFFFFFFFu;
        TextureBankList banks, lightMaps;
        banks.load(sheetPath.c_str(), TEXBANK_STADIUM);
        lightMaps.load(lightPath.c_str(), TEXBANK_LIGHTMAPS);
        // Taken by reference so that the new section lands in the world's own array.
        for (StadiumMesh*& s : w.sections) {
            s = gamesettings.software ? new (ARENA_NEW) SoftwareStadiumMesh : new (ARENA_NEW) StadiumMesh;
            if (s)
                s->bankList = &banks;
        }
        TEXBANK_clearLarge();
        // A refused file skips straight to the frees, which run either way and so test each
        // pointer first.
        if (WORLD_readStadium(&w, stadiumPath.c_str())) {
            banks.buildAll();
            lightMaps.buildAll();
            w.ground.fit((float)pitchgeom.length + 512, (float)pitchgeom.width + 512);
            WORLD_placeLights(&w, 270, 270, 0);
            WORLD_placeFlares(&w, 270, 270, 0);
            R3DTransform cam;
            const float eye[3] = {2700, 650, -900}, target[3] = {0, 75, 0};
            R3D_lookAt(&cam, eye, target);
            R3D_setCamera(cam.m, cam.t);
            for (StadiumMesh* s : w.sections) {
                if (!s)
                    continue;
                s->placeOnGround(&w.ground);
                s->rotate(270, 270, 0);
                // With light maps off the list is null, yet renderLightMaps is still called below.
                s->setLightMapList(gamesettings.lightmaps ? &lightMaps : nullptr);
                s->bindTextures();
                s->buildParts(1);
                s->computeBounds();
                s->project();
                s->renderHigh();
                s->render();
                s->renderLightMaps(0xFF808080u);
            }
            // Flushed once, after every section has drawn.
            BatchRegistry::flushOpaque();
            BatchRegistry::flushTranslucent();
            BatchRegistry::flushLightMaps();
        }
        for (StadiumMesh*& s : w.sections)
            if (s)
                ARENA_delete(s);
        if (w.lights)
            ARENA_free(w.lights);
        if (w.flares)
            ARENA_free(w.flares);
        w.ground.free();
        banks.free();
        lightMaps.free();
        BatchRegistry::clear();
        DTEX_reset();
    }
    ARENA_release(&mark);
    return 0;
}
