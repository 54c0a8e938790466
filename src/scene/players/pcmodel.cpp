// The .pc model file and its nodes: reading with every count and index
// checked, linking, the skin groups of each mesh, the name look-up, the
// mesh operations (renumbering, skinning, rest pose, normals, face lists,
// kit texture mapping) and the debug skeleton.
#include "scene/players/pcmodel.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "7limra/inithal.h"
#include "scene/meshes/meshmem.h"
#include "scene/pipeline/r3dview.h"
#include "scene/textures/texbank.h"
#include "system/gamefile.h"
#include "system/settings.h"

namespace {

// 16777216 bytes, tested before the buffer is sized so that an absurd length is refused without
// allocating it.
constexpr long MAXFILE = 16L << 20;   // far beyond any model

// Takes the length by seeking to the end, then reads from the start. An empty file counts as read;
// loadImage refuses it later because it is shorter than 40 bytes.
bool readWhole(FILE* f, std::vector<uint8_t>& out)
{
    if (fseek(f, 0, SEEK_END) != 0)
        return false;
    long len = ftell(f);
    if (len < 0 || len > MAXFILE || fseek(f, 0, SEEK_SET) != 0)
        return false;
    out.resize((size_t)len);
    return len == 0 || fread(out.data(), 1, (size_t)len, f) == (size_t)len;
}

// The name without trailing digits and underscores, upper-cased.
void stripName(const char* in, char* out)
{
    // Stopping one short of SKIN_NAMELEN leaves room for the terminator, so out must hold
    // SKIN_NAMELEN bytes. "Head_01" becomes "HEAD", and a name of digits alone becomes empty.
    size_t n = strnlen(in, SKIN_NAMELEN - 1);
    while (n > 0 && (in[n - 1] == '_' || (in[n - 1] >= '0' && in[n - 1] <= '9')))
        --n;
    for (size_t i = 0; i < n; ++i)
        out[i] = (char)toupper((unsigned char)in[i]);
    out[n] = 0;
}

bool isBone(int32_t type)
{
    return type == PC_TYPE_BONEPOINTS || type == PC_TYPE_BONE;
}

bool isPart(int32_t type)
{
    return type == PC_TYPE_MESH || type == PC_TYPE_PLAIN;
}


// 16.16 fixed point: 0x00018000 gives 1.5. The cast to a signed integer comes first so that
// 0xFFFF8000 gives -0.5 and not a large positive number.
float fixedToFloat(uint32_t v)
{
    return (float)(int32_t)v / 65536.0f;
}

} // namespace

bool PC_lightingOn()
{
    return gamesettings.lightmaplevel != 0;
}

// ---- PlayerModelNode ----

PlayerModelNode::~PlayerModelNode()
{
    MESH_free(faces);
    MESH_free(vertices);
    MESH_free(outcodes);
    MESH_free(colours);
    MESH_free(vertexNormals);
    MESH_free(faceNormals);
    // The node owns the groups handed over through addGroup; each releases its own buffers before
    // it is deleted.
    for (int32_t i = 0; i < groupCount; ++i) {
        groups[i]->release();
        ARENA_delete(groups[i]);
    }
    groupCount = 0;
}

// Replaces the three per-vertex buffers. capacity is raised at the very end, so it never promises
// vertices that could not be allocated; zero or less frees the buffers and counts as success.
bool PlayerModelNode::allocVertices(int32_t n)
{
    MESH_free(vertices);
    MESH_free(outcodes);
    MESH_free(colours);
    capacity = 0;
    if (n <= 0)
        return true;
    // Four floats a vertex: x, y, z and one more, 16 bytes in all, which is the stride the
    // projection calls below set.
    vertices = MESH_alloc<float>(4 * (int64_t)n, "PlayerModelNode vertices");
    outcodes = MESH_alloc<uint8_t>(n, "PlayerModelNode outcodes");
    colours = MESH_alloc<uint32_t>(n, "PlayerModelNode colours");
    if (!vertices || !outcodes || !colours) {
        // Calling itself with 0 frees whichever of the three buffers were obtained.
        allocVertices(0);
        return false;
    }
    for (int32_t i = 0; i < n; ++i)
        colours[i] = 0xFFFFFFFFu;
    capacity = n;
    return true;
}

