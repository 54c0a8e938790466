// The front-end graphics record.
#include "Frontend/fegfx.h"

FeGraphics FE_graphics;
