// Model meshes: reading, normalising, binding to banks, the per-bank lists
// and the per-frame pour into the banks' batches.
#include "scene/meshes/sdfmesh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "cmn/fvec.h"
#include "scene/meshes/ground.h"
#include "scene/meshes/meshmem.h"
#include "scene/pipeline/r3dmath.h"
#include "scene/pipeline/r3dview.h"
#include "scene/textures/batch.h"
#include "scene/textures/texbank.h"
#include "system/gamefile.h"
#include "system/settings.h"

namespace {

// Reads a model file into vertex and face arrays, reshapes the vertices, binds each face to a
// texture bank and gathers the faces into one triangle list a bank. Drawing projects all vertices
// once and pours each list into its bank's batches. The order is read, fit or rotate,
// bindTextures, buildParts, then render; the lists refer to mesh vertices by number, so the vertex
// array must stay while the faces may go. The index of a bank ties together banks, the faces' bank
// field and parts.
constexpr long MAXFILE = 64L << 20;   // far beyond any model; a larger file is refused
constexpr float TEXELLIMIT = 1099511627776.0f;   // 2^40: beyond it a coordinate is nonsense

// The whole of an open file; false when it cannot be read or is too large.
bool readWhole(FILE* f, std::vector<uint8_t>& out)
{
    if (fseek(f, 0, SEEK_END) != 0)
        return false;
    long len = ftell(f);
    if (len < 0 || len > MAXFILE || fseek(f, 0, SEEK_SET) != 0)
        return false;
    out.resize((size_t)len);
    // An empty file counts as read; the header check in parse is what turns it down.
    return len == 0 || fread(out.data(), 1, (size_t)len, f) == (size_t)len;
}

// p := p x m for a row vector p.
void rowTimes(float* p, const float* m)
{
    // The inputs are copied first because p is overwritten while the later sums still need its old
    // values.
    float x = p[0], y = p[1], z = p[2];
    p[0] = x * m[0] + y * m[3] + z * m[6];
    p[1] = x * m[1] + y * m[4] + z * m[7];
    p[2] = x * m[2] + y * m[5] + z * m[8];
}

// Adds a triangle known to lie within the vertices just reserved; a full
// index array goes through the batch's own add, which draws it first.
inline void addInside(PrimitiveBatch* a, uint32_t i0, uint32_t i1, uint32_t i2)
{
    if (a->triangleCount >= a->triangleCapacity) {
        a->addTriangle((int32_t)i0, (int32_t)i1, (int32_t)i2);
        return;
    }
    uint16_t* out = a->indices + a->indexCount;
    // List vertex numbers start at 0, so groupBase shifts them to their place in the batch: with a
    // base of 100, corner 7 is stored as 107 in 16 bits.
    out[0] = (uint16_t)(a->groupBase + (int32_t)i0);
    out[1] = (uint16_t)(a->groupBase + (int32_t)i1);
    out[2] = (uint16_t)(a->groupBase + (int32_t)i2);
    a->indexCount += 3;
    ++a->triangleCount;
}

} // namespace

float SDF_snapTexel(float s, int32_t size)
{
    const float w = (float)size;
    // For a size of 64, a value such as 0.2 or -0.3 becomes 0.5, and 63.8 or 64.2 becomes 63.5,
    // which keeps the entry's edges off its neighbours on the page.
    if (s > -0.5f && s < 0.5f)
        return 0.5f;
    if (s > w - 0.5f && s < w + 0.5f)
        return w - 0.5f;
    // Not a number fails both range tests above and would pass through the clamp, leaving llrintf
    // without a usable result.
    if (s != s)
        return 0.5f;
    // At most 2^40 times 65536 is 2^56, which still fits the 64-bit value.
    s = std::clamp(s, -TEXELLIMIT, TEXELLIMIT);
    // The texel that holds s; a coordinate on a border takes the one before.
    int64_t fixed = llrintf(s * 65536.0f);
    // With 16 fraction bits, 10.3 is 675021; less one and shifted down it is 10, giving 10.5.
    // Exactly 10.0 is 655360; less one it shifts down to 9, giving 9.5.
    return (float)((fixed - 1) >> 16) + 0.5f;
}

