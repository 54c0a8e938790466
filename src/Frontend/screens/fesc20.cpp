// The team sheet's set-piece, position and level views.
#include "Frontend/screens/sc16view.h"

int SC20_handle(ScreenState*, int, uint32_t)
{
    return 0;
}

void SC20_open(uint32_t)
{
}

void SC20_close()
{
}
