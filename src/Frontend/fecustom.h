// Custom teams (team ids 81 to 84) between save images: the list of those
// an image holds, copying one from another image into the player's, and
// the records of outside images made safe before use.  A custom team
// lives in three places: its edited team record and its players' edited
// records (the image's edit streams, loaded into the database's edit
// tables), its packed team sheet, and its 40-byte record in the image
// (badge, base team, the base team's squad ids).
//
//     CustomTeamList mine, theirs;
//     FE_buildCustomLists(player, {&mine}, import, {&theirs});
//     FE_importCustomTeam(import, 2, player, 0);   // their third into my first slot
#pragma once
#include <cstdint>

struct SaveImage;
struct CustomTeamRecord;

constexpr int FE_CUSTOMFIRST = 81;
constexpr int FE_CUSTOMTEAMS = 4;
constexpr int FE_CUSTOMBADGES = 9;          // badge words 0..8
constexpr uint16_t FE_NOBADGE = 65535;
constexpr int FE_CUSTOMNAME = 18;           // a list name's room, its NUL included

// A custom-team list: which of 81..84 an image holds, and their names.
struct CustomTeamList {
    uint16_t count;
    uint16_t used[FE_CUSTOMTEAMS];
    char names[FE_CUSTOMTEAMS][FE_CUSTOMNAME];
};

// The image's edited player and team tables into the database (each only
// when the image carries it; a table it does not carry is emptied).
void FE_loadImageEdits(const SaveImage* image);
// The list of an image: its edits loaded, 81..84 looked up in the edited
// team table, the edited team table emptied after.  Null gives an empty
// list.
void FE_buildCustomList(const SaveImage* image, CustomTeamList* list);
// The player's list and up to two sources' lists (either may be null);
// the database ends holding the player's edits and custom sheets.
void FE_buildCustomLists(const SaveImage* player, CustomTeamList* playerList, const SaveImage* first,
                         CustomTeamList* firstList, const SaveImage* second, CustomTeamList* secondList);

// An outside image's record made safe: a badge word outside 0..8 means
// none, a base team the database does not have means none (0), squad ids
// that name no player are dropped (0).
void FE_checkCustomRecord(CustomTeamRecord* record);

// Copies custom team 81 + k of the source image over custom team 81 + t of
// the player's image: the team's record and name, its players under the
// target's player ids, its sheet, its 40-byte record (checked).  The
// database ends holding the player's edits with the copy; the caller
// stores them into the image.  0 when k or t is outside 0..3 or the source
// has no such team.
int FE_importCustomTeam(const SaveImage* source, int k, SaveImage* player, int t);

// Season team 'seasonTeam' made custom team 'customTeam' (81..84) of the
// image under the name: the record (no badge of its own, the season team's
// badge and squad ids), the season team's players with their season gains
// under the custom team's player ids (initials cleared), its line-up, the
// name (its first 6 and 11 characters the short forms); the sheets and the
// edits stored into the image.  0 when either team is missing.
int FE_makeCustomTeam(SaveImage* image, int seasonTeam, int customTeam, const char* name);
// Where custom team 'id' plays among the saved custom cups' human teams:
// bit 0 the first cup, bit 1 the second.
int FE_customTeamCups(const SaveImage* image, int id);
// Custom team 81 + k deleted: its edited team record, and each saved
// custom cup that plays with it.
void FE_deleteCustomTeam(SaveImage* image, int k);

// The menus' editor flag: once set (by FE_customTeamsExist), the next tick
// clears it and goes to the editor SC34.  1 when it went.
int FE_goToEditor(uint16_t* flag);

// User 'from' of table 1 (an outside image's) copied over user 'target'
// of table 0, in use, its texts ended within their fields.
void FE_importProfile(int from, int target);
// 1 when the name of user 'from' of table 1 equals, over at most three
// characters and case counting, a user of table 0 in use other than
// 'target'.
int FE_importedNameClashes(int from, int target);
