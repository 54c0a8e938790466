// Player model files from arbitrary bytes: loaded, and when accepted
// linked, boned, bound to the generated kit banks, lit, posed from the rest
// pose, skinned and drawn in both forms (hardware and software model, plain
// and clipping draw) into a counting driver table.  The last byte chooses
// the class, the lighting and the place on screen.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "../../tools/mkdata/mkmotionbuild.h"
#include "../../tools/mkdata/mkpcmodel.h"
#include "cmn/memstd.h"
#include "cmn/row.h"
#include "7limra/inithal.h"
#include "fuzztemp.h"
#include "match/mo.h"
#include "scene/pipeline/r3dclip.h"
#include "scene/pipeline/r3dmath.h"
#include "scene/pipeline/r3dview.h"
#include "scene/players/plrdraw.h"
#include "scene/textures/batch.h"
#include "scene/textures/dtexture.h"
#include "scene/textures/texbank.h"
#include "system/arena.h"
#include "system/settings.h"
#include "win/abort.h"

#include "fuzzscene.h"

namespace {

using namespace fuzzscene;

std::string kitPath, skinPath, commonPath;
TextureBank* kit[KIT_WORDS];   // built once: every input draws into the same banks

void setup()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    if (!freopen("/dev/null", "w", stdout))   // linking prints the first node of every input
        abort();
    startScene();
    const std::string dir = fuzztempdir("fuzz-pcmodel");
    if (dir.empty())
        abort();
    kitPath = std::string(dir) + "/kit.fsh";
    skinPath = std::string(dir) + "/skin.fsh";
    commonPath = std::string(dir) + "/common.fsh";
    if (!writeFile(kitPath, mkpc::kitSheet(0xFFD02020u, 0xFFFFFFFFu, 0xFF2020D0u)) ||
        !writeFile(skinPath, mkpc::skinSheet(0xFFE0B090u)) || !writeFile(commonPath, mkpc::commonSheet()))
        abort();
    kit[KIT_KIT] = new (ARENA_NEW) TextureBank(kitPath.c_str(), TEXBANK_KITS);
    kit[KIT_SKIN] = new (ARENA_NEW) TextureBank(skinPath.c_str());
    kit[KIT_COMMON] = new (ARENA_NEW) TextureBank(commonPath.c_str());
    kit[KIT_HANDS] = kit[KIT_SKIN];
    for (int k = 1; k < KIT_HANDS; ++k)
        kit[k]->build();
}

Pose restPose()
{
    Pose p{};
    for (int j = 0; j < 16; ++j) {
        double q[4];
        mkmo::mkmo_restrotation(j, q);
        for (int k = 0; k < 3; ++k)
            p.joint[j].offset[k] = (Fixed)std::lround(mkmo::mkmo_restoffsets()[j][k] * 65536.0);
        for (int k = 0; k < 4; ++k)
            p.joint[j].rot[k] = (Fixed)std::lround(q[k] * 65536.0);
    }
    return p;
}

void drawModel(SkinnedPlayerModel* m, TextureBank** banks, uint8_t knobs)
{
    m->bindKitTextures(banks[KIT_KIT], banks[KIT_SKIN], banks[KIT_COMMON]);
    m->prepareLighting();
    const Pose pose = restPose();
    m->setPose(&pose);
    R3DTransform view, root;
    const float eye[3] = {0, 50, -300}, target[3] = {0, 50, 0};
    R3D_lookAt(&view, eye, target);
    R3D_identity(&root);
    root.t[0] = (float)((knobs >> 4) * 24);   // toward and across the screen's edge
    root.t[1] = 0;
    root.t[2] = 0;
    m->updateMatrices(&view, &root);
    m->kit = banks;
    const uint32_t flags = PLRDRAW_depthFlags(m) | (knobs & 0x3C);
    m->draw(knobs & 3, knobs % 23, knobs % 22, flags);
    m->drawClipped((knobs >> 2) & 3, 0, 0, flags ^ 8);
    m->drawSkeleton();
    m->PlayerModel::drawSkeleton();
    m->updateWorldMatrices(&root);
    for (int k = 1; k < KIT_WORDS; ++k) {
        banks[k]->batchA->flush();
        banks[k]->batchB->flush();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    setup();
    if (size > (1 << 20))
        return 0;
    const uint8_t knobs = size ? data[size - 1] : 0;
    gamesettings.software = knobs & 1;
    gamesettings.lightmaplevel = (knobs >> 1) & 1;
    BATCH_device = nullptr;

    ArenaMark mark;
    ARENA_mark(&mark);
    SkinnedPlayerModel* m = knobs & 1 ? new (ARENA_NEW) BatchedPlayerModel : new (ARENA_NEW) SkinnedPlayerModel;
    if (m->loadImage(data, size) && m->link() && m->findBones())
        drawModel(m, kit, knobs);
    ARENA_delete(m);
    ARENA_release(&mark);
    return 0;
}
