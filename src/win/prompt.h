// Small boxes drawn over the game's own display that wait for a key or a
// mouse button (the debug keys' exit prompt and pause box), and a one-line
// message bar at the bottom of the screen.
#pragma once
#include <cstdint>

// Presents what was drawn straight on the first video page.
void showdisplaypage();

// 1 when the key was 'y' or 'Y', else 1 when the left button ended the
// wait, else 0.  buttons: the mouse buttons that end the wait.
int promptbox(const char* text, int x, int y, int width, int height, uint32_t buttons);
// "Exit (Y/N)": a confirmation ends the program.
void exitprompt();
void pausebox();
// The text for 'ticks' ticks in a black bar over the bottom 10 rows.
void messagebar(const char* text, uint32_t ticks);
