// The game font's sheet "artingame/qrmFONT15.fsh": 32-bit white glyphs,
// anti-aliased, of the front end's face (mkfeface.h) in its plain-text
// form, one shape a character named by its code in four hexadecimal digits
// ("0041"), laid out in rows on a sheet at most 256 wide.  ASCII 32-126 and
// the Latin-1 capitals 0xC0-0xDF (but 0xD7) that upper-casing names gives.
#pragma once
#include <cstdint>
#include <vector>

#include "mkfeface.h"
#include "mksheet.h"

constexpr int MKGFONT_HEIGHT = MKFE_CELL;   // every glyph: the face's whole cell
constexpr int MKGFONT_SHEETWIDTH = 256;

// The glyph shapes in code order, placed on the sheet.
std::vector<SheetShape> mkgamefont_shapes();
// The whole sheet file.
std::vector<uint8_t> mkgamefont();
