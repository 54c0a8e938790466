// Custom teams between save images.
#include "Frontend/fecustom.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "Frontend/feprofile.h"
#include "Frontend/ferate.h"
#include "Frontend/fescreen.h"
#include "Frontend/festate.h"
#include "database/fcdb.h"
#include "database/fcdbview.h"
#include "database/loadsave.h"
#include "database/tmngsheet.h"
#include "database/tourncompact.h"
#include "database/tournmatch.h"

namespace {

// The callers test the result for null before they use it.
FcdbTable* table(int number)
{
    return FCDB_getTable(number);
}

// The image's custom sheets in place of any custom sheets the database
// held: another image's must not linger for a slot this one leaves free.
void loadcustomsheets(const SaveImage* image)
{
    if (FcdbTable* sheets = table(FCDB_TSHEETS))
        for (int id = FE_CUSTOMFIRST; id < FE_CUSTOMFIRST + FE_CUSTOMTEAMS; id++)
            FCDB_deleteRecord(sheets, (uint32_t)id);
    LOADSAVE_restoreCustomSheets(image);
}

// Switches the database from one image's custom teams to another's, edits and sheets together. The
// edit tables hold one image at a time, so whatever is needed from the earlier image must be
// copied out before this call.
void loadimage(const SaveImage* image)
{
    FE_loadImageEdits(image);
    loadcustomsheets(image);
}

bool isteamedit(int id)
{
    // Asks the edit table itself, so a team counts only when it has an edited record there. A
    // negative index means there is none.
    const FcdbTable* teams = table(FCDB_TEDITTEAMS);
    return teams && FCDB_findRecord(teams, (uint32_t)id, nullptr) >= 0;
}

// Every place of the sheet naming player 'from' names 'to' instead.
void replaceplayer(TeamSheet* sheet, uint16_t from, uint16_t to)
{
    // A player id can stand in the formations, the roles and the left-out field, and all three
    // must change together. A 'to' of 0 empties those places.
    for (FormationSheet& s : sheet->sheets)
        for (FormationPlace& p : s.places)
            if (p.playerId == from)
                p.playerId = to;
    for (uint16_t& r : sheet->roles)
        if (r == from)
            r = to;
    if (sheet->leftOut == from)
        sheet->leftOut = to;
}

} // namespace

void FE_loadImageEdits(const SaveImage* image)
{
    FcdbTable* players = table(FCDB_TEDITPLAYERS);
    FcdbTable* teams = table(FCDB_TEDITTEAMS);
    // Both tables are emptied before the load, so records of an image loaded earlier cannot mix
    // with this one's.
    if (players)
        FCDB_clearTable(players);
    if (teams)
        FCDB_clearTable(teams);
    LOADSAVE_loadEdits(image);
}

void FE_buildCustomList(const SaveImage* image, CustomTeamList* list)
{
    *list = CustomTeamList{};
    if (!image)
        return;
    FE_loadImageEdits(image);
    for (int k = 0; k < FE_CUSTOMTEAMS; k++) {
        TeamView v;
        // Both tests are needed: the edit table says that the image holds the team, and the view
        // supplies its name.
        if (!isteamedit(FE_CUSTOMFIRST + k) || !FCDB_getTeam(&v, FE_CUSTOMFIRST + k))
            continue;
        // The flags are indexed by slot and not packed: an image with teams 81 and 83 gives used
        // 1, 0, 1, 0 and a count of 2.
        list->used[k] = 1;
        list->count++;
        // The name may fill its field, so it is ended here before it is printed. The precision
        // then cuts it to 17 characters.
        v.name[sizeof v.name - 1] = 0;
        snprintf(list->names[k], sizeof list->names[k], "%.*s", FE_CUSTOMNAME - 1, v.name);
    }
    // The edited players stay loaded and the custom sheets are not touched, so after this call the
    // database matches no image as a whole. FE_buildCustomLists puts that right with its last
    // step.
    if (FcdbTable* teams = table(FCDB_TEDITTEAMS))
        FCDB_clearTable(teams);
}

void FE_buildCustomLists(const SaveImage* player, CustomTeamList* playerList, const SaveImage* first,
                         CustomTeamList* firstList, const SaveImage* second, CustomTeamList* secondList)
{
    if (playerList)
        FE_buildCustomList(player, playerList);
    if (firstList)
        FE_buildCustomList(first, firstList);
    if (secondList)
        FE_buildCustomList(second, secondList);
    // Has to come last, since each list built above leaves its own image's player edits in the
    // database.
    loadimage(player);
}

