// Player models: the .pc model file, its nodes (bones with weighted points,
// meshes of textured triangles), the skeleton the motion system drives and
// the three model classes the match draws people with.
//
//     SkinnedPlayerModel* m = new (ARENA_NEW) SkinnedPlayerModel;
//     if (!m->open("artingame\\models\\player_med.pc"))  ...refused
//     m->bindKitTextures(kit, skin, common);
//     m->prepareLighting();                  // with player lighting on
//     m->setPoseFromActor(0, 3);             // every person drawn
//     m->updateMatrices(&view, &root);
//     m->draw(head, numberSlot, face, flags);
//
// The file, little-endian: 28 bytes not read, u32 skinned flag, u32 not
// read, u32 T and T texture entries of 16 bytes, u32 not read, u32 N and N
// nodes, each a 76-byte head and the payload of its type.
//
// Game thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "scene/meshes/meshbuild.h"
#include "scene/meshes/skin.h"
#include "scene/meshes/trilist.h"
#include "scene/pipeline/r3dmath.h"

struct MeshBytes;
struct Pose;
struct TextureBank;

// A point of a bone as read, checked once every node is known.
struct PendingPoint {
    uint32_t mesh, vertex;
};

constexpr int32_t PC_MAXBONES = 50;      // bone nodes a model
constexpr int32_t PC_MAXPARTS = 50;      // mesh and plain nodes a model
constexpr int32_t PC_MAXGROUPS = 20;     // bones moving one mesh
constexpr int32_t PC_MAXVERTICES = 1000; // vertex numbers of a mesh stay below
constexpr int32_t PC_NODEHEAD = 76;
constexpr int32_t PC_TEXENTRY = 16;
constexpr int32_t PC_FACEHEAD = 16;
constexpr int32_t PC_CORNER = 16;
constexpr int32_t PC_POINT = 24;
constexpr float PC_RESTSCALE = 6.095f;

// Node types in the file; type 0 is rewritten to 3 or 4 by the skinned flag.
enum : int32_t {
    PC_TYPE_OPEN = 0,
    PC_TYPE_MESH = 1,
    PC_TYPE_BONEPOINTS = 2,
    PC_TYPE_PLAIN = 3,
    PC_TYPE_BONE = 4,
};

// The 19 bones: 0..15 follow the pose's joints, then the three only the
// rest pose knows.
enum : int32_t {
    BONE_LOWERTORSO,
    BONE_UPPERTORSO,
    BONE_NECK,
    BONE_HEAD,
    BONE_LUPPERARM,
    BONE_LLOWARM,
    BONE_LHAND,
    BONE_RUPPERARM,
    BONE_RLOWARM,
    BONE_RHAND,
    BONE_LTHIGH,
    BONE_LLOWLEG,
    BONE_LFOOT,
    BONE_RTHIGH,
    BONE_RLOWLEG,
    BONE_RFOOT,
    BONE_PELVIS,
    BONE_LCOLLAR,
    BONE_RCOLLAR,
    BONE_COUNT,
    BONE_POSED = 16,
};
extern const char* const PC_boneNames[BONE_COUNT];
// The posed parent of each of the 16 posed bones (-1 the root).
extern const int8_t PC_posedParent[BONE_POSED];

// One face in memory: the texture word (an entry's code, a group number
// once mapped), three vertex numbers and three u, v.
struct PcFace {
    uint32_t texture;
    uint32_t i0, i1, i2;
    float uv[6];
};

// A bone: its points, the matrices skinning reads and the local transform
// the pose sets.
struct PlayerBone : SkinPointList {
    R3DTransform local{};
};

struct PlayerModelNode : PlayerModelNodeBase {
    SkinGroup* groups[PC_MAXGROUPS] = {};
    int32_t groupCount = 0;
    int32_t rigidCount = 0;
    int32_t blendedCount = 0;
    int32_t capacity = 0;
    int32_t faceCount = 0;
    float* vertices = nullptr;        // x, y, z, w a vertex
    uint8_t* outcodes = nullptr;
    PcFace* faces = nullptr;
    float* vertexNormals = nullptr;   // while the normals are built
    uint32_t* colours = nullptr;
    float* faceNormals = nullptr;     // while the normals are built

    PlayerModelNode() = default;
    ~PlayerModelNode() override;
    PlayerModelNode(const PlayerModelNode&) = delete;
    PlayerModelNode& operator=(const PlayerModelNode&) = delete;

    // false when the arena is full (the node then holds none).
    bool allocVertices(int32_t n);
    bool allocFaces(int32_t n);
    void setFace(int32_t face, uint32_t i0, uint32_t i1, uint32_t i2, const float* uv, uint32_t texture);
    // false when the node already holds its 20 groups.
    bool addGroup(SkinGroup* group);
    // Rigid vertices first, numbered group by group; false when a group's
    // rigid run does not come out consecutive inside the buffer (a vertex
    // rigid under two bones), which the per-frame projection needs.
    bool renumberVertices();
    void skin();
    void skinWithOutcodes();
    void bindPose();
    void buildNormals();
    void clearFaces();
    void emitFaces(MeshBuilder* builder, uint32_t group) const;
    void emitFacesToList(TriangleList* list, uint32_t group) const;
    bool usesBone(uint32_t i0, uint32_t i1, uint32_t i2, const PlayerBone* bone) const;
    void emitFacesOfBone(MeshBuilder* builder, uint32_t group, const PlayerBone* bone) const;
    void emitFacesOfBones(MeshBuilder* builder, uint32_t group, const PlayerBone* a, const PlayerBone* b) const;
    // Points the faces coded faceName at the bank's partName entry and
    // gives them the group number; nothing without the entry.
    void mapPart(const char* partName, const char* faceName, const TextureBank* bank, uint32_t group);

private:
    void emitOne(MeshBuilder* builder, const PcFace& f) const;
};

