// A cleared match for the tests: the standard pitch, 22 players bound to
// their teams and to their squad places' ratings, and nothing else running.
#pragma once
#include <gtest/gtest.h>

#include <cstring>

#include "database/matchside.h"
#include "match/ball.h"
#include "match/ctl.h"
#include "match/evt.h"
#include "match/form.h"
#include "match/match.h"
#include "match/pitch.h"
#include "match/plr.h"
#include "match/ref.h"
#include "match/stat.h"
#include "match/team.h"
#include "system/matchset.h"

// Puts the match globals back to a known state before each test. SetUp clears the records, runs
// the module initialisers, then links teams, players and ratings by pointer. Derived fixtures call
// it first and add their phase, hooks and listeners afterwards, because it would wipe state set
// before it.
class MatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        matchstate = MatchState{};
        matchclock = MatchClock{};
        memset(periodschedule, 0, sizeof periodschedule);
        matchsettings = MatchSettings{};
        matchball = MatchBall{};
        foulrecord = FoulRecord{};
        // Zeroing leaves every record with index 0; a fixture that polls by index calls
        // ctl_resetall after this.
        memset(controllers, 0, sizeof controllers);
        memset(matchteamsetup, 0, sizeof matchteamsetup);
        SideStats[0] = SideStats[1] = -1;
        pitchgeom = PitchGeometry{};
        formzonecell = FormZoneCell{};
        // No formation tables: an earlier match's point into data it freed.
        formtables = FormationTables{};
        memset(rolecaches, 0, sizeof rolecaches);
        form_resetcache();
        pitch_init(2);
        stat_init();
        stat_resetchance();
        match_clearpaircache();
        evt_reset();
        for (int t = 0; t < 2; t++) {
            TeamRecord& team = matchteams[t];
            team = TeamRecord{};
            team.index = (uint32_t)t;
            team.end = (uint32_t)t;
            // Points into the global array, so it holds for team 0 even though matchteams[1] is
            // only filled on the next pass.
            team.opponent = &matchteams[1 - t];
            team.playerCount = TEAM_PLAYERS;
            for (int i = 0; i < TEAM_PLAYERS; i++) {
                PlayerRecord& p = matchplayers[t * TEAM_PLAYERS + i];
                p = PlayerRecord{};
                // Counts within the team, 0 to TEAM_PLAYERS - 1, so both sides use the same
                // numbers; the team pointer tells them apart.
                p.index = (uint32_t)i;
                p.slot = p.roleSlot = (uint32_t)i;
                p.team = &team;
                p.ratings = &matchlog.teams[t].ratings[i];
                p.ratings->squadIndex = i;
                team.players[i] = &p;
            }
        }
    }

    static PlayerRecord* player(int team, int index) { return &matchplayers[team * TEAM_PLAYERS + index]; }
    static void place(PlayerRecord* p, int32_t x, int32_t z)
    {
        // Writes the coordinates alone; heading, target and ball distances keep their old values.
        p->steer.x = x;
        p->steer.z = z;
    }
};
