// Team kit files under artingame/models/strips: the six-cell kit sheet
// "strip.fsh" (five kit cells of one layout and the common cell of faces
// and numbers), the per-part strip files with one entry a kit word, the
// referee's strips, faces, hair, beards and shirt numbers.  Deterministic.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace mkkit {

// The kit cells' layout: the five kit entries, boots, and the skin (or, in
// the keeper cells, glove) entries.
struct Place {
    const char* name;
    int x, y, width, height;
};
extern const Place KITPLACES[9];
// Parts of the strip files in the order of the kit entries they fill.
extern const char* const PARTS[5];   // "shirtfront", "shirtback", "sleeve", "short", "sock"

// One kit: shirt, shorts and socks colours (ARGB).
struct Kit {
    uint32_t shirt, shorts, socks;
    bool keeper = false;   // the shirt back takes a number
};

// The kit sheet with 'cells' cells (6 for a good sheet; tests ask for others);
// 'shrink' divides every entry's place and size within its cell (the fuzz
// target's small pages).
std::vector<uint8_t> stripSheet(int cells = 6, int shrink = 1);
// A strip file of one part with one shape per (entry name, kit); 'shrink'
// divides each shape's place and size as in stripSheet.
std::vector<uint8_t> stripFile(int part, const std::vector<std::pair<std::string, Kit>>& entries, int shrink = 1);
// Faces, hair or beards ("%04d" shapes 1..count, 32 x 64); 'kind' 0, 1, 2.
std::vector<uint8_t> headParts(int kind, int count);
// Shirt numbers "00".."99", 32 x 32.
std::vector<uint8_t> numberFile(bool second);

// The colour of a database colour index (0..22).
uint32_t colourOf(int index);

// A team's kit words and colour indices as the database generator gives them.
struct TeamKits {
    uint16_t homeKit1, homeKit2, awayKit1, awayKit2;
    uint8_t homeColours[3], awayColours[3];
};
// Every file under root ("artingame/models/strips/...") for the teams' words;
// 'shrink' shrinks the kit sheet and the strip files' shapes alike.
struct File {
    std::string path;
    std::vector<uint8_t> bytes;
};
std::vector<File> files(const std::vector<TeamKits>& teams, int shrink = 1);

} // namespace mkkit
