// Stand-in until the goalkeeper save moves land (that module replaces this
// file): nothing to measure.
#include "match/keeper.h"

void keeper_initsaves() {}
