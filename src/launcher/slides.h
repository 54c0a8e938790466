// Slide shows (a list of bitmaps shown one after the other on the clock)
// and movies (there is no video codec here, so every movie fails to play),
// both shown modally over black and ended early by a key or a click.
#pragma once
#include "launcher/vm.h"

// Results of `show`, `play` and `play_all`.
enum : int { SHOW_FINISHED = 0, SHOW_ABORTED = 1, SHOW_ERROR = -1 };

// Record offsets: 16 file-name slots, then the count.
enum : int {
    LIST_SLOTS = 16,
    LIST_COUNT = 64,
    SLIDE_FULLSCREEN = 68, SLIDE_DOUBLED = 72, SLIDE_LOOPED = 76, SLIDE_CAPTION = 80, SLIDE_DELAY = 84,
    MOVIE_NEXT = 68, MOVIE_FULLSCREEN = 72, MOVIE_WIDTH = 76, MOVIE_HEIGHT = 80, MOVIE_DOUBLED = 84,
    MOVIE_LOOPED = 88, MOVIE_CAPTION = 92,
};

int slideshow_show(ScriptWord show);
// `play`: the named file alone, or (file null) the next name of the list,
// round-robin.  `play_all`: the whole list from the first name.
int movie_play(ScriptWord player, const char* file);
int movie_play_all(ScriptWord player);

// What the last movie tried to open (tests).
const char* movie_last_name();
