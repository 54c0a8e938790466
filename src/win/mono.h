// The monochrome debug screen: an 80 x 25 text page of 16-bit cells
// (attribute in the high byte, character in the low byte) that the link
// layers, the 3D driver layer, the memory display and the log print to.
// There is no second adapter here: the page is kept in memory, and with
// KESTO_MONO=FILE every change rewrites FILE with the page as plain text.
#pragma once
#include <atomic>
#include <cstdint>

constexpr int MONO_COLUMNS = 80, MONO_ROWS = 25;
constexpr int MONO_PAGEBYTES = MONO_COLUMNS * MONO_ROWS * 2;

// Printing and clearing act only while the level is at least 2 (2 at start).
extern std::atomic<int> monolevel;

void monoprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void monoprintfat(int column, int row, const char* format, ...) __attribute__((format(printf, 3, 4)));
void monoputs(const char* text);
void monocls();
void monosettop(int row);
void monosetattr(int attribute);
void monosettab(int width);
// 0 the monochrome adapter's page, 1 the colour adapter's; others ignored.
void setmonoadapter(int n);

// The current page's cell (attribute << 8 | character) and the cursor's
// byte offset into the page.
uint16_t monocell(int column, int row);
int monocursor();
// One row as text (blanks for empty cells), 80 characters and a NUL.
void monorowtext(int row, char out[MONO_COLUMNS + 1]);
// Both pages cleared, the cursor, attribute, tab width and top as at start.
void monoreset();