bool SDF_pourPart(TextureBank* bank, const TriangleList& list, const float* projected, const uint8_t* outcodes,
                  uint32_t colour, const uint32_t* colours)
{
    if (list.vertexCount <= 0 || list.triangleCount <= 0 || !list.uv || !list.keys || !list.indices)
        return true;   // nothing to draw
    if (!bank || !bank->batchA || !bank->batchB)
        return false;
    PrimitiveBatch* a = bank->batchA;
    R3DVertex* out = a->reserve(list.vertexCount);
    if (!out)
        return false;
    // The list vertices' outcodes beside them: one look-up a vertex, not
    // one a corner.
    static uint8_t codes[BATCH_VERTICES];
    // codes has BATCH_VERTICES entries, the same limit buildParts hands to addFace, so a list must
    // not hold more vertices than that.
    const int32_t n = list.vertexCount;
    const uint32_t* keys = list.keys;
    const float* uv = list.uv;
    uint8_t any = 0;
    if (!colours) {
        for (int32_t i = 0; i < n; ++i) {
            // The key is the mesh vertex behind a list vertex; at four floats each, key 5 starts
            // at float 20.
            const float* p = projected + 4 * (size_t)keys[i];
            out[i] = R3DVertex{p[0], p[1], p[2], p[3], colour, 0, uv[2 * i], uv[2 * i + 1]};
            // The outcodes are also merged into one value: if it stays 0, no vertex lies beyond an
            // edge and the triangle tests below can be skipped.
            any |= codes[i] = outcodes[keys[i]];
        }
    } else {
        for (int32_t i = 0; i < n; ++i) {
            const float* p = projected + 4 * (size_t)keys[i];
            const uint32_t c = colours[keys[i]], alpha = c >> 24;
            // A colour of 0x40FF8000 gives 0xFFFF8000 as the first colour and 0x00404040 as the
            // second.
            out[i] = R3DVertex{p[0],     p[1], p[2], p[3], c | 0xFF000000u, alpha << 16 | alpha << 8 | alpha,
                               uv[2 * i], uv[2 * i + 1]};
            any |= codes[i] = outcodes[keys[i]];
        }
    }
    a->vertexCount += n;
    const uint32_t* idx = list.indices;
    const int32_t tc = list.triangleCount;
    // The short way needs room for the whole list at once. Otherwise the loop below adds triangle
    // by triangle, and addInside copes with a full index array.
    if (!any && a->triangleCount <= a->triangleCapacity - tc) {
        // Wholly on screen: the indices go in as they are.
        uint16_t* to = a->indices + a->indexCount;
        const uint32_t base = (uint32_t)a->groupBase;
        for (int32_t j = 0; j < 3 * tc; ++j)
            to[j] = (uint16_t)(base + idx[j]);
        a->indexCount += 3 * tc;
        a->triangleCount += tc;
        return true;
    }
    for (int32_t t = 0; t < tc; ++t, idx += 3) {
        const uint8_t c[3] = {codes[idx[0]], codes[idx[1]], codes[idx[2]]};
        // A bit common to all three corners puts them beyond the same edge. Codes 1, 1 and 5 share
        // bit 1 and are dropped; 1, 2 and 4 share none, so that triangle may still cross the
        // screen and goes to the clipper.
        if (c[0] & c[1] & c[2])
            continue;
        if (!(c[0] | c[1] | c[2]))
            addInside(a, idx[0], idx[1], idx[2]);
        else
            BATCH_fillTriangle(bank, (int32_t)idx[0], (int32_t)idx[1], (int32_t)idx[2], c);
    }
    return true;
}

SdfMesh::~SdfMesh()
{
    free();
}

void SdfMesh::setName(const char* text)
{
    snprintf(name, sizeof name, "%s", text ? text : "");
}

void SdfMesh::addBank(TextureBank* bank)
{
    if (!bank || bankCount >= SDF_MAXBANKS)
        return;
    for (int32_t i = 0; i < bankCount; ++i)
        if (banks[i] == bank)
            return;
    // Banks are only appended, because faces and parts refer to them by position. The position
    // also sets priority: bindTextures takes the first bank that holds a code.
    banks[bankCount++] = bank;
}

int SdfMesh::read(const char* path, GroundPlane* ground)
{
    free();
    setName(path);
    FILE* f = FILE_Open(path);
    if (!f) {
        printf("[SDFMESH] cannot open the model %s\n", name);
        return 0;
    }
    std::vector<uint8_t> image;
    bool whole = readWhole(f, image);
    FILE_Close(f);
    float refs[12];
    if (!whole || !parse(image.data(), image.size(), refs)) {
        // parse can stop half way with arrays allocated and the counts still 0, so everything is
        // freed before the failure is reported.
        free();
        printf("[SDFMESH] bad model file %s\n", name);
        return 0;
    }
    if (ground)
        ground->takeReferencePoints(refs);
    return 1;
}

