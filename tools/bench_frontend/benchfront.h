// What every part of bench_frontend stands on, made once for the whole
// program: the sample data's folder as the current one, the memory
// classes, the row space, the game arena and the object pool.
#pragma once

// False when the data cannot be had (no mkdata beside this program and no
// KESTO_BENCH_DATA).
bool BENCH_frontEnd();
