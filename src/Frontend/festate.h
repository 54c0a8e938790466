// Front-end state that the rest of the game reads: the language, the game
// mode, the competition slots, the season's data words, the user profiles
// with the side map, and the in-match, list-mode and group bytes.
#pragma once
#include <cstdint>

struct Competition;
struct UserProfile;

// The front end's language: 2 German, any other value English.  Set from
// the version file when the front end starts.
extern uint8_t FE_language;
constexpr uint8_t FE_LANGUAGE_GERMAN = 2;

// ---- Game mode ----

enum : uint16_t {
    GAMEMODE_FRIENDLY = 0,
    GAMEMODE_PRACTICE = 2,
    GAMEMODE_CUSTOMCUP = 22,
    GAMEMODE_NOMATCH = 23,
    GAMEMODE_OPTIONS = 25,
    GAMEMODE_SEASON = 26,
};
uint16_t FE_getGameMode();
void FE_setGameMode(uint16_t mode);

// ---- Competition slots ----

// The league (slot 0) and cup (slot 1) records the season code reserves.
void FE_setCompetitionSlot(int slot, Competition* record);
Competition* FE_getCompetitionSlot(int slot);
// Slot 0 makes the league current and selects the engine's slot 0; slot 1
// the cup and slot 1; any other value changes nothing.
void FE_selectCompetition(int slot);
Competition* FE_getCompetition();

// ---- Season data the competition code reads or writes ----

constexpr int FE_TEAMLIST0MAX = 512;
struct FeSeasonData {
    uint8_t currentIsLeague;        // 1: the league's match was played; 0: the cup's
    uint32_t pendingResult;         // non-zero: the last match was abandoned
    uint8_t selectionBytes[4];      // kept in the state block by the autosave
    uint32_t selectionWord;
    // Kept copies of the edited-team and edited-player table streams.
    const void* keptEditedTeams;
    uint32_t keptEditedTeamsSize;
    uint8_t hasEditedTeams;
    const void* keptEditedPlayers;
    uint32_t keptEditedPlayersSize;
    uint8_t hasEditedPlayers;
    uint16_t friendlyTeams[2];      // home, away
    uint8_t chosenMarks[FE_TEAMLIST0MAX];   // team list 0: user number + 1, 0 not chosen
};
extern FeSeasonData feseason;

// ---- Profiles and the side map ----

// Profile n (0-3) of table 0 (the front end's own) or table 1 (the
// profiles of an imported image, once the import screen set them); null
// otherwise.
UserProfile* FE_getUserProfile(int table, int n);
// The four profiles table 1 reads (null: none).
void FE_setImportedProfiles(UserProfile* four);
// The profile number of the user playing side 0 (home) or 1 (away), -1
// for none.
int FE_getSideMap(int side);
void FE_setSideMap(int side, int user);

// Set while the front end has left to play a match.
extern uint8_t FE_inMatch;
// The in-match front end's flags: bit 0 open, bit 1 leaving (a change to
// "SC99" asks it to close).
extern uint32_t FE_inMatchFlags;
enum : uint32_t { FE_INMATCH_OPEN = 1u << 0, FE_INMATCH_LEAVING = 1u << 1 };
// The settings' switches the front end reads: the mouse (off at start;
// the command file's "NO_MOUSE" and every front-end open outside a match
// turn it off) and incremental drawing (on at start; "USE_GFX_REPLACE").
extern uint8_t FE_mouseFlag;
extern uint8_t FE_incrementalDrawing;
// Which team list the team screens show (0 or 22: all teams; other values:
// the league list) and the group shown.
extern uint8_t FE_listMode;
extern uint8_t FE_selectedGroup;

// ---- The game set-up block's words the main menu writes ----

struct FeGameSetup {
    uint32_t competitionSeed;   // a new competition's random seed
    uint8_t entryMarkers[2];    // a saved competition continued: 2 and 1 (the competition screens read them)
    uint16_t seasonProgress[2]; // cleared when a new competition is named
};
extern FeGameSetup FE_gameSetup;
