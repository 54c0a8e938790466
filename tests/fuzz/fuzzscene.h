// What the scene's fuzz targets share: a driver table that only counts what
// it is given (reading every vertex a mesh index names, so a bad index
// shows under the sanitizers), and the small writers for the banks a target
// builds once.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../../tools/mkdata/mksheet.h"
#include "fuzztemp.h"
#include "7limra/inithal.h"
#include "cmn/memstd.h"
#include "cmn/row.h"
#include "scene/pipeline/r3dclip.h"   // R3D_setVertexFormat
#include "scene/pipeline/r3dmath.h"
#include "scene/pipeline/r3dview.h"
#include "system/arena.h"
#include "win/abort.h"

namespace fuzzscene {

inline long drawn = 0;
inline uint32_t caps[GLIMRA_TEX_COUNT];
inline GLIMRA_ABOUT about;

inline void countingTable()
{
    GLIMRA_TABLE.drawtri = [](const R3DVertex*, const R3DVertex*, const R3DVertex*) { ++drawn; };
    GLIMRA_TABLE.drawquad = [](const R3DVertex*, const R3DVertex*, const R3DVertex*, const R3DVertex*) { ++drawn; };
    GLIMRA_TABLE.drawtrimesh = [](int n, const R3DVertex* v, const uint32_t* idx) {
        for (int i = 0; i < 3 * n; ++i)
            drawn += v[idx[i]].w != 0.0f;
    };
    GLIMRA_TABLE.drawpointmesh = [](int n, const R3DVertex* v, const uint16_t* idx) {
        for (int i = 0; i < 3 * n; ++i)
            drawn += v[idx[i]].w != 0.0f;
    };
    GLIMRA_TABLE.drawline = [](const R3DVertex*, const R3DVertex*) { ++drawn; };
    GLIMRA_TABLE.settexture = [](int) {};
    GLIMRA_TABLE.talloc = [](int, int, int, int, int) { return 1; };
    GLIMRA_TABLE.tupdate = [](int, const void*, const uint32_t*) { return 1; };
    GLIMRA_TABLE.treset = [] {};
    GLIMRA_TABLE.setstate = [](int, intptr_t) { return 1; };
    for (uint32_t& c : caps)
        c = GLIMRA_CAP_SUPPORTED;
    about.caps = caps;
    GLIMRA_TABLE.about = []() -> const GLIMRA_ABOUT* { return &about; };
}

// The start-up every scene target makes once: no stop on errors, a memory
// region and the arena, the pipeline at 640 x 480, and the counting table.
inline void startScene()
{
    aborthook = [](const char*) { return 0; };
    abortonerror = 0;
    const size_t size = 16 << 20;
    initmemadr(aligned_alloc(64, size), size);
    initrow();
    ARENA_reserve(ARENA_SIZE);
    R3D_initConstants();
    R3D_setViewport(0, 0, 640, 480, 55000.0f, 0.125f);
    R3D_setVertexFormat(0);
    countingTable();
}

inline bool writeFile(const std::string& path, const uint8_t* data, size_t size)
{
    return fuzzrewrite(path, data, size);
}

inline bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    return writeFile(path, bytes.data(), bytes.size());
}

// A 16 x 16 cell of one colour.
inline SheetShape shape(const char* name, int x, int y, uint32_t argb, uint32_t flags = 0)
{
    SheetShape s;
    s.name = name;
    s.x = x, s.y = y, s.width = 16, s.height = 16;
    s.fill = argb;
    s.flags = flags;
    return s;
}

} // namespace fuzzscene