bool SdfMesh::parse(const uint8_t* data, size_t size, float* refs)
{
    MeshBytes r{data, size};
    if (!r.has(SDF_HEADER))
        return false;
    const uint32_t v = r.u32(), f = r.u32(), spare = r.u32();
    for (int i = 0; i < 12; ++i)
        refs[i] = r.f32();
    // The products are taken in 64 bits so that huge counts cannot wrap round and pass. One vertex
    // and one face need 52 bytes after the header.
    if (!r.has((uint64_t)v * SDF_VERTEXBYTES + (uint64_t)f * SDF_FACEBYTES))
        return false;
    // The counts fit the file, so they are far below 2^31.
    vertices = MESH_alloc<float>(3 * (int64_t)v, "SdfMesh vertices");
    projected = MESH_alloc<float>(4 * (int64_t)v, "SdfMesh projected");
    outcodes = MESH_alloc<uint8_t>(v, "SdfMesh outcodes");
    faces = MESH_alloc<SdfFace>(f, "SdfMesh faces");
    // A null array is a failure only where its count is not 0; a model without faces is accepted.
    if ((v && (!vertices || !projected || !outcodes)) || (f && !faces))
        return false;
    for (uint32_t i = 0; i < 3 * v; ++i)
        vertices[i] = r.f32();
    for (uint32_t i = 0; i < f; ++i) {
        SdfFace& face = faces[i];
        for (uint32_t& corner : face.v) {
            corner = r.u32();
            // Later code uses corner numbers as array indices without a check, so a bad one must
            // end the read here.
            if (corner >= v)
                return false;
        }
        for (float& c : face.uv)
            c = r.f32();
        face.code = r.u32();
        face.bank = -1;
        face.lightBank = -1;
        face.flags = SDF_DRAWABLE;
    }
    // The counts are set last, so a failed parse leaves them at the 0 that free gave them.
    vertexCount = (int32_t)v;
    faceCount = (int32_t)f;
    spareCount = (int32_t)spare;
    return true;
}

void SdfMesh::rotate(float ax, float ay, float az)
{
    float mx[9], my[9], mz[9];
    xrotmatrix(mx, ax / 360.0f);
    yrotmatrix(my, ay / 360.0f);
    zrotmatrix(mz, az / 360.0f);
    for (int32_t i = 0; i < vertexCount; ++i) {
        float* p = vertices + 3 * i;
        // Each turn works on the result of the one before and is written back in place, so
        // repeated calls add up.
        rowTimes(p, mx);
        rowTimes(p, my);
        rowTimes(p, mz);
    }
}

void SdfMesh::fitToSize(float sx, float sy, float sz)
{
    if (vertexCount <= 0)
        return;
    float lo[3] = {1e16f, 1e16f, 1e16f}, hi[3] = {-1e16f, -1e16f, -1e16f};
    for (int32_t i = 0; i < vertexCount; ++i)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], vertices[3 * i + k]);
            hi[k] = std::max(hi[k], vertices[3 * i + k]);
        }
    const float size[3] = {sx, sy, sz};
    float centre[3], scale[3];
    for (int k = 0; k < 3; ++k) {
        centre[k] = (lo[k] + hi[k]) * 0.5f;
        float extent = hi[k] - lo[k];
        // An axis from 2 to 6 fitted to 1 has centre 4 and scale 0.25, so its ends land on -0.5
        // and 0.5. A flat axis would divide by zero; it is centred only.
        scale[k] = extent != 0.0f ? size[k] / extent : 1.0f;
    }
    for (int32_t i = 0; i < vertexCount; ++i)
        for (int k = 0; k < 3; ++k)
            vertices[3 * i + k] = (vertices[3 * i + k] - centre[k]) * scale[k];
}

void SdfMesh::placeOnGround(const GroundPlane* ground)
{
    if (!ground)
        return;
    for (int32_t i = 0; i < vertexCount; ++i) {
        float* p = vertices + 3 * i;
        p[0] = (p[0] - ground->centre[0]) * ground->scaleA;
        p[1] = (p[1] - ground->centre[1]) * ground->scaleB;
        p[2] = (p[2] - ground->centre[2]) * ground->scaleA;
    }
}

void SdfMesh::setFaceCode(int32_t index, uint32_t code)
{
    // The new code takes effect at the next bindTextures. Once the faces are released the call
    // does nothing.
    if (faces && index >= 0 && index < faceCount)
        faces[index].code = code;
}

uint32_t SdfMesh::bankCode(uint32_t code)
{
    // The fifth byte stays 0 and ends the string, since a code may use all four characters.
    char text[5] = {};
    memcpy(text, &code, 4);
    return R3D_nameToCode(text);
}

void SdfMesh::toPage(float* uv, int32_t w, int32_t h, int32_t x, int32_t y, int32_t page)
{
    for (int k = 0; k < 3; ++k) {
        // A fraction of 0.5 in an entry 64 wide at x 128 is 32, snapped to 31.5 and moved to
        // 159.5; on a page of 256 that is about 0.623. Both axes are divided by the same page
        // size.
        float u = SDF_snapTexel(uv[2 * k] * (float)w, w) + (float)x;
        float v = SDF_snapTexel(uv[2 * k + 1] * (float)h, h) + (float)y;
        // Without a page (no entry, or an unbuilt bank) the coordinates are 0.
        uv[2 * k] = page > 0 ? u / (float)page : 0.0f;
        uv[2 * k + 1] = page > 0 ? v / (float)page : 0.0f;
    }
}

