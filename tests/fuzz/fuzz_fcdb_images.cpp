// The three database images: attach, then every view, the sorted lists and
// each team's line-up.  Input: u32 length of the main image, u32 length of
// the team-text image, then the main, team-text and player-text images.
#include <cstdint>
#include <cstring>
#include <vector>

#include "database/fcdb.h"
#include "database/fcdbstat.h"
#include "database/fcdbview.h"
#include "database/tmngsheet.h"

namespace {

uint32_t rd32(const uint8_t* p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = false;
    if (!ready) {
        FCDB_init(0, 0, 0, 0, 0, 0, 0, 7000);
        FCDB_reserveStats(0, 0);
        ready = true;
    }
    if (size < 8)
        return 0;
    size_t a = rd32(data), b = rd32(data + 4);
    size -= 8;
    data += 8;
    if (a > size || b > size - a)
        return 0;
    // Exactly the input's bytes, so reading past them shows.
    std::vector<uint8_t> main(data, data + a), teams(data + a, data + a + b), players(data + a + b, data + size);
    FCDB_clearEdits();
    FCDB_clearStats();
    if (!FCDB_attachImages(main.data(), (uint32_t)main.size(), teams.data(), (uint32_t)teams.size(), players.data(),
                           (uint32_t)players.size())) {
        FCDB_detachImages();
        return 0;
    }
    const FcdbTable* groups = FCDB_getTable(FCDB_TGROUPS);
    for (uint32_t i = 0; i < groups->count && i < 16; i++) {
        GroupView g;
        FCDB_getGroup(&g, (int)FCDB_recordKey(groups, (int)i));
        FCDB_listGroupTeams(g.id);
        FCDB_sortList(FCDB_getTable(FCDB_TTEAMLIST), 0);
    }
    FcdbTable* glist = FCDB_getTable(FCDB_TGROUPLIST);
    glist->count = 0;
    for (uint32_t i = 0; i < groups->count; i++)
        FCDB_appendId(glist, (uint16_t)FCDB_recordKey(groups, (int)i));
    FCDB_sortList(glist, 0);
    const FcdbTable* teamtable = FCDB_getTable(FCDB_TTEAMS);
    for (uint32_t i = 0; i < teamtable->count && i < 32; i++) {
        int id = (int)FCDB_recordKey(teamtable, (int)i);
        TeamView v;
        if (!FCDB_getTeam(&v, id))
            continue;
        for (int k = 0; k < v.squadCount; k++) {
            PlayerView p;
            if (FCDB_getPlayer(&p, v.squad[k]))
                FCDB_ratePlayer(&p, 10, 9, 0);
        }
        TeamSheet s{};
        TMNG_autoPickTeam(&s, id, i & 1);
        if (i < 4)
            TMNG_packTeamSheet(&s, id);
    }
    FcdbTable* plist = FCDB_getTable(FCDB_TPLAYERLIST);
    plist->count = 0;
    // A hundred players sort down every path of the comparisons; each one
    // more costs a player view per comparison.
    const FcdbTable* playertable = FCDB_getTable(FCDB_TPLAYERS);
    for (uint32_t i = 0; i < playertable->count && i < 128; i++)
        FCDB_appendId(plist, (uint16_t)FCDB_recordKey(playertable, (int)i));
    FCDB_sortPlayerList(0);
    FCDB_sortPlayerList(1);
    FCDB_detachImages();
    return 0;
}
