// The small club database the competition fuzz targets play on: 84 clubs
// of twelve to sixteen players in the groups the competitions read
// (1: teams 1-20, 2: 21-38, 19: 81-84), and a play-out to the end.
#pragma once
#include <string>
#include <vector>

#include "database/fcdb.h"
#include "database/fcdbbuild.h"
#include "database/fcdbstat.h"
#include "database/tourn.h"
#include "database/tournfix.h"
#include "database/tournplay.h"

namespace fuzzclubs {

inline void setup()
{
    static FcdbBuiltImages images;
    std::vector<uint16_t> g1, g2, g19;
    std::vector<FcdbBuildTeam> teams;
    std::vector<FcdbBuildPlayer> players;
    for (int t = 1; t <= 84; t++) {
        if (t <= 20)
            g1.push_back((uint16_t)t);
        else if (t <= 38)
            g2.push_back((uint16_t)t);
        else if (t >= 81)
            g19.push_back((uint16_t)t);
        FcdbBuildTeam team{};
        team.fields.id = (uint16_t)t;
        team.fields.isClub = 1;
        team.fields.codeE = (uint8_t)(t % 14);
        team.name = "Club " + std::to_string(t);
        int n = 12 + t % 5;
        for (int i = 0; i < n; i++) {
            FcdbBuildPlayer p{};
            p.fields.id = (uint16_t)(t * 100 + i + 1);
            p.fields.position = (uint8_t)(i == 0 ? 0 : 2 + i % 15);
            p.fields.codeQ = (uint8_t)(i * 7);
            p.fields.playerFlag = i < 11;
            for (uint8_t& a : p.fields.attributes)
                a = (uint8_t)(i % 16);
            p.surname = "P";
            players.push_back(p);
            team.fields.squad[i] = p.fields.id;
        }
        team.fields.squadCount = (uint8_t)n;
        teams.push_back(team);
    }
    std::vector<FcdbBuildGroup> groups = {
        {1, 0, 0, 0, g1, "One"}, {2, 0, 0, 0, g2, "Two"}, {19, 0, 0, 0, g19, "Own"}};
    images = FCDB_buildImages(groups, teams, players);
    FCDB_init(0, 0, 0, 0, 0, 0, 0, 7000);
    FCDB_reserveStats(0, 0);
    FCDB_attachImages(images.main.data(), (uint32_t)images.main.size(), images.teamText.data(),
                      (uint32_t)images.teamText.size(), images.playerText.data(), (uint32_t)images.playerText.size());
}

// Plays a competition to its end, every user fixture as the computer would,
// or for its first 'turns' turns (a short competition still ends in them).
inline void play(Competition* r, int turns = 3000)
{
    if (!r)
        return;
    CompetitionBody& b = r->body;
    for (int turn = 0; turn < turns; turn++) {
        TOURN_advanceAndSort(r);
        if (r->finished) {
            if (b.stagesCompleted < b.stageCount)
                TOURN_playToEnd(r);
            return;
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
}

} // namespace fuzzclubs
