// What a linked machine receives for the custom teams of a match: the
// lobby's table of offered teams with its count, then the two team
// transfer blocks, stored as custom teams 81 and 82 the way the import
// stores them, and the team choice's cycle list built from the table.
// The teams keep this machine's squads, no more players are stored than
// the squad has (19 at most), names stay ended and the cycle list holds no
// more than its 24 entries.
//
// Input: 4 count bytes, the 160-byte table, two 1928-byte blocks (short
// inputs are padded with zeros).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Frontend/fecontrollers.h"
#include "Frontend/feexch.h"
#include "Frontend/screens/teamchoice.h"
#include "database/fcdb.h"
#include "fuzzclubs.h"
#include "system/arena.h"
#include "system/inputsvc.h"

namespace {

constexpr size_t TABLE = sizeof(LobbyTeamOffer) * FE_LOBBYTEAMS;
constexpr size_t INPUT = 4 + TABLE + 2 * sizeof(TeamTransferBlock);

TeamChoiceLocals* const locals = new TeamChoiceLocals();
TeamView own[2];

void setup()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    ARENA_reserve(ARENA_SIZE);
    fuzzclubs::setup();
    FCDB_getTeam(&own[0], 81);
    FCDB_getTeam(&own[1], 82);
    inputservices.COMM_machinecount = [] { return 2; };
    FE_setLinkKind(3);
}

void checkstored(int t, int stored)
{
    TeamView v;
    if (!FCDB_getTeam(&v, 81 + t))
        __builtin_trap();
    if (stored < 0 || stored > std::min<int>(own[t].squadCount, FCDB_SQUADMAX) || !memchr(v.name, 0, sizeof v.name))
        __builtin_trap();
    if (v.squadCount != own[t].squadCount || memcmp(v.squad, own[t].squad, sizeof v.squad) != 0)
        __builtin_trap();
    for (int i = 0; i < v.squadCount && i < FCDB_SQUADMAX; i++) {
        PlayerView p;
        if (v.squad[i] && FCDB_getPlayer(&p, v.squad[i]) && !memchr(p.surname, 0, sizeof p.surname))
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    setup();
    std::vector<uint8_t> in(INPUT, 0);
    memcpy(in.data(), data, std::min(size, INPUT));
    const uint32_t count = in[0] | in[1] << 8 | in[2] << 16 | (uint32_t)in[3] << 24;
    LobbyTeamOffer table[FE_LOBBYTEAMS];
    memcpy(table, in.data() + 4, TABLE);
    FE_takeLobbyTable(table, count);
    if (TEAMCHOICE_lobby.count < 0 || TEAMCHOICE_lobby.count > FE_LOBBYTEAMS)
        __builtin_trap();
    for (const LobbyTeamEntry& e : TEAMCHOICE_lobby.entries)
        if (!memchr(e.name, 0, sizeof e.name) || (e.badge >= 9 && e.badge != 65535))
            __builtin_trap();

    for (int t = 0; t < 2; t++) {
        TeamTransferBlock block;
        memcpy(&block, in.data() + 4 + TABLE + t * sizeof block, sizeof block);
        checkstored(t, FE_storeReceivedTeam(&block, t));
    }

    teamchoice = locals;
    SC02_buildCycleList();
    if (locals->cycleCount > TEAMCHOICE_CYCLEMAX)
        __builtin_trap();
    teamchoice = nullptr;
    return 0;
}
