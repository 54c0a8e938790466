// Saved streams over a small database: a table stream into the table the
// first byte names, the statistics stream, and the rest as packed team
// sheets that the automatic line-up unpacks.
#include <cstdint>
#include <cstring>
#include <vector>

#include "database/fcdb.h"
#include "database/fcdbbuild.h"
#include "database/fcdbstat.h"
#include "database/fcdbview.h"
#include "database/tmngsheet.h"

namespace {

// Kept at file scope so that the image bytes outlive setup and stay valid for every input.
FcdbBuiltImages images;

// Builds one group of three teams with 14, 17 and 18 players, the last cut down from 11 + 3 * 3 =
// 20, then attaches the images. It runs once, before the first input is used.
void setup()
{
    std::vector<FcdbBuildGroup> groups = {{1, 0, 0, 0, {1, 2, 3}, "League"}};
    std::vector<FcdbBuildTeam> teams;
    std::vector<FcdbBuildPlayer> players;
    for (int t = 1; t <= 3; t++) {
        FcdbBuildTeam team{};
        team.fields.id = (uint16_t)t;
        team.fields.isClub = t != 3;
        team.fields.codeE = (uint8_t)(t * 5);
        team.fields.codeD = (uint8_t)t;
        team.name = "Team";
        int n = 11 + 3 * t;
        if (n > 18)
            n = 18;
        for (int i = 0; i < n; i++) {
            FcdbBuildPlayer p{};
            // Ids cannot clash: team 2 has 200 to 216, and no squad reaches a hundred.
            p.fields.id = (uint16_t)(t * 100 + i);
            p.fields.position = (uint8_t)(i % 17);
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
    images = FCDB_buildImages(groups, teams, players);
    FCDB_init(0, 0, 0, 0, 0, 0, 0, 7000);
    FCDB_reserveStats(0, 64);
    FCDB_attachImages(images.main.data(), (uint32_t)images.main.size(), images.teamText.data(),
                      (uint32_t)images.teamText.size(), images.playerText.data(), (uint32_t)images.playerText.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = false;
    if (!ready) {
        setup();
        ready = true;
    }
    if (size < 1)
        return 0;
    // Edits and statistics left by the previous input are dropped, and the team list is refilled,
    // before the new streams are read.
    FCDB_clearEdits();
    FCDB_clearStats();
    FcdbTable* list = FCDB_getTable(FCDB_TTEAMLIST);
    list->count = 0;
    for (uint16_t t : {1, 2, 3})
        FCDB_appendId(list, t);
    // Exactly the input's bytes, so reading past them shows.
    std::vector<uint8_t> rest(data + 1, data + size);
    // The remainder keeps the table number in range. The same remaining bytes then serve as the
    // table, the statistics and the sheets.
    FCDB_loadTable(data[0] % FCDB_TABLECOUNT, rest.data(), (uint32_t)rest.size());
    FCDB_readStatsStream(rest.data(), (uint32_t)rest.size());
    FcdbTable* sheets = FCDB_getTable(FCDB_TSHEETS);
    // Takes whole 64-byte sheets only, eight at most: 200 bytes give three, and the last 8 are not
    // used as a sheet.
    for (size_t at = 0; at + 64 <= rest.size() && at < 64 * 8; at += 64) {
        // The low seven bits of byte 60 are the key, so 0xC3 files the sheet under 67.
        uint32_t key = rest[at + 60] & 0x7F;
        uint8_t* r = FCDB_recordAt(sheets, FCDB_findOrInsert(sheets, key));
        if (r)
            memcpy(r, rest.data() + at, 64);
    }
    // Setup builds teams 1 to 3 only, so 0 and 4 try ids outside that range.
    for (int t = 0; t <= 4; t++) {
        TeamSheet s{};
        TMNG_autoPickTeam(&s, t, t == 2);
        TMNG_packTeamSheet(&s, t);
        TeamView v;
        FCDB_getTeam(&v, t);
    }
    // One buffer serves every writer in turn; what matters is that each keeps within the size
    // passed.
    uint8_t out[4096];
    FCDB_writeStatsStream(out, sizeof out);
    for (int n = 0; n < FCDB_TABLECOUNT; n++)
        FCDB_saveTable(n, out, sizeof out);
    return 0;
}
