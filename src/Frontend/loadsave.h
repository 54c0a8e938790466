// The front end's floppy drive for exporting the save file: drive A, else
// B, from the platform's drive mapping (KESTO_DRIVE_A, KESTO_DRIVE_B).
#pragma once
#include <cstdint>

// 1 when a floppy drive exists (its root and free space recorded), else 0.
int LOADSAVE_findFloppyDrive();
// "a:\" or "b:\"; "" when none was found.
const char* LOADSAVE_floppyRoot();
uint64_t LOADSAVE_floppyFreeSpace();
