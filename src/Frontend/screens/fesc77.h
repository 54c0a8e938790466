// The credits: the lines of "dataingame\credits.txt" scrolled up the screen,
// centred, two pixels a frame, in seventeen text objects "TX00".."TX16"
// used as a ring; the end of the file or Start goes on to the season review
// (SC65).  The mouse is off and Escape does not ask to quit meanwhile.
//
// The text: 8-bit lines ending in LF, or in CR and one more character; the
// file's end ends the last line and a NUL ends the text.  A line starting
// "\\u" (or "\\U") shows the rest in upper case, "\\l" ("\\L") in lower
// case; "\\" and another letter only drop those three characters.
#pragma once
#include <cstdint>

struct ScreenState;

constexpr const char* SC77_FILE = "dataingame\\credits.txt";
constexpr int SC77_LINES = 17;              // visible lines, objects TX00..TX16
constexpr int SC77_BUFSIZE = 4096;          // "tmp buf", the lines' room
constexpr int SC77_LINEROOM = SC77_BUFSIZE / SC77_LINES;   // a line's share, its NUL included
constexpr int SC77_PITCH = 32;              // pixels a line
constexpr int SC77_STEP = 2;                // pixels a frame

// The visible lines over a text in memory.
struct CreditsText {
    const uint8_t* start;       // the text
    const uint8_t* end;         // its end: the file's size or its first NUL
    const uint8_t* top;         // the line in slot 0
    uint32_t passes;            // times a slot ran past the end
    char* buffer;               // SC77_BUFSIZE bytes
    const char* line[SC77_LINES];
    // Each slot's width in its object's font, measured once a preparation
    // (the lines stay put for 16 frames); -1: not measured yet.
    int32_t width[SC77_LINES];
};

// Over 'size' bytes at 'data' (null: no text), the top at the first line,
// the slots prepared.
void SC77_openText(CreditsText* text, const uint8_t* data, uint32_t size, char* buffer);
// The start of the line after the one at 'at'.
const uint8_t* SC77_nextLine(const CreditsText* text, const uint8_t* at);
// Fills the slots from the top line (running past the end counts a pass
// and goes on from the start).
void SC77_prepareLines(CreditsText* text);
// The shown form of the line at 'at' into 'out' (room bytes, NUL-ended).
void SC77_copyLine(const CreditsText* text, const uint8_t* at, char* out, int room);

// "FESC77 Locals".
struct CreditsLocals {
    uint16_t scroll;            // 0..31
    uint16_t ring;              // the object of the top line, 0..16
    CreditsText text;
    void* file;                 // the file's block (null when missing)
    uint8_t savedMouse;
};
// The running screen's locals (null outside it).
const CreditsLocals* SC77_locals();

// One scroll step: the offset moves, a whole line moved on prepares the
// slots again and turns the ring.
void SC77_scroll(CreditsLocals* locals);
// The seventeen objects placed: centred, 32 pixels apart less the offset.
void SC77_placeLines(CreditsLocals* locals);

int FESC77(ScreenState* screen, int message, uint32_t parameter);
