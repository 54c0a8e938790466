// The popup tests' fixtures: a cleared match whose two squads have names,
// season statistics and team views, with the message queue open; and on
// top of it the sample data set (fonts, popup sheets, language strings)
// written by the generator, a recording 3D driver and a popup manager.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "database/fclg.h"
#include "match/matchfixture.h"
#include "match/msv.h"
#include "match/rnd.h"
#include "scene/overlay/igpopup.h"
#include "scene/overlay/popelem.h"
#include "scene/overlay/popkind.h"
#include "scene/overlay/popup.h"
#include "scene/scenetest.h"
#include "scene/textures/dtexture.h"
#include "system/settings.h"
#include "sampledata.h"
#include "testutil.h"

namespace poptest {

using namespace scenetest;

// The queue with a named match: team 0 "Harbour Athletic", team 1 "Vale
// Rovers", sixteen players a squad, halves of 5 minutes (300 clock seconds
// shown as 45 minutes), the simulation generator seeded.
struct QueueTest : MatchTest {
    SceneMemory memory;
    TeamView teams[2]{};
    PlayerView views[2][SQUAD_MAX]{};
    PlayerStatsView season[2][SQUAD_MAX]{};
    MatchServices savedMatchServices{};
    SceneServices savedSceneServices{};
    LeadingScorer savedLeader{};

    static constexpr int SQUAD = 16;

    void SetUp() override
    {
        MatchTest::SetUp();
        memory.up();
        savedMatchServices = matchservices;
        savedSceneServices = sceneservices;
        savedLeader = leadingscorer;
        matchservices = MatchServices{};
        sceneservices = SceneServices{};
        leadingscorer = LeadingScorer{};
        snprintf(teams[0].name, sizeof teams[0].name, "Harbour Athletic");
        snprintf(teams[1].name, sizeof teams[1].name, "Vale Rovers");
        teams[0].id = 9;
        teams[1].id = 1;
        for (int t = 0; t < 2; ++t) {
            MatchTeamSetup& side = matchteamsetup[t];
            side.view = &teams[t];
            side.squadSize = SQUAD;
            side.onPitch = TEAM_PLAYERS;
            for (int i = 0; i < SQUAD; ++i) {
                snprintf(views[t][i].surname, sizeof views[t][i].surname, "%s%02d", t ? "Zorn" : "Abel", i);
                side.squad[i] = &views[t][i];
                side.stats[i] = &season[t][i];
            }
            for (int i = 0; i < TEAM_PLAYERS; ++i)
                player(t, i)->view = &views[t][i];
        }
        matchsettings.halflength = 5;
        matchclock.periodLength = 300;
        periodschedule[0].length = periodschedule[1].length = 300;
        matchstate.phase = PHASE_OPENPLAY;
        rnd_seed(17);
        IGPOPUP_startMatch(0, nullptr);
        IGPOPUP_setFrequency(85, 85);
    }
    void TearDown() override
    {
        IGPOPUP_close();
        matchservices = savedMatchServices;
        sceneservices = savedSceneServices;
        leadingscorer = savedLeader;
        memory.down();
    }

    // A fresh fixture for the next case of a table.
    void again()
    {
        TearDown();
        SetUp();
    }

    static void fire(int id) { evt_fire(id); }

    // A goal by the player (team, place) at the current match second, as
    // the match logs it before event 2.
    static void goal(int team, int place, bool own = false)
    {
        PlayerRecord* p = player(team, place);
        stat_loggoal(team, p, own, 0, matchclock.matchSeconds);
        matchstate.scorer = p;
        fire(EVT_GOAL);
    }
    static void book(int team, int place, bool red)
    {
        PlayerRecord* p = player(team, place);
        foulrecord.offender = p;
        stat_logbooking(team, p, red, matchclock.matchSeconds);
        stat_card(team, place, red ? 2 : 1);
        fire(EVT_FOULCARD);
    }

    static std::vector<IgPopupMessage> queue()
    {
        const IgPopupQueue& q = igpopupqueue;
        return std::vector<IgPopupMessage>(q.messages, q.messages + q.count);
    }
    static std::vector<int32_t> types()
    {
        std::vector<int32_t> out;
        for (const IgPopupMessage& m : queue())
            out.push_back(m.type);
        return out;
    }
    static void clearQueue()
    {
        while (IGPOPUP_current())
            IGPOPUP_pop();
    }
    // Puts a message at the end of the queue as the listener would.
    static IgPopupMessage& put(int32_t type, const char* name = "Abel09", int32_t team = 0)
    {
        IgPopupQueue& q = igpopupqueue;
        IgPopupMessage& m = q.messages[q.count++];
        m = IgPopupMessage{};
        m.type = type;
        snprintf(m.name, sizeof m.name, "%s", name);
        m.team = team;
        return m;
    }

