// Loading the football database and the language strings for the front
// end: the three database files of the edition FE_language chooses, eight
// slots for team-text images, and the language file.  A missing or bad file
// stops the program with a message naming it.
#pragma once
#include <cstdint>

constexpr int FEDB_SLOTS = 8;

// File names of the two editions.
const char* FEDB_mainFile(int german);
const char* FEDB_teamTextFile(int german);
const char* FEDB_playerTextFile(int german);
const char* FEDB_languageFile(int german);

void FEDB_load(int slot);
// Loads the language file and attaches the database with the slot's
// team-text image; nothing happens when a language file is loaded and
// the slot is the current one, or when the slot holds no image.
void FEDB_attachLanguage(int slot);
void FEDB_unload();
void FEDB_setOption(uint32_t word);
uint32_t FEDB_getOption();
// The current slot, -1 after unloading.
int FEDB_currentSlot();
// How many times a language file was loaded (for the tests).
int FEDB_languageLoads();

// A required file loaded whole into the arena; a missing file stops the
// program naming it.
void* FEDB_loadRequired(const char* path, uint32_t* size);
// FCDB_attachImages, stopping the program naming the refused file.
void FEDB_attachOrStop(const void* main, uint32_t mainSize, const void* teamText, uint32_t teamTextSize,
                       const void* playerText, uint32_t playerTextSize, const char* const names[3]);

// Fills the shell's database services (called from the shell's binding).
void FEDB_bindservices();
