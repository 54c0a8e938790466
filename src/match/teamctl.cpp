// The teams' lists of human-controlled players, as the match session keeps
// them across its controller set-up.
#include <cstring>

#include "match/team.h"
#include "match/teamof.h"

namespace {

// Rebuilds or empties both teams' lists of the pitch players that have a controller attached.
// Clearing works from the list rather than from the players, so it detaches only those the list
// holds.
constexpr uint32_t LISTED = sizeof(TeamRecord::humanPlayers) / sizeof(PlayerRecord*);

}  // namespace

void team_listcontrolled()
{
    for (TeamRecord& t : matchteams) {
        memset(t.humanPlayers, 0, sizeof t.humanPlayers);
        uint32_t n = 0;
        for (uint32_t i = 0; i < team_onpitch(t); i++) {
            PlayerRecord* p = t.players[i];
            if (!p || !p->controller)
                continue;
            if (n < LISTED)
                t.humanPlayers[n] = p;
            // The count goes on past LISTED, so humanCount may exceed the number of stored
            // entries.
            n++;
        }
        t.humanCount = n;
        t.ctlRotation = 0;
    }
}

void team_clearcontrolled()
{
    for (TeamRecord& t : matchteams) {
        for (PlayerRecord* p : t.humanPlayers)
            if (p)
                p->controller = nullptr;
        memset(t.humanPlayers, 0, sizeof t.humanPlayers);
        t.humanCount = 0;
        t.ctlRotation = 0;
    }
}
