// Fills the service tables of the shell (shellsvc.h), the input layer and
// the match scene with the subsystems that are built.
#pragma once

void SETUP_bindservices();