    // The simulation generator's next draws, left undrawn.
    static std::vector<int32_t> peek(int n)
    {
        RandomState saved = rndmatch;
        int32_t last = matchstate.lastRandom;
        std::vector<int32_t> out;
        for (int i = 0; i < n; ++i)
            out.push_back(rnd_match());
        rndmatch = saved;
        matchstate.lastRandom = last;
        return out;
    }
    // Draws made since 'before' (at most 16).
    static int drawsSince(const RandomState& before)
    {
        RandomState now = rndmatch, probe = before;
        int32_t last = matchstate.lastRandom;
        int n = 0;
        rndmatch = probe;
        while (memcmp(&rndmatch, &now, sizeof now) != 0 && n < 16) {
            rnd_match();
            ++n;
        }
        rndmatch = now;
        matchstate.lastRandom = last;
        return n;
    }
    // Seeds the generator with the first seed whose next draws satisfy 'want'.
    template <class F>
    static void seedWhere(int draws, F want)
    {
        for (uint32_t seed = 0; seed < 128; ++seed) {
            rnd_seed(seed);
            if (want(peek(draws)))
                return;
        }
        FAIL() << "no seed gives the draws wanted";
    }
};

// The shared sample set, read only: a test that changes files works on a
// copy.
inline const std::string& dataDir()
{
    EXPECT_FALSE(testutil::sampledata().empty());
    return testutil::sampledata();
}

// The popups over the sample data: English strings, popups on, a recording
// driver and a manager made with POPUP_create in the data folder.
struct PopupTest : QueueTest {
    Recorder recorder;
    GLIMRA_ENTRIES savedTable{};
    GameSettings savedSettings{};
    std::string oldDir;
    std::string langImage;
    PopupManager* m = nullptr;

    void SetUp() override
    {
        QueueTest::SetUp();
        savedTable = GLIMRA_TABLE;
        installSupportingRecorder(recorder, GLIMRA_TABLE);
        R3D_initConstants();
        savedSettings = gamesettings;
        gamesettings.popups = 1;
        DTEX_setPreferIndexed(0);
        char cwd[4096];
        oldDir = getcwd(cwd, sizeof cwd) ? cwd : ".";
        ASSERT_EQ(chdir(dataDir().c_str()), 0);
        langImage = testutil::readfile(dataDir() + "/dataingame/fceng.bin");
        ASSERT_EQ(FCLG_reserveIndex(FCLG_STRINGS, 0), 0);
        FCLG_buildIndex(langImage.data(), (uint32_t)langImage.size());
        m = POPUP_new();
        ASSERT_NE(m, nullptr);
        ASSERT_TRUE(POPUP_create(m));
        DTEX_uploadAll();   // as the match world does once everything is made
    }
    void TearDown() override
    {
        POPUP_delete(m);
        FCLG_freeIndex();
        DTEX_reset();
        gamesettings = savedSettings;
        GLIMRA_TABLE = savedTable;
        rec = nullptr;
        EXPECT_EQ(chdir(oldDir.c_str()), 0);
        QueueTest::TearDown();
    }

    // Language strings with some ids replaced.
    void strings(const std::vector<std::pair<int, std::string>>& changes)
    {
        std::vector<std::string> all;
        size_t at = 0;
        for (int id = 0; id < FCLG_STRINGS; ++id) {
            size_t end = langImage.find('\0', at);
            all.push_back(langImage.substr(at, end - at));
            at = end + 1;
        }
        for (const auto& [id, text] : changes)
            all[(size_t)id] = text;
        langImage.clear();
        for (const std::string& s : all)
            langImage += s + '\0';
        FCLG_freeIndex();
        ASSERT_EQ(FCLG_reserveIndex(FCLG_STRINGS, 0), 0);
        FCLG_buildIndex(langImage.data(), (uint32_t)langImage.size());
    }

    // States after each of n updates from step 'first' on.
    std::vector<int32_t> run(int n, int32_t first = 0)
    {
        std::vector<int32_t> states;
        for (int i = 0; i < n; ++i) {
            POPUP_update(m, first + i);
            states.push_back(m->image->state);
        }
        return states;
    }
    // The popup of a kind and its elements' texts.
    Popup* popup(int32_t kind) { return m->popups[kind]; }
    std::vector<std::string> texts(int32_t kind)
    {
        std::vector<std::string> out;
        Popup* p = popup(kind);
        for (int32_t i = 0; i < p->elementCount; ++i)
            if (auto* t = dynamic_cast<TextElement*>(p->elements[i]))
                out.push_back(t->text);
        return out;
    }
    // A pixel of the popup window (0xAARRGGBB).
    uint32_t pixel(int x, int y) const
    {
        WIND* w = m->image->window;
        uint32_t v;
        memcpy(&v, w->base + w->rowtable[y] + (size_t)x * 4, 4);
        return v;
    }
};

// Consecutive runs of equal states: (state, length).
inline std::vector<std::pair<int32_t, int>> runs(const std::vector<int32_t>& states)
{
    std::vector<std::pair<int32_t, int>> out;
    for (int32_t s : states)
        if (!out.empty() && out.back().first == s)
            ++out.back().second;
        else
            out.push_back({s, 1});
    return out;
}

} // namespace poptest