void FE_checkCustomRecord(CustomTeamRecord* r)
{
    if (r->badgeOwner >= FE_CUSTOMBADGES)
        r->badgeOwner = FE_NOBADGE;
    // With a null view the call serves only as a test that the team exists. The answer depends on
    // the edits loaded at the time, so the image that will own the record should be loaded first.
    if (r->badgeTeam && !FCDB_getTeam(nullptr, r->badgeTeam))
        r->badgeTeam = 0;
    // A dropped id becomes 0 in its place, so the other ids keep their squad positions.
    for (uint16_t& id : r->squad) {
        PlayerView p;
        if (id && !FCDB_getPlayer(&p, id))
            id = 0;
    }
}

int FE_importCustomTeam(const SaveImage* source, int k, SaveImage* player, int t)
{
    if (!source || !player || k < 0 || k >= FE_CUSTOMTEAMS || t < 0 || t >= FE_CUSTOMTEAMS)
        return 0;
    const int from = FE_CUSTOMFIRST + k, to = FE_CUSTOMFIRST + t;
    // The team as the source image has it.
    loadimage(source);
    // The team, its players and its line-up are all gathered into locals while the source image is
    // loaded, because loading the player's image replaces the tables they come from.
    TeamView team;
    if (!isteamedit(from) || !FCDB_getTeam(&team, from)) {
        // Puts the player's image back, so a missing source team does not leave the source's edits
        // in the database. The argument checks above return before the database is touched.
        loadimage(player);
        return 0;
    }
    // Bounds the loops to the local arrays, whatever count the record holds.
    const int n = team.squadCount < FCDB_RECORDSQUAD ? team.squadCount : FCDB_RECORDSQUAD;
    PlayerView players[FCDB_RECORDSQUAD];
    bool found[FCDB_RECORDSQUAD] = {};
    for (int i = 0; i < n; i++)
        found[i] = FCDB_getPlayer(&players[i], team.squad[i]) != 0;
    TeamSheet sheet{};
    TMNG_autoPickTeam(&sheet, from, 0);
    // Into the player's: the source players under the target's ids.
    loadimage(player);
    TeamView target;
    if (!FCDB_getTeam(&target, to))
        return 0;
    for (int i = 0; i < n; i++) {
        // Source and target players are paired by squad index. Beyond the target's squad the id is
        // 0, so that player is not copied and his places in the sheet are emptied.
        const uint16_t id = i < target.squadCount ? target.squad[i] : 0;
        if (found[i] && id) {
            players[i].id = id;
            FCDB_putPlayer(&players[i], id);
        }
        replaceplayer(&sheet, team.squad[i], found[i] ? id : 0);
    }
    sheet.teamId = (uint16_t)to;
    TMNG_packTeamSheet(&sheet, to);
    team.id = (uint16_t)to;
    // The players were written under the target's ids, so the copied team must list the target's
    // squad and count, not the source's.
    team.squadCount = target.squadCount;
    memcpy(team.squad, target.squad, sizeof team.squad);
    FCDB_putTeam(&team, to);
    // Worked on as a copy, since the source is read only, and checked now that the player's image
    // is the one loaded.
    CustomTeamRecord record = source->customTeams[k];
    FE_checkCustomRecord(&record);
    player->customTeams[t] = record;
    return 1;
}

