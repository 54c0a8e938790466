// The save file, "save\savefile.bin": two saved seasons, two saved custom
// cups, the database edits with the custom teams and their team sheets,
// four user profiles and the remembered match settings, in one file of
// fixed size with a CRC-16.  It is read once into an image that stays for
// the whole run; screens change the image and write it back whole, through
// a temporary file renamed over the old one.  Copies go to "Export", to a
// floppy disk and come back from "import".  (The floppy drive itself is
// found by the front end, Frontend/loadsave.h.)
//
//     SaveImage* image = LOADSAVE_readSaveFile();   // a default image when missing or bad
//     if (LOADSAVE_getStatus() != SAVE_OK) ... tell the user ...
//     LOADSAVE_autoSave();                         // after a match day
#pragma once
#include <cstddef>
#include <cstdint>

#include "database/profile.h"
#include "database/tourn.h"

constexpr uint32_t SAVE_SIZE = 37416;
constexpr uint8_t SAVE_FORMAT = 2;
constexpr uint8_t SAVE_VERSION = 16;
constexpr int SAVE_NOTICESIZE = 413;           // 412 characters and the terminator
constexpr int SAVE_CRCBYTES = 37408;           // bytes 0-37407 are checked

// Status of the last operation.
enum : int {
    SAVE_OK = 0,
    SAVE_BADVERSION = 1,
    SAVE_BADFORMAT = 2,
    SAVE_MISSING = 3,
    SAVE_BADCRC = 4,
    SAVE_NOFLOPPY = 5,
    SAVE_NOFOLDER = 6,
    SAVE_NOWRITE = 7,
    SAVE_BADSIZE = 9,
};

// Slot states (bytes 42-45).
enum : uint8_t { SAVESLOT_NEW = 1, SAVESLOT_USED = 3 };

struct SeasonSlot {
    uint8_t inUse;
    uint8_t unused1[3];
    CompactCompetition league;
    CompactCompetition cup;
    CompetitionStateBlock state;
    uint8_t unused8696[104];
};
static_assert(sizeof(SeasonSlot) == 8800);
static_assert(offsetof(SeasonSlot, league) == 4);
static_assert(offsetof(SeasonSlot, cup) == 1108);
static_assert(offsetof(SeasonSlot, state) == 2212);
static_assert(offsetof(SeasonSlot, unused8696) == 8696);

struct CupSlot {
    uint8_t inUse;
    uint8_t unused1[3];
    CompactCompetition cup;
    CompetitionStateBlock state;
    uint8_t unused7592[8];
};
static_assert(sizeof(CupSlot) == 7600);
static_assert(offsetof(CupSlot, cup) == 4);
static_assert(offsetof(CupSlot, state) == 1108);
static_assert(offsetof(CupSlot, unused7592) == 7592);

// Record k describes custom team 81 + k.
struct CustomTeamRecord {
    uint16_t badgeOwner;         // another custom team 0-3 whose badge this one shows, 65535 none
    uint16_t badgeTeam;          // database team of the badge (when no owner) and of the team movies
    uint16_t squad[18];          // database player ids
};
static_assert(sizeof(CustomTeamRecord) == 40);

struct SaveImage {
    uint8_t format;
    uint8_t version;
    uint8_t zero2[40];
    uint8_t seasonStates[2];
    uint8_t cupStates[2];
    uint8_t readFlag;
    uint8_t zero47[9];
    char notice[SAVE_NOTICESIZE];
    uint8_t zero469[171];
    SeasonSlot seasons[2];
    CupSlot cups[2];
    uint8_t editTeamCount;
    uint8_t editPlayerCount;
    uint8_t editTeams[180];      // table stream of the edited teams
    uint8_t editPlayers[2308];   // table stream of the edited players
    CustomTeamRecord customTeams[4];
    uint8_t unused36090[2];
    PackedTeamSheet customSheets[4];
    uint8_t unused36348[36];
    UserProfile profiles[PROFILE_USERS];
    uint8_t unused37248[34];
    uint8_t friendlySettings[14];
    uint8_t competitionSettings[14];
    uint8_t unused37310[102];
    uint32_t crc;
};
static_assert(sizeof(SaveImage) == SAVE_SIZE);
static_assert(offsetof(SaveImage, seasonStates) == 42);
static_assert(offsetof(SaveImage, cupStates) == 44);
static_assert(offsetof(SaveImage, readFlag) == 46);
static_assert(offsetof(SaveImage, notice) == 56);
static_assert(offsetof(SaveImage, zero469) == 469);
static_assert(offsetof(SaveImage, seasons) == 640);
static_assert(offsetof(SaveImage, seasons) + sizeof(SeasonSlot) == 9440);
static_assert(offsetof(SaveImage, cups) == 18240);
static_assert(offsetof(SaveImage, cups) + sizeof(CupSlot) == 25840);
static_assert(offsetof(SaveImage, editTeamCount) == 33440);
static_assert(offsetof(SaveImage, editPlayerCount) == 33441);
static_assert(offsetof(SaveImage, editTeams) == 33442);
static_assert(offsetof(SaveImage, editPlayers) == 33622);
static_assert(offsetof(SaveImage, customTeams) == 35930);
static_assert(offsetof(SaveImage, unused36090) == 36090);
static_assert(offsetof(SaveImage, customSheets) == 36092);
static_assert(offsetof(SaveImage, unused36348) == 36348);
static_assert(offsetof(SaveImage, profiles) == 36384);
static_assert(offsetof(SaveImage, unused37248) == 37248);
static_assert(offsetof(SaveImage, friendlySettings) == 37282);
static_assert(offsetof(SaveImage, competitionSettings) == 37296);
static_assert(offsetof(SaveImage, unused37310) == 37310);
static_assert(offsetof(SaveImage, crc) == 37412);

