// The front end's session state beyond a screen: the selection record,
// the three game-option records with their kept copies (the match, the
// scene and a linked game's options exchange read the third), the practice
// set-up and the volumes.
#pragma once
#include <cstdint>

struct Competition;

// ---- Selection record (cleared at every front-end open and close) ----

struct FeSelection {
    uint16_t home, away;        // the match's teams
    Competition* current;
    Competition* league;
    Competition* cup;
    uint8_t menuVariant;        // set by the main menu
    int32_t entryState;         // the first-entry state at open
    uint32_t backObject;        // "BKMN" after reset
};
extern FeSelection feselection;
// Also the badge backdrops' teams (FE_badges): the league's and none.
void FE_resetSelection();
void FE_clearSelection();
void FE_setMenuVariant(uint8_t variant);
uint8_t FE_getMenuVariant();

// ---- Game-option records ----

#pragma pack(push, 1)
struct GameOptionRecord {
    char marker[4];             // "VOLP"
    char marker2[4];            // "VOLP"
    uint8_t byte8;
    uint8_t valid;
    uint8_t options10[4];
    uint8_t strictness;         // 14: the referee strictness choice
    uint8_t option15, option16, option17, option18;
    uint8_t switchS3;           // 19
    uint8_t options20[3];
    uint8_t option23;
    uint8_t byte24;
    uint8_t musicOn, musicVolume;
    uint8_t commentaryOn, commentaryVolume;
    uint8_t effectsOn, effectsVolume;
    uint8_t interfaceOn, interfaceVolume;
    int8_t stadium;             // 33: -1 the home team's ground, 31 practice
    uint8_t byte34;
    uint8_t option35;
    uint8_t language;           // 36: 1 English, 3 German
    uint8_t replays;            // 37: automatic replays
    uint8_t option38;
    uint8_t scoreDisplay;       // 39
    uint8_t clockDisplay;       // 40
    uint8_t goalEffect;         // 41: the goal celebration's markers
    uint8_t option42, option43, option44;
    uint8_t option45;           // read by the options exchange
    uint8_t camera;             // 46: row << 2 | column
    uint8_t extraChoice;        // 47
    uint8_t option48;           // read by the options exchange
    uint8_t byte49;
    uint8_t option50;
};
#pragma pack(pop)
static_assert(sizeof(GameOptionRecord) == 51);
static_assert(__builtin_offsetof(GameOptionRecord, strictness) == 14);
static_assert(__builtin_offsetof(GameOptionRecord, stadium) == 33);
static_assert(__builtin_offsetof(GameOptionRecord, language) == 36);
static_assert(__builtin_offsetof(GameOptionRecord, replays) == 37);
static_assert(__builtin_offsetof(GameOptionRecord, option45) == 45);
static_assert(__builtin_offsetof(GameOptionRecord, option48) == 48);

// The live records (0 first, 1 second, 2 third) and their kept copies.
GameOptionRecord* FE_gameOptions(int which);
GameOptionRecord* FE_keptGameOptions(int which);
// Markers, defaults, the valid byte.
void FE_initGameOptions(GameOptionRecord* record);
// 0: keep (the live records into their copies, the third's stadium into
// the match, the match's day-or-night turned into its own values, the
// scene's options from the kept third); 1: restore the live records.
void FE_copySettings(int direction);
// The first entry's values of the second and third records, the match
// settings and the practice set-up.
void FE_firstRunOptions(int german);
// The scene's presentation options from the kept third record.
void FE_fillSceneOptions();
// The camera setting the match starts with (row << 2 | column).
int FE_cameraSetting();

// ---- Practice ----

struct FePractice {
    uint32_t option;
    int32_t homePlayers, awayPlayers;
};
extern FePractice fepractice;

// ---- Volumes ----

// (which, volume): 0 interface, 1 music, 2 commentary, 3 effects.
using FeVolumeFn = void (*)(int which, int volume);
void FE_setVolumeCallback(FeVolumeFn callback);
void FE_applyVolumes(const GameOptionRecord* record);
// The front end's callback: the audio options and the interface volume.
void FE_setVolume(int which, int volume);

// ---- First run ----

// The title screen's one-time defaults, also run when a run starts
// elsewhere: the 0x1234 marker, the keep flags cleared, the settings
// initialised, applied and stored.
void FE_firstRunDefaults();
constexpr uint16_t FE_FIRSTRUNMARKER = 0x1234;
extern uint16_t FE_firstRunMarker;

// Program start: every record back to nothing (the tests).
void FE_resetSession();
