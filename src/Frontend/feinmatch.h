// The in-match front end: one front-end screen (team, options or
// controller choice) run by the match's pause page over a dimmed picture
// of the paused match, a frame at a time from the match loop's front-end
// state (4).
//
//     FE_openInMatch("SC30", picture);      // the pause page
//     while (FE_updateInMatch()) ...        // the match loop, once a frame
//     FE_closeInMatch();                    // once update answered 0
#pragma once
#include <cstdint>

constexpr int FE_MATCHPICTUREHEADER = 16;   // a shape header before the pixels

// The screen (four characters) over the picture: a 16-byte shape header,
// then 640 x 480 words 0x00RRGGBB (null: a black backdrop).  1 opened, 0
// one is open already.
int FE_openInMatch(const char* name, const uint8_t* picture);
// 1 while the screen stays; 0 once it is to be closed (or none is open).
int FE_updateInMatch();
// 1 closed, 0 none open.
int FE_closeInMatch();
// The screen the in-match front end was opened with ("" when none).
const char* FE_inMatchName();
