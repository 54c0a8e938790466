// Stand-in until fouls and cards land (the foul part of the referee
// replaces this file): the referee lets every foul go, and the foul
// situation hands straight on to the restart.
#include "match/ref.h"

int ref_judgefoul() { return 0; }

void ref_sitfoul() { ref_advance(1); }

#include <vector>

#include "scaffold.h"

namespace {
std::vector<ScaffoldFoulCall> foulcalls;
}

// The call is only noted: no card, no free kick.
void ref_callfoul(int kind, PlayerRecord* offender, PlayerRecord* victim, const PitchPoint* spot, int tackleRoll)
{
    (void)spot;
    (void)tackleRoll;
    foulcalls.push_back({kind, offender, victim});
}

const std::vector<ScaffoldFoulCall>& scaffold_foulcalls() { return foulcalls; }

void scaffold_resetfouls() { foulcalls.clear(); }
