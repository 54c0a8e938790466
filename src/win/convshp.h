// Pixel formats, palettes and shape conversion: palettes of any block type
// to ARGB or 5-6-5, row converters between the eight convertible formats,
// and whole-shape conversion in up to ten steps with a "CSHP" guard.
#pragma once
#include <cstdint>

#include "cmn/shape.h"

// (source row, destination row, pixel count).
using ROWCONV = void (*)(const void* src, void* dst, int32_t count);

// Conversion class of a shape type, -1 when it has none.
int convclass(int type);
// The type one step from class s towards class t produces.
int nextshapetype(int s, int t);
// The step's converter; keep: the transparency-keeping table.
ROWCONV rowconverter(int s, int t, int keep);

// Working tables: the 16-bit colour table and the current 32-bit palette.
extern uint16_t clut16[256];
extern const uint32_t* clut32;

// 32-bit ARGB palette of the shape (the library palette when it has none).
const uint32_t* getclutptr(const SHAPEHDR* shape, uint32_t* buffer);
// The same from a palette block.
const uint32_t* clutargb(const SHAPEHDR* clut, uint32_t* buffer);
const uint16_t* getclut16ptr(const SHAPEHDR* shape, uint16_t* buffer);
const uint32_t* getclut16aptr(const SHAPEHDR* shape, uint32_t* buffer);

// A one-step converter to the target type, with the colour tables made
// ready; null when one step does not reach the target.
ROWCONV getrowconverter(const SHAPEHDR* shape, int target, int keep);

// New shape in the default memory class (free it with purgememadr).
SHAPEHDR* convshp(const SHAPEHDR* shape, int target, int remap, int keep);
SHAPEHDR* convertshapetype(const SHAPEHDR* shape, int target);
SHAPEHDR* convertshapedepth(const SHAPEHDR* shape, int depth);
// 256 bytes mapping 8-bit indices for convshp's remap option.
void setremaptable(const uint8_t* table);

// Palette converters: (count, source, destination); triplets are red,
// green, blue bytes.
void pal6to8(int count, const uint8_t* src, uint8_t* dst);
void pal8to6(int count, const uint8_t* src, uint8_t* dst);
void pal6toargb(int count, const uint8_t* src, uint32_t* dst);   // entry 255: alpha 0
void pal8toargb(int count, const uint8_t* src, uint32_t* dst);   // entry 255: alpha 0
void palargbto6(int count, const uint32_t* src, uint8_t* dst);
void palargbto8(int count, const uint32_t* src, uint8_t* dst);
void palrgbtoargb(int count, const uint8_t* src, uint32_t* dst); // all opaque

// Single-pixel forms.
uint32_t argbto565(uint32_t c, int keep);
uint32_t argbto555(uint32_t c, int keep);
uint32_t r565toargb(uint32_t v);
uint32_t r555toargb(uint32_t v);
uint32_t r555to565(uint32_t v);
uint32_t r565to555(uint32_t v);
uint32_t argbto4444(uint32_t c);
uint32_t r4444toargb(uint32_t v);
void row565to555(const void* src, void* dst, int32_t count);

// 8 -> 1, 15 -> 2, 16 -> 3, 24 -> 4, 32 -> 5, others 0.
int depthindex(int depth);
