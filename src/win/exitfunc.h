// Functions run at program exit: the window module keeps the list (it also
// runs it from exitprogram), in the run-time's order, last added first.
#pragma once

// Registers fn to run at program exit. Returns 0 when registered.
int addexitfunc(void (*fn)());
