// Stand-in until the goalkeeper and ball-play planning lands (the plan
// module replaces this file): the keeper plans nothing.
#include "match/plan.h"

void plan_touchball(PlayerRecord* keeper) { (void)keeper; }

void plan_keeperpossession(PlayerRecord* keeper) { (void)keeper; }
