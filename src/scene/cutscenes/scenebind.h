#pragma once

// Fills the shell's cut-scene entries and the match's SCENE_ entries. Kept
// apart from SETUP_bindservices until the program links the sequence table
// the scene player drives.
void SCENE_bindservices();
