// Surface locks under the display lock (syslock), the recovery of lost
// surfaces, palette sending and thin services over the display.
#pragma once
#include <cstdint>

#include "win/ddraw.h"

// 1 locked (or nothing to lock), 0 failed.  The display lock stays held
// until unlocksurface.
int locksurface(WINDISPLAY* rec, plat::Surface* s, WIND* w);
void unlocksurface(WINDISPLAY* rec);
int relocksurface(WINDISPLAY* rec);
// 0 when locked; else an error code (DDERR_SURFACELOST_LOW when still lost).
// With a record a lost surface is restored; the lock pointer and pitch are
// returned through bits and pitch when given.
int locksurfacerestore(WINDISPLAY* rec, plat::Surface* s, void** bits = nullptr, int* pitch = nullptr);
enum { DDERR_SURFACELOST_LOW = 450 };
void setwinpalette(WINDISPLAY* rec);

// 1 while a display surface (or a window of the 3D driver) is locked.
int ddrawsurfacelocked();
int countbits(uint32_t v);
void getclientsize(int* w, int* h);
WINDISPLAY* getwindisplay();
int isdisplaymodex();
int canvramflip();
int isbankswitched();
int flipsurfaces(WINDISPLAY* rec, int wait);
void getwinpalette(uint32_t out[256]);
int testlocksurface(WINDISPLAY* rec, plat::Surface* s);
void releasesurface(WINDISPLAY* rec, plat::Surface* s);
int issurfacelost(plat::Surface* s);
int fillsurfacerect(plat::Surface* s, int x, int y, int w, int h, uint32_t colour);
int blitsurface(WINDISPLAY* rec, plat::Surface* dst, int dx, int dy, plat::Surface* src, int sx, int sy, int w,
                int h, unsigned options);

// Drawing on the primary surface in a window: the client position added.
void primarypoint(plat::Surface* s, int* x, int* y);
void primaryrect(plat::Surface* s, int* x0, int* y0, int* x1, int* y1);
// Screen width, height and 0.
void getscreensize(int32_t out[3]);
// Calls fn(guid, description, driver name) for each display driver: one.
void enumddrawdrivers(void (*fn)(const uint8_t guid[16], const char* description, const char* name));
int getscanline();
int isflipdone();
int isinvblank();
void waitvblank(int mode);
plat::Surface* getbackbuffer(plat::Surface* primary);
void waitblitdone(plat::Surface* s);
// Each output may be null; all 0 on error.
void getsurfaceinfo(plat::Surface* s, int* width, int* height, int* depth, int* pitch, void** bits);
int pagelocksurface(plat::Surface* s);
int pageunlocksurface(plat::Surface* s);
