// What the match scaffold lets tests see of the stand-ins it provides for
// modules that are not built yet (player states, sequences, squads,
// formation links, ball actions, contact moves).
#pragma once

struct MotionControl;

// The last sequence id played on the control with seq_play, -1 for none.
int scaffold_lastsequence(const MotionControl* control);
// Forgets every played sequence.
void scaffold_reset();
