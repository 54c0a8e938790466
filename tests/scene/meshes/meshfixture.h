// The mesh tests' fixture: the texture fixture (scene memory, a recording
// driver table, software path) with built banks from generated sheets and
// model files from the generator's writer, and a camera looking at the
// origin from 500 units back.
#pragma once
#include <string>
#include <vector>

#include "../../../tools/mkdata/mksdf.h"
#include "scene/meshes/sdfmesh.h"
#include "scene/textures/texfixture.h"

namespace meshtest {

using namespace textest;

struct MeshFixture : TexFixture {
    std::vector<TextureBank*> built;
    int models = 0;

    void TearDown() override
    {
        for (TextureBank* b : built)
            ARENA_delete(b);
        TexFixture::TearDown();
    }
    // A built bank of the shapes.
    TextureBank* bank(const std::vector<SheetShape>& shapes, int kind = TEXBANK_GENERAL)
    {
        auto* b = new (ARENA_NEW) TextureBank(sheet(shapes).c_str(), kind);
        b->build();
        built.push_back(b);
        return b;
    }
    std::string write(const std::vector<uint8_t>& bytes, const char* ext = ".sdf")
    {
        std::string path = dir / ("model" + std::to_string(models++) + ext);
        testutil::writefile(path, std::string(bytes.begin(), bytes.end()));
        return path;
    }
    std::string model(const SdfModel& m) { return write(mksdf(m)); }
    // The view: eye at (0, 0, -500) looking at the origin.
    static R3DTransform camera()
    {
        R3DTransform cam;
        const float eye[3] = {0, 0, -500}, target[3] = {0, 0, 0};
        R3D_lookAt(&cam, eye, target);
        return cam;
    }
    static void view()
    {
        R3DTransform cam = camera();
        R3D_setCamera(cam.m, cam.t);
    }
};

// A model of the vertices and faces given (three corners and a code each,
// u, v all 0).
inline SdfModel modelOf(std::vector<float> vertices, std::vector<std::pair<std::vector<uint32_t>, std::string>> faces)
{
    SdfModel m;
    m.vertices = std::move(vertices);
    for (auto& [corners, code] : faces) {
        SdfModel::Face f;
        for (int k = 0; k < 3; ++k)
            f.v[k] = corners[(size_t)k];
        f.code = code;
        m.faces.push_back(f);
    }
    return m;
}

} // namespace meshtest
