// The title screen.
#include "Frontend/screens/fesc04.h"

#include "Frontend/fectrl.h"
#include "Frontend/fehooks.h"
#include "Frontend/fenav.h"
#include "Frontend/fescreen.h"
#include "Frontend/fesession.h"
#include "Frontend/feshape.h"
#include "Frontend/festate.h"

namespace {

// Holds the player on the title until a button, a held mouse or the space bar calls carryon, the
// one way on, which writes the friendly's pair before changing to SC69; entering first resets the
// escape and applies the first-run defaults.
constexpr uint32_t SPACE = 0x20;

// The mouse on, the friendly's teams, then the controller set-up.
void carryon()
{
    FE_mouseFlag = 1;
    if (fehooks.mouseOpen)
        fehooks.mouseOpen();
    feseason.friendlyTeams[0] = SC04_HOMETEAM;
    feseason.friendlyTeams[1] = SC04_AWAYTEAM;
    FE_changeScreen("SC69");
}

} // namespace

int FESC04(ScreenState*, int message, uint32_t)
{
    switch (message) {
    case FEMSG_PRE_ENTER:
        FE_resetEscape();
        FE_firstRunDefaults();
        FE_setTeamBadges(0, -1);
        break;
    case FEMSG_TICK_SCREEN:
        // A key is fetched once one is ready, and a key other than the space bar changes nothing.
        if (FE_keyReady() && FE_takeKey() == SPACE)
            carryon();
        break;
    case FEMSG_BUTTONA_PUSHED:
    case FEMSG_START_PUSHED:
    case FEMSG_BUTTONB_PUSHED:
    case FEMSG_L_SHOULDER_PUSHED:
    case FEMSG_R_SHOULDER_PUSHED:
    case FEMSG_MOUSE_HELD:
        carryon();
        break;
    default:
        break;
    }
    return 0;
}
