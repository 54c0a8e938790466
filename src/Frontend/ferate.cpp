// Player and team ratings.
#include "Frontend/ferate.h"

#include "Frontend/festate.h"
#include "database/fcdbview.h"
#include "database/tourn.h"

namespace {

// Where the ten rating attributes lie in a player view.
constexpr int RATINGBYTES[10] = {24, 27, 29, 30, 31, 33, 34, 35, 36, 37};

bool attributemode(int mode)
{
    return mode == GAMEMODE_FRIENDLY || mode == GAMEMODE_PRACTICE || mode == GAMEMODE_CUSTOMCUP ||
           mode == GAMEMODE_NOMATCH;
}

} // namespace

uint16_t FE_rateAttributes(const uint8_t* view)
{
    uint16_t sum = 0;
    for (int at : RATINGBYTES)
        sum = (uint16_t)(sum + (view[at] & 15));
    return (uint16_t)(sum * 100 / 150);
}

uint16_t FE_ratePlayer(int playerId)
{
    PlayerView v;
    if (!FCDB_getPlayer(&v, playerId))
        return 0;
    if (!attributemode(FE_getGameMode())) {
        Competition* c = FE_getCompetition();
        if (const Fixture* f = c ? TOURN_getCurrentFixture(c) : nullptr)
            return (uint16_t)FCDB_ratePlayer(&v, FIX_day(*f), FIX_month(*f), FIX_year(*f));
    }
    return FE_rateAttributes(reinterpret_cast<const uint8_t*>(&v));
}

uint16_t FE_rateTeam(int teamId)
{
    TeamView t;
    if (!FCDB_getTeam(&t, teamId) || t.squadCount == 0)
        return 0;
    uint16_t sum = 0;
    const int n = t.squadCount < FCDB_SQUADMAX ? t.squadCount : FCDB_SQUADMAX;
    for (int i = 0; i < n; i++)
        sum = (uint16_t)(sum + FE_ratePlayer(t.squad[i]));
    return (uint16_t)(sum / n);
}
