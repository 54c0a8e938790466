// Stand-in until the referee's restarts land (the ref module replaces this
// file): a shoot-out kick is taken from the penalty spot at the +z end.
#include "match/ball.h"
#include "match/pitch.h"
#include "match/ref.h"

void ref_restartspot(int kind)
{
    if (kind == 6)
        matchball.restartSpot = pitchgeom.penaltySpot[1];
}