bool PlayerModelNode::allocFaces(int32_t n)
{
    MESH_free(faces);
    faceCount = 0;
    if (n <= 0)
        return true;
    faces = MESH_alloc<PcFace>(n, "PlayerModelNode faces");
    if (!faces)
        return false;
    faceCount = n;
    return true;
}

// A face number outside the array is ignored. uv holds six floats, a u, v pair for each of i0, i1,
// i2 in that order.
void PlayerModelNode::setFace(int32_t face, uint32_t i0, uint32_t i1, uint32_t i2, const float* uv, uint32_t texture)
{
    if (face < 0 || face >= faceCount)
        return;
    PcFace& f = faces[face];
    f.texture = texture;
    f.i0 = i0;
    f.i1 = i1;
    f.i2 = i2;
    memcpy(f.uv, uv, sizeof f.uv);
}

// On success the node owns the group; on false the caller still does and has to free it.
bool PlayerModelNode::addGroup(SkinGroup* group)
{
    if (groupCount >= PC_MAXGROUPS)
        return false;
    groups[groupCount++] = group;
    return true;
}

// Gives the vertices new numbers so that rigid ones come first, one run a group, and blended ones
// follow. If group A has rigid 5, 2 and blended 7, and B has rigid 9 and blended 7, then 5, 2, 9
// become 0, 1, 2 and 7 becomes 3; with capacity 4, rigidCount is 3 and blendedCount 1. Vertex
// numbers must be below PC_MAXVERTICES, which checkReferences has ensured.
bool PlayerModelNode::renumberVertices()
{
    int32_t remap[PC_MAXVERTICES];
    for (int32_t& r : remap)
        r = -1;
    // Numbers are handed out in the order vertices are first met, so a vertex shared by several
    // groups gets a single number.
    int32_t next = 0;
    for (int32_t g = 0; g < groupCount; ++g) {
        SkinGroup* s = groups[g];
        for (int32_t i = 0; i < s->fullCount; ++i) {
            uint32_t& v = s->vertexNumbers[i];
            if (remap[v] < 0)
                remap[v] = next++;
            v = (uint32_t)remap[v];
        }
    }
    rigidCount = next;
    blendedCount = capacity - rigidCount;
    // The blended points wait for this second pass, because numbering them along with the first
    // would break up the rigid runs.
    for (int32_t g = 0; g < groupCount; ++g) {
        SkinGroup* s = groups[g];
        for (int32_t i = s->fullCount; i < s->pointCount; ++i) {
            uint32_t& v = s->vertexNumbers[i];
            if (remap[v] < 0)
                remap[v] = next++;
            v = (uint32_t)remap[v];
        }
    }
    // Faces go through the same table, or they would point at different vertices after the
    // renumbering.
    for (int32_t i = 0; i < faceCount; ++i) {
        uint32_t* idx[3] = {&faces[i].i0, &faces[i].i1, &faces[i].i2};
        for (uint32_t* p : idx)
            if (*p < (uint32_t)PC_MAXVERTICES && remap[*p] >= 0)
                *p = (uint32_t)remap[*p];
    }
    // Each group projects its rigid run in one call from its first vertex.
    for (int32_t g = 0; g < groupCount; ++g) {
        const SkinGroup* s = groups[g];
        // A rigid vertex listed twice, or claimed as rigid by two groups, already had a number and
        // breaks the run, so the model is refused.
        for (int32_t i = 0; i < s->fullCount; ++i)
            if (s->vertexNumbers[i] != s->vertexNumbers[0] + (uint32_t)i)
                return false;
        if (s->fullCount > 0 && (int64_t)s->vertexNumbers[0] + s->fullCount > capacity)
            return false;
    }
    return true;
}

// Poses and projects the mesh for one frame. Rigid vertices are finished inside their group's
// call; blended ones gather a share from each of their bones and can be projected only when all
// groups have added theirs.
void PlayerModelNode::skin()
{
    if (!vertices)
        return;
    // The shares are added up, so last frame's projected values must be cleared first. Rigid
    // vertices are overwritten and need no clearing.
    for (int32_t v = rigidCount; v < capacity; ++v)
        vertices[4 * v] = vertices[4 * v + 1] = vertices[4 * v + 2] = 0;
    for (int32_t g = 0; g < groupCount; ++g)
        groups[g]->blendProject(vertices);
    if (PC_lightingOn())
        for (int32_t g = 0; g < groupCount; ++g)
            groups[g]->light(colours);
    R3D_setOutputStride(16);
    // Starts at the first blended vertex; projecting the rigid ones again would spoil them.
    R3D_projectInPlace(blendedCount, vertices + 4 * (size_t)rigidCount);
}

