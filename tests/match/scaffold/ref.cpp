// Stand-in until the referee's restarts land (the ref module replaces this
// file): a shoot-out kick is taken from the penalty spot at the +z end, and
// the final result is the plain score.
#include "match/ball.h"
#include "match/pitch.h"
#include "match/ref.h"
#include "match/stat.h"

void ref_restartspot(int kind)
{
    if (kind == 6)
        matchball.restartSpot = pitchgeom.penaltySpot[1];
}

int ref_finalresult()
{
    int32_t a = matchlog.score[0], b = matchlog.score[1];
    return a > b ? 0 : a < b ? 1 : 2;
}
