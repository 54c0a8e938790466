// The hub of a friendly and of a custom cup.
#include "Frontend/screens/fesc07.h"

#include <cstdio>

#include "Frontend/febase.h"
#include "Frontend/fecm.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/feoptions.h"
#include "Frontend/feprompt.h"
#include "Frontend/fescreen.h"
#include "Frontend/fesettings.h"
#include "Frontend/fesetup.h"
#include "Frontend/feshape.h"
#include "Frontend/festate.h"
#include "Frontend/screens/fesc58.h"
#include "database/season.h"
#include "database/tourn.h"

namespace {

// Serves two kinds of hub from one handler, with cup() choosing the icon table, the badges, the
// texts and the question on leaving. FESC07 passes its messages to the shared competition screen
// runner, along with enter and handle. Entering starts the custom cup if no season exists yet,
// then sets up the icons and a cup's fixture texts. The texts reserved there are freed when the
// screen is purged.
enum : int { STR_LEAVECUP = 426 };

struct HubLocals {
    uint32_t highlighted;
    char name[12];              // the custom cup's own name
};
HubLocals* L;

const FeIconEntry ICONS[] = {{FEOBJ_id("BT06"), FEOBJ_id("BT10"), 0xBB, nullptr},
                             {FEOBJ_id("BT01"), FEOBJ_id("BT20"), 0x100, nullptr},
                             {FEOBJ_id("BT02"), FEOBJ_id("BT25"), 0x100, nullptr},
                             {FEOBJ_id("BT03"), FEOBJ_id("BT70"), 0x100, nullptr},
                             {}};
// Differs from ICONS in its third entry alone, where BT02 goes with BT87 instead of BT25.
const FeIconEntry CUPICONS[] = {{FEOBJ_id("BT06"), FEOBJ_id("BT10"), 0xBB, nullptr},
                                {FEOBJ_id("BT01"), FEOBJ_id("BT20"), 0x100, nullptr},
                                {FEOBJ_id("BT02"), FEOBJ_id("BT87"), 0x100, nullptr},
                                {FEOBJ_id("BT03"), FEOBJ_id("BT70"), 0x100, nullptr},
                                {}};
const FeIconTable TABLE = {{FEOBJ_id("BT03"), FEOBJ_id("BT01"), FEOBJ_id("BT06"), FEOBJ_id("BT06")}, ICONS};
const FeIconTable CUPTABLE = {{FEOBJ_id("BT03"), FEOBJ_id("BT01"), FEOBJ_id("BT06"), FEOBJ_id("BT06")}, CUPICONS};

bool cup()
{
    return FE_getGameMode() == GAMEMODE_CUSTOMCUP;
}

// A custom cup is headed by the name it was given on the main menu (the
// competition's common word is the friendly's too).
void cupname()
{
    // At most ten characters are taken, which with the terminator fit the 12 bytes.
    snprintf(L->name, sizeof L->name, "%.10s", (const char*)tournstate.name);
    FeObject* heading = FEOBJ_findObject(FEOBJ_id("DA07"));
    if (heading && L->name[0]) {
        // The heading keeps this pointer, so the text has to stand in the locals and not on the
        // stack.
        heading->literalText = L->name;
        FEOBJ_setRedraw(heading);
    }
}

void enter(ScreenState* screen, int message, uint32_t parameter)
{
    FE_gameSetup.entryMarkers[0] = 0;
    // Coming back to the hub with a season already created skips this, so a running cup is not
    // started again.
    if (!SEASON_isCreated() && cup()) {
        SC07_startCustomCup();
        SEASON_recordHonours();
    }
    FE_setHighlight(screen, FEOBJ_id("BT06"));
    FE_screenInit(screen, message, parameter, cup() ? &CUPTABLE : &TABLE);
    if (cup()) {
        if (FeObject* team = FEOBJ_findObject(FEOBJ_id("BT02")))
            team->f.gotoId = FE_makeId("SC59");
        // Controllers 6 and 7 trade places between the two modes, and both branches set both, so
        // neither setting carries over from the other mode.
        FE_setControllerEnabled(7, 0);
        FE_setControllerEnabled(6, 1);
        SEASON_textReserve();
        SEASON_fillFixtureTexts();
        cupname();
        FE_setSettingsField(FE_modeSettings(MODESET_CUSTOMCUP), MSF_KEEP, 1);
    } else {
        FE_setControllerEnabled(7, 1);
        FE_setControllerEnabled(6, 0);
    }
}

void badges()
{
    // The friendly's pair is the starting value, which a cup lets HUB_fixtureTeams replace.
    int home = feseason.friendlyTeams[0], away = feseason.friendlyTeams[1];
    if (cup())
        HUB_fixtureTeams(&home, &away);
    FE_setTeamBadges(home, away);
}

int handle(ScreenState* screen, int message, uint32_t parameter)
{
    switch (message) {
    case FEMSG_POST_ENTER:
        badges();
        break;
    case FEMSG_TICK_SCREEN:
        // Noted on each tick because the question on leaving a cup is handed this button.
        L->highlighted = screen->highlight;
        if (cup())
            HUB_askAfterSetup();
        break;
    case FEMSG_PRE_EXIT:
        return cup() ? HUB_leaveForMenu(screen, parameter, STR_LEAVECUP, L->highlighted) : 0;
    case FEMSG_MENU_CHANGE_RIGHT:
        if (parameter == FEOBJ_id("BT06"))
            FE_playArrow(FEOBJ_id("AR00"));
        break;
    default:
        break;
    }
    return 0;
}

} // namespace

int SC07_startCustomCup()
{
    const FeCupSetup& s = fecupsetup;
    uint8_t settings[8];
    FE_cupSettings(s.format, s.teamCount, settings);
    if (!SEASON_startCustomCup(settings, s.teams, s.teamCount, s.users, s.userNumbers, s.userCount))
        return 0;
    // Reached after a successful start, so a failed one leaves the options unmirrored.
    HUB_mirrorOptions(MODESET_CUSTOMCUP);
    return 1;
}

int FESC07(ScreenState* screen, int message, uint32_t parameter)
{
    static const FeCompetitionScreen s = {(void**)&L, "FESC07 Locals", 64, &TABLE, enter, handle};
    // The season lists entered from here are entered from a hub.
    if (message == FEMSG_PRE_ENTER)
        FE_gameSetup.entryMarkers[0] = 0;
    // The same cup() test guards the reserve in enter, so a friendly frees nothing here.
    if (message == FEMSG_PURGE && cup())
        SEASON_textFree();
    return FE_runCompetitionScreen(s, screen, message, parameter);
}
