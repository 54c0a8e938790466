// The squad records.
#include "match/squad.h"

SquadRecord squads[2];
