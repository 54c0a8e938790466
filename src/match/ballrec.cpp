// The ball record, apart from its operations so that readers of the record
// link without them.
#include "match/ball.h"

MatchBall matchball;