// The same steps as skin(), with a clip code kept for every vertex. Changes to the order there
// belong here too.
void PlayerModelNode::skinWithOutcodes()
{
    if (!vertices)
        return;
    for (int32_t v = rigidCount; v < capacity; ++v)
        vertices[4 * v] = vertices[4 * v + 1] = vertices[4 * v + 2] = 0;
    for (int32_t g = 0; g < groupCount; ++g)
        groups[g]->blendProjectWithOutcodes(vertices, outcodes);
    if (PC_lightingOn())
        for (int32_t g = 0; g < groupCount; ++g)
            groups[g]->light(colours);
    R3D_setOutputStride(16);
    // Vertices and clip codes are offset by the same rigidCount so that each code stays with its
    // vertex.
    R3D_projectInPlaceCoded(blendedCount, vertices + 4 * (size_t)rigidCount, outcodes + rigidCount);
}

// Leaves unprojected positions, which is what buildNormals has to find in the vertex buffer; after
// skin() it would work on projected ones.
void PlayerModelNode::bindPose()
{
    if (!vertices)
        return;
    // Clears the rigid vertices as well, unlike skin(), because here blendAll adds every point,
    // rigid or not.
    for (int32_t v = 0; v < capacity; ++v)
        vertices[4 * v] = vertices[4 * v + 1] = vertices[4 * v + 2] = 0;
    for (int32_t g = 0; g < groupCount; ++g)
        groups[g]->blendAll(vertices);
}

