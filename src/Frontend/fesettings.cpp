// Per-game-mode match settings.
#include "Frontend/fesettings.h"

#include <cstring>
#include <initializer_list>

#include "Frontend/fedialog.h"
#include "Frontend/fescreen.h"
#include "Frontend/fesession.h"
#include "Frontend/festate.h"
#include "cmn/ticks.h"
#include "database/loadsave.h"
#include "system/matchset.h"
#include "system/sessionsvc.h"

namespace {

// Packs rule, presentation and volume choices into small records and moves them between the mode
// records, a working copy and the match. FE_applyMatchSettings loads the current mode's record
// into the working copy, and FE_storeMatchSettings sends the copy back through
// FE_commitModeSettings, which also updates the match settings and the third game-option record.
// Single fields are read and written through the FIELDS table, indexed by ModeField. Applying and
// comparing both call FE_initMatchSettings first, since the records start out zeroed.
// FE_leaveOptions stores pending changes before it asks about saving.
struct Field {
    uint8_t byte, first, count;
};
// Where each field lies (team ids: a 16-bit word).
const Field FIELDS[MSF_FIELDS] = {
    {0, 0, 4}, {0, 4, 2},                                                       // speed, difficulty
    {1, 0, 3}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1}, {1, 6, 1}, {1, 7, 1},           // weather .. day or night
    {2, 0, 1}, {2, 1, 1}, {2, 2, 1}, {2, 3, 1}, {2, 4, 2}, {2, 6, 2},           // rule 5 .. injuries
    {3, 0, 3}, {3, 3, 1}, {3, 4, 1}, {3, 5, 2},                                 // half length .. camera 1
    {4, 0, 2}, {4, 2, 1}, {4, 3, 1}, {4, 4, 1}, {4, 5, 1}, {4, 6, 1},           // camera 2 .. clock
    {5, 0, 2}, {5, 2, 1},                                                       // extra, keep
    {6, 0, 8}, {7, 0, 8}, {8, 0, 8},                                            // volumes
    {10, 0, 16}, {12, 0, 16},                                                   // team ids
};

// Indexed by the MODESET_ constants. Zero team ids in a fresh record are what make
// FE_defaultModeSettings fill in 9 and 1.
ModeSettings records[4];
ModeSettings working;
bool initialised;
// Set by FE_chooseConditions and cleared by FE_resetMatchSettings alone, so one choice holds for
// later commits in every game mode.
bool conditionsChosen;

constexpr int STR_SAVE = 444;
constexpr int SAVEFLAGS = 3;
// Drawn on each commit by the tick counter.
const uint8_t WEATHERDRAW[12] = {3, 2, 2, 0, 0, 1, 1, 0, 0, 2, 2, 4};

// The fields a commit copies as they are.
const ModeField COPIED[] = {
    MSF_SPEED,   MSF_DIFFICULTY, MSF_RULE1,     MSF_RULE2,      MSF_RULE3,        MSF_RULE4,
    MSF_RULE5,   MSF_OFFSIDES,   MSF_FOULS,     MSF_BOOKINGS,   MSF_INJURIES,     MSF_FATIGUE,
    MSF_LIMITSUBS, MSF_STRICTNESS, MSF_CAMERA1, MSF_CAMERA2,    MSF_GOALEFFECT,   MSF_SWITCHS3,
    MSF_SCOREDISPLAY, MSF_REPLAYS, MSF_CLOCKDISPLAY, MSF_EXTRA, MSF_MUSIC,        MSF_EFFECTS,
    MSF_COMMENTARY,
};

// Clears the bit when on is 0, so a commit can switch a rule off as well as on without touching
// its neighbours.
void setbit(uint32_t& word, int n, int on)
{
    word = on ? word | 1u << n : word & ~(1u << n);
}

int field(const ModeSettings& r, ModeField f)
{
    return FE_settingsField(&r, f);
}

// The presentation bytes and the volumes of a game-option record.
void presentation(GameOptionRecord& g, const ModeSettings& m)
{
    // Each camera field is two bits wide: the first becomes the row and the second the column, so
    // 1 and 1 give 5.
    g.camera = (uint8_t)(field(m, MSF_CAMERA1) * 4 + field(m, MSF_CAMERA2));
    g.goalEffect = (uint8_t)field(m, MSF_GOALEFFECT);
    g.switchS3 = (uint8_t)field(m, MSF_SWITCHS3);
    g.scoreDisplay = (uint8_t)field(m, MSF_SCOREDISPLAY);
    g.clockDisplay = (uint8_t)field(m, MSF_CLOCKDISPLAY);
    // Taken from the match settings and not from m, so the commit must set bit 10 before it calls
    // this.
    g.replays = (uint8_t)((matchsettings.optionbits >> 10) & 1);
}

