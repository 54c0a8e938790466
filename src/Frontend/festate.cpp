// Front-end state that the rest of the game reads.
#include "Frontend/festate.h"

uint8_t FE_language;
