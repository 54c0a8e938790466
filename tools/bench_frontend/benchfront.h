// What every part of bench_frontend stands on, made once for the whole
// program: the sample data's folder as the current one, the memory
// classes, the row space, the game arena and the object pool.
#pragma once

// False when the data cannot be had (no mkdata beside this program and no
// KESTO_BENCH_DATA).
bool BENCH_frontEnd();

// The current screen left as a change leaves it (its exit, its layout and
// its locals given back), the front end staying open; entering again and
// again without it would keep every entry's memory until the arena is
// full.
void BENCH_leaveScreen();
// The screen entered with the one before left first.
void BENCH_enterScreen(const char* name);
// The game arena's low-end blocks in use: after a first entry, entering
// the same screens again must keep it.
int BENCH_arenaBlocksInUse();
