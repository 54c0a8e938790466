// The set-piece aim.
#include "match/setp.h"

SetPieceAim setpieceaim;
int32_t setplastlaunchkind;