void volumes(GameOptionRecord& g, const ModeSettings& m, bool interface)
{
    g.musicVolume = (uint8_t)field(m, MSF_MUSIC);
    g.commentaryVolume = (uint8_t)field(m, MSF_COMMENTARY);
    g.effectsVolume = (uint8_t)field(m, MSF_EFFECTS);
    // A mode record has no interface volume, so the kept record borrows the effects volume; the
    // live record is passed false and keeps its own.
    if (interface)
        g.interfaceVolume = g.effectsVolume;
}

// The options' own screens: leaving for one of them is not leaving the
// options.
bool optionscreen(uint32_t next)
{
    const int n = FE_screenNumber(next);
    return n == 30 || n == 31 || n == 32 || n == 33 || n == 62 || n == 63;
}

int bit(uint32_t word, int n)
{
    return (word >> n) & 1;
}

} // namespace

// Shifts the field down and masks it to its width: strictness is two bits from bit 4 of byte 2, so
// a byte of 0x25 gives 2. A field out of range reads as 0.
int FE_settingsField(const ModeSettings* r, ModeField field)
{
    if (field < 0 || field >= MSF_FIELDS)
        return 0;
    const Field& f = FIELDS[field];
    // Team ids lie low byte first whatever the machine's order: bytes 9 and 1 read as 265.
    if (f.count == 16)
        return r->bytes[f.byte] | r->bytes[f.byte + 1] << 8;
    return (r->bytes[f.byte] >> f.first) & ((1 << f.count) - 1);
}

void FE_setSettingsField(ModeSettings* r, ModeField field, int value)
{
    if (field < 0 || field >= MSF_FIELDS)
        return;
    const Field& f = FIELDS[field];
    if (f.count == 16) {
        r->bytes[f.byte] = (uint8_t)value;
        r->bytes[f.byte + 1] = (uint8_t)(value >> 8);
        return;
    }
    // The mask confines the write to the field's own bits, so neighbours survive and a value too
    // wide loses its top bits: difficulty 5 is stored as 1.
    uint8_t mask = (uint8_t)(((1 << f.count) - 1) << f.first);
    r->bytes[f.byte] = (uint8_t)((r->bytes[f.byte] & ~mask) | ((value << f.first) & mask));
}

// Null outside 0..3, which FE_commitModeSettings and FE_keepCompetitionSettings take as nothing to
// do.
ModeSettings* FE_modeSettings(int which)
{
    return which >= 0 && which < 4 ? &records[which] : nullptr;
}

ModeSettings* FE_currentModeSettings()
{
    switch (FE_getGameMode()) {
    case GAMEMODE_OPTIONS:
        return &records[MODESET_OPTIONS];
    case GAMEMODE_SEASON:
        return &records[MODESET_SEASON];
    case GAMEMODE_CUSTOMCUP:
        return &records[MODESET_CUSTOMCUP];
    // Other modes read the friendly record, though FE_storeMatchSettings writes nothing back for
    // them.
    default:
        return &records[MODESET_FRIENDLY];
    }
}

ModeSettings* FE_workingSettings()
{
    return &working;
}

