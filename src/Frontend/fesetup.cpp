// The set-up screens' shared state.
#include "Frontend/fesetup.h"

#include <cstring>
#include <initializer_list>

#include "Frontend/febase.h"
#include "Frontend/fedialog.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/feoptions.h"
#include "Frontend/feprompt.h"
#include "Frontend/fescreen.h"
#include "database/tourncustom.h"

// Holds what the set-up screens choose and turns it into the lists and settings of a custom cup,
// with message and prompt helpers for the competition screens. FE_buildCupLists rebuilds the team
// and user lists from the button choices, so it must run again after a choice changes.
// FE_cupSettings tries formats until TOURN_checkCustomCup accepts one, and falls back to a plain
// league.
FeCupSetup fecupsetup;
uint8_t FE_setupDone;
uint32_t FE_currentTeam;
uint8_t FE_firstChoice, FE_firstChoices = 3;
uint16_t FE_nextFixtureMonth;
uint16_t FE_chosenGameMode;

void FE_clearCupChoices()
{
    memset(fecupsetup.choices, FE_CUPOUT, sizeof fecupsetup.choices);
}

namespace {

void append(int button, uint16_t team)
{
    FeCupSetup& s = fecupsetup;
    const uint8_t choice = s.choices[button];
    if (choice == FE_CUPOUT || !team)
        return;
    s.teams[s.teamCount++] = team;
    // Choice 3 gives user number 1. Once four users are listed, a further user's team is still
    // entered but gets no user entry.
    if (choice >= FE_CUPUSER && s.userCount < FE_SETUPUSERS) {
        s.users[s.userCount] = team;
        s.userNumbers[s.userCount++] = (uint8_t)((choice - FE_CUPUSER) & 3);
    }
}

} // namespace

void FE_buildCupLists(const uint16_t* databaseTeams, int databaseCount)
{
    FeCupSetup& s = fecupsetup;
    s.teamCount = s.userCount = 0;
    // With the cut on custom teams below, this holds the entries to 24, the size of the teams
    // array.
    if (databaseCount > FE_CUPDBBUTTONS)
        databaseCount = FE_CUPDBBUTTONS;
    for (int n = 0; n < databaseCount; n++)
        append(n, databaseTeams[n]);
    if (s.customCount > FE_CUPCUSTOMBUTTONS)
        s.customCount = FE_CUPCUSTOMBUTTONS;
    for (int k = 0; k < s.customCount; k++)
        append(FE_CUPDBBUTTONS + k, s.customIds[k]);
}

void FE_cupSettings(int format, int teams, uint8_t out[8])
{
    memset(out, 0, 8);
    out[CUSTOM_TEAMS] = (uint8_t)teams;
    out[CUSTOM_MONTH] = 7;
    out[CUSTOM_KOLEGS] = out[CUSTOM_FINALLEGS] = 1;
    out[CUSTOM_GROUPS] = 1;
    out[CUSTOM_LEAGUELEGS] = format == 1 ? 2 : 1;
    out[CUSTOM_FORMAT] = CUSTOMFORMAT_LEAGUE;
    if (format != 2)
        return;
    out[CUSTOM_FORMAT] = CUSTOMFORMAT_KNOCKOUT;
    if (TOURN_checkCustomCup(out))
        return;
    // Groups of two to five teams whose winners (or first two) fill a
    // bracket.
    out[CUSTOM_FORMAT] = CUSTOMFORMAT_GROUPS;
    for (int groups : {4, 2, 1}) {
        for (int qualifiers : {1, 2, 4}) {
            out[CUSTOM_GROUPS] = (uint8_t)groups;
            out[CUSTOM_QUALIFIERS] = (uint8_t)qualifiers;
            if (TOURN_checkCustomCup(out))
                return;
        }
    }
    // Format 0 returns before the search, so this recurses just once, and it clears the qualifiers
    // left by the last attempt.
    FE_cupSettings(0, teams, out);
}

int FE_runCompetitionScreen(const FeCompetitionScreen& s, ScreenState* screen, int message, uint32_t parameter)
{
    *s.locals = FE_screenBlock(*s.locals, s.tag, s.size, message);
    if (message == FEMSG_PRE_ENTER) {
        if (*s.locals)
            s.enter(screen, message, parameter);
        else
            FE_screenInit(screen, message, parameter, s.icons);
        return 0;
    }
    // A null block skips both the handler and the base handler, leaving the prompt and a result of
    // 0. The prompt runs even when the handler has answered.
    const int result = *s.locals ? s.handle(screen, message, parameter) : 0;
    FE_askYesNo(message, parameter);
    if (result)
        return result;
    return *s.locals ? FE_screenDefault(screen, message, parameter) : 0;
}

void FE_rehighlight(ScreenState* screen, uint32_t object)
{
    if (FeObject* o = FEOBJ_findObject(object))
        FE_highlightObjectOf(screen, o);
}

int FE_askLeaveForMenu(ScreenState* screen, int question, uint32_t highlighted)
{
    FE_holdStartChange();
    // Any answer but 1 counts as staying.
    if (FE_showStringDialog(question, 3) == 1)
        return 0;
    FE_rehighlight(screen, highlighted);
    return FEMSG_RETURN_DONT_CHANGE_SCREEN;
}

void FE_resetSetup()
{
    fecupsetup = FeCupSetup{};
    FE_setupDone = 0;
    FE_currentTeam = 0;
    FE_firstChoice = 0;
    // Starts at 3 and not 0, as in its definition, so it cannot be cleared with the rest.
    FE_firstChoices = 3;
    FE_nextFixtureMonth = 0;
    FE_chosenGameMode = 0;
}
