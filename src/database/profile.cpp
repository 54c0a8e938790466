// User profiles and their trophies.
#include "database/profile.h"

#include "Frontend/festate.h"
#include "database/matchside.h"

namespace {

// Counts trophies in the user profiles through pointers to members, so one adder and one reader
// serve the five counters. The adders go from a team id, through the side map of the current
// match, to a profile in table 0. The readers take the table and profile number directly.
uint16_t* add(int teamId, uint16_t UserProfile::*counter)
{
    int n = PROFILE_findByTeam(teamId);
    UserProfile* p = n < 0 ? nullptr : FE_getUserProfile(0, n);
    if (!p)
        return nullptr;
    uint16_t& c = p->*counter;
    // The counter has 16 bits, so 65535 is followed by 0.
    c = (uint16_t)(c + 1);
    return &c;
}

int get(int table, int n, uint16_t UserProfile::*counter)
{
    const UserProfile* p = FE_getUserProfile(table, n);
    return p ? p->*counter : 0;
}

} // namespace

int PROFILE_findByTeam(int teamId)
{
    const TeamView* home = matchteamsetup[0].view;
    const TeamView* away = matchteamsetup[1].view;
    int user = -1;
    // The match sides must still hold the teams in question: a team in neither view leaves user at
    // -1, and add() then counts nothing.
    if (home && home->id == teamId)
        user = FE_getSideMap(0);
    else if (away && away->id == teamId)
        user = FE_getSideMap(1);
    return user >= 0 && user < PROFILE_USERS ? user : -1;
}

uint16_t* PROFILE_addLeagueTitle(int teamId)
{
    return add(teamId, &UserProfile::leagueTitles);
}
uint16_t* PROFILE_addKnockout32Win(int teamId)
{
    return add(teamId, &UserProfile::knockout32Wins);
}
uint16_t* PROFILE_addKind17Win(int teamId)
{
    return add(teamId, &UserProfile::kind17Wins);
}
uint16_t* PROFILE_addKnockout8Win(int teamId)
{
    return add(teamId, &UserProfile::knockout8Wins);
}
uint16_t* PROFILE_addSingleFinalWin(int teamId)
{
    return add(teamId, &UserProfile::singleFinalWins);
}

int PROFILE_getLeagueTitles(int table, int n)
{
    return get(table, n, &UserProfile::leagueTitles);
}
int PROFILE_getKnockout32Wins(int table, int n)
{
    return get(table, n, &UserProfile::knockout32Wins);
}
int PROFILE_getKind17Wins(int table, int n)
{
    return get(table, n, &UserProfile::kind17Wins);
}
int PROFILE_getKnockout8Wins(int table, int n)
{
    return get(table, n, &UserProfile::knockout8Wins);
}
int PROFILE_getSingleFinalWins(int table, int n)
{
    return get(table, n, &UserProfile::singleFinalWins);
}
