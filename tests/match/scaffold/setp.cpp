// Stand-in until the set-piece module lands (it replaces this file): no
// human aims a set piece.
#include "match/setp.h"

void setp_update() {}
