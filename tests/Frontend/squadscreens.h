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

struct SquadScreens : SampleScreens {
    void SetUp() override
    {
        SampleScreens::SetUp();
        FE_loadDatabase(1);
        FE_listMode = 1;
        FE_resetSetup();
        FE_resetUserPanel();
        FE_resetMatchSettings();
        FE_initMatchSettings();
        memset(feseason.chosenMarks, 0, sizeof feseason.chosenMarks);
        FE_teamFocus = TeamFocus{};
        FE_playerFocus = PlayerFocus{};
        tournstate = CompetitionStateBlock{};
        LOADSAVE_freeImage();
        ASSERT_NE(LOADSAVE_readSaveFile(), nullptr);
        plat::msgbox_reset();
        plat::msgbox_quiet(true);
    }
    void TearDown() override
    {
        if (ScreenState* s = FE_getScreen(); s && s->name[0])
            FE_callHandler(s, FEMSG_PURGE, 0);
        SEASON_free();
        plat::msgbox_reset();
        plat::msgbox_quiet(false);
        FE_unloadDatabase();
        LOADSAVE_freeImage();
        FE_setGameMode(GAMEMODE_FRIENDLY);
        SampleScreens::TearDown();
    }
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
    static int leave(const char* screen) { return FE_callHandler(FE_getScreen(), FEMSG_PRE_EXIT, id(screen)); }
    static FeObject* object(const char* name) { return FEOBJ_findObject(id(name)); }
    static bool hidden(const char* name) { return object(name)->flags & FEOBJ_HIDDEN; }
    // The dialogs shown since the last call.
    static std::vector<std::string> dialogs()
    {
        std::vector<std::string> out;
        for (const plat::MsgBoxShown& m : plat::msgbox_history())
            out.push_back(m.text);
        plat::msgbox_reset();
        plat::msgbox_quiet(true);
        return out;
    }
    static std::string text(int string) { return FE_languageString(string); }
};

} // namespace fetest
