// Start-up, the match dispatcher and shutdown of the game program: what
// SETUP_init starts, in its order (the settings before the command file,
// the 3D driver before the library, the library before the input object,
// the input object before the pad maps), and what SETUP_shutdown stops.
#pragma once

// 1 when the program can run; 0 when start-up failed (its message, if
// any, has been shown).
int SETUP_init(int argc, char** argv);
// Runs one match session as the settings' game mode says.  0 when it ran
// (or was not played, which it says); 3 when a required file or object is
// missing: the "Cannot run Kesto" message naming it has been shown.
int SETUP_runmatch();
// The session of the settings' game mode over the bound session services:
// its runner, then in fast pace (or with KESTO_MATCH_HASH=1) the score and
// the running hash; 3 when it cannot run, else 0.
int SETUP_runsession();
// Releases what SETUP_init started and ends the process with the status.
[[noreturn]] void SETUP_shutdown(int status = 0);

// The 3D driver the settings choose (display kind, else the Software
// flag), with the settings that go with it; the driver's name.
const char* SETUP_choosedriver();
