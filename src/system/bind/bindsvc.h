// Fills the service tables of the shell (shellsvc.h), the input layer,
// the match scene and the database, and the command file's hooks, with the
// subsystems that are built.
#pragma once

void SETUP_bindservices();

// Fills the session's match engine table (system/matchsvc.h) with the
// engine, and the sides' entry with `bindsides`.  The program calls it from
// SETUP_bindservices once the player AI the engine needs is built; today
// only the tests and tools that link the engine's stand-ins call it.
void BIND_matchengine(int (*bindsides)(int home, int away));
