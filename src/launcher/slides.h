// Slide shows (a list of bitmaps shown one after the other on the clock)
// and movies (there is no video codec here, so every movie fails to play),
// both shown modally over black and ended early by a key or a click.
#pragma once
#include "launcher/object.h"

// Results of `show`, `play` and `play_all`.
enum : int { SHOW_FINISHED = 0, SHOW_ABORTED = 1, SHOW_ERROR = -1 };

int slideshow_show(SlideshowObject* show);
// `play`: the named file alone, or (file null) the next name of the list,
// round-robin.  `play_all`: the whole list from the first name.
int movie_play(MoviePlayerObject* player, const char* file);
int movie_play_all(MoviePlayerObject* player);

// What the last movie tried to open (tests).
const char* movie_last_name();
