// Start-up and shutdown configuration: the game's registry key (the mark of
// an installation), the 3D options file the set-up tool leaves and the CD
// audio play verb.
#pragma once
#include <cstddef>

extern const char* const SETUP_REGKEY;
extern const char* const SETUP_CDVERBKEY;
extern const char* const SETUP_3DOPTIONSFILE;

// 1 when the game's key exists (and marks every kind of data installed);
// else shows a box and returns 0.
int SETUP_openregistry();
// Reads the 3D options file into the settings when it exists.
void SETUP_read3doptions();
// The same from a text in memory.
void SETUP_parse3doptions(const char* text, size_t len);
// Sets the CD audio play verb back to "play".
void SETUP_restorecdverb();