void FE_defaultModeSettings(ModeSettings* r)
{
    if (FE_settingsField(r, MSF_HOMETEAM) == 0 || FE_settingsField(r, MSF_AWAYTEAM) == 0) {
        FE_setSettingsField(r, MSF_HOMETEAM, 9);
        FE_setSettingsField(r, MSF_AWAYTEAM, 1);
    }
    const MatchSettings& ms = matchsettings;
    uint32_t flags = ms.optionbits;
    FE_setSettingsField(r, MSF_SPEED, ms.gamespeed);
    FE_setSettingsField(r, MSF_DIFFICULTY, ms.difficulty);
    FE_setSettingsField(r, MSF_WEATHER, ms.weather & 7);
    FE_setSettingsField(r, MSF_DAYNIGHT, ms.dayornight & 1);
    FE_setSettingsField(r, MSF_RULE1, bit(flags, 6));
    FE_setSettingsField(r, MSF_RULE2, bit(flags, 7));
    FE_setSettingsField(r, MSF_RULE3, bit(flags, 4));
    FE_setSettingsField(r, MSF_RULE4, bit(flags, 5));
    FE_setSettingsField(r, MSF_OFFSIDES, bit(flags, 1));
    FE_setSettingsField(r, MSF_FOULS, bit(flags, 3));
    FE_setSettingsField(r, MSF_BOOKINGS, bit(flags, 0));
    FE_setSettingsField(r, MSF_INJURIES, bit(flags, 2));
    FE_setSettingsField(r, MSF_REPLAYS, bit(flags, 10));
    FE_setSettingsField(r, MSF_LIMITSUBS, ms.subsallowed != 0);
    // Reverses the commit's minutes formula: 10 minutes give code 4 and 2 give code 0. Lengths
    // below 2, such as the 1 used before the conditions are chosen, also end at 0.
    int half = ms.halflength / 2 - 1;
    FE_setSettingsField(r, MSF_HALFLENGTH, ms.halflength <= 0 || half < 0 ? 0 : half);
    // The game-option record's choices take their first-run values until
    // the front end keeps that record.
    FE_setSettingsField(r, MSF_RULE5, 1);
    FE_setSettingsField(r, MSF_FATIGUE, 1);
    FE_setSettingsField(r, MSF_STRICTNESS, 1);
    FE_setSettingsField(r, MSF_CAMERA1, 1);
    FE_setSettingsField(r, MSF_CAMERA2, 1);
    FE_setSettingsField(r, MSF_GOALEFFECT, 1);
    FE_setSettingsField(r, MSF_SWITCHS3, 1);
    FE_setSettingsField(r, MSF_SCOREDISPLAY, 1);
    FE_setSettingsField(r, MSF_CLOCKDISPLAY, 1);
    FE_setSettingsField(r, MSF_EXTRA, 1);
    FE_setSettingsField(r, MSF_MUSIC, 70);
    FE_setSettingsField(r, MSF_EFFECTS, 70);
    FE_setSettingsField(r, MSF_COMMENTARY, 70);
}

void FE_initMatchSettings()
{
    if (initialised)
        return;
    // Later calls return early, so the defaults come from the match settings as they stood at the
    // first call and edited records are left alone.
    initialised = true;
    for (int which : {MODESET_OPTIONS, MODESET_SEASON, MODESET_CUSTOMCUP, MODESET_FRIENDLY})
        FE_defaultModeSettings(&records[which]);
    FE_defaultModeSettings(&working);
}

void FE_applyMatchSettings()
{
    FE_initMatchSettings();
    const ModeSettings& m = *FE_currentModeSettings();
    // Team ids, bytes 0-4 but their unused top bits, byte 5 bits 0-1 (the
    // keep flag stays), the three volumes.
    for (int b = 10; b < 14; b++)
        working.bytes[b] = m.bytes[b];
    for (int b = 0; b <= 4; b++) {
        uint8_t used = (b == 3 || b == 4) ? 0x7F : 0xFF;
        working.bytes[b] = (uint8_t)((working.bytes[b] & ~used) | (m.bytes[b] & used));
    }
    working.bytes[5] = (uint8_t)((working.bytes[5] & ~3) | (m.bytes[5] & 3));
    for (int b = 6; b <= 8; b++)
        working.bytes[b] = m.bytes[b];
}

uint32_t settingsChangeCount;

// Value 3 has no row, so FE_valueToChoice reaches the end row and gives position 0, the same as
// value 2.
const ChoiceRow FE_weatherChoices[] = {{0, 3}, {1, 1}, {2, 0}, {4, 2}, {-1, 0}};
// Position 0 yields 2, which the one-bit field stores as 0; looking 0 up finds no row and falls to
// the end row's position 0, so the round trip holds.
const ChoiceRow FE_dayNightChoices[] = {{1, 1}, {2, 0}, {-1, 0}};
const ChoiceRow FE_halfLengthChoices[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {-1, 0}};

// The table must finish with a -1 row, or the loop runs past it; that same -1 is returned when no
// row has the position.
int FE_choiceToValue(const ChoiceRow* table, int position)
{
    for (; table->value != -1; table++)
        if (table->position == position)
            return table->value;
    return table->value;
}

