// A running season on the sample data for the squad screens' tests
// (development SC11, transfers SC12): user teams chosen on team list 0,
// the season started through its hub, message boxes quiet.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "Frontend/fefocus.h"
#include "Frontend/fesettings.h"
#include "Frontend/fesetup.h"
#include "Frontend/festate.h"
#include "Frontend/feuser.h"
#include "database/loadsave.h"
#include "database/season.h"
#include "database/tmng.h"
#include "database/tourn.h"
#include "platform/msgbox.h"
#include "system/rand.h"
#include "samplescreens.h"

namespace fetest {

struct SquadScreens : SeasonScreens {
    // A season whose user teams are the given places of team list 0, each
    // account holding 'points'.
    static void startseason(std::initializer_list<int> places, int points)
    {
        // The competitions' seeds, whatever ran before.
        RAND_seed(89);
        FE_setGameMode(GAMEMODE_SEASON);
        int user = 0;
        for (int p : places)
            feseason.chosenMarks[p] = (uint8_t)(++user);
        FE_setupDone = 0;
        FE_enterScreen("SC58");
        ASSERT_TRUE(SEASON_isCreated());
        ASSERT_EQ(tournstate.userCount, places.size());
        for (int u = 0; u < tournstate.userCount; u++)
            tournstate.userTallies[u] = (uint16_t)points;
    }
    static bool hidden(const char* name) { return object(name)->flags & FEOBJ_HIDDEN; }
    // An arrow (0 up, 1 down, 2 left, 3 right) as the front end takes it,
    // then a tick.
    static void press(int direction)
    {
        padpress(direction);
        tick();
    }
};

} // namespace fetest
