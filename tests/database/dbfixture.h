// A small football database built with the image writer: a few teams with
// squads, groups with subgroups, attached to fresh tables.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "database/fcdb.h"
#include "database/fcdbbuild.h"
#include "database/fcdbstat.h"
#include "database/fcdbview.h"
#include "database/tmngsheet.h"

namespace dbtest {

// A player of the given position and strength, attributes all 'level'.
inline FcdbBuildPlayer makeplayer(int id, int position, int codeQ, int level = 8, bool first = false,
                                  const std::string& name = "")
{
    FcdbBuildPlayer p{};
    p.fields.id = (uint16_t)id;
    p.fields.position = (uint8_t)position;
    p.fields.codeQ = (uint8_t)codeQ;
    p.fields.playerFlag = first;
    p.fields.nationality = 1;
    p.fields.initial = 'A';
    for (uint8_t& a : p.fields.attributes)
        a = (uint8_t)level;
    p.surname = name.empty() ? "Player" + std::to_string(id) : name;
    return p;
}

inline FcdbBuildTeam maketeam(int id, const std::vector<uint16_t>& squad, int formation = 0, int style = 0)
{
    FcdbBuildTeam t{};
    t.fields.id = (uint16_t)id;
    t.fields.isClub = 1;
    t.fields.nationCode = 1;
    t.fields.codeE = (uint8_t)formation;
    t.fields.codeD = (uint8_t)style;
    t.fields.squadCount = (uint8_t)squad.size();
    for (size_t i = 0; i < squad.size(); i++)
        t.fields.squad[i] = squad[i];
    t.fields.homeColours[0] = 3;
    t.fields.awayColours[0] = 9;
    t.shortCode = "T" + std::to_string(id);
    t.shortName = "Team" + std::to_string(id);
    t.name = "Team Number " + std::to_string(id);
    return t;
}

// A club of the default formation 0 (1 1 4 4 1): one first-choice player on
// each used place (0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 14), a second keeper and
// 'extra' outfield substitutes; ids base+1...
inline std::vector<FcdbBuildPlayer> fullsquad(int base, int extra = 5)
{
    std::vector<FcdbBuildPlayer> v;
    const int places[11] = {0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 14};
    for (int i = 0; i < 11; i++)
        v.push_back(makeplayer(base + 1 + i, places[i], 60, 8, true));
    v.push_back(makeplayer(base + 12, 0, 40, 6));
    const int subs[6] = {3, 8, 14, 2, 9, 13};
    for (int i = 0; i < extra && i < 6; i++)
        v.push_back(makeplayer(base + 13 + i, subs[i], 40, 6));
    return v;
}

inline std::vector<uint16_t> idsof(const std::vector<FcdbBuildPlayer>& players)
{
    std::vector<uint16_t> ids;
    for (const FcdbBuildPlayer& p : players)
        ids.push_back(p.fields.id);
    return ids;
}

struct Db {
    std::vector<FcdbBuildGroup> groups;
    std::vector<FcdbBuildTeam> teams;
    std::vector<FcdbBuildPlayer> players;
    FcdbBuiltImages images;

    void addteam(const FcdbBuildTeam& t, const std::vector<FcdbBuildPlayer>& squad)
    {
        teams.push_back(t);
        players.insert(players.end(), squad.begin(), squad.end());
    }
    int build()
    {
        images = FCDB_buildImages(groups, teams, players);
        return attach();
    }
    int attach()
    {
        return FCDB_attachImages(images.main.data(), (uint32_t)images.main.size(), images.teamText.data(),
                                 (uint32_t)images.teamText.size(), images.playerText.data(),
                                 (uint32_t)images.playerText.size());
    }
};

// Fresh tables (the default capacities, a player list of 7000) and an
// empty statistics table.
struct DbTest : ::testing::Test {
    Db db;
    void SetUp() override
    {
        FCDB_free();
        FCDB_freeStats();
        FCDB_init(0, 0, 0, 0, 0, 0, 0, 7000);
        FCDB_clearEdits();
        FCDB_reserveStats(0, 0);
    }
    void TearDown() override
    {
        FCDB_free();
        FCDB_freeStats();
    }
    // Two clubs (ids 1 and 2, players 101.. and 201..), a national side
    // (id 90, nation code 1, players 901-912), and groups 1 (teams 1, 2),
    // 5 (team 90) and 7 (subgroups 1 and 5).
    void standard()
    {
        auto a = fullsquad(100), b = fullsquad(200);
        db.addteam(maketeam(1, idsof(a)), a);
        db.addteam(maketeam(2, idsof(b)), b);
        std::vector<FcdbBuildPlayer> n;
        for (int i = 0; i < 12; i++)
            n.push_back(makeplayer(901 + i, i == 0 ? 0 : 2 + i % 15, 50));
        FcdbBuildTeam nat = maketeam(90, idsof(n));
        nat.fields.isClub = 0;
        nat.fields.nationCode = 1;
        db.addteam(nat, n);
        db.groups = {{1, 0, 0, 0, {1, 2}, "Alpha League"}, {5, 0, 0, 0, {90}, "Nations"},
                     {7, 0, 1, 0, {1, 5}, "Everything"}};
        ASSERT_EQ(db.build(), 1) << FCDB_attachError();
    }
};

inline PlayerStatsView statsof(int playerId)
{
    PlayerStatsView s;
    FCDB_getPlayerStats(&s, playerId);
    return s;
}

// Sets a player's suspension or injury in the statistics table.
inline void setstats(int playerId, int suspension, int injury, int team = 1)
{
    PlayerStatsView s;
    int index = FCDB_getPlayerStats(&s, playerId);
    s.team = (uint16_t)team;
    s.suspension = (uint8_t)suspension;
    s.injury = (uint8_t)injury;
    FCDB_putPlayerStats(&s, playerId, index);
}

} // namespace dbtest