int FE_valueToChoice(const ChoiceRow* table, int value)
{
    for (; table->value != -1; table++)
        if (table->value == value)
            return table->position;
    return table->position;
}

// Data flows one way: the working copy into m, m into the match settings, then into the
// game-option records. The keep flag is not among the copied fields, so m's own flag survives.
void FE_commitModeSettings(ModeSettings* m)
{
    if (!m)
        return;
    ModeSettings& w = working;
    FE_setSettingsField(m, MSF_HOMETEAM, field(w, MSF_HOMETEAM));
    FE_setSettingsField(m, MSF_AWAYTEAM, field(w, MSF_AWAYTEAM));
    for (ModeField f : COPIED)
        FE_setSettingsField(m, f, field(w, f));
    // Until the player has chosen them the conditions are drawn afresh
    // and the halves last a minute; once chosen, the choices hold.
    if (!conditionsChosen) {
        // The draw goes into the working copy first, so the copy and the record agree after the
        // commit. At tick 25, 25 % 12 = 1 picks weather 2 and 25 % 4 = 1 gives day.
        FE_setSettingsField(&w, MSF_WEATHER, WEATHERDRAW[getticks() % 12]);
        FE_setSettingsField(&w, MSF_DAYNIGHT, (int)(getticks() % 4) & 1);
        FE_setSettingsField(&w, MSF_HALFLENGTH, 1);
    }
    FE_setSettingsField(m, MSF_WEATHER, field(w, MSF_WEATHER));
    FE_setSettingsField(m, MSF_DAYNIGHT, field(w, MSF_DAYNIGHT));
    FE_setSettingsField(m, MSF_HALFLENGTH, field(w, MSF_HALFLENGTH));

    MatchSettings& ms = matchsettings;
    ms.gamespeed = field(*m, MSF_SPEED);
    ms.difficulty = field(*m, MSF_DIFFICULTY);
    setbit(ms.optionbits, 6, field(*m, MSF_RULE1));
    setbit(ms.optionbits, 7, field(*m, MSF_RULE2));
    setbit(ms.optionbits, 4, field(*m, MSF_RULE3));
    setbit(ms.optionbits, 5, field(*m, MSF_RULE4));
    setbit(ms.optionbits, 1, field(*m, MSF_OFFSIDES));
    setbit(ms.optionbits, 3, field(*m, MSF_FOULS));
    setbit(ms.optionbits, 0, field(*m, MSF_BOOKINGS));
    setbit(ms.optionbits, 2, field(*m, MSF_INJURIES));
    setbit(ms.optionbits, 10, field(*m, MSF_REPLAYS));
    ms.weather = (uint8_t)field(*m, MSF_WEATHER);
    ms.dayornight = field(*m, MSF_DAYNIGHT);
    ms.ruleword = field(*m, MSF_RULE5);
    ms.sprintenergy = field(*m, MSF_FATIGUE);
    // The record holds one bit for this, so FE_defaultModeSettings turns any non-zero count back
    // into 1.
    ms.subsallowed = field(*m, MSF_LIMITSUBS) ? 3 : 0;
    // A chosen length is the one its list names: 2, 4, 6, 8 or 10 minutes.
    ms.halflength = conditionsChosen ? 2 * (field(*m, MSF_HALFLENGTH) + 1) : field(*m, MSF_HALFLENGTH);

    GameOptionRecord& live = *FE_gameOptions(2);
    const int choice = field(*m, MSF_STRICTNESS);
    live.strictness = (uint8_t)choice;
    // Choices 0, 1 and 2 give 15, 40 and 65; choice 3 adds a remainder of 0 to 30 to 50, drawn
    // anew on each commit.
    ms.refstrictness = choice < 3 ? 15 + 25 * choice : 50 + (int32_t)(getticks() % 31);
    presentation(live, *m);
    volumes(live, *m, false);
    live.extraChoice = (uint8_t)field(*m, MSF_EXTRA);

    GameOptionRecord& kept = *FE_keptGameOptions(2);
    volumes(kept, w, true);
    FE_applyVolumes(&kept);
    if (FE_inMatchFlags & FE_INMATCH_OPEN) {
        // The running match reads the kept copy.
        presentation(kept, *m);
        // Has to follow the presentation call, because the scene's options are filled from the
        // kept record.
        FE_fillSceneOptions();
        FE_applyVolumes(&kept);
        if (sessionservices.team_setcpulevel) {
            sessionservices.team_setcpulevel(0);
            sessionservices.team_setcpulevel(1);
        }
    }
}

