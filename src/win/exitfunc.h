// Functions run at program exit, as the run-time's own exit list.
#pragma once

// Registers fn to run at program exit (last registered runs first).
// Returns 0 when registered, non-zero when the list is full.
int addexitfunc(void (*fn)());
