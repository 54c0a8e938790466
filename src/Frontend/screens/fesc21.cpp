// The pre-match menu of a competition.
#include "Frontend/screens/fesc21.h"

#include "Frontend/febase.h"
#include "Frontend/fedialog.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/feoptions.h"
#include "Frontend/fescreen.h"
#include "database/matchside.h"
#include "system/inputsvc.h"

// Handles the menu's messages, leaving most to FE_screenDefault and stepping in when the player
// leaves for screen 22. Each tick notes the highlighted object; an exit that refused() turns down
// shows a dialog, puts the highlight back on that object and cancels the change of screen.
uint8_t FE_netMatchPlayed;

namespace {

constexpr int STR_NOTEAM = 398;

struct PreMatchLocals {
    uint32_t highlighted;       // the object highlighted at the last tick
};
PreMatchLocals* L;

bool refused()
{
    if (svc_isnetgame() && !FE_netMatchPlayed)
        return true;
    // One side with a team is enough: this refuses only when both are empty. A linked game that
    // passed the test above must meet it too.
    return !matchteamsetup[0].view && !matchteamsetup[1].view;
}

} // namespace

int FESC21(ScreenState* screen, int message, uint32_t parameter)
{
    L = (PreMatchLocals*)FE_screenBlock(L, "FESC21 Locals", (int)sizeof(PreMatchLocals), message);
    switch (message) {
    case FEMSG_PRE_ENTER:
        FE_enterOptionScreen(screen, message, parameter, FEOBJ_id("BT03"));
        return 0;
    case FEMSG_TICK_SCREEN:
        if (L)
            L->highlighted = screen->highlight;
        break;
    case FEMSG_PRE_EXIT:
        if (FE_screenNumber(parameter) == 22 && refused()) {
            FE_showStringDialog(STR_NOTEAM, 4);
            if (FeObject* o = L ? FEOBJ_findObject(L->highlighted) : nullptr)
                FE_highlightObjectOf(screen, o);
            return FEMSG_RETURN_DONT_CHANGE_SCREEN;
        }
        break;
    default:
        break;
    }
    return FE_screenDefault(screen, message, parameter);
}
