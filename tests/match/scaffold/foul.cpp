// Stand-in until fouls and cards land (the foul part of the referee
// replaces this file): the referee lets every foul go, and the foul
// situation hands straight on to the restart.
#include "match/ref.h"

int ref_judgefoul() { return 0; }

void ref_sitfoul() { ref_advance(1); }
