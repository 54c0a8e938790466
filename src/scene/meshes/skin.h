// The bone side of a skinned player model.  A SkinPointList is the model
// node of a bone with its weighted points; a SkinGroup is the slice of it
// that moves one mesh node's vertices, full-weight points first, which the
// per-frame skinning walks: one projection of the bone's rigid vertices,
// the shared vertices blended point by point, and the lighting.
//
//     bone->reset(pointsInFile);
//     bone->addPoint(p, meshNode, vertex, weight);   // each point
//     SkinGroup* g = bone->makeGroup(meshNode);       // one a mesh node
//     g->blendProject(vertexBuffer);                  // every frame
//
// A bone matrix is 12 floats: a 3 x 3 rotation and a translation, used as
// x' = m0 x + m3 y + m6 z + t0 (the layout of R3DTransform).
//
// Game thread only.
#pragma once
#include <cstdint>

constexpr float SKIN_FULLWEIGHT = 0.99f;   // a point of this weight or more is rigid
constexpr int32_t SKIN_NAMELEN = 20;

// The base of every player-model node: one virtual operation, the
// destructor.
struct PlayerModelNodeBase {
    int32_t type = 0;
    char name[SKIN_NAMELEN] = {};
    PlayerModelNodeBase* parent = nullptr;
    PlayerModelNodeBase* second = nullptr;
    PlayerModelNodeBase* third = nullptr;

    virtual ~PlayerModelNodeBase() = default;
};

struct SkinGroup {
    float* positions = nullptr;        // x, y, z a point, bone-local
    uint32_t* vertexNumbers = nullptr; // the output vertex each point moves
    float* weights = nullptr;
    float* normals = nullptr;          // bone-local, null until makeNormals
    int32_t pointCount = 0;
    int32_t fullCount = 0;             // points 0 .. fullCount-1 are rigid, their vertices consecutive
    int32_t fullFill = 0, partFill = 0;
    const float* boneMatrix = nullptr;   // the owning list's
    const float* lightMatrix = nullptr;

    // out: 16 bytes a vertex (x, y, z, w).  The rigid run projected with
    // the bone matrix as camera; the shared points' weighted camera-space
    // positions added in.
    void blendProject(float* out) const;
    // The same with the rigid run's outcodes.
    void blendProjectWithOutcodes(float* out, uint8_t* outOutcodes) const;
    // Every point weighted into out, unprojected.
    void blendAll(float* out) const;
    // Bone-local normals from the vertex normals (3 floats a vertex).
    void makeNormals(const float* vertexNormals);
    // One colour a point into outColours[vertex]; nothing without normals.
    void light(uint32_t* outColours) const;
    // Frees the four arrays.
    void release();
};

struct SkinPointList : PlayerModelNodeBase {
    int32_t pointCount = 0;
    float* positions = nullptr;
    uint32_t* meshNodes = nullptr;
    uint32_t* vertexNumbers = nullptr;
    float* weights = nullptr;
    float boneMatrix[12] = {};    // into camera space, every frame
    float lightMatrix[12] = {};   // into world space (translation: the bone's position)
    float boxMax[3] = {-9e11f, -9e11f, -9e11f};
    float boxMin[3] = {9e11f, 9e11f, 9e11f};
    float boxDiagonal = 0;
    int32_t capacity = 0;

    SkinPointList() = default;
    ~SkinPointList() override;
    SkinPointList(const SkinPointList&) = delete;
    SkinPointList& operator=(const SkinPointList&) = delete;

    // Frees the arrays; with a capacity, arrays for that many points.
    void reset(int32_t capacity);
    // Appends a point and widens the box; false when the list is full.
    bool addPoint(const float* position, uint32_t meshNode, uint32_t vertexNumber, float weight);
    // The points of one mesh node, rigid ones first; null when it has none
    // (or the arena is full).  The group is the caller's: release it, then
    // ARENA_delete it.
    SkinGroup* makeGroup(uint32_t meshNode) const;
};

// What lighting reads: the ground's light map (16-bit texels, width a row,
// over the ground rectangle with its two scales; null texels: no shading),
// the light direction and the half vector between light and eye of the
// player being drawn.  The match world fills it; the player renderer sets
// the half vector before each player.
struct SkinLighting {
    const uint16_t* texels = nullptr;
    int32_t width = 0;     // texels a row (a column number from z)
    int32_t height = 0;    // rows (a row number from x)
    float xMin = 0, xMax = 0, zMin = 0, zMax = 0;
    float xScale = 0, zScale = 0;
    float light[3] = {0, 1, 0};
    float halfVector[3] = {0, 1, 0};
};
extern SkinLighting SKIN_lighting;

// The shade level 0..31 under a bone at world point (tx, ty, tz): the light
// map texel where the light's ray through it meets the ground; 31 without
// a map.
int32_t SKIN_shadeLevel(float tx, float ty, float tz);
// The colour of a point with light term d and highlight term h at shade s.
uint32_t SKIN_shade(float d, float h, int32_t s);
