// Two teams of eleven in the match's records for the scene tests: team
// views, player views and player records the kits and players read, put
// in place and the match's own records given back afterwards.
#pragma once
#include <cstdint>

#include "database/matchside.h"
#include "match/team.h"

namespace playertest {

struct MatchTeams {
    TeamView teams[2]{};
    PlayerView views[2][11]{};
    PlayerRecord records[2][11]{};
    TeamRecord savedTeams[2]{};
    MatchTeamSetup savedSetup[2]{};

    // Player ids 100 t + i + 1, shirt numbers i + 1, the first a keeper.
    void install()
    {
        for (int t = 0; t < 2; ++t) {
            savedTeams[t] = matchteams[t];
            savedSetup[t] = matchteamsetup[t];
            matchteamsetup[t].view = &teams[t];
            matchteams[t].playerCount = 11;
            for (int i = 0; i < 11; ++i) {
                PlayerView& v = views[t][i];
                v.id = (uint16_t)(100 * t + i + 1);
                v.shirtNumber = (uint8_t)(i + 1);
                v.position = i == 0 ? 0 : 5;
                records[t][i].view = &v;
                matchteams[t].players[i] = &records[t][i];
            }
        }
    }
    void restore()
    {
        for (int t = 0; t < 2; ++t) {
            matchteams[t] = savedTeams[t];
            matchteamsetup[t] = savedSetup[t];
        }
    }
    static TeamView kitTeam(uint16_t h1, uint16_t h2, uint16_t a1, uint16_t a2, uint8_t homeColour,
                            uint8_t awayColour)
    {
        TeamView v{};
        v.homeKit1 = h1, v.homeKit2 = h2, v.awayKit1 = a1, v.awayKit2 = a2;
        v.homeColours[0] = homeColour;
        v.awayColours[0] = awayColour;
        return v;
    }
};

} // namespace playertest
