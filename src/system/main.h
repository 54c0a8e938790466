// The game program's entry and its intro: the checks a machine must pass,
// start-up, the intro movie and legal screen, the loop between the front
// end and a match, and shutdown.
#pragma once
#include <cstdint>

#include "7limra/img.h"

// The lock that tells a second copy of the game that one runs.
extern const char* const MAIN_INSTANCENAME;
// The intro's files.
extern const char* const MAIN_INTROMOVIE;
extern const char* const MAIN_LEGALSCREEN;

// The program: returns the process's exit status when it returns at all
// (0 for a second copy, 3 when the machine or the start-up fails); after
// start-up it ends through SETUP_shutdown with status 0, or 3 when a
// match session cannot run (a required file or object is missing).
int MAIN_run(int argc, char** argv);

// The "Cannot run Kesto" box with the text.
void MAIN_cannotrun(const char* text);

// Plays a full-screen movie to its end (skip 1: a button or Escape, Space
// or Enter stops it).  Returns 1; 0 without playing when the movie's file
// is not there.
int MAIN_playmovie(const char* name, int skip);
// Shows one shape of a shape file full screen after a cross-fade, for
// minSeconds before a button may end it and at most maxSeconds.  0 when
// the file cannot be loaded.
int MAIN_legalscreen(const char* path, const char* shapename, float minseconds, float maxseconds,
                     float fadeseconds);
// Fades from what the screen shows to the image over 'seconds'.
void MAIN_crossfade(Image32 image, float seconds);
