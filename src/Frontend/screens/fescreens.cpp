// The screens' handlers.
#include "Frontend/screens/fescreens.h"

#include "Frontend/fescreen.h"
#include "Frontend/screens/fesc04.h"
#include "Frontend/screens/fesc05.h"
#include "Frontend/screens/fesc08.h"
#include "Frontend/screens/fesc69.h"
#include "Frontend/screens/fesc02.h"
#include "Frontend/screens/fesc03.h"
#include "Frontend/screens/fesc13.h"

void FE_registerScreens()
{
    FE_setScreenHandler(4, FESC04);
    FE_setScreenHandler(5, FESC05);
    FE_setScreenHandler(8, FESC08);
    FE_setScreenHandler(69, FESC69);
    FE_setScreenHandler(2, FESC02);
    FE_setScreenHandler(3, FESC03);
    FE_setScreenHandler(13, FESC13);
}
