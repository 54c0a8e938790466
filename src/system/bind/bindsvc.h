// Fills the service tables of the shell (shellsvc.h), the input layer,
// the match scene and the database, and the command file's hooks, with the
// subsystems that are built.
#pragma once

void SETUP_bindservices();
