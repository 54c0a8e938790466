// The screens' handlers.
#include "Frontend/screens/fescreens.h"

#include "Frontend/fescreen.h"
#include "Frontend/screens/fesc69.h"

void FE_registerScreens()
{
    FE_setScreenHandler(69, FESC69);
}