void SdfMesh::bindTextures()
{
    if (!faces)
        return;
    // The code is reduced by bankCode before the search. Many faces can lead to the same bank;
    // addBank ignores repeats and null.
    if (bankList)
        for (int32_t i = 0; i < faceCount; ++i)
            SdfMesh::addBank(bankList->findByCode(bankCode(faces[i].code)));
    for (int32_t i = 0; i < faceCount; ++i) {
        SdfFace& f = faces[i];
        int32_t w = 0, h = 0, x = 0, y = 0, flags = 0, page = 0;
        f.bank = -1;
        for (int32_t b = 0; b < bankCount; ++b)
            if (banks[b]->getRectFlags(f.code, &w, &h, &x, &y, &flags)) {
                f.bank = b;
                page = banks[b]->pageWidth;
                break;
            }
        if (f.bank < 0)
            w = h = x = y = flags = 0;
        // Both entry bits are cleared first, so that those of an earlier binding do not linger.
        f.flags &= (uint8_t) ~(SDF_ENTRY1 | SDF_ENTRY2);
        f.flags |= flags == 1 ? SDF_ENTRY1 : flags == 2 ? SDF_ENTRY2 : 0;
        // The fractions are overwritten with page coordinates, so binding is meant to happen once
        // per read; a second pass would scale the page coordinates again.
        toPage(f.uv, w, h, x, y, page);
    }
}

void SdfMesh::reportRefused(int32_t refused, const char* what) const
{
    if (refused > 0)
        printf("[SDFMESH] %s: %d faces left out, %s full\n", name, refused, what);
}

void SdfMesh::buildParts(int release)
{
    releaseParts();
    if (faces && bankCount > 0) {
        // A bank without faces still gets a list, so that part i always belongs to bank i.
        parts = MESH_alloc<TriangleList>(bankCount, "SdfMesh parts");
        partCount = parts ? bankCount : 0;
    }
    int32_t refused = 0;
    for (int32_t b = 0; b < partCount; ++b) {
        TriangleList& list = parts[b];
        list.clear();
        for (int32_t i = 0; i < faceCount; ++i) {
            const SdfFace& f = faces[i];
            // An unbound face has bank -1, matches no list and is not counted as refused.
            if (f.bank == b && f.flags && !list.addFace(f.v, f.uv, BATCH_VERTICES, nullptr))
                ++refused;
        }
        list.finish();
    }
    reportRefused(refused, "a triangle list");
    if (release)
        releaseFaces();
}

void SdfMesh::render()
{
    renderLit(nullptr);
}

void SdfMesh::renderLit(const uint32_t* colours)
{
    if (vertexCount <= 0)
        return;
    // Sixteen bytes are the x, y, z, w that SDF_pourPart steps over for each vertex.
    R3D_setOutputStride(16);
    R3D_projectCoded(vertexCount, vertices, projected, outcodes);
    const bool software = gamesettings.software != 0;
    // Banks added after the parts were built have no list yet and are passed over.
    const int32_t n = std::min(partCount, bankCount);
    for (int32_t i = 0; i < n; ++i) {
        TextureBank* bank = banks[i];
        if (software) {
            // The software path pours in plain white, ignoring both colour and colours.
            if (!SDF_pourPart(bank, parts[i], projected, outcodes, 0xFFFFFFFFu, nullptr))
                continue;
            if (bank->batchA)
                bank->batchA->flush();
            if (bank->batchB)
                bank->batchB->flush();
        } else {
            SDF_pourPart(bank, parts[i], projected, outcodes, colour, colours);
        }
    }
}

void SdfMesh::releaseFaces()
{
    MESH_free(faces);
}

void SdfMesh::releaseParts()
{
    // Each list is reset before the block that holds the lists is freed, as its pointers are lost
    // with the block.
    for (int32_t i = 0; parts && i < partCount; ++i)
        parts[i].reset();
    MESH_free(parts);
    partCount = 0;
    for (int32_t i = 0; sortedParts && i < 4; ++i)
        sortedParts[i].reset();
    MESH_free(sortedParts);
}

// The banks, name and colour are kept. read calls this first, so banks added before reading, as
// Object3D::load does, are still there for binding.
void SdfMesh::free()
{
    releaseFaces();
    MESH_free(vertices);
    MESH_free(projected);
    MESH_free(outcodes);
    releaseParts();
    vertexCount = faceCount = spareCount = 0;
}
