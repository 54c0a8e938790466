// Model meshes: a textured triangle mesh read from a model file (.sdf),
// normalised in size and orientation, bound to texture banks by
// four-character code and sorted into one triangle list a bank.  Each frame
// its vertices are projected once and the lists are poured into the banks'
// primitive batches.
//
//     SdfMesh* mesh = new (ARENA_NEW) SdfMesh;
//     mesh->addBank(misc);
//     mesh->read("artingame\\models\\mitre.sdf", &ground);
//     mesh->fitToSize(18, 18, 18);
//     mesh->bindTextures();          // banks built first
//     mesh->buildParts(1);
//     R3D_setCamera(toCamera.m, toCamera.t);
//     mesh->render();                // every frame
//
// The model file, little-endian: V, F, a spare count (u32 each), four
// reference points (x, y, z f32) for the caller's ground, V vertices of
// three f32, F faces of 40 bytes (three u32 corner numbers, u, v of each
// corner as fractions of the texture entry, the texture code).
//
// Game thread only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "scene/meshes/trilist.h"

struct GroundPlane;
struct TextureBank;
struct TextureBankList;

constexpr int32_t SDF_MAXBANKS = 64;
constexpr int32_t SDF_HEADER = 60;        // counts and reference points
constexpr int32_t SDF_VERTEXBYTES = 12;
constexpr int32_t SDF_FACEBYTES = 40;
constexpr int32_t SDF_NAMELEN = 96;
constexpr int32_t SDF_HIGHBANK = 1000;    // a stadium section's high-part bank

// Face flags.
enum : uint8_t {
    SDF_DRAWABLE = 2,    // every model face; stadium faces that are not hidden
    SDF_HIDDEN = 4,      // stadium file: no light map
    SDF_LARGE = 8,       // stadium file: a large texture
    SDF_ENTRY2 = 32,     // the bound entry has flag 2
    SDF_ENTRY1 = 64,     // the bound entry has flag 1
};

struct SdfFace {
    uint32_t v[3];       // corner vertex numbers
    float uv[6];         // u, v a corner: entry fractions, page coordinates once bound
    float luv[6];        // light-map u, v a corner (stadium file only)
    uint32_t code;       // texture code, first character in the lowest byte
    int32_t bank;        // -1 none, a bank index, or SDF_HIGHBANK
    uint32_t lightCode;
    int32_t lightBank;
    uint8_t flags;
};

class SdfMesh {
public:
    int32_t vertexCount = 0;
    int32_t spareCount = 0;
    int32_t faceCount = 0;
    int32_t bankCount = 0;
    TextureBank* banks[SDF_MAXBANKS] = {};
    TextureBankList* bankList = nullptr;   // banks added at binding by the codes they hold
    TriangleList* parts = nullptr;         // part i holds the faces of bank i
    int32_t partCount = 0;                 // lists in parts: bankCount when they were built
    TriangleList* sortedParts = nullptr;   // four lists of the software stadium
    float* vertices = nullptr;             // x, y, z a vertex
    float* projected = nullptr;            // x, y, z, w a vertex, every frame
    uint8_t* outcodes = nullptr;           // one a vertex
    SdfFace* faces = nullptr;              // null once the parts are built and the faces released
    uint32_t colour = 0xFFFFFFFFu;         // vertex colour of the hardware draw
    char name[SDF_NAMELEN] = {};           // the model's file, for messages

    SdfMesh() = default;
    virtual ~SdfMesh();
    SdfMesh(const SdfMesh&) = delete;
    SdfMesh& operator=(const SdfMesh&) = delete;

    // Appends a bank not held yet while fewer than 64 are.
    void addBank(TextureBank* bank);
    // Frees what the mesh held and reads the model; the four reference
    // points go to the ground (may be null).  1, or 0 (mesh empty, ground
    // untouched) for a file that cannot be opened or is bad.
    int read(const char* path, GroundPlane* ground);
    // Degrees about x, then y, then z.
    void rotate(float ax, float ay, float az);
    // Centres the bounding box on the origin and scales each axis to the
    // size (an axis without extent keeps its scale).
    void fitToSize(float sx, float sy, float sz);
    // Moves the ground's fit centre to the origin and scales by its two
    // fit scales (x and z by the first, y by the second).
    void placeOnGround(const GroundPlane* ground);
    void setFaceCode(int32_t index, uint32_t code);
    // Banks of the bank list first; each face's entry, its flag bits and
    // its coordinates on the bank's page.  Banks must be built.
    void bindTextures();
    // One list a bank; faces whose list is full are refused with a message.
    void buildParts(int releaseFaces);
    // Projects the vertices with the current view and pours the parts into
    // the banks' batches (flushed at once on the software path).
    void render();
    // As render, each vertex coloured from colours[vertex] on the hardware
    // path (alpha forced to 255, the old alpha as grey second colour).
    void renderLit(const uint32_t* colours);
    void free();

    // The model's name for messages (cut to fit).
    void setName(const char* text);

protected:
    void releaseFaces();
    void releaseParts();
    // Faces of the file image after the counts; false for a bad image.
    bool parse(const uint8_t* data, size_t size, float* refs);
    // A face's code after the bank rules: upper case, cut at '_' or blank.
    static uint32_t bankCode(uint32_t code);
    // The entry rectangle's page coordinates for six entry fractions.
    static void toPage(float* uv, int32_t w, int32_t h, int32_t x, int32_t y, int32_t page);
    // Prints how many faces a full list refused.
    void reportRefused(int32_t refused, const char* what) const;
};

// Pours one triangle list into a bank's batches: its vertices (the keys'
// projected vertices, their u, v) after one reserve of batch A, unclipped
// triangles into batch A, clipped fans into batch B, triangles wholly
// outside one edge dropped.  colours (one ARGB a mesh vertex) may be null:
// then every vertex takes 'colour'.  False when the part does not fit the
// batch or the bank has no batches.
bool SDF_pourPart(TextureBank* bank, const TriangleList& list, const float* projected, const uint8_t* outcodes,
                  uint32_t colour, const uint32_t* colours);

// Snaps a coordinate scaled to an entry of 'size' texels to the centre of
// the texel that holds it (half a texel in at the two edges).
float SDF_snapTexel(float scaled, int32_t size);
