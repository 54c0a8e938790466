// Texture banks: a shape sheet whose shapes lie side by side becomes one
// texture page (all shapes drawn at their sheet positions into a square
// 32-bit page, reduced to the size the texture detail allows, its pixel
// format from its alpha) and one to three textures of the texture manager.
// Drawing code finds a picture by its four-character code and gets its
// texture coordinates on the page.  A bank list cuts one large sheet into
// 256 x 256 cells with one bank a cell.
//
//     TextureBank* menu = new (ARENA_NEW) TextureBank("artingame\\menu.fsh");
//     menu->build();
//     float u, v;
//     menu->getUVTopLeft("butn", &u, &v);
//
//     TextureBankList misc;
//     misc.load("artingame\\models\\miscENG.fsh", TEXBANK_MISC);
//     misc.buildAll();
//     TextureBank* nets = misc.findByName("net1");
//
// Banks are built before DTEX_uploadAll.  Game thread only.
#pragma once
#include <cstdint>

#include "cmn/shape.h"
#include "scene/textures/batch.h"
#include "scene/textures/dtexture.h"

// The role of a bank: its size rules and the registry list it joins.
enum : int32_t {
    TEXBANK_GENERAL = 0,     // menus, fonts, pitch, bars, popups, overlay
    TEXBANK_WORKSHEET = 1,   // no texture (the scene's work bank)
    TEXBANK_LIGHTMAPS = 2,
    TEXBANK_SKY = 3,
    TEXBANK_KITS = 4,        // three levels
    TEXBANK_STADIUM = 5,
    TEXBANK_MISC = 6,        // misc models and trophies
};

constexpr int TEXBANK_NAMELEN = 256;
constexpr uint32_t TEXBANK_BACKGROUND = 0x00010001;   // page pixels no shape covers

// The stadium's textures that must stay small on some cards: filled while
// the stadium file is read, emptied by the world before it.
constexpr int TEXBANK_LARGEMAX = 10;
struct LargeTextureList {
    uint32_t codes[TEXBANK_LARGEMAX];
    int32_t count;
};
extern LargeTextureList largeTextures;
void TEXBANK_clearLarge();
// Appends a code not yet listed while there is room.
void TEXBANK_addLarge(uint32_t code);

struct TextureBank {
    PrimitiveBatch* batchA;
    PrimitiveBatch* batchB;
    DTexture* current;             // level 0 once built
    DTexture* levels[3];           // full, half and quarter size
    int32_t levelCount;            // 1, 3 for kits
    char fileName[TEXBANK_NAMELEN];
    void* file;                    // the shape file this bank loaded
    uint8_t loaded;                // 1: the bank frees the file
    int32_t pageWidth;             // sheet extent; the page size once built
    int32_t pageHeight;
    int32_t entryCount;
    int32_t entryCapacity;         // work-sheet banks
    int32_t sourceFormat;          // TEXTURE_ARGB_8888
    int32_t formatClass;
    SHAPEHDR** entryShapes;
    uint32_t* entryCodes;
    int32_t maxTextureSize;
    int32_t kind;

    TextureBank();
    explicit TextureBank(const char* path);
    TextureBank(const char* path, int32_t kind);
    // A work sheet named "WORKSHEET" with room for 'capacity' entries.
    TextureBank(int32_t capacity, int32_t kind);
    ~TextureBank();
    TextureBank(const TextureBank&) = delete;
    TextureBank& operator=(const TextureBank&) = delete;

    // The whole shape file: 1, or 0 (nothing changed) when it cannot be
    // loaded or is not a shape file.
    int load(const char* path);
    void addEntry(SHAPEHDR* shape, uint32_t code);
    // The new shape takes over the old one's place on the page.
    void replaceShape(int32_t index, SHAPEHDR* shape);
    void build();
    // Draws the page again from the current shapes into the same textures.
    void rebuild();
    void free();

    int getUVTopLeft(const char* name, float* u, float* v) const;
    int getUVTopRight(const char* name, float* u, float* v) const;
    int getUVBottomLeft(const char* name, float* u, float* v) const;
    int getUVBottomRight(const char* name, float* u, float* v) const;
    int getRect(uint32_t code, int32_t* width, int32_t* height, int32_t* x, int32_t* y) const;
    int getRectFlags(uint32_t code, int32_t* width, int32_t* height, int32_t* x, int32_t* y, int32_t* flags) const;
    int32_t indexOf(const char* name) const;
    int hasName(const char* name) const;
    int hasCode(uint32_t code) const;
    // 2 when bit 15 of the entry's position word is set, else 1 for bit 14.
    int32_t flagsAt(int32_t index) const;
    uint32_t codeAt(int32_t index) const;
    SHAPEHDR* shapeAt(int32_t index) const;
    int32_t count() const;
    // The code's four characters and a NUL.
    void getCodeName(int32_t index, char* text) const;

private:
    int32_t find(uint32_t code) const;
    int corner(const char* name, bool right, bool bottom, float* u, float* v) const;
    void widen(const SHAPEHDR* shape);
    void init(int32_t kind);
};

struct TextureBankList {
    TextureBank** banks;
    void* file;
    int32_t cellWidth;     // 256
    int32_t cellHeight;    // 256
    int32_t shapeCount;
    int32_t bankCount;

    TextureBankList();
    ~TextureBankList();
    TextureBankList(const TextureBankList&) = delete;
    TextureBankList& operator=(const TextureBankList&) = delete;

    bool load(const char* path, int32_t kind);
    TextureBank* findByName(const char* name) const;
    TextureBank* findByCode(uint32_t code) const;
    void buildAll();
    void free();
};
