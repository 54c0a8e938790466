// What the front end's tests share: the arena, layouts read from memory,
// a screen whose handler records every message, and the framework's state
// put back to program start around each test.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "Frontend/fectrl.h"
#include "Frontend/fefocus.h"
#include "Frontend/fefont.h"
#include "Frontend/fehooks.h"
#include "Frontend/femain.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/fepc.h"
#include "Frontend/fescreen.h"
#include "Frontend/fesession.h"
#include "Frontend/feshape.h"
#include "Frontend/festate.h"
#include "Frontend/layman.h"
#include "database/fcdbstat.h"
#include "database/matchside.h"
#include "database/profile.h"
#include "database/season.h"
#include "database/tmng.h"
#include "layoutfiles.h"
#include "system/arena.h"
#include "system/matchset.h"
#include "system/rand.h"

namespace fetest {

using layoutfiles::files;

// A layout file "artingame\fescreens\NAME.lay" (lines given without line
// ends get CR LF).
inline void layout(const std::string& name, const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& l : lines)
        text += l + "\r\n";
    layoutfiles::put("artingame\\fescreens\\" + name + ".lay", text);
}

inline void menufile(const std::string& name, const std::string& text)
{
    layoutfiles::put("artingame\\fescreens\\menus\\" + name, text);
}

inline uint32_t id(const char* name)
{
    return FE_makeId(name);
}

// One message a handler received.
struct Seen {
    std::string screen;
    int message;
    uint32_t parameter;
};

struct FrontEnd : ::testing::Test {
    static inline std::vector<Seen> seen;
    // Answers a test gives: (message) -> result; absent: 0.
    static inline std::map<int, std::function<int(uint32_t)>> answers;

    static int record(ScreenState* s, int message, uint32_t parameter)
    {
        seen.push_back({s->name, message, parameter});
        auto it = answers.find(message);
        return it == answers.end() ? 0 : it->second(parameter);
    }

    void SetUp() override
    {
        if (!ARENA_state().base) {
            ASSERT_EQ(ARENA_reserve(32u << 20), 1);
        }
        ARENA_mark(&mark);
        // The game's generator as at program start: a season drawn in one
        // test is the same whatever ran before it.
        std::fill(std::begin(randstate), std::end(randstate), 0u);
        files().clear();
        seen.clear();
        answers.clear();
        fehooks = FeHooks{};
        FE_resetScreens();
        FE_clearHistory();
        FE_resetNavigation();
        FE_resetControls();
        FE_resetPads();
        FE_resetSession();
        FE_setExitCode(0);
        for (int n = 1; n < FE_SCREENS; n++)
            FE_setScreenHandler(n, nullptr);
        LAYMAN_setLoader(layoutfiles::load);
        ASSERT_NE(FEOBJ_createPool(FEOBJ_POOLSIZE), nullptr);
    }
    void TearDown() override
    {
        FEOBJ_freePool();
        LAYMAN_setLoader(nullptr);
        for (int n = 1; n < FE_SCREENS; n++)
            FE_setScreenHandler(n, nullptr);
        FE_resetScreens();
        FE_clearHistory();
        fehooks = FeHooks{};
        // The statistics table lies in the test's memory, as it lies in a
        // front-end run's: none may outlive it (freeing a season reserves
        // one again).  So does the team manager of a screen the test never
        // left, the season screens' text buffer, and the font and shape
        // banks a screen loaded (the graphics' closing lets them go).
        FCDB_freeStats();
        TMNG_close();
        SEASON_textFree();
        FE_closeFont();
        FE_releaseAllShapeFiles();
        ARENA_release(&mark);
        // Focus, match sides and the side map point into the test's
        // database or name its users: none outlives it.
        FE_teamFocus = TeamFocus{};
        FE_playerFocus = PlayerFocus{};
        MATCHSIDE_clear();
        FE_setSideMap(0, -1);
        FE_setSideMap(1, -1);
        for (int n = 0; n < PROFILE_USERS; n++)
            *FE_getUserProfile(0, n) = UserProfile{};
        FE_setImportedProfiles(nullptr);
        // The match's settings the front end fills, as at program start.
        matchsettings = MatchSettings{};
    }

    // Messages the handlers saw, as numbers.
    static std::vector<int> messages()
    {
        std::vector<int> m;
        for (const Seen& s : seen)
            m.push_back(s.message);
        return m;
    }
    static int count(int message)
    {
        return (int)std::count_if(seen.begin(), seen.end(), [message](const Seen& s) { return s.message == message; });
    }

    ArenaMark mark{};
};

} // namespace fetest
