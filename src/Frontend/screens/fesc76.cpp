// The custom teams menu.
#include "Frontend/screens/fesc76.h"

#include "Frontend/febase.h"
#include "Frontend/fecustom.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/feoptions.h"
#include "Frontend/fescreen.h"
#include "database/loadsave.h"

namespace {

// Set by the editor button when a custom team exists; the next tick goes.
uint16_t editor;

} // namespace

// A press on BT03 only stores the answer of FE_customTeamsExist; the move itself waits for a tick,
// where FE_goToEditor gets the flag. A tick it turns down goes on to FE_screenDefault like the
// messages not handled here.
int FESC76(ScreenState* screen, int message, uint32_t parameter)
{
    switch (message) {
    case FEMSG_PRE_ENTER:
        FE_setHighlight(screen, FEOBJ_id("BT06"));
        LOADSAVE_scanCustomTeams();
        FE_screenInit(screen, message, parameter, nullptr);
        // Cleared on entry so that a flag left from an earlier visit can't send the first tick to
        // the editor.
        editor = 0;
        return 0;
    case FEMSG_BUTTON_SELECTED:
        if (parameter == FEOBJ_id("BT03")) {
            editor = (uint16_t)FE_customTeamsExist();
            return FEMSG_RETURN_DONT_SELECT_BUTTON;
        }
        break;
    case FEMSG_TICK_SCREEN:
        if (FE_goToEditor(&editor))
            return 0;
        break;
    default:
        break;
    }
    return FE_screenDefault(screen, message, parameter);
}
