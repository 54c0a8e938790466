// Polygon objects: a front-end object made a flat-coloured triangle with
// an optional anti-aliased outline (draw kind 5: pointers and markers) or a
// textured quadrilateral (draw kind 10: the sparkles of a highlighted
// button), and the anti-aliased line drawer that outlines the triangles.
// Lines and fills go into the front-end image at the object fade level.
//
//     FEOBJ_makeShadedPolygon(o, 255, 200, 0, 255);
//     FEOBJ_setTriangle(o, 100, 100, 90, 120, 110, 120);   // counter-clockwise
//     FEOBJ_setOutlineColour(o, 0, 0, 0, 255);
//     FE_drawShadedPolygon(o);                             // the drawing pass
#pragma once
#include <cstdint>

struct FeObject;

constexpr uint8_t FE_KIND_POLYGON = 5, FE_KIND_TEXTURED = 10;

// The line colour ramp: entry 0 the full colour, 31 black (blue, green,
// red, alpha bytes); the gamma table maps a level 0..63 to its corrected one.
extern uint32_t FE_lineRamp[32];
extern const uint8_t FE_gamma[64];

void FEOBJ_makeShadedPolygon(FeObject* object, int r, int g, int b, int a);
// Points counter-clockwise on the screen, each within 0..640 x 0..480
// (inclusive); a point outside hides the object.
void FEOBJ_setTriangle(FeObject* object, int x1, int y1, int x2, int y2, int x3, int y3);
void FEOBJ_setOutlineColour(FeObject* object, int r, int g, int b, int a);
// The custom team screens' pointer: a yellow triangle outlined in black
// from 'fromX' (the source row's right edge, its middle) to the target
// row's left edge; hidden when either row is missing.
void FEOBJ_pointRows(FeObject* pointer, const FeObject* from, int fromX, const FeObject* to);
void FEOBJ_makeTexturedQuad(FeObject* object);
void FEOBJ_setTexture(FeObject* object, const uint32_t* pixels, uint32_t width, uint32_t height);
void FEOBJ_setQuad(FeObject* object, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
void FEOBJ_hide(FeObject* object);

// The drawing pass's kinds 5 and 10 (the object's corners are copied first).
void FE_drawShadedPolygon(const FeObject* object);
void FE_drawTexturedPolygon(const FeObject* object);

void FE_buildLineRamp(int r, int g, int b, int a);
// Wu's line with 32 levels from the ramp.
void FE_drawSmoothLine(int x0, int y0, int x1, int y1);
// Ramp entry 'index' over image pixel (x, y) at the fade level L: each
// channel (ramp x L >> 8) + (picture x (255 - L) >> 8), the picture itself
// at level 0 and the ramp's colour at 255; pixels outside the image (or
// its clip rectangle) stay.
void FE_blendPixel(int x, int y, int index);
