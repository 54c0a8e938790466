// Shape sheets for the match scene: 32-bit ARGB shapes (type 0x7D) that
// lie side by side on one sheet, each header carrying its placement word
// (x in bits 0-11, y in bits 16-27, entry flags in bits 14-15).  Texture
// banks draw every shape at its place into one page; a bank list cuts a
// sheet into 256 x 256 cells.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct SheetShape {
    std::string name;              // up to four characters
    int x = 0, y = 0;              // place on the sheet (signed 12-bit)
    int width = 0, height = 0;
    uint32_t flags = 0;            // entry flags: 1 (bit 14) or 2 (bit 15)
    std::vector<uint32_t> argb;    // width x height, top row first; empty: 'fill'
    uint32_t fill = 0xFFFFFFFF;
    int depth = 32;                // 16: a 5-6-5 shape (type 0x78) of the same ARGB pixels
};

// The placement word of a header.
uint32_t mksheet_placement(int x, int y, uint32_t flags);
// A whole sheet file ("SHPS") with the shapes in the order given.
std::vector<uint8_t> mksheet(const std::vector<SheetShape>& shapes);