// Works out vertex normals from the rest pose and hands them to the groups. The two arrays are
// working space, freed at the end even when one of them could not be allocated, in which case the
// groups receive nothing.
void PlayerModelNode::buildNormals()
{
    if (!vertices || capacity <= 0)
        return;
    vertexNormals = MESH_alloc<float>(3 * (int64_t)capacity, "PlayerModelNode vertex normals");
    // At least one entry is asked for, so that a mesh without faces is not taken for a failed
    // allocation.
    faceNormals = MESH_alloc<float>(3 * (int64_t)(faceCount > 0 ? faceCount : 1), "PlayerModelNode face normals");
    if (vertexNormals && faceNormals) {
        for (int32_t i = 0; i < faceCount; ++i) {
            const PcFace& f = faces[i];
            const float* p0 = vertices + 4 * (size_t)f.i0;
            const float* p1 = vertices + 4 * (size_t)f.i1;
            const float* p2 = vertices + 4 * (size_t)f.i2;
            const float a[3] = {p1[0] - p2[0], p1[1] - p2[1], p1[2] - p2[2]};
            const float b[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
            // Corners (0,0,0), (1,0,0), (0,1,0) give a = (1,-1,0), b = (1,0,0) and the normal
            // (0,0,1). Swapping a and b would turn every normal inwards or outwards the other way.
            const float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
            // Normalised before it is summed, so each face around a vertex counts the same
            // whatever its size.
            R3D_normalize(n, faceNormals + 3 * i);
            for (uint32_t v : {f.i0, f.i1, f.i2})
                for (int k = 0; k < 3; ++k)
                    vertexNormals[3 * v + k] += faceNormals[3 * i + k];
        }
        for (int32_t v = 0; v < capacity; ++v) {
            float sum[3] = {vertexNormals[3 * v], vertexNormals[3 * v + 1], vertexNormals[3 * v + 2]};
            R3D_normalize(sum, vertexNormals + 3 * v);
        }
        for (int32_t g = 0; g < groupCount; ++g)
            groups[g]->makeNormals(vertexNormals);
    }
    MESH_free(vertexNormals);
    MESH_free(faceNormals);
}

// The vertex numbers stay, so the shape is kept while the faces lose their texture and
// coordinates.
void PlayerModelNode::clearFaces()
{
    for (int32_t i = 0; i < faceCount; ++i) {
        faces[i].texture = 0;
        memset(faces[i].uv, 0, sizeof faces[i].uv);
    }
}

// The corners go out in the order i2, i1, i0, which reverses the winding, and each takes its own
// uv pair along. If the builder refuses a corner, the triangle is dropped.
void PlayerModelNode::emitOne(MeshBuilder* builder, const PcFace& f) const
{
    const int32_t a = builder->addKeyedVertex(f.i2, f.uv[4], f.uv[5]);
    const int32_t b = builder->addKeyedVertex(f.i1, f.uv[2], f.uv[3]);
    const int32_t c = builder->addKeyedVertex(f.i0, f.uv[0], f.uv[1]);
    if (a >= 0 && b >= 0 && c >= 0)
        builder->addTriangle(a, b, c);
}

// Compares the face's texture field with the group, so mapPart has to have replaced the name code
// with the group number before.
void PlayerModelNode::emitFaces(MeshBuilder* builder, uint32_t group) const
{
    for (int32_t i = 0; i < faceCount; ++i)
        if (faces[i].texture == group)
            emitOne(builder, faces[i]);
}

void PlayerModelNode::emitFacesToList(TriangleList* list, uint32_t group) const
{
    for (int32_t i = 0; i < faceCount; ++i) {
        const PcFace& f = faces[i];
        if (f.texture != group)
            continue;
        // Same reversed corner order as emitOne; the two must agree or the triangles of one path
        // would face the other way.
        const int32_t a = list->addVertex(f.i2, f.uv[4], f.uv[5]);
        const int32_t b = list->addVertex(f.i1, f.uv[2], f.uv[3]);
        const int32_t c = list->addVertex(f.i0, f.uv[0], f.uv[1]);
        if (a >= 0 && b >= 0 && c >= 0)
            list->addTriangle(a, b, c);
    }
}

// One corner moved by the bone is enough. Bone and group are matched by the address of the matrix
// they share, and the group's vertex numbers compare with the face's because both were renumbered
// together.
bool PlayerModelNode::usesBone(uint32_t i0, uint32_t i1, uint32_t i2, const PlayerBone* bone) const
{
    if (!bone)
        return false;
    for (int32_t g = 0; g < groupCount; ++g) {
        const SkinGroup* s = groups[g];
        if (s->boneMatrix != bone->boneMatrix)
            continue;
        for (int32_t i = 0; i < s->pointCount; ++i) {
            const uint32_t v = s->vertexNumbers[i];
            if (v == i0 || v == i1 || v == i2)
                return true;
        }
    }
    return false;
}

// A face whose corners lie on two bones is emitted for either, so separate calls for neighbouring
// bones can add it twice.
void PlayerModelNode::emitFacesOfBone(MeshBuilder* builder, uint32_t group, const PlayerBone* bone) const
{
    for (int32_t i = 0; i < faceCount; ++i) {
        const PcFace& f = faces[i];
        if (f.texture == group && usesBone(f.i0, f.i1, f.i2, bone))
            emitOne(builder, f);
    }
}

// One test covers both bones, so a face that spans a and b is emitted once.
void PlayerModelNode::emitFacesOfBones(MeshBuilder* builder, uint32_t group, const PlayerBone* a,
                                       const PlayerBone* b) const
{
    for (int32_t i = 0; i < faceCount; ++i) {
        const PcFace& f = faces[i];
        if (f.texture == group && (usesBone(f.i0, f.i1, f.i2, a) || usesBone(f.i0, f.i1, f.i2, b)))
            emitOne(builder, f);
    }
}

// Moves the faces carrying one texture name onto a part's rectangle in the bank page and puts them
// in a group. If the bank lacks the part, the faces keep their name code and file coordinates.
void PlayerModelNode::mapPart(const char* partName, const char* faceName, const TextureBank* bank, uint32_t group)
{
    int32_t w = 0, h = 0, x = 0, y = 0;
    if (!bank || !bank->getRect(R3D_nameToCode(partName), &w, &h, &x, &y))
        return;
    // One factor, from the page width, scales both u and v, so the page is treated as square.
    const float s = bank->pageWidth > 0 ? 1.0f / (float)bank->pageWidth : 0.0f;
    const uint32_t code = R3D_nameToCode(faceName);
    const float limit[2] = {(float)(w - 1), (float)(h - 1)};
    const float size[2] = {(float)w, (float)h};
    const float origin[2] = {(float)x, (float)y};
    for (int32_t i = 0; i < faceCount; ++i) {
        PcFace& f = faces[i];
        if (f.texture != code)
            continue;
        for (int k = 0; k < 6; ++k) {
            // Even k are u and use the width, odd k are v and use the height; c is now in texels
            // within the part.
            float c = f.uv[k] * size[k & 1];
            const float l = limit[k & 1];
            // Coordinates are pulled inside the rectangle so that neighbouring parts do not show
            // at the edges. For a part 64 wide at x = 128 on a page of 256, u = 1 gives c = 64,
            // which is above 63 and becomes 63.25, so the result is 191.25 / 256, about 0.747.
            if (c < 1.0f)
                c = 0.75f;
            else if (c > l)
                c = l + 0.25f;
            else
                c = (float)((llrintf(c * 65536.0f) - 1) >> 16) + 0.5f;
            f.uv[k] = (c + origin[k & 1]) * s;
        }
        // The name code is gone after this, so a later call with the same face name does not map
        // these faces a second time.
        f.texture = group;
    }
}

// ---- PlayerModel: file ----

PlayerModel::~PlayerModel()
{
    free();
}

// Deletes the nodes and forgets every pointer into them: the bone and part lists, the named bones,
// the heads, body and number are borrowed. It may be called on an empty or half-loaded model.
void PlayerModel::free()
{
    for (int32_t i = 0; nodes && i < nodeCount; ++i)
        if (nodes[i])
            ARENA_delete(nodes[i]);
    MESH_free(nodes);
    MESH_free(textureCodes);
    MESH_free(textureColours);
    nodeCount = textureCount = boneCount = partCount = 0;
    for (PlayerBone*& b : boneList)
        b = nullptr;
    for (PlayerModelNode*& p : partList)
        p = nullptr;
    for (PlayerBone*& b : bones)
        b = nullptr;
    for (PlayerModelNode*& h : heads)
        h = nullptr;
    body = number = nullptr;
    headCount = 0;
}

// The old model is dropped first, so a failed load leaves the model empty rather than unchanged.
// The nodes are not yet linked; open() does that.
int PlayerModel::load(const char* path)
{
    free();
    FILE* f = FILE_Open(path);
    if (!f) {
        printf("[PCMODEL] cannot open the model %s\n", path);
        return 0;
    }
    std::vector<uint8_t> image;
    const bool whole = readWhole(f, image);
    FILE_Close(f);
    if (!whole || !loadImage(image.data(), image.size())) {
        printf("[PCMODEL] bad model file %s\n", path);
        return 0;
    }
    return 1;
}

namespace {

// A bone's points: each kept with its mesh and vertex for the checks once
// every node is known.
bool readPoints(MeshBytes& in, PlayerBone* bone, std::vector<PendingPoint>& pending)
{
    if (!in.has(4))
        return false;
    const uint32_t p = in.u32();
    // The product is taken in 64 bits, so a huge count cannot wrap round to a small one and pass.
    if ((uint64_t)p * PC_POINT > in.size - in.pos)
        return false;
    if (p == 0)
        return true;
    bone->reset((int32_t)p);
    // reset() reports no result itself; a capacity other than the one asked for shows that the
    // points could not be allocated.
    if (bone->capacity != (int32_t)p)
        return false;
    for (uint32_t i = 0; i < p; ++i) {
        float pos[3];
        for (float& c : pos)
            c = fixedToFloat(in.u32());
        const uint32_t mesh = in.u32(), vertex = in.u32();
        // The file stores the weight in percent: 0x00320000 is 50.0 and becomes 0.5.
        const float weight = fixedToFloat(in.u32()) * 0.01f;
        bone->addPoint(pos, mesh, vertex, weight);
        // The mesh named here may come later in the file, so its number can be checked only by
        // checkReferences.
        pending.push_back({mesh, vertex});
    }
    return true;
}

// One face: kept when it has three corners (their vertex numbers below the
// limit, its texture entry one of the file's); the highest corner widens
// the vertex count.
bool readFace(MeshBytes& in, PlayerModelNode* mesh, int32_t face, const uint32_t* codes, uint32_t textures,
              uint32_t& top)
{
    if (!in.has(PC_FACEHEAD))
        return false;
    in.u32();
    in.u32();
    const uint32_t tex = in.u32(), corners = in.u32();
    if ((uint64_t)corners * PC_CORNER > in.size - in.pos)
        return false;
    // The face still takes up its place in the mesh; skipping its corners by their declared count
    // keeps the reader at the start of the next face.
    if (corners != 3) {
        in.pos += (size_t)corners * PC_CORNER;   // kept as an empty face
        return true;
    }
    uint32_t idx[3];
    float uv[6];
    for (int c = 0; c < 3; ++c) {
        idx[c] = in.u32();
        uv[2 * c] = fixedToFloat(in.u32());
        uv[2 * c + 1] = fixedToFloat(in.u32());
        in.u32();
        if (idx[c] >= (uint32_t)PC_MAXVERTICES)
            return false;
        // The highest number plus one is the count needed: corners 3, 8 and 41 raise top to 42.
        if (idx[c] >= top)
            top = idx[c] + 1;
    }
    if (tex >= textures)
        return false;
    // The face stores the name code of its texture rather than the entry number, which lets
    // mapPart find faces by name. Entries that are plain colours have code 0.
    mesh->setFace(face, idx[0], idx[1], idx[2], uv, codes[tex]);
    return true;
}

// A mesh: the declared vertex count (positions not read), the faces, then
// the vertex buffers.
bool readMesh(MeshBytes& in, PlayerModelNode* mesh, const uint32_t* codes, uint32_t textures)
{
    if (!in.has(4))
        return false;
    const uint32_t v = in.u32();
    if (!in.has((uint64_t)v * 12 + 4))
        return false;
    // The positions are stepped over because the bones' points supply them when the mesh is posed.
    in.pos += (size_t)v * 12;
    const uint32_t faces = in.u32();
    if ((uint64_t)faces * PC_FACEHEAD > in.size - in.pos || !mesh->allocFaces((int32_t)faces))
        return false;
    // Starts from the declared count and can grow: 40 declared vertices and a corner numbered 44
    // give buffers for 45.
    uint32_t top = v;
    for (uint32_t i = 0; i < faces; ++i)
        if (!readFace(in, mesh, (int32_t)i, codes, textures, top))
            return false;
    return top <= (uint32_t)PC_MAXVERTICES && mesh->allocVertices((int32_t)top);
}

} // namespace

// Reads the table that turns a face's texture entry into a name code or a colour. The caller has
// made sure that the count itself can be read.
bool PlayerModel::readTextures(MeshBytes& in)
{
    const uint32_t t = in.u32();
    if ((uint64_t)t * PC_TEXENTRY > in.size - in.pos)
        return false;
    textureCount = (int32_t)t;
    textureCodes = MESH_alloc<uint32_t>(t ? t : 1, "PlayerModel texture codes");
    textureColours = MESH_alloc<uint32_t>(t ? t : 1, "PlayerModel texture colours");
    if (!textureCodes || !textureColours)
        return false;
    for (uint32_t i = 0; i < t; ++i) {
        const uint8_t* e = in.data + in.pos;
        in.pos += PC_TEXENTRY;
        const uint32_t kind = (uint32_t)e[0] | (uint32_t)e[1] << 8 | (uint32_t)e[2] << 16 | (uint32_t)e[3] << 24;
        if (kind == 1) {
            char name[5] = {(char)e[8], (char)e[9], (char)e[10], (char)e[11], 0};
            textureCodes[i] = R3D_nameToCode(name);
            textureColours[i] = 0;
        } else {
            textureCodes[i] = 0;
            // The three colour bytes are made opaque: 0x20, 0x40, 0x60 give 0xFF204060.
            textureColours[i] = 0xFF000000u | (uint32_t)e[4] << 16 | (uint32_t)e[5] << 8 | e[6];
        }
    }
    return true;
}

// Builds the nodes in one pass, checks every link and point, then turns link numbers into
// pointers. Any failure ends in free(), so the model is either complete or empty.
int PlayerModel::loadImage(const uint8_t* data, size_t size)
{
    free();
    MeshBytes in{data, size};
    // 28 bytes stepped over, two words read here and the texture count read by readTextures come
    // to 40.
    if (!data || !in.has(40))
        return 0;
    in.pos = 28;
    skinned = in.u32();
    in.u32();
    if (!readTextures(in) || !in.has(8)) {
        free();
        return 0;
    }
    in.u32();
    const uint32_t n = in.u32();
    if ((uint64_t)n * PC_NODEHEAD > size - in.pos || n == 0 ||
        !(nodes = MESH_alloc<PlayerModelNodeBase*>(n, "PlayerModel nodes"))) {
        free();
        return 0;
    }
    nodeCount = (int32_t)n;
    // Links may name nodes that have not been read yet, so they are kept as numbers until the loop
    // has finished.
    std::vector<int32_t> links(3 * (size_t)n);
    std::vector<std::vector<PendingPoint>> points(n);
    int32_t bonesSeen = 0, partsSeen = 0;
    bool ok = true;
    for (uint32_t k = 0; ok && k < n; ++k) {
        if (!in.has(PC_NODEHEAD)) {
            ok = false;
            break;
        }
        int32_t type = (int32_t)in.u32();
        char name[SKIN_NAMELEN];
        memcpy(name, data + in.pos, SKIN_NAMELEN);
        name[SKIN_NAMELEN - 1] = 0;
        in.pos += SKIN_NAMELEN;
        for (int j = 0; j < 3; ++j)
            links[3 * k + j] = (int32_t)in.u32();
        in.pos += 40;
        // An open type is settled by the file's own skinned word, so from here on the node is
        // either a bone or a part.
        if (type == PC_TYPE_OPEN)
            type = skinned ? PC_TYPE_BONE : PC_TYPE_PLAIN;
        // Counted here because link() fills the fixed bone and part lists without a check of its
        // own.
        if (isBone(type) ? ++bonesSeen > PC_MAXBONES : isPart(type) && ++partsSeen > PC_MAXPARTS) {
            ok = false;
            break;
        }
        PlayerModelNodeBase* node = nullptr;
        if (isBone(type)) {
            PlayerBone* bone = new (ARENA_NEW) PlayerBone;
            node = bone;
            if (bone && type == PC_TYPE_BONEPOINTS)
                ok = readPoints(in, bone, points[k]);
        } else {
            PlayerModelNode* mesh = new (ARENA_NEW) PlayerModelNode;
            node = mesh;
            if (mesh && type == PC_TYPE_MESH)
                ok = readMesh(in, mesh, textureCodes, (uint32_t)textureCount);
        }
        if (!node) {
            ok = false;
            break;
        }
        node->type = type;
        memcpy(node->name, name, SKIN_NAMELEN);
        // Stored even when reading its contents failed, so that the free() below deletes it.
        nodes[k] = node;
    }
    if (!ok || !checkReferences(links.data(), points)) {
        free();
        return 0;
    }
    for (uint32_t k = 0; k < n; ++k) {
        PlayerModelNodeBase* node = nodes[k];
        const int32_t* l = &links[3 * k];
        node->parent = l[0] >= 0 ? nodes[l[0]] : nullptr;
        node->second = l[1] >= 0 ? nodes[l[1]] : nullptr;
        node->third = l[2] >= 0 ? nodes[l[2]] : nullptr;
    }
    return 1;
}

// Links name nodes; points name a mesh node and one of its vertices.
bool PlayerModel::checkReferences(const int32_t* links, const std::vector<std::vector<PendingPoint>>& points) const
{
    const uint32_t n = (uint32_t)nodeCount;
    for (uint32_t k = 0; k < n; ++k) {
        // -1 means no link; with 5 nodes the values -1 to 4 pass.
        for (int j = 0; j < 3; ++j)
            if (links[3 * k + j] < -1 || links[3 * k + j] >= (int32_t)n)
                return false;
        for (const PendingPoint& p : points[k]) {
            // The type test must come before the cast, since only a mesh node has vertices to
            // compare with.
            if (p.mesh >= n || nodes[p.mesh]->type != PC_TYPE_MESH)
                return false;
            const auto* mesh = static_cast<const PlayerModelNode*>(nodes[p.mesh]);
            // This bound is what lets renumberVertices index its table, and the skinning write its
            // vertices, without further tests.
            if (p.vertex >= (uint32_t)PC_MAXVERTICES || (int32_t)p.vertex >= mesh->capacity)
                return false;
        }
    }
    return true;
}

// Sorts the nodes into bones and parts in file order, then attaches the skins. It needs a model
// that loadImage accepted.
bool PlayerModel::link()
{
    if (!nodes || nodeCount <= 0)
        return false;
    // The links were resolved while reading (checked against the count).
    printf("Node Name %s Type %d\n", nodes[0]->name, nodes[0]->type);
    boneCount = partCount = 0;
    for (int32_t i = 0; i < nodeCount; ++i) {
        PlayerModelNodeBase* node = nodes[i];
        if (isBone(node->type)) {
            auto* bone = static_cast<PlayerBone*>(node);
            static const float zero[3] = {0, 0, 0};
            R3D_quatToMatrix(&bone->local, 0, 0, 0, 0, zero);
            boneList[boneCount++] = bone;
        } else if (isPart(node->type)) {
            partList[partCount++] = static_cast<PlayerModelNode*>(node);
        }
    }
    return bindSkins();
}

// Each mesh asks every bone with points for the group of points aimed at it. Several bones may
// answer, which is how a vertex comes to be blended.
bool PlayerModel::bindSkins()
{
    for (int32_t i = 0; i < nodeCount; ++i) {
        if (nodes[i]->type != PC_TYPE_MESH)
            continue;
        auto* mesh = static_cast<PlayerModelNode*>(nodes[i]);
        for (int32_t k = 0; k < nodeCount; ++k) {
            if (nodes[k]->type != PC_TYPE_BONEPOINTS)
                continue;
            SkinGroup* g = static_cast<PlayerBone*>(nodes[k])->makeGroup((uint32_t)i);
            if (!g)
                continue;
            if (!mesh->addGroup(g)) {
                // The refused group was not taken over and is freed here; those already added
                // belong to the mesh and go when open() calls free().
                g->release();
                ARENA_delete(g);
                return false;
            }
        }
        // Must wait until the mesh has all its groups, since the rigid vertices of every group are
        // numbered before any blended one.
        if (!mesh->renumberVertices())
            return false;
    }
    return true;
}

// Both names are stripped, so "head" finds "HEAD_2". When several nodes share a stripped name, the
// first in the file is returned.
PlayerModelNodeBase* PlayerModel::findNode(const char* name) const
{
    char want[SKIN_NAMELEN], have[SKIN_NAMELEN];
    stripName(name, want);
    for (int32_t i = 0; i < nodeCount; ++i) {
        stripName(nodes[i]->name, have);
        if (strcmp(want, have) == 0)
            return nodes[i];
    }
    return nullptr;
}

// Runs load, link and findBones in that order, each relying on the one before. On failure the
// model is empty, and load() has already printed its own message.
int PlayerModel::open(const char* path)
{
    if (!load(path))
        return 0;
    if (!link() || !findBones()) {
        free();
        printf("[PCMODEL] bad model file %s\n", path);
        return 0;
    }
    return 1;
}

// ---- debug skeleton ----

void PlayerModel::drawSkeleton()
{
    for (int32_t i = 0; i < boneCount; ++i) {
        const PlayerBone* b = boneList[i];
        // A bone without a parent, or attached to a part, has no second end point and gets no
        // line.
        if (!b->parent || !isBone(b->parent->type))
            continue;
        const auto* p = static_cast<const PlayerBone*>(b->parent);
        // Elements 9 to 11 are the matrix's translation, here the joint's place in camera space,
        // so the bones must have been posed for the current view.
        const float a[3] = {b->boneMatrix[9], b->boneMatrix[10], b->boneMatrix[11]};
        const float c[3] = {p->boneMatrix[9], p->boneMatrix[10], p->boneMatrix[11]};
        drawLine(a, c);
    }
}

void PlayerModel::drawLine(const float* a, const float* b)
{
    // The points are in camera space: project them with no further view.
    static const float none[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    // This replaces the current camera and does not put it back; later projections have to set
    // their own.
    R3D_setCamera(none, none + 9);
    R3D_setOutputStride(sizeof(R3DVertex));
    const float pts[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
    R3DVertex v[2]{};
    R3D_project(2, pts, v);
    for (const R3DVertex& p : v)
        if (!(p.x > 0 && p.x < 640 && p.y > 0 && p.y < 480))
            return;
    v[0].colour = v[1].colour = lineColour;
    // The driver's entry may be null, and then no line is drawn.
    if (GLIMRA_TABLE.drawline)
        GLIMRA_TABLE.drawline(&v[0], &v[1]);
}
