// Skin point lists and groups: building the groups, blending, normals and
// lighting.
#include "scene/meshes/skin.h"

#include <cmath>

#include "scene/meshes/meshmem.h"
#include "scene/pipeline/r3dview.h"

// Turns bone-weighted points into blended vertices and lit vertex colours. A SkinPointList
// collects the points, and makeGroup copies those of one mesh node into a SkinGroup, full-weight
// points first, so that the blend methods can project that run directly and add the rest one by
// one. Groups take over the list's matrix pointers, so the matrices must outlive them. makeNormals
// has to run before light, which reads the shared SKIN_lighting.
SkinLighting SKIN_lighting;

namespace {

// p' = R p + t of a bone matrix.
inline void boneTransform(const float* m, const float* p, float* out)
{
    out[0] = m[0] * p[0] + m[3] * p[1] + m[6] * p[2] + m[9];
    out[1] = m[1] * p[0] + m[4] * p[1] + m[7] * p[2] + m[10];
    out[2] = m[2] * p[0] + m[5] * p[1] + m[8] * p[2] + m[11];
}

// R^T v: a vector of the outer frame in the bone's frame.
inline void intoBone(const float* m, const float* v, float* out)
{
    // The transpose undoes a pure rotation. The translation is left out because v is a direction.
    out[0] = m[0] * v[0] + m[1] * v[1] + m[2] * v[2];
    out[1] = m[3] * v[0] + m[4] * v[1] + m[5] * v[2];
    out[2] = m[6] * v[0] + m[7] * v[1] + m[8] * v[2];
}

inline float dot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Rounded to nearest and held to 0..limit (not a number: 0).
inline int32_t roundWithin(float x, int32_t limit)
{
    // The negated test also catches not a number, which fails every comparison.
    if (!(x > 0.0f))
        return 0;
    // Tested before rounding, so a huge value never reaches the integer conversion.
    if (x >= (float)limit)
        return limit;
    return (int32_t)lrintf(x);
}

// Adds each listed point, weighted and moved by the bone, into its vertex.
void blendPoints(const SkinGroup& g, int32_t from, float* out)
{
    for (int32_t i = from; i < g.pointCount; ++i) {
        float p[3];
        boneTransform(g.boneMatrix, g.positions + 3 * i, p);
        float* o = out + 4 * (size_t)g.vertexNumbers[i];
        const float w = g.weights[i];
        // The sums are added to what out already holds, and the fourth float is untouched, so the
        // caller must prepare vertices that have no full-weight point.
        o[0] += w * p[0];
        o[1] += w * p[1];
        o[2] += w * p[2];
    }
}

} // namespace

int32_t SKIN_shadeLevel(float tx, float ty, float tz)
{
    const SkinLighting& l = SKIN_lighting;
    if (!l.texels || l.width <= 0 || l.height <= 0)
        return 31;
    // Slides the point along the light to height 0: for a light of (1, 2, 0), the point (5, 4, 0)
    // lands at x = 5 - 4 * 1 / 2 = 3. light[1] must not be 0.
    const float gx = tx - ty * l.light[0] / l.light[1];
    const float gz = tz - ty * l.light[2] / l.light[1];
    // x picks the row and z the column; points off the map take its border texel.
    const int32_t row = roundWithin((gx + l.xMax) * l.xScale, l.height - 1);
    const int32_t column = roundWithin((gz - l.zMax) * l.zScale, l.width - 1);
    return l.texels[(size_t)row * (size_t)l.width + (size_t)column] & 31;
}

uint32_t SKIN_shade(float d, float h, int32_t s)
{
    if (s >= 23) {
        const uint32_t grey = (uint32_t)roundWithin((d + 1.45f) * 128.0f, 255);
        // The highlight starts where h * h passes 0.8: h = 0.95 gives 105. It goes in the top
        // byte, which SDF_pourPart spreads into the second colour.
        const uint32_t highlight = (uint32_t)roundWithin((h * h - 0.8f) * 1020.0f, 255);
        return highlight << 24 | grey << 16 | grey << 8 | grey;
    }
    // Below level 23 there is no highlight and the grey falls with s: d = 0.5 and s = 10 give 128.
    const uint32_t grey = (uint32_t)roundWithin((0.4f * d + 0.4f + 0.04f * (float)s) * 128.0f, 255);
    return grey << 16 | grey << 8 | grey;
}

// ---- SkinGroup ----

void SkinGroup::blendProject(float* out) const
{
    R3D_setOutputStride(16);
    R3D_setCamera(boneMatrix, boneMatrix + 9);
    // The full-weight points are written as one run from the first vertex number, so their numbers
    // must be consecutive: three points from vertex 40 fill 40, 41 and 42.
    R3D_project(fullCount, positions, out + 4 * (size_t)vertexNumbers[0]);
    // Comes after the projection, which overwrites its vertices, whereas this adds to them.
    blendPoints(*this, fullCount, out);
}

void SkinGroup::blendProjectWithOutcodes(float* out, uint8_t* outOutcodes) const
{
    R3D_setOutputStride(16);
    R3D_setCamera(boneMatrix, boneMatrix + 9);
    // Outcodes are written for the full-weight run only; partly weighted vertices get none here.
    R3D_projectCoded(fullCount, positions, out + 4 * (size_t)vertexNumbers[0], outOutcodes + vertexNumbers[0]);
    blendPoints(*this, fullCount, out);
}

