// The texture manager: every texture the match scene draws with.  Texels
// live in one private pool (address space reserved once, committed as it is
// carved); textures of the same width, pixel format and level count form a
// type (at most 16); each texture gets a format the 3D driver supports and
// its source pixels are converted into it; the driver's textures are shared
// among the textures of one type, least recently used first.
//
//     DTexture* t = DTEX_create(256, 256, TEXTURE_ARGB_8888, 3, 0, "misc");
//     DTEX_update(t, pixels, nullptr);
//     ... every texture created ...
//     DTEX_uploadAll();          // live: updates reach the driver at once
//     DTEX_select(t);            // before each textured draw
//     DTEX_reset();              // when the match world goes
//
// Game thread only.
#pragma once
#include <cstdint>

#include "cmn/shape.h"

// Pixel formats (the driver's texture format numbers).
enum : int32_t {
    TEXTURE_NA = 0,
    TEXTURE_INDEX_4 = 1,
    TEXTURE_INDEX_8 = 2,
    TEXTURE_ARGB_1555 = 3,
    TEXTURE_RGB_565 = 4,
    TEXTURE_RGB_888 = 5,
    TEXTURE_ARGB_8888 = 6,
    TEXTURE_ARGB_4444 = 7,
    TEXTURE_ALPHAINTENSITY_44 = 8,
    TEXTURE_ALPHAINDEX_88 = 9,
    TEXTURE_RGB_555 = 10,
    TEXTURE_XRGB_1555 = 11,
    TEXTURE_FORMATS = 12,
};

constexpr int DTEX_TYPES = 16;
constexpr uint32_t DTEX_POOLSIZE = 12582912;   // 12 MB when the system grants it
constexpr uint32_t DTEX_NOFORMAT = 0x2A;       // shape type of a texture without a format

struct DTexture;

struct DTexType {
    int32_t count;          // textures of this type; above 0: in use
    int32_t extraLevels;    // smaller levels after the full one
    int32_t format;
    int32_t driverArg;      // always 0 (talloc's fourth argument)
    int32_t width;
    int32_t byteSize;       // one texture, all levels
    DTexture* all;          // newest first
    DTexture* mru;          // resident list, most recently used end
    DTexture* lru;          // ... least recently used end
};

struct DTexture {
    DTexture* next;         // same type, all-textures list
    int32_t type;
    DTexture* prevResident; // toward the most recently used end
    DTexture* nextResident; // toward the least recently used end
    int32_t handle;         // driver texture, 0 when none
    SHAPEHDR* shape;        // shape header, then the texels
    uint8_t* texels;        // shape + 16
    uint32_t* palette;      // 256 ARGB entries for the indexed formats, else null
    int32_t serial;         // the type's count when this texture was made
    int32_t changed;
    int32_t sourceFormat;
    char name[8];           // NUL-padded, unterminated at 8 characters
};

// What DTEX_getInfo hands out.
struct DTexInfo {
    int32_t serial;
    SHAPEHDR* shape;
    uint8_t* texels;
    uint32_t* palette;
    int32_t format;
    int32_t sourceFormat;
};

// Non-zero: 8-bit indexed data keeps its format where the driver has it;
// zero (the game's choice at start-up): 16-bit 5-6-5 first.
void DTEX_setPreferIndexed(int32_t prefer);
// Drops the pool (and every driver texture) and reserves a new one of
// 'size' bytes: 1, or 0 for size 0 or a refused reservation.
int DTEX_createPool(uint32_t size);
// A driver-supported format for data of a class, 0 when none.
int32_t DTEX_chooseFormat(int32_t cls);
// Square, power-of-two textures only (else 0).  Ends the program with
// status -1 when the pool cannot be had or is full, or on a 17th type.
DTexture* DTEX_create(int32_t width, int32_t height, int32_t sourceFormat, int32_t preferredClass,
                      int32_t extraLevels, const char* name);
// pixels: every level in the source format, one after the other.
void DTEX_update(DTexture* texture, const void* pixels, const uint32_t* palette);
void DTEX_markChanged(DTexture* texture);
int DTEX_getInfo(const DTexture* texture, DTexInfo* out);
int32_t DTEX_getFormat(const DTexture* texture);
void DTEX_uploadAll();
// Null selects no texture.
void DTEX_select(DTexture* texture);
void DTEX_refresh(DTexture* texture);
void DTEX_reset();
// Every texture gone as by DTEX_reset, but the pool stays reserved and its
// used pages committed, so a next set of textures takes no fresh pages
// (a tool building many sets in a row).
void DTEX_clear();

// Read-only views for reports and tests.
const DTexType& DTEX_type(int index);
int32_t DTEX_typeCount();
int32_t DTEX_textureCount();
int DTEX_isLive();
// Bytes of one texel of a format (0 for TEXTURE_NA and unknown numbers).
int DTEX_texelBytes(int32_t format);
// n texels at s converted from one format into another at d; none for a
// pair without a conversion.
void DTEX_convert(int32_t from, int32_t to, const uint8_t* s, uint8_t* d, int32_t n, const uint32_t* palette);
