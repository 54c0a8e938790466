// Competition definition streams from outside (the custom cups build them
// from saved settings): any words run through the interpreter into a
// competition over a small database, whose stages are built and played to
// the end.
//
// Input: byte 0 the kind, bytes 1-6 seed bytes, byte 7 the user teams (low
// two bits + 1, taken from the database's teams by the high bits), then the
// stream as 16-bit little-endian words.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "database/fcdb.h"
#include "database/fcdbbuild.h"
#include "database/fcdbstat.h"
#include "database/tourn.h"
#include "database/tournplay.h"
#include "database/tournstage.h"

namespace {

// The first input builds one small database, which stays attached for the whole run; the images
// live at file scope because the library is handed pointers into them. Each input then clears the
// statistics and tournament state, turns its first eight bytes into a set-up and the rest into
// stream words, and plays the competition if the interpreter accepts it. One Competition record is
// reused throughout.
FcdbBuiltImages images;

// Teams 1-24 with small squads: group 1 holds 1-12, group 2 13-20, group 19
// 21-24.
void setup()
{
    std::vector<uint16_t> g1, g2, g19;
    std::vector<FcdbBuildTeam> teams;
    std::vector<FcdbBuildPlayer> players;
    for (int t = 1; t <= 24; t++) {
        (t <= 12 ? g1 : t <= 20 ? g2 : g19).push_back((uint16_t)t);
        FcdbBuildTeam team{};
        team.fields.id = (uint16_t)t;
        team.fields.isClub = 1;
        team.fields.codeE = (uint8_t)(t % 14);
        team.name = "Team " + std::to_string(100 - t);
        // Squads hold 11 to 15 players, so ids built as team * 100 + place + 1 cannot collide:
        // team 3 has 14 players, 301 to 314.
        int n = 11 + t % 5;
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
    std::vector<FcdbBuildGroup> groups = {{1, 0, 0, 0, g1, "One"}, {2, 0, 0, 0, g2, "Two"}, {19, 0, 0, 0, g19, "Own"}};
    images = FCDB_buildImages(groups, teams, players);
    FCDB_init(0, 0, 0, 0, 0, 0, 0, 7000);
    FCDB_reserveStats(0, 0);
    FCDB_attachImages(images.main.data(), (uint32_t)images.main.size(), images.teamText.data(),
                      (uint32_t)images.teamText.size(), images.playerText.data(), (uint32_t)images.playerText.size());
}

// Advances turn by turn, giving each unplayed user fixture outcome code 1 in place of a real
// match. The cap of 3000 turns ends a competition that never finishes, so the caller may go on to
// query an unfinished one.
void play(Competition* r)
{
    CompetitionBody& b = r->body;
    for (int turn = 0; turn < 3000; turn++) {
        TOURN_advanceAndSort(r);
        if (r->finished) {
            if (b.stagesCompleted < b.stageCount)
                TOURN_playToEnd(r);
            return;
        }
        r->waiting = 0;
        Fixture* f = TOURN_getCurrentFixture(r);
        if (f && FIX_user(*f) && !FIX_played(*f)) {
            TOURN_setOutcomeCode(r, 1);
            TOURN_setUserFixture(&b, f, 0);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = false;
    static std::unique_ptr<Competition> record(new Competition);
    if (!ready) {
        setup();
        ready = true;
    }
    if (size < 8)
        return 0;
    FCDB_clearStats();
    memset(&tournstate, 0, sizeof tournstate);
    tournstate.injuryOption = 2;
    tournstate.suspensionOption = 1;
    TOURN_setChosenTeam(data[7] % 24 + 1);
    TOURN_setCupEntrant(0, data[6] % 24 + 1);
    TOURN_setCupEntrant(1, data[5] % 24 + 1);
    CompetitionSetup s{};
    s.kind = (uint8_t)(data[0] % 25);
    // Each seed is one byte repeated four times: 0x12 becomes 0x12121212.
    for (int i = 0; i < 6; i++)
        s.seeds[i] = (uint32_t)data[1 + i] * 0x01010101u;
    s.userCount = (uint8_t)((data[7] & 3) + 1);
    // Byte 7 of 22 gives three user teams (22 & 3 is 2) and a step of 5, so teams 6, 11 and 16. A
    // step of 0 names team 1 every time, so duplicates do occur.
    for (int i = 0; i < s.userCount; i++)
        s.userTeams[i] = (uint16_t)((data[7] >> 2) * (i + 1) % 24 + 1);
    // 32 places over 24 teams: the last eight repeat teams 1 to 8.
    for (int i = 0; i < 32; i++)
        s.customTeams[i] = (uint16_t)(i % 24 + 1);
    std::vector<uint32_t> words;
    // An odd byte at the end is dropped, and an input of just eight bytes gives an empty stream.
    for (size_t at = 8; at + 1 < size; at += 2)
        words.push_back((uint32_t)(data[at] | data[at + 1] << 8));
    Competition* r = record.get();
    if (!TOURN_createFromStream(r, &s, words.data(), (uint32_t)words.size()))
        return 0;
    play(r);
    // The seed bytes serve again as indices here, so they need not match any stage, round or team
    // the competition has.
    TOURN_getWinner(r, data[1] % 40);
    TOURN_getRoundName(r, data[2] % 64);
    TOURN_listRoundFixtures(r, 0, data[3] % 40, 14, 7, 0);
    TOURN_listTeamFixtures(r, 0, data[4] % 40, s.userTeams[0]);
    TOURN_listMetPlayers(r);
    TOURN_checkAllUserTeams(r);
    return 0;
}
