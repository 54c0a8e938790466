// Goalkeeper save moves: the saves measured from the motions at the start
// of a game.  The moves land with the goalkeeper module.
#pragma once

// Measures the goalkeeper saves.
void keeper_initsaves();
