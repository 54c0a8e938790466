// A front end of the real screen handlers over the sample data: the
// front-end files linked into a temporary game folder that is the current
// folder, the database loaded and the font open.  Shared by the tests of
// the screens that read the database.
#pragma once
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Frontend/fefocus.h"
#include "Frontend/fefont.h"
#include "Frontend/fenav.h"
#include "Frontend/fesettings.h"
#include "Frontend/fesetup.h"
#include "Frontend/feuser.h"
#include "Frontend/screens/fescreens.h"
#include "cmn/memstd.h"
#include "database/fcdbview.h"
#include "database/loadsave.h"
#include "database/season.h"
#include "database/tourn.h"
#include "platform/msgbox.h"
#include "fetest.h"
#include "gamefolder.h"
#include "platform/hostfs.h"
#include "sampledata.h"
#include "testutil.h"

namespace fetest {

// Custom team 'id' edited in the database: its name, and its first
// player's surname.
inline void makecustomteam(int id, const char* name, const char* surname)
{
    TeamView t;
    ASSERT_TRUE(FCDB_getTeam(&t, id));
    snprintf(t.name, sizeof t.name, "%s", name);
    ASSERT_TRUE(FCDB_putTeam(&t, id));
    PlayerView p;
    ASSERT_TRUE(FCDB_getPlayer(&p, t.squad[0]));
    snprintf(p.surname, sizeof p.surname, "%s", surname);
    ASSERT_TRUE(FCDB_putPlayer(&p, t.squad[0]));
}

// A custom cup of four (teams 1 to 4, team 3 a user's) set up for its hub
// to start; the game mode a custom cup's.
inline void setupcustomcup()
{
    FE_setGameMode(GAMEMODE_CUSTOMCUP);
    fecupsetup = FeCupSetup{};
    fecupsetup.teamCount = 4;
    for (int i = 0; i < 4; i++)
        fecupsetup.teams[i] = (uint16_t)(i + 1);
    fecupsetup.userCount = 1;
    fecupsetup.users[0] = 3;
    fecupsetup.format = 2;
}

// The highlight's way under arrow presses ('u', 'd', 'l', 'r') along the
// screen's links: the button each lands on, "-" where one goes nowhere.
inline std::string arrowwalk(const char* presses)
{
    std::string way;
    for (const char* p = presses; *p; p++) {
        const int direction = *p == 'u' ? 0 : *p == 'd' ? 1 : *p == 'l' ? 2 : 3;
        const uint32_t to = FE_moveHighlight(FE_getHighlightObject(FE_getScreen()), direction);
        way += std::string(way.empty() ? "" : " ") + (to ? FE_idToName(to) : "-");
    }
    return way;
}

// An arrow (0 up, 1 down, 2 left, 3 right) as the front end takes it: the
// screen's pad message on the highlight, then the highlight along its link
// unless the screen kept it.
inline void padpress(int direction)
{
    static const int PADS[4] = {FEMSG_PAD_UP, FEMSG_PAD_DOWN, FEMSG_PAD_LEFT, FEMSG_PAD_RIGHT};
    const uint32_t h = FE_getHighlight();
    if (FE_sendMessage(FE_getScreen(), PADS[direction], h) != FEMSG_RETURN_CANCEL_FURTHER_PROCESSING)
        if (FeObject* o = FEOBJ_findObject(h))
            FE_moveHighlight(o, direction);
}

// The buttons a person can highlight now that no chain of arrows from the
// highlight reaches (a selector's arrows, which only the mouse takes, have
// no links of their own and are none).
inline std::vector<std::string> outofreach()
{
    std::vector<const FeObject*> buttons;
    for (FeObject* o = FEOBJ_first(); o; o = FEOBJ_next(o))
        if (o->f.type == FEOBJ_SELECTABLE && !(o->flags & FEOBJ_HIDDEN) &&
            FE_isControllerEnabled(o->f.controllerSlot) && (o->f.up || o->f.down || o->f.left || o->f.right))
            buttons.push_back(o);
    std::vector<const FeObject*> reached, todo;
    if (const FeObject* h = FE_getHighlightObject(FE_getScreen()))
        reached = todo = {h};
    while (!todo.empty()) {
        const FeObject* o = todo.back();
        todo.pop_back();
        for (uint32_t link : {o->f.up, o->f.down, o->f.left, o->f.right})
            for (const FeObject* c : buttons)
                if (c->f.id == link && std::find(reached.begin(), reached.end(), c) == reached.end()) {
                    reached.push_back(c);
                    todo.push_back(c);
                }
    }
    std::vector<std::string> out;
    for (const FeObject* o : buttons)
        if (std::find(reached.begin(), reached.end(), o) == reached.end())
            out.push_back(FE_idToName(o->f.id));
    return out;
}

struct SampleScreens : FrontEnd {
    testutil::TempDir dir;
    GameFolder folder;
    void SetUp() override
    {
        FrontEnd::SetUp();
        FE_registerScreens();
        ASSERT_NO_FATAL_FAILURE(folder.enter(dir / "data"));
        ASSERT_TRUE(FE_openFont());
    }
    void TearDown() override
    {
        FE_closeFont();
        FrontEnd::TearDown();
    }
    static void tick() { FE_callHandler(FE_getScreen(), FEMSG_TICK_SCREEN, 0); }
    static int send(int message, const char* object)
    {
        return FE_callHandler(FE_getScreen(), message, object ? id(object) : 0);
    }
    static std::string screen() { return FE_getScreen()->name; }
};

// The same with the database loaded, no save file read yet and message
// boxes quiet; a screen still entered is purged at the end.
struct SaveScreens : SampleScreens {
    // Files the save-file layer wrote: each is written to a temporary file
    // first and renamed over the old one, counted between the two.
    static inline int written;
    void SetUp() override
    {
        SampleScreens::SetUp();
        written = 0;
        loadsavebeforerename = [] { written++; };
        LOADSAVE_freeImage();
        FE_loadDatabase(1);
        plat::msgbox_reset();
        plat::msgbox_quiet(true);
    }
    void TearDown() override
    {
        if (FE_getScreen()->name[0])
            FE_callHandler(FE_getScreen(), FEMSG_PURGE, 0);
        plat::msgbox_reset();
        plat::msgbox_quiet(false);
        loadsavebeforerename = nullptr;
        LOADSAVE_freeImage();
        FE_unloadDatabase();
        SampleScreens::TearDown();
    }
};

// A season's screens: the database and the sample save file loaded, no
// team chosen or in focus, no competition, message boxes quiet; a screen
// still entered is purged at the end and the season freed.
struct SeasonScreens : SampleScreens {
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
        // The screen's own memory goes with it, as at a screen change.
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
    static int leave(const char* screen) { return FE_callHandler(FE_getScreen(), FEMSG_PRE_EXIT, id(screen)); }
    static FeObject* object(const char* name) { return FEOBJ_findObject(id(name)); }
    static std::string text(int string) { return FE_languageString(string); }
    // The texts of the dialogs shown since the last call.
    static std::vector<std::string> dialogs()
    {
        std::vector<std::string> out;
        for (const plat::MsgBoxShown& m : plat::msgbox_history())
            out.push_back(m.text);
        plat::msgbox_reset();
        plat::msgbox_quiet(true);
        return out;
    }
    // The four users of profile table 0 in use, with these names.
    static void nameusers(const std::array<const char*, 4>& names)
    {
        for (int n = 0; n < 4; n++) {
            UserProfile* p = FE_getUserProfile(0, n);
            memset(p, 0, sizeof *p);
            snprintf(p->name, sizeof p->name, "%s", names[n]);
            p->inUse = 1;
        }
    }
};

} // namespace fetest