// The file names, Windows-style below the game folder.
constexpr const char* SAVE_FILE = "save\\savefile.bin";
constexpr const char* SAVE_FOLDER = "Save";
constexpr const char* SAVE_EXPORTFILE = "Export\\savefile.bin";
constexpr const char* SAVE_EXPORTFOLDER = "Export";
constexpr const char* SAVE_IMPORTFILE = "import\\savefile.bin";

// ---- The image ----

// The one image, reading the file on first use (a default image when it is
// missing or bad); later calls write the notice into it again.
SaveImage* LOADSAVE_readSaveFile();
SaveImage* LOADSAVE_readAndScan();
SaveImage* LOADSAVE_getImage();
void LOADSAVE_freeImage();
int LOADSAVE_getStatus();

// The checksum the file carries (CRC-16 of bytes 0-37407).
uint32_t LOADSAVE_checksum(const SaveImage* image);
// 1 when every field of the image reads safely: edit counts and their
// streams, in-use bytes, packed-sheet places, each used slot's compact
// forms and state block, terminated names.
int LOADSAVE_checkImage(const SaveImage* image);
// A default image; with clearEdits the database's edited tables are
// emptied too (never for a bad import).
void LOADSAVE_defaultImage(SaveImage* image, int clearEdits);
// The fixed notice written into every image read.
const char* LOADSAVE_notice();

// ---- Writing ----

// 0 when written; -1 otherwise, after the retry question (status 6 or 7).
int LOADSAVE_writeSaveFile(SaveImage* image);
void LOADSAVE_commit(SaveImage* image);
// True only when there is no image; otherwise stores the running season or
// custom cup into its slot and writes the file (nothing for a slot number
// other than 0 or 1, or when the competitions do not fit: status 7).
bool LOADSAVE_autoSave();
void LOADSAVE_storeEdits(SaveImage* image);
// The image's edited player and team tables into the database, each only
// when the image carries it.
void LOADSAVE_loadEdits(const SaveImage* image);
void LOADSAVE_storeEditsAndWrite(SaveImage* image);
void LOADSAVE_storeCustomSheets(SaveImage* image);
void LOADSAVE_restoreCustomSheets(const SaveImage* image);
// Clear a saved slot (in-use byte, its name, its state byte) and write.
void LOADSAVE_deleteSeasonSlot(SaveImage* image, int slot);
void LOADSAVE_deleteCupSlot(SaveImage* image, int slot);

// ---- Restoring ----

// Rebuilds the saved season of slot 0 or 1 (game mode 26); with settings
// the season's match settings and its tables come back too.  1, or 0 when
// the slot is not in use or its competitions cannot be rebuilt.
int LOADSAVE_restoreSeason(int slot, int withSettings);
// Rebuilds the saved custom cup of slot 0 or 1 (game mode 22).
int LOADSAVE_restoreCustomCup(int slot);
int LOADSAVE_countSeasonSlots(const SaveImage* image);

// ---- Copies ----

// "import\savefile.bin" into a new image the caller frees with
// LOADSAVE_freeCopy; a default image (the running game's edits kept) when
// the file is missing or bad.
SaveImage* LOADSAVE_readImportFile();
// "savefile.bin" at the floppy's root into a new image; status 5 without a
// floppy drive, 3 when missing; null when missing or bad.
SaveImage* LOADSAVE_readFloppyFile();
void LOADSAVE_freeCopy(SaveImage* image);
// Status 0, 6 (the folder cannot be made) or 7.
void LOADSAVE_exportSaveFile(SaveImage* image);
// Status 0 or 7 (no floppy drive, no free space, or the write failed).
void LOADSAVE_exportToFloppy(SaveImage* image);

// ---- Custom teams ----

void LOADSAVE_scanCustomTeams();
int LOADSAVE_isCustomTeamUsed(int k);
int LOADSAVE_getCustomTeamCount();
int LOADSAVE_isCustomTeam(int id);
int LOADSAVE_customTeamIndex(int id);
// The u16 at +0 and +2 of custom-team record k (65535 / 0 outside 0-3).
int LOADSAVE_getCustomBadgeOwner(const SaveImage* image, int k);
int LOADSAVE_getCustomBadgeTeam(const SaveImage* image, int k);

// Tests: called between writing the temporary file and renaming it.
extern void (*loadsavebeforerename)();
