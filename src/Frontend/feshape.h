// The front end's shape cache: every picture of the front end (buttons,
// backdrops, icons, badges, the font's glyphs) lives in a shape bank loaded
// whole by its four-character code and kept across screen changes until a
// screen or the graphics' close releases it.  On top of it: the banks of
// the two team badge backdrops "BBG1" and "BBG2", named badges, and the
// stop on a shape that is not there.
//
//     void* bank = FE_loadShapeFile(FE_packCode("butt"));   // "BUTT.fsh", once
//     SHAPEHDR* s = FE_locateshape(bank, "BZ00");          // stops when missing
#pragma once
#include <cstdint>

#include "7limra/img.h"

struct FeObject;

constexpr int FE_SHAPESLOTS = 128;

struct ShapeCacheSlot {
    uint32_t code;              // normalised (upper-case) bank code
    void* bank;                 // the whole file; null: the slot is free
    uint32_t size;              // bytes loaded
};
struct ShapeCache {
    uint32_t state;             // bit 0: initialised
    int32_t count;              // banks held (the slots in use)
    ShapeCacheSlot slots[FE_SHAPESLOTS];
};
extern ShapeCache FE_shapeCache;

// The team ids of the badge backdrops (BBG1, BBG2; negative: none) and
// the backdrop bank last copied.
struct FeBadgeState {
    int32_t team[2];
    uint32_t backdrop;
};
extern FeBadgeState FE_badges;

// Up to four characters as written (no case change), first in the lowest
// byte; stops at the text's end.
uint32_t FE_packCode(const char* text);
// The code's characters up to its first NUL byte, then a NUL.
void FE_codeText(uint32_t code, char out[5]);
// Whether a loaded file is a shape bank ("SHP" and a whole header).
bool FE_isShapeBank(const void* file, uint32_t size);

void FE_initShapeCache();
// The bank of that code, loaded on first use; null for code 0, a missing
// file or a full cache (which logs the code).
void* FE_loadShapeFile(uint32_t code);
// Frees the bank held under exactly this (upper-case) code; others: nothing.
void FE_releaseShapeFile(uint32_t code);
void FE_releaseAllShapeFiles();
// The fifteen banks every screen shares (outside a match).
void FE_preloadShapeFiles();

// "BBLG" for team 0, else "BB" and the id's tens and units digits.
uint32_t FE_badgeShapeCode(int team);
// Custom teams (81 and up) show the badge their save-file record names:
// another custom team's (81 + owner) or their base team's.
int FE_mapTeamId(int team);
// The badge backdrops of the two teams: BBG1 (home) and BBG2 (away), found
// in the object pool.  FE_setTeamBadgeObjects does the work on the objects
// given (either may be null).
void FE_setTeamBadges(int home, int away);
void FE_setTeamBadgeObjects(FeObject* home, FeObject* away, int homeTeam, int awayTeam);
// After a screen entry: both backdrops show the stored teams (no loading).
void FE_refreshTeamBadges();
void FE_refreshTeamBadgeObjects(FeObject* home, FeObject* away);
// The shape "BADG" of the bank named by the prefix's first two letters and
// the number's last two digits ("MB", 12: "MB12").
void FE_setBadgeShape(int number, FeObject* object, const char* prefix);

// A new backdrop bank goes to the screen's backdrop object through the
// renderer's copy (FE_backdropCopier; nothing is copied while it is null).
void FE_setBackdropFile(uint32_t code);
extern void (*FE_backdropCopier)(uint32_t code);

// Draw kind 9: the object's shape blended through the mask "FILT" of bank
// "BBFL" (object BBG1) or "BBFR" (any other) at the object's position.
void FE_drawFilteredShape(const FeObject* object);
// The size that drawing blends (the shape's and the mask's common part),
// whatever the object's own size says; 0 when its bank is not to be had.
int FE_filteredShapeSize(const FeObject* object, int32_t* width, int32_t* height);
// Per pixel weight = shape alpha x mask alpha / 512; 32-bit shapes only,
// inside the window's clip rectangle.  0 when nothing could be drawn.
int FE_blendShapeMasked(Image32 window, const SHAPEHDR* shape, int32_t x, int32_t y, const SHAPEHDR* mask);

// The named shape of a loaded bank.  A null bank or a missing shape shows
// the "BANG" box and ends the program; a shape the bank lists but holds
// only in part (its offset or pixels past the file's end) gives null, and
// draws nothing.
SHAPEHDR* FE_locateshape(const void* file, const char* name);

// The front end's stop: the text in a box captioned "BANG", then the
// program ends (status 3).  FE_banghook, when set, sees the text first and
// cancels the stop by answering 0 (tests, fuzzing); the caller then goes on
// with a null result.
void FE_bang(const char* text);
extern int (*FE_banghook)(const char* text);
