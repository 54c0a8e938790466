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

// The pieces every shape file writer shares.  The file's header (the
// magic "SHPP", or "SHPS" for a sheet, the size left 0, the count,
// "KSTO") and a directory of 'count' entries left 0: the directory's
// offset.
size_t mksheet_header(std::vector<uint8_t>& b, const char* magic, size_t count);
// Directory entry i: the name (its first four characters, zero-padded) and
// the offset of the shape block that starts at the end of the file now.
void mksheet_entry(std::vector<uint8_t>& b, size_t directory, size_t i, const std::string& name);
// A block header: the type, the 24-bit link to an attached block (0: none),
// the size, two 16-bit values (the hot spot) and the placement word.
void mksheet_block(std::vector<uint8_t>& b, uint8_t type, uint32_t link, int width, int height, int x, int y,
                   uint32_t placement);
// The file's size into its header, once the file is whole.
void mksheet_size(std::vector<uint8_t>& b);
// The placement word of a header.
uint32_t mksheet_placement(int x, int y, uint32_t flags);
// A whole sheet file ("SHPS") with the shapes in the order given.
std::vector<uint8_t> mksheet(const std::vector<SheetShape>& shapes);
