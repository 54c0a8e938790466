// Stadium sections: the nine meshes of a stadium file.  A section is a model
// mesh with a high-part bank drawn only while the sky can be seen, light-map
// coordinates drawn as a second pass, and eleven reference points for the
// world's visibility tests.  With the software rasteriser the world makes
// SoftwareStadiumMesh sections instead, which order their faces back to
// front once and draw them one triangle at a time.
//
//     StadiumMesh* s = new (ARENA_NEW) StadiumMesh;    // or SoftwareStadiumMesh
//     s->sectionIndex = i;
//     s->read(file);                  // the section record at the file position
//     ... banks built ...
//     s->placeOnGround(&ground);  s->rotate(270, 270, 0);
//     s->addBank(pitchBank);  s->setLightMapList(lightMaps);
//     s->bindTextures();  s->buildParts(1);  s->computeBounds();
//     s->project();  s->renderHigh();  s->render();  s->renderLightMaps(tint);   // a frame
//
// The section record, little-endian: 8 bounding-box corners (x, y, z f32),
// V and F (u32), V vertices, F faces of 69 bytes (three u32 corners, u, v
// and light-map u, v of each corner, the texture code with every '_' byte
// made 0, the light-map code, a flags byte).
//
// Game thread only.
#pragma once
#include <cstdint>
#include <cstdio>

#include "scene/meshes/sdfmesh.h"

constexpr int32_t STADIUM_HEAD = 104;        // corners and counts
constexpr int32_t STADIUM_FACEBYTES = 69;
constexpr int32_t STADIUM_POINTS = 11;
constexpr int32_t STADIUM_MAXLIGHTMAPS = 1000;
constexpr int32_t STADIUM_LISTS = 4;         // the software section's sorted lists

class StadiumMesh : public SdfMesh {
public:
    uint8_t lightMapsOn = 1;
    TextureBank* highBank = nullptr;          // the bank whose entry 0 has flag 1
    TriangleList highPart{};                  // faces of its flag-1 entries
    int32_t sectionIndex = -1;
    float points[STADIUM_POINTS][3] = {};     // box corners, near-end centre, centre, far-end centre
    TriangleList* lightMapParts = nullptr;    // one a light-map bank
    int32_t lightMapPartCount = 0;
    TextureBankList* lightMapList = nullptr;
    TextureBank* lightMapBanks[STADIUM_MAXLIGHTMAPS] = {};
    int32_t lightMapBankCount = 0;

    StadiumMesh() = default;
    ~StadiumMesh() override;

    // The section record from the file's position: true when it was read
    // whole and sound; otherwise the mesh is left empty.  A name set before
    // (the stadium file's) leads its messages: "<name> section <index>".
    bool read(FILE* file);
    // The 11 points from the vertices' bounding box.
    void computeBounds();
    void setLightMapList(TextureBankList* list) { lightMapList = list; }
    // Projects every vertex with the current view (stride 16).
    void project();
    void renderHigh();
    void renderLightMaps(uint32_t colour);

    virtual void bindTextures();
    virtual void buildParts(int releaseFaces);
    virtual void render();
    virtual void addBank(TextureBank* bank);
    // SDF_HIGHBANK for the high bank, a bank index, or -1.
    virtual int32_t findBank(uint32_t code, int32_t* width, int32_t* height, int32_t* x, int32_t* y,
                             int32_t* flags);

protected:
    // The first face the texture lists take (the ground of section 0 is
    // drawn by the world).
    int32_t firstFace() const;
    void releaseLightMaps();
};

class SoftwareStadiumMesh : public StadiumMesh {
public:
    int32_t drawMode = 0;   // the match world's

    SoftwareStadiumMesh() { lightMapsOn = 0; }

    // The plain model binding: no high bank, no light maps.
    void bindTextures() override;
    // Four lists in far-to-near order: 2 the flag-1 faces, 3 the flag-2
    // faces, 0 the plain ones; faces with flags 16 and up in none.
    void buildParts(int releaseFaces) override;
    // Projects, then list 2 (sky flag only), 0 and 3, a triangle at a time.
    void render() override;

private:
    void drawList(const TriangleList& list);
};

// The sky flag the view writes every frame.
bool STADIUM_skyFlag();
