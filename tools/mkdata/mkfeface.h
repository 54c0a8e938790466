// The front end's face: a clean sans drawn with a broad pen (vertical stems
// two pixels wide, horizontal strokes one), anti-aliased, in cells 16 rows
// high with the baseline under row 11: capitals 9 rows, small letters 7,
// ascenders 10 and descenders 3, accents above.  Besides the printable
// ASCII codes it holds the lower-case digits 16-25, the accented letters of
// the front end's case tables (192-214, 217-220, 224-246, 249-252, 138,
// 148, 152, 153) and a percent sign at 0xA3; '"', '%' and '#' are the
// on-screen keyboard's dot, delete and done symbols.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int MKFE_CELL = 16;       // rows of every glyph
constexpr int MKFE_BASELINE = 12;   // rows above the baseline

struct MkFeGlyph {
    int code = 0;
    int width = 0;                  // columns of the cell
    int advance = 0;                // pen move before the letter spacing
    std::vector<uint8_t> cover;     // width x MKFE_CELL coverage 0..255, top row first
};

// Every code of the face, ascending.
std::vector<int> mkfeface_codes();
MkFeGlyph mkfeface_glyph(int code);
// The glyph plain text shows for a code: '"', '#' and '%' as themselves,
// and the capitals 0xD8, 0xDD, 0xDE and 0xDF besides the face's own.
MkFeGlyph mkfeface_textglyph(int code);

// A line of text in the face, each pixel 'scale' x 'scale' (pen and all),
// with 'gap' columns between letters: coverage 0..255, 'width' x
// (MKFE_CELL x scale) pixels.
std::vector<uint8_t> mkfeface_text(const std::string& text, int scale, int gap, int& width);