void SkinGroup::blendAll(float* out) const
{
    blendPoints(*this, 0, out);
}

void SkinGroup::makeNormals(const float* vertexNormals)
{
    MESH_free(normals);
    normals = MESH_alloc<float>(3 * (int64_t)pointCount, "SkinGroup normals");
    // Uses the bone matrix as it stands now, so it must hold the pose the vertex normals belong
    // to.
    for (int32_t i = 0; normals && i < pointCount; ++i)
        intoBone(boneMatrix, vertexNormals + 3 * (size_t)vertexNumbers[i], normals + 3 * i);
}

void SkinGroup::light(uint32_t* outColours) const
{
    if (!normals)
        return;
    const float* m = lightMatrix;
    // One level, taken at the light matrix's translation, serves the whole group.
    const int32_t s = SKIN_shadeLevel(m[9], m[10], m[11]);
    float lb[3], vb[3];
    // Bringing the two light vectors into the bone's frame once saves turning every normal out of
    // it.
    intoBone(m, SKIN_lighting.light, lb);
    intoBone(m, SKIN_lighting.halfVector, vb);
    for (int32_t i = 0; i < pointCount; ++i) {
        const float* n = normals + 3 * i;
        // Colours are assigned, not summed, so the last point written for a vertex decides.
        outColours[vertexNumbers[i]] = SKIN_shade(dot(n, lb), dot(n, vb), s);
    }
}

void SkinGroup::release()
{
    MESH_free(positions);
    MESH_free(vertexNumbers);
    MESH_free(weights);
    MESH_free(normals);
    pointCount = fullCount = 0;
}

// ---- SkinPointList ----

SkinPointList::~SkinPointList()
{
    reset(0);
}

void SkinPointList::reset(int32_t cap)
{
    MESH_free(positions);
    MESH_free(meshNodes);
    MESH_free(vertexNumbers);
    MESH_free(weights);
    pointCount = 0;
    capacity = 0;
    if (cap <= 0)
        return;
    positions = MESH_alloc<float>(3 * (int64_t)cap, "SkinPointList positions");
    meshNodes = MESH_alloc<uint32_t>(cap, "SkinPointList mesh nodes");
    vertexNumbers = MESH_alloc<uint32_t>(cap, "SkinPointList vertices");
    weights = MESH_alloc<float>(cap, "SkinPointList weights");
    if (positions && meshNodes && vertexNumbers && weights)
        capacity = cap;
    else
        reset(0);
}

bool SkinPointList::addPoint(const float* position, uint32_t meshNode, uint32_t vertexNumber, float weight)
{
    if (pointCount >= capacity)
        return false;
    const int32_t i = pointCount++;
    float d2 = 0;
    for (int k = 0; k < 3; ++k) {
        positions[3 * i + k] = position[k];
        boxMax[k] = std::fmax(boxMax[k], position[k]);
        boxMin[k] = std::fmin(boxMin[k], position[k]);
        d2 += (boxMin[k] - boxMax[k]) * (boxMin[k] - boxMax[k]);
    }
    meshNodes[i] = meshNode;
    vertexNumbers[i] = vertexNumber;
    weights[i] = weight;
    boxDiagonal = std::sqrt(d2);
    return true;
}

SkinGroup* SkinPointList::makeGroup(uint32_t meshNode) const
{
    // Counting first gives the array sizes and the slot where the partly weighted points begin.
    int32_t n = 0, full = 0;
    for (int32_t i = 0; i < pointCount; ++i)
        if (meshNodes[i] == meshNode) {
            ++n;
            full += weights[i] >= SKIN_FULLWEIGHT;
        }
    if (n == 0)
        return nullptr;
    SkinGroup* g = new (ARENA_NEW) SkinGroup;
    if (!g)
        return nullptr;
    g->positions = MESH_alloc<float>(3 * (int64_t)n, "SkinGroup positions");
    g->vertexNumbers = MESH_alloc<uint32_t>(n, "SkinGroup vertices");
    g->weights = MESH_alloc<float>(n, "SkinGroup weights");
    if (!g->positions || !g->vertexNumbers || !g->weights) {
        g->release();
        ARENA_delete(g);
        return nullptr;
    }
    g->pointCount = n;
    g->fullCount = full;
    g->boneMatrix = boneMatrix;
    g->lightMatrix = lightMatrix;
    for (int32_t i = 0; i < pointCount; ++i) {
        if (meshNodes[i] != meshNode)
            continue;
        // With three full-weight points, those take slots 0 to 2 and the others follow from slot
        // 3, each kind in list order.
        const int32_t slot = weights[i] >= SKIN_FULLWEIGHT ? g->fullFill++ : full + g->partFill++;
        for (int k = 0; k < 3; ++k)
            g->positions[3 * slot + k] = positions[3 * i + k];
        g->vertexNumbers[slot] = vertexNumbers[i];
        g->weights[slot] = weights[i];
    }
    return g;
}
