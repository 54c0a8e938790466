// The ball record.
#include "match/ball.h"

MatchBall matchball;
