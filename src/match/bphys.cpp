// The ball's flight state.
#include "match/bphys.h"

BallFlight ballflight;
BallFlightMarks ballflightmarks;