int FE_makeCustomTeam(SaveImage* image, int seasonTeam, int customTeam, const char* name)
{
    TeamView season, custom;
    if (!image || customTeam < FE_CUSTOMFIRST || customTeam >= FE_CUSTOMFIRST + FE_CUSTOMTEAMS)
        return 0;
    // A season restored without its settings left its own sheets and
    // transfers aside: the squad it plays with is theirs (the custom
    // teams' sheets stay the image's).
    TOURN_loadStateTables();
    loadcustomsheets(image);
    if (!FCDB_getTeam(&season, seasonTeam) || !FCDB_getTeam(&custom, customTeam))
        return 0;
    TeamSheet sheet{};
    TMNG_autoPickTeam(&sheet, seasonTeam, 0);
    // The record's index is the id less 81, so team 84 uses entry 3.
    CustomTeamRecord& r = image->customTeams[customTeam - FE_CUSTOMFIRST];
    // The whole record is reset, so squad entries past the season team's last player stay 0.
    r = CustomTeamRecord{FE_NOBADGE, (uint16_t)seasonTeam, {}};
    const int n = season.squadCount < FCDB_RECORDSQUAD ? season.squadCount : FCDB_RECORDSQUAD;
    // A built-in extra team's name brings its players' names, one a squad
    // place.
    const char* const* names = static_cast<const char* const*>(FE_findExtraTeam(name));
    for (int i = 0; i < n; i++) {
        // The season id is recorded even when the player cannot be copied below.
        r.squad[i] = season.squad[i];
        PlayerView p;
        const uint16_t id = i < custom.squadCount ? custom.squad[i] : 0;
        // Without a season player or a custom id to hold him, his places in the sheet are emptied
        // rather than left naming the season team's player.
        if (!FCDB_getPlayer(&p, season.squad[i]) || !id) {
            replaceplayer(&sheet, season.squad[i], 0);
            continue;
        }
        p.initial = ' ';
        // A missing name list, or a null entry in it, leaves the season player's surname.
        if (names && names[i])
            snprintf(p.surname, sizeof p.surname, "%s", names[i]);
        // Applied while the view still carries the season player's id; the custom id is set just
        // after.
        TOURN_applyPlayerGains(&p);
        p.id = id;
        FCDB_putPlayer(&p, id);
        replaceplayer(&sheet, season.squad[i], id);
    }
    snprintf(custom.name, sizeof custom.name, "%s", name);
    memset(custom.shortCode, 0, sizeof custom.shortCode);
    memset(custom.shortName, 0, sizeof custom.shortName);
    // The fields were zeroed first and at most their full size is copied, so a short name is
    // padded with zeros, but one that fills a field leaves it without a terminator. With 6 and 11
    // characters, "Rovers United" gives "Rovers" and "Rovers Unit".
    memcpy(custom.shortCode, name, strnlen(name, sizeof custom.shortCode));
    memcpy(custom.shortName, name, strnlen(name, sizeof custom.shortName));
    FCDB_putTeam(&custom, customTeam);
    sheet.teamId = (uint16_t)customTeam;
    TMNG_packTeamSheet(&sheet, customTeam);
    // Storing comes after the team, the players and the sheet are in the database, because the
    // image takes its copies from there.
    LOADSAVE_storeCustomSheets(image);
    LOADSAVE_storeEdits(image);
    return 1;
}

int FE_customTeamCups(const SaveImage* image, int id)
{
    int cups = 0;
    for (int c = 0; image && c < 2; c++) {
        const CupSlot& slot = image->cups[c];
        // The saved count is capped at the array's size before it bounds the loop. A slot not in
        // use is skipped whatever users it still lists.
        const int users = slot.state.userCount < TOURN_SEASONUSERS ? slot.state.userCount : TOURN_SEASONUSERS;
        for (int u = 0; slot.inUse && u < users; u++)
            if (slot.state.userIds[u] == id)
                cups |= 1 << c;
    }
    return cups;
}

void FE_deleteCustomTeam(SaveImage* image, int k)
{
    if (!image || k < 0 || k >= FE_CUSTOMTEAMS)
        return;
    // The cups are looked up by team id and freed in the image itself, while the team is removed
    // from the database's edit table. This function does not store the edits back into the image.
    const int cups = FE_customTeamCups(image, FE_CUSTOMFIRST + k);
    for (int c = 0; c < 2; c++)
        if (cups & (1 << c))
            image->cups[c].inUse = 0;
    if (FcdbTable* teams = table(FCDB_TEDITTEAMS))
        FCDB_deleteRecord(teams, (uint32_t)(FE_CUSTOMFIRST + k));
}

int FE_goToEditor(uint16_t* flag)
{
    if (!*flag)
        return 0;
    *flag = 0;
    FE_changeScreen("SC34");
    return 1;
}

void FE_importProfile(int from, int target)
{
    // The destination comes first: table 0's target is written from table 1's user.
    FE_copyProfile(0, target, 1, from);
    if (UserProfile* p = FE_getUserProfile(0, target)) {
        p->inUse = 1;
        // The copied texts may fill their fields, so each is cut at its last place: 17 characters
        // for surnames, 31 for teams.
        for (char* text : {p->fastestSurname, p->longestSurname})
            text[17] = 0;
        for (char* text : {p->fastestTeam, p->longestTeam, p->bestHomeTeam, p->bestAwayTeam})
            text[31] = 0;
    }
}

int FE_importedNameClashes(int from, int target)
{
    char name[4];
    FE_getProfileName(1, from, name);
    for (int s = 0; s < PROFILE_USERS; s++) {
        // The target is skipped because the import overwrites it, so its present name cannot
        // clash.
        if (s == target || !FE_isProfileUsed(0, s))
            continue;
        char other[4];
        FE_getProfileName(0, s, other);
        if (strncmp(name, other, 3) == 0)
            return 1;
    }
    return 0;
}
