// The player model tests' fixture: the mesh fixture (scene memory, a
// recording driver table, generated sheets) with models from the
// generator's writer, small hand-made files, and the generated kit banks.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "../../../tools/mkdata/mkmotionbuild.h"
#include "../../../tools/mkdata/mkpcmodel.h"
#include "match/mo.h"
#include "scene/meshes/meshfixture.h"
#include "scene/players/pcmodel.h"

namespace playertest {

using namespace meshtest;

// A small file: one mesh "Body" of the given faces over vertices 0..3, one
// bone "Bone" moving them at full weight, the textures "boot", "face" and a
// colour.
inline mkpc::File tinyFile()
{
    mkpc::File f;
    f.textures = {{1, "boot", 0, 0, 0}, {1, "face", 0, 0, 0}, {0, "", 10, 20, 30}};
    mkpc::Node mesh;
    mesh.type = 1;
    mesh.name = "Body";
    mesh.declaredVertices = 4;
    mesh.faces.push_back({0, {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}}});
    mesh.faces.push_back({1, {{1, 0.25, 0.5}, {2, 0.5, 0.5}, {3, 1, 1}}});
    mkpc::Node bone;
    bone.type = 2;
    bone.name = "Bone";
    for (uint32_t v = 0; v < 4; ++v)
        bone.points.push_back({(double)v, 0, 0, 0, v, 100});
    f.nodes = {mesh, bone};
    return f;
}

// A pose of the motion archive's rest skeleton, as Fixed values.
inline Pose restPose()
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

inline R3DTransform identity()
{
    R3DTransform t;
    R3D_identity(&t);
    t.t[0] = t.t[1] = t.t[2] = 0;
    return t;
}

struct PlayerFixture : MeshFixture {
    std::vector<PlayerModel*> models;

    void TearDown() override
    {
        for (PlayerModel* m : models)
            ARENA_delete(m);
        MeshFixture::TearDown();
    }
    template <class M = PlayerModel>
    M* fresh()
    {
        M* m = new (ARENA_NEW) M;
        models.push_back(m);
        return m;
    }
    std::string file(const mkpc::File& f) { return write(mkpc::write(f), ".pc"); }
    // A generated model opened (loaded, linked, boned); null when refused.
    template <class M = SkinnedPlayerModel>
    M* generated(int level)
    {
        M* m = fresh<M>();
        testing::internal::CaptureStdout();
        const int ok = m->open(file(mkpc::person(level)).c_str());
        testing::internal::GetCapturedStdout();
        return ok ? m : nullptr;
    }
    TextureBank* bankOf(const std::vector<uint8_t>& sheetBytes, int kind = TEXBANK_GENERAL)
    {
        auto* b = new (ARENA_NEW) TextureBank(write(sheetBytes, ".fsh").c_str(), kind);
        b->build();
        built.push_back(b);
        return b;
    }
    // Kit, skin, common and hands banks of the generated sheets.
    TextureBank* kit[KIT_WORDS] = {};
    void dress()
    {
        kit[KIT_KIT] = bankOf(mkpc::kitSheet(0xFFD02020u, 0xFFFFFFFFu, 0xFFD02020u), TEXBANK_KITS);
        kit[KIT_SKIN] = bankOf(mkpc::skinSheet(0xFFE0B090u));
        kit[KIT_COMMON] = bankOf(mkpc::commonSheet());
        kit[KIT_HANDS] = kit[KIT_SKIN];
    }
};

} // namespace playertest
