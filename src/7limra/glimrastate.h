// The 3D driver's state ids: setstate (id, value).  One list for the game,
// which sends them, and for the driver, which gives them their meaning.
// Ids not listed here are stored by the driver and otherwise ignored.
#pragma once

enum GlimraState {
    // Back-face culling: 1 drops triangles wound counter-clockwise on the
    // screen (y down), 0 draws both sides.  Default 0.
    GLS_CULL = 2,
    // Colour clearwindow fills the page with, 0xAARRGGBB.  Default 0.
    GLS_CLEARCOLOUR = 3,
    // Depth buffering: 1 tests (less or equal) and may write depth, 0 draws
    // over everything and leaves the depth buffer alone.  Default 1.
    GLS_DEPTHTEST = 4,
    // Texture filtering requested by the game (1 bilinear).  Stored; the
    // software driver samples the nearest texel.
    GLS_FILTER = 6,
    // How a pixel meets the page: 0 replaces it, 1 adds source x alpha,
    // 2 blends by source alpha.  Default 0.
    GLS_BLEND = 10,
    // Dithering requested by the game.  Stored.
    GLS_DITHER = 13,
    // Start-up: 1 when the main window is a window, 0 full screen.
    GLS_WINDOWED = 18,
    // Start-up: address of the library's GLIMRA_CALLBACKS table.
    GLS_CALLBACKS = 19,
    // Start-up: the main window handle.
    GLS_MAINWINDOW = 25,
    // The library's interface version (104), sent right after binding.
    GLS_LIBVERSION = 31,
    // Colour combine: 0 texture x vertex colour, 1 that added onto the page
    // (glow), 2 texture alone, 3 the page multiplied by it (light maps).
    // 1 and 3 override GLS_BLEND.  Default 0.
    GLS_COMBINE = 104,
    // Depth writes while GLS_DEPTHTEST is on: 1 writes, 0 only tests.
    // Default 1.
    GLS_DEPTHWRITE = 106,
    // Alpha reference: pixels whose alpha is below it are not drawn.
    // Default 1, so fully transparent texels never draw.
    GLS_ALPHAREF = 404,
    // 1 adds each vertex's second colour to the shaded colour.  Default 0.
    GLS_SPECULAR = 405,
    // Texturing: 1 perspective-correct, 0 affine (cheaper for small
    // objects).  Default 1.
    GLS_PERSPECTIVE = 706,
    // Address of a pointer slot: the driver writes its GLIMRA_DEVICE there
    // (the indexed triangle-list path of the scene's batches).
    GLS_DEVICE = 0xDAC3,
    // The game arena's allocation and release callbacks.  Stored: the driver
    // keeps its own memory, so an arena release never takes it away.
    GLS_ALLOC = 0xDAC4,
    GLS_FREE = 0xDAC5,
    // Sent as 1 by the program shell at start-up.  Stored.
    GLS_STARTUP = 0xDAC6,
    // Reserved in the driver's range.  Stored.
    GLS_RESERVED7 = 0xDAC7,
    // 1 while the players are drawn.  Stored.
    GLS_PLAYERPASS = 0xDAC8,
    // What clearwindow clears: 1 colour and depth, 0 depth only (a sky dome
    // covers the page).  Default 1.
    GLS_CLEARCOLOURON = 0xDAC9,
    // Address of an f32: the software renderer's draw-distance hint (6000
    // for the stands, a huge value after).  The float is read at the call
    // and stored; this driver draws every distance.
    GLS_DRAWDISTANCE = 0xDACA,

    // Ids of this platform's own: the game never sends them; the host and
    // the tests set them.
    // Address of a GLIMRA_PRESENTER, or 0: the host presents the pages.
    // Without one the driver presents headless (frame count, checksum,
    // KESTO_FRAME_DUMP=DIR[:N] image files).
    GLS_PRESENT = 0x4B501,
    // Bytes of texture memory talloc may hand out; once used up talloc
    // answers 0.  Default 8 MB.
    GLS_TEXBUDGET = 0x4B502,
    // Address of a GLIMRA_STATS record for the driver to fill.
    GLS_STATS = 0x4B503,
};
