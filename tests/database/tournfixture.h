// A competition database built in memory: 84 clubs with full squads in the
// groups the competitions read (1: teams 1-20, 2: 21-38, 19: 81-84), fresh
// competition state, and helpers to create and play competitions.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "database/season.h"
#include "database/tourn.h"
#include "database/tourndef.h"
#include "database/tournfix.h"
#include "database/tournplay.h"
#include "database/tournstage.h"
#include "dbfixture.h"

namespace tourntest {

// Resets the engine's globals.
inline void resetengine()
{
    memset(&tournstate, 0, sizeof tournstate);
    memset(tournworkareas, 0, sizeof tournworkareas);
    TOURN_setActiveSlot0();
    tournresulthook = nullptr;
    tournstagehook = nullptr;
}

inline CompetitionSetup makesetup(int kind, std::vector<uint16_t> users, uint32_t seed = 1)
{
    CompetitionSetup s{};
    s.kind = (uint8_t)kind;
    s.userCount = (uint8_t)users.size();
    for (size_t i = 0; i < users.size() && i < 32; i++)
        s.userTeams[i] = users[i];
    for (int i = 0; i < 6; i++)
        s.seeds[i] = seed * 7919u + (uint32_t)i * 104729u;
    return s;
}

// A custom cup of teams 1-20 (one group stage, then the knock-out) with one
// user team; 1 when started.
inline int startcustomcup(uint16_t user)
{
    const uint8_t settings[8] = {0, 20, 1, 0, 1, 1, 0, 2};
    uint16_t teams[20];
    for (int i = 0; i < 20; i++)
        teams[i] = (uint16_t)(i + 1);
    const uint16_t users[1] = {user};
    const uint8_t numbers[1] = {0};
    return SEASON_startCustomCup(settings, teams, 20, users, numbers, 1);
}

// Plays a competition to its end as the computer would play every user
// fixture; returns the fixtures played.  'stageEnd' runs at each stage end.
template <class StageEnd>
int playout(Competition* r, StageEnd stageEnd)
{
    CompetitionBody& b = r->body;
    int before = r->fixturesRecorded;
    for (int guard = 0; guard < 5000; guard++) {
        int stage = b.stagesCompleted;
        TOURN_advanceAndSort(r);
        if (b.stagesCompleted != stage)
            stageEnd(stage);
        if (r->finished) {
            if (b.stagesCompleted < b.stageCount)
                TOURN_playToEnd(r);
            return r->fixturesRecorded - before;
        }
        if (r->waiting) {
            r->waiting = 0;
            continue;
        }
        Fixture* f = TOURN_getCurrentFixture(r);
        if (f && FIX_user(*f) && !FIX_played(*f)) {
            TOURN_setOutcomeCode(r, OUTCOME_SIMULATE);
            TOURN_setUserFixture(&b, f, 0);
        }
    }
    ADD_FAILURE() << "the competition never finished";
    return -1;
}
inline int playout(Competition* r)
{
    return playout(r, [](int) {});
}

struct TournTest : dbtest::DbTest {
    std::unique_ptr<Competition> rec = std::make_unique<Competition>();

    void SetUp() override
    {
        DbTest::SetUp();
        resetengine();
    }
    void TearDown() override
    {
        resetengine();
        DbTest::TearDown();
    }
    // Teams 1-84 with seventeen players each (ids team * 100 + 1..17).
    void clubs()
    {
        for (int id = 1; id <= 84; id++) {
            auto squad = dbtest::fullsquad(id * 100);
            db.addteam(dbtest::maketeam(id, dbtest::idsof(squad)), squad);
        }
        auto range = [](int a, int b) {
            std::vector<uint16_t> v;
            for (int i = a; i <= b; i++)
                v.push_back((uint16_t)i);
            return v;
        };
        db.groups = {{1, 0, 0, 0, range(1, 20), "Top"}, {2, 0, 0, 0, range(21, 38), "Second"},
                     {19, 0, 0, 0, range(81, 84), "Custom"}};
        ASSERT_EQ(db.build(), 1) << FCDB_attachError();
    }
    int create(int kind, std::vector<uint16_t> users, uint32_t seed = 1)
    {
        CompetitionSetup s = makesetup(kind, users, seed);
        return TOURN_create(rec.get(), &s);
    }
    CompetitionBody& body() { return rec->body; }
    CompetitionGroup& group(int g) { return rec->body.groups[g]; }
};

} // namespace tourntest
