// The options menus.
#include "Frontend/screens/fesc30.h"

#include "Frontend/febase.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/feoptions.h"
#include "Frontend/fescreen.h"
#include "Frontend/fesession.h"

namespace {

// A button the screen lacks is skipped, so callers need no check of their own.
void setgoto(const char* button, const char* screen)
{
    if (FeObject* b = FEOBJ_findObject(FE_makeId(button)))
        b->f.gotoId = FE_makeId(screen);
}

} // namespace

int FESC30(ScreenState* screen, int message, uint32_t parameter)
{
    switch (message) {
    case FEMSG_PRE_ENTER:
        // This message ends here with 0; the others go on to FE_screenDefault.
        FE_enterOptionScreen(screen, message, parameter, FEOBJ_id("BT04"));
        // In the other variant BT01 and BT02 keep the targets they already have.
        if (FE_getMenuVariant()) {
            setgoto("BT02", "SC63");
            setgoto("BT01", "SC62");
        }
        // Over the paused match "Continue" goes back to it; between
        // matches to the main menu.
        if (!FE_optionsInMatch())
            setgoto("BT04", "SC01");
        return 0;
    case FEMSG_PRE_EXIT:
        // Gets the exit's parameter before FE_screenDefault handles the same message.
        FE_optionsMenuLeave(parameter);
        break;
    case FEMSG_SELECTION_LEFT:
    case FEMSG_SELECTION_RIGHT:
        // Left and right both play AR02 on this button; no setting changes here, and the message
        // still reaches the default handling.
        if (parameter == FEOBJ_id("BT04"))
            FE_playArrow(FEOBJ_id("AR02"));
        break;
    default:
        break;
    }
    return FE_screenDefault(screen, message, parameter);
}

// Works like FESC30 with BT05 handed to the enter call, but redirects no button and plays no
// arrow.
int FESC35(ScreenState* screen, int message, uint32_t parameter)
{
    switch (message) {
    case FEMSG_PRE_ENTER:
        FE_enterOptionScreen(screen, message, parameter, FEOBJ_id("BT05"));
        return 0;
    case FEMSG_PRE_EXIT:
        FE_optionsMenuLeave(parameter);
        break;
    default:
        break;
    }
    return FE_screenDefault(screen, message, parameter);
}