class PlayerModel {
public:
    uint32_t skinned = 0;
    int32_t boneCount = 0;
    int32_t partCount = 0;
    PlayerBone* boneList[PC_MAXBONES] = {};
    PlayerModelNode* partList[PC_MAXPARTS] = {};
    int32_t textureCount = 0;
    int32_t nodeCount = 0;
    PlayerModelNodeBase** nodes = nullptr;
    uint32_t* textureCodes = nullptr;
    uint32_t* textureColours = nullptr;
    uint32_t lineColour = 0xFFFFFFFFu;

    // The skeleton (findBones).
    PlayerBone* bones[BONE_COUNT] = {};
    PlayerModelNode* body = nullptr;
    PlayerModelNode* heads[4] = {};
    int32_t headCount = 0;
    PlayerModelNode* number = nullptr;

    PlayerModel() = default;
    virtual void drawSkeleton();
    virtual void drawLine(const float* a, const float* b);
    virtual ~PlayerModel();
    PlayerModel(const PlayerModel&) = delete;
    PlayerModel& operator=(const PlayerModel&) = delete;

    // Reads a model file: 1, or 0 (the model empty, a message printed) for
    // a file that cannot be read or breaks the format's limits.
    int load(const char* path);
    int loadImage(const uint8_t* data, size_t size);
    // false when a mesh gets more than 20 bones or cannot be renumbered.
    bool link();
    bool bindSkins();
    PlayerModelNodeBase* findNode(const char* name) const;

    // Skeleton: false when a bone or Body is missing.
    bool findBones();
    void setRestPose();
    void prepareLighting();
    // kind 0 home, 1 away (index 0..10), 2 the referee.
    void setPoseFromActor(int32_t kind, int32_t index);
    // The 16 joints of a pose as the local transforms.
    void setPose(const Pose* pose);
    void updateMatrices(const R3DTransform* view, const R3DTransform* root);
    void updateWorldMatrices(const R3DTransform* root);
    void updateRestMatrices(const R3DTransform* root);
    // One blob shadow of the posed model (world transforms current) into
    // the shadow buffer, with the projection factors of its light.
    void drawBlobShadow(float sx, float sz, const R3DTransform* view, uint32_t colour) const;

    // load, link and findBones: 1, or 0 with a message naming the file.
    int open(const char* path);
    void free();

private:
    bool readTextures(MeshBytes& in);
    bool checkReferences(const int32_t* links, const std::vector<std::vector<PendingPoint>>& points) const;
};

// The kit record a person is drawn into: [1] kit, [2] skin, [3] common
// (faces and numbers), [4] hands.
enum : int32_t { KIT_KIT = 1, KIT_SKIN = 2, KIT_COMMON = 3, KIT_HANDS = 4, KIT_WORDS = 5 };

class SkinnedPlayerModel : public PlayerModel {
public:
    TriangleList* kitPart = nullptr;     // optional lists
    TriangleList* legsPart = nullptr;
    TriangleList* handsPart = nullptr;
    TriangleList facePart[4]{};
    TriangleList numberPart{};
    TextureBank* const* kit = nullptr;   // KIT_WORDS bank words, set before each draw

    SkinnedPlayerModel();
    void drawSkeleton() override;        // testBones
    ~SkinnedPlayerModel() override;
    virtual void bindKitTextures(const TextureBank* kitBank, const TextureBank* skinBank, const TextureBank* commonBank);
    virtual void draw(int32_t head, int32_t numberSlot, int32_t face, uint32_t flags);
    virtual void drawClipped(int32_t head, int32_t numberSlot, int32_t face, uint32_t flags);

    void testBones();
    // The head node the variant names; with head nodes present a missing
    // variant has none (no face drawn), without any Body carries the face.
    PlayerModelNode* headNode(int32_t head) const;

protected:
    void releaseLists();
    void drawBody(bool clipped);
    void drawFace(int32_t head, int32_t face, bool clipped, bool lit);
    void drawNumber(int32_t numberSlot, bool clipped, bool bias);
};

constexpr int32_t BATCHED_MESHES = 13;

class BatchedPlayerModel : public SkinnedPlayerModel {
public:
    MeshBuilder meshes[BATCHED_MESHES]{};

    BatchedPlayerModel() = default;
    ~BatchedPlayerModel() override;
    void bindKitTextures(const TextureBank* kitBank, const TextureBank* skinBank,
                         const TextureBank* commonBank) override;
    void draw(int32_t head, int32_t numberSlot, int32_t face, uint32_t flags) override;
    void drawClipped(int32_t head, int32_t numberSlot, int32_t face, uint32_t flags) override;

private:
    void drawSoftware(int32_t head, int32_t numberSlot, int32_t face, uint32_t flags, bool clipped);
};

// The lowest-detail model, used only for shadows: its kit part list holds
// the whole body as one untextured silhouette.
class FarPlayerModel : public SkinnedPlayerModel {
public:
    // The shadow bank the match players hand over with their own.
    TextureBank* shadowBank = nullptr;

    FarPlayerModel() = default;
    ~FarPlayerModel() override = default;
    void buildSilhouette();
    // The skinned silhouette in one colour into the world's work bank.
    void drawSilhouette(uint32_t colour);
};

// Player lighting: the settings' level is not 0.
bool PC_lightingOn();

// A bone's camera (boneMatrix) and world (lightMatrix) transforms.
R3DTransform PC_boneCamera(const PlayerBone* bone);
R3DTransform PC_boneWorld(const PlayerBone* bone);
