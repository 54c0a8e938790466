// Fills the service tables of the shell (shellsvc.h), the input layer,
// the match scene and the database, and the command file's hooks, with the
// subsystems that are built.
#pragma once

void SETUP_bindservices();

// Fills the session's match engine table (system/matchsvc.h) with the
// engine, and the sides' entry with `bindsides` (null where the runner
// prepares the sides itself).  Tests and tools that play the engine
// without the program call it.
void BIND_matchengine(int (*bindsides)(int home, int away));

// The match engine and its cut scenes as the program binds them.
// SETUP_bindservices calls it when the build links the engine (every
// player AI function is built: cmake/matchengine.cmake); test programs
// built without that call it after SETUP_bindservices.
void BIND_engine();

// KESTO_TRACE=FILE: the events and the changes of the match picture of a
// run written to FILE (bindtrace.cpp); with or without it, the menu pages
// named for an input script.  After the session's entries are set.
void BIND_trace();

// The front end's fades, mouse, dialogs, in-match screens and result
// recording (bindfront.cpp); SETUP_bindservices calls it.
void BIND_frontend();
