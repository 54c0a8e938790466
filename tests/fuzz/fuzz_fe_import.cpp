// The import screen's work on an outside save image: any 37,416 bytes
// (shorter inputs overwrite part of an image holding two custom teams and
// two users; the checksum made to match) as the import copy, its
// custom-team list built beside a fixed player image holding one custom
// team, then every custom team it lists copied into the
// player's slots and every user copied over the player's users.  Names
// stay terminated within their fields, records come out checked, and the
// database ends holding the player's edits.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "Frontend/fecustom.h"
#include "Frontend/feprofile.h"
#include "Frontend/festate.h"
#include "database/fcdbview.h"
#include "database/loadsave.h"
#include "fuzzclubs.h"
#include "system/arena.h"

namespace {

std::unique_ptr<SaveImage> fixed(new SaveImage), rich(new SaveImage), player(new SaveImage), source(new SaveImage);

// Custom team 'id' named, its first player renamed, its record based on
// team 'base'.
void customteam(SaveImage* image, int id, const char* name, const char* surname, uint16_t badge, int base)
{
    TeamView t;
    FCDB_getTeam(&t, id);
    snprintf(t.name, sizeof t.name, "%s", name);
    FCDB_putTeam(&t, id);
    PlayerView p;
    FCDB_getPlayer(&p, t.squad[0]);
    snprintf(p.surname, sizeof p.surname, "%s", surname);
    FCDB_putPlayer(&p, t.squad[0]);
    TeamView b;
    FCDB_getTeam(&b, base);
    CustomTeamRecord& r = image->customTeams[id - FE_CUSTOMFIRST];
    r = CustomTeamRecord{badge, (uint16_t)base, {}};
    for (int i = 0; i < 18 && i < b.squadCount; i++)
        r.squad[i] = b.squad[i];
}

void user(SaveImage* image, int slot, const char* name)
{
    snprintf(image->profiles[slot].name, sizeof image->profiles[slot].name, "%s", name);
    image->profiles[slot].inUse = 1;
}

// The player's image: custom team 82 and user ABC.  The rich source: custom
// teams 81 and 83, users ABC and XYZ.
void setup()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    ARENA_reserve(ARENA_SIZE);
    fuzzclubs::setup();
    LOADSAVE_defaultImage(fixed.get(), 1);
    customteam(fixed.get(), 82, "Harbour Town", "Keeper", FE_NOBADGE, 4);
    user(fixed.get(), 0, "ABC");
    LOADSAVE_storeEdits(fixed.get());
    LOADSAVE_defaultImage(rich.get(), 1);
    customteam(rich.get(), 81, "Northern Rovers", "Striker", 3, 7);
    customteam(rich.get(), 83, "Old Quay", "Back", FE_NOBADGE, 12);
    user(rich.get(), 0, "ABC");
    user(rich.get(), 1, "XYZ");
    LOADSAVE_storeEdits(rich.get());
}

void checklist(const CustomTeamList& l)
{
    int count = 0;
    for (int k = 0; k < FE_CUSTOMTEAMS; k++) {
        if (!memchr(l.names[k], 0, sizeof l.names[k]) || l.used[k] > 1)
            __builtin_trap();
        count += l.used[k];
    }
    if (count != l.count)
        __builtin_trap();
}

void checkrecord(const CustomTeamRecord& r)
{
    if (r.badgeOwner >= FE_CUSTOMBADGES && r.badgeOwner != FE_NOBADGE)
        __builtin_trap();
    if (r.badgeTeam && !FCDB_getTeam(nullptr, r.badgeTeam))
        __builtin_trap();
    for (uint16_t id : r.squad) {
        PlayerView p;
        if (id && !FCDB_getPlayer(&p, id))
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    setup();
    memcpy(player.get(), fixed.get(), sizeof(SaveImage));
    if (size >= sizeof(SaveImage)) {
        memcpy(source.get(), data, sizeof(SaveImage));
    } else {
        // A shorter input overwrites the rich source from the place its
        // first two bytes give.
        memcpy(source.get(), rich.get(), sizeof(SaveImage));
        const size_t at = size >= 2 ? (size_t)(data[0] | data[1] << 8) * 8 % sizeof(SaveImage) : 0;
        const size_t n = size > 2 ? std::min(size - 2, sizeof(SaveImage) - at) : 0;
        memcpy(reinterpret_cast<uint8_t*>(source.get()) + at, data + 2, n);
    }
    source->crc = LOADSAVE_checksum(source.get());
    FE_loadImageEdits(player.get());
    memcpy(FE_getUserProfile(0, 0), player->profiles, sizeof(UserProfile) * PROFILE_USERS);
    FE_setImportedProfiles(source->profiles);

    CustomTeamList mine, theirs;
    FE_buildCustomLists(player.get(), &mine, source.get(), &theirs, nullptr, nullptr);
    checklist(mine);
    checklist(theirs);
    if (mine.count != 1 || !mine.used[1])
        __builtin_trap();
    for (int k = 0; k < FE_CUSTOMTEAMS; k++) {
        if (!theirs.used[k])
            continue;
        const int t = (k + (size & 3)) % FE_CUSTOMTEAMS;
        if (FE_importCustomTeam(source.get(), k, player.get(), t))
            checkrecord(player->customTeams[t]);
        LOADSAVE_storeEdits(player.get());
    }
    FE_buildCustomLists(player.get(), &mine, source.get(), &theirs, nullptr, nullptr);
    checklist(mine);
    for (int u = 0; u < PROFILE_USERS; u++) {
        const int t = (u + (size & 3)) % PROFILE_USERS;
        FE_importedNameClashes(u, t);
        FE_importProfile(u, t);
        const UserProfile* p = FE_getUserProfile(0, t);
        if (!memchr(p->name, 0, sizeof p->name) || !memchr(p->fastestSurname, 0, sizeof p->fastestSurname) ||
            !memchr(p->bestAwayTeam, 0, sizeof p->bestAwayTeam))
            __builtin_trap();
    }
    FE_setImportedProfiles(nullptr);
    return 0;
}
