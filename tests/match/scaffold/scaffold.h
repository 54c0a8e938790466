// Test helpers over the sequence module's scene motion lists.
#pragma once

// Scene motion lists registered and not removed.
int scaffold_listsheld();
// While on, every list slot is taken (seq_addlist answers -1).
void scaffold_setlistsfull(bool on);
// Removes every scene motion list.
void scaffold_scenereset();
