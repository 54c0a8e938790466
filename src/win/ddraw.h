// The display layer over the platform's DirectDraw-like display: the
// display record, the mode list, mode switches and the primary surface
// with its back page.  Mode switches and surface creation run on the
// window thread at the graphics start-up's request.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/display.h"

struct WIND;

struct DISPLAYMODEENTRY {
    uint32_t width;
    uint32_t height;
    uint32_t refresh;
    uint32_t flags;     // DDMODE_ below, plus the capability word
    uint16_t pages;
    uint8_t bitcount;
    uint8_t depth;      // 8, 15, 16, 24, 32
};
static_assert(sizeof(DISPLAYMODEENTRY) == 20);

// Capability word and mode entry flags.
enum : uint32_t {
    DDMODE_ALPHA = 0x1,
    DDMODE_ZBUFFER = 0x2,
    DDMODE_MODEX = 0x4,
    DDCAP_BANKSWITCHED = 0x8,
    DDCAP_FLIP = 0x10,
    DDCAP_3D = 0x20,
    DDCAP_BLT = 0x40,
    DDCAP_BLTFILL = 0x80,
    DDCAP_BLTSTRETCH = 0x100,
    DDCAP_SRCKEY = 0x200,
    DDCAP_SYSMEMBLT = 0x400,
    DDCAP_VBI = 0x800,
    DDMODE_FAILED = 0x80000000,
};

// Surface capability bits used when choosing pages.
enum : uint32_t {
    DDSCAPS_PRIMARYSURFACE = 0x200,
    DDSCAPS_SYSTEMMEMORY = 0x800,
    DDSCAPS_VIDEOMEMORY = 0x4000,
    DDSCAPS_OFFSCREENPLAIN = 0x40,
    DDSCAPS_3DDEVICE = 0x2000,
};

struct WINDISPLAY {
    plat::Display* ddraw;          // the DirectDraw object, or none
    int clipper;                   // a clipper bound to the main window (windowed)
    int32_t modecount;
    int32_t modeindex;             // -1 the default mode
    DISPLAYMODEENTRY* modelist;    // "DDRAWMODES"
    uint32_t width, height;
    uint32_t bitcount;
    uint32_t memclass;             // for a back page made as a library window
    int palette;                   // the display palette was created
    uint32_t palversion, palcount; // 0x300, 256
    plat::PaletteEntry palentries[256];
    int16_t dirtyfirst, dirtylast; // clean: 256, -1
    uint8_t sysmemB, sysmemD, libback, reqpages;
    std::atomic<plat::Surface*> locked;   // read by the window thread too
    void* lockptr;
    plat::Surface* primary;
    plat::Surface* back;
    WIND* page1;
    WIND* page2;
    std::atomic<uint32_t> mainwnd;
    std::atomic<uint8_t> fullscreen;   // read by the window thread's handlers
    uint8_t depth, modexreq, modexactive, hwflip, bankswitched, flippages;
    int32_t clientx, clienty;
};
extern WINDISPLAY windisplay;

// The outcome text of the last display request; none means success.
extern std::atomic<const char*> grfoutcome;
extern int ddrawloglevel;

// The platform display everything here draws on.  Created from the
// settings on first use; tests install their own.
plat::Display* displaydevice();
void setdisplaydevice(std::unique_ptr<plat::Display> d);

int createddraw(WINDISPLAY* rec);
// The 3D driver's DirectDraw object handed to the display record (counted
// as one object): 0, or DDERR_NOINTERFACE for anything but this platform's
// display.  Null releases the record's object (and what hangs on it).
enum : uint32_t { DDERR_NOINTERFACE = 0x80004002u };
intptr_t adoptddraw(WINDISPLAY* rec, void* object);
int initddrawmodes(WINDISPLAY* rec);
int setdisplaymode(WINDISPLAY* rec, int index);
int configwindisplay(WINDISPLAY* rec);
int removewinsurfaces(WINDISPLAY* rec);
void disposewindisplay(WINDISPLAY* rec);
plat::Surface* makesurface(WINDISPLAY* rec, int width, int height, int bitcount, int backbuffers,
                           int texformat, uint32_t caps, int palette);
int getddrawcaps(WINDISPLAY* rec, uint32_t* total, uint32_t* free, int* bankswitched, uint32_t* depths);
uint32_t getddrawcount();
uint32_t ddrawcapword();
// The depth bits seen while enumerating: 1 (8), 2 (15), 4 (16), 8 (24), 16 (32).
uint32_t ddrawdepthbits();
