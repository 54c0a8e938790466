// Restarts and stoppages: the free kick's line, the restart taker's line,
// the penalty taker and the offside call, the lines of a corner and a
// throw-in, substitutions (counted, and announced a little later), and the
// replay's line.
#pragma once

struct PlayerRecord;

void AEV_restartcomment(PlayerRecord* taker);
void AEV_restartline(PlayerRecord* player);
// The match rules' set-up of a corner or a throw-in, with its taker.
void AEV_phasecomment(PlayerRecord* taker);
// A player leaves the pitch in a substitution.
void AEV_countsubstitution(PlayerRecord* player);
// The timer 180 ticks after a substitution was counted.
int AEV_substitutionline();
// The penalty taker's and the offside lines (the touches are recorded too).
void AEV_penaltytaker(PlayerRecord* player);
void AEV_offsideline(PlayerRecord* player);

void AEV_setreplayflag(int on);
// The session calls it while speech is idle during a replay.
void AEV_replaycomment();
void AEV_restartreset();