// Writes into the working copy, not the record, so it must run before the commit that would
// otherwise overwrite the record's own three values.
void FE_keepCompetitionSettings(const ModeSettings* r)
{
    if (!r || !field(*r, MSF_KEEP))
        return;
    for (ModeField f : {MSF_DIFFICULTY, MSF_INJURIES, MSF_EXTRA})
        FE_setSettingsField(&working, f, field(*r, f));
}

void FE_storeMatchSettings()
{
    switch (FE_getGameMode()) {
    case GAMEMODE_FRIENDLY:
        FE_commitModeSettings(&records[MODESET_FRIENDLY]);
        break;
    case GAMEMODE_CUSTOMCUP:
        FE_commitModeSettings(&records[MODESET_CUSTOMCUP]);
        break;
    case GAMEMODE_SEASON:
        FE_commitModeSettings(&records[MODESET_SEASON]);
        break;
    case GAMEMODE_OPTIONS:
        // These two go first, while the working copy still holds the player's values; the keep
        // calls below may replace three of them.
        FE_commitModeSettings(&records[MODESET_FRIENDLY]);
        FE_commitModeSettings(&records[MODESET_OPTIONS]);
        FE_keepCompetitionSettings(&records[MODESET_SEASON]);
        FE_commitModeSettings(&records[MODESET_SEASON]);
        FE_keepCompetitionSettings(&records[MODESET_CUSTOMCUP]);
        FE_commitModeSettings(&records[MODESET_CUSTOMCUP]);
        // With its keep flag set, the options record passes the next call's test and gives back
        // the player's three values, replacing any taken from the season or the cup.
        FE_setSettingsField(&records[MODESET_OPTIONS], MSF_KEEP, 1);
        FE_keepCompetitionSettings(&records[MODESET_OPTIONS]);
        break;
    default:
        break;
    }
}

int FE_matchSettingsChanged()
{
    FE_initMatchSettings();
    const ModeSettings& m = *FE_currentModeSettings();
    const ModeSettings& w = working;
    // Only bits set in a mask are compared: 0x3F drops the two spare bits of byte 0, and 0x03
    // leaves out the keep flag, so setting that flag is no change.
    const uint8_t masks[9] = {0x3F, 0xFF, 0xFF, 0x7F, 0x7F, 0x03, 0xFF, 0xFF, 0xFF};
    for (int b = 0; b < 9; b++)
        if ((m.bytes[b] ^ w.bytes[b]) & masks[b])
            return 1;
    return memcmp(m.bytes + 10, w.bytes + 10, 4) != 0;
}

void FE_leaveOptions(uint32_t next)
{
    // The count is left standing here, so changes made before moving between option screens are
    // still asked about at the final exit.
    if ((FE_inMatchFlags & FE_INMATCH_OPEN) || optionscreen(next))
        return;
    if (settingsChangeCount) {
        // Storing comes before the question, so a "no" skips the saving but keeps the changes in
        // the records and the match settings.
        FE_storeMatchSettings();
        const int answer = FE_showStringDialog(STR_SAVE, SAVEFLAGS);
        const uint16_t mode = FE_getGameMode();
        if (answer == 1) {
            if (mode != GAMEMODE_SEASON && mode != GAMEMODE_CUSTOMCUP) {
                if (SaveImage* image = LOADSAVE_getImage())
                    LOADSAVE_commit(image);
            } else {
                LOADSAVE_autoSave();
            }
        }
    }
    settingsChangeCount = 0;
}

void FE_resetMatchSettings()
{
    memset(records, 0, sizeof records);
    memset(&working, 0, sizeof working);
    // Lets the next FE_initMatchSettings fill the zeroed records with defaults again.
    initialised = false;
    conditionsChosen = false;
    settingsChangeCount = 0;
}

// Changes what the next commit makes of the half length: code 1 then means 4 minutes instead of 1.
void FE_chooseConditions()
{
    conditionsChosen = true;
}

int FE_conditionsChosen()
{
    return conditionsChosen ? 1 : 0;
}
