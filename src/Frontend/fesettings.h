// Per-game-mode match settings: four small records (options, friendly,
// season, custom cup) of rules, presentation and volume choices, and the
// working record the option screens edit.  The save file keeps the first
// 14 bytes of each.
#pragma once
#include <cstdint>

struct ModeSettings {
    uint8_t bytes[16];
};
static_assert(sizeof(ModeSettings) == 16);
constexpr int MODESETTINGS_SAVED = 14;

// The four records.
enum : int { MODESET_OPTIONS = 0, MODESET_FRIENDLY = 1, MODESET_SEASON = 2, MODESET_CUSTOMCUP = 3 };

// Fields of a record.
enum ModeField : int {
    MSF_SPEED,          // 0..3
    MSF_DIFFICULTY,     // 0..2
    MSF_WEATHER,        // 0 clear, 1 sunny, 2 rain, 3, 4 snow
    MSF_RULE1,
    MSF_RULE2,
    MSF_RULE3,
    MSF_RULE4,
    MSF_DAYNIGHT,       // 1 day, 0 night
    MSF_RULE5,
    MSF_OFFSIDES,
    MSF_FOULS,
    MSF_LIMITSUBS,
    MSF_STRICTNESS,     // choice 0..3
    MSF_INJURIES,
    MSF_HALFLENGTH,     // code 0..4
    MSF_BOOKINGS,
    MSF_FATIGUE,
    MSF_CAMERA1,
    MSF_CAMERA2,
    MSF_GOALEFFECT,
    MSF_SWITCHS3,
    MSF_SCOREDISPLAY,
    MSF_REPLAYS,
    MSF_CLOCKDISPLAY,
    MSF_EXTRA,
    MSF_KEEP,
    MSF_MUSIC,          // volumes 0..100
    MSF_EFFECTS,
    MSF_COMMENTARY,
    MSF_HOMETEAM,
    MSF_AWAYTEAM,
    MSF_FIELDS
};
int FE_settingsField(const ModeSettings* record, ModeField field);
void FE_setSettingsField(ModeSettings* record, ModeField field, int value);

// The mode record (MODESET_) and the one the current game mode uses.
ModeSettings* FE_modeSettings(int which);
ModeSettings* FE_currentModeSettings();
ModeSettings* FE_workingSettings();

// Gives the four records and the working record their defaults, once.
void FE_initMatchSettings();
// Defaults of a record from the match settings as they stand; team ids 9
// and 1 when either is 0.
void FE_defaultModeSettings(ModeSettings* record);
// Copies the current game mode's record into the working record.
void FE_applyMatchSettings();
// Commits the working record by the game mode: 0, 22 and 26 into their own
// record; 25 into the friendly and options records, then the season's and
// the custom cup's (each keeping its own difficulty, injuries and extra
// choice when its keep flag is set); other modes (practice) commit nothing.
void FE_storeMatchSettings();
// The working record into a mode record, and from there into the match
// settings and the third game-option record (live and kept; the volumes
// are heard at once).  Until the conditions are chosen, weather and day
// or night are drawn afresh from the tick counter and the half length is
// code 1 (halves of one minute); once chosen they are kept as they are,
// the half length in the minutes its list names (code 0..4: 2..10).
// Strictness choice 3 draws 50..80.
void FE_commitModeSettings(ModeSettings* record);
// A screen that shows the weather, day or night or the half length marks
// them chosen when it is left: the match gets them from then on.
void FE_chooseConditions();
int FE_conditionsChosen();
// When the record's keep flag is set, its difficulty, injuries and extra
// choice go back into the working record.
void FE_keepCompetitionSettings(const ModeSettings* record);
// 1 when the working record differs from the current mode's record in
// anything an option screen edits.
int FE_matchSettingsChanged();
// Commits made by the option screens since the last save question.
extern uint32_t settingsChangeCount;
// Run by each option screen when it is left for 'next' (a screen id):
// outside a match and outside the options' own screens, when something
// changed, the settings are stored and the player is asked (string 444)
// whether to save; the count is cleared whatever the answer.
void FE_leaveOptions(uint32_t next);

// ---- Choice tables: stored value -> position in a choice list ----

struct ChoiceRow {
    int32_t value;              // -1 ends the table
    int32_t position;
};
extern const ChoiceRow FE_weatherChoices[];
extern const ChoiceRow FE_dayNightChoices[];
extern const ChoiceRow FE_halfLengthChoices[];
// The value of the first row at the position / the position of the first
// row with the value; at the end row, that row's other word.
int FE_choiceToValue(const ChoiceRow* table, int position);
int FE_valueToChoice(const ChoiceRow* table, int value);
// For the tests: forget the records.
void FE_resetMatchSettings();
