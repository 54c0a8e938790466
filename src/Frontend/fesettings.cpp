// Per-game-mode match settings.
#include "Frontend/fesettings.h"

#include <cstring>
#include <initializer_list>

#include "Frontend/festate.h"
#include "system/matchset.h"

namespace {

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

ModeSettings records[4];
ModeSettings working;
bool initialised;

int bit(uint32_t word, int n)
{
    return (word >> n) & 1;
}

} // namespace

int FE_settingsField(const ModeSettings* r, ModeField field)
{
    if (field < 0 || field >= MSF_FIELDS)
        return 0;
    const Field& f = FIELDS[field];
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
    uint8_t mask = (uint8_t)(((1 << f.count) - 1) << f.first);
    r->bytes[f.byte] = (uint8_t)((r->bytes[f.byte] & ~mask) | ((value << f.first) & mask));
}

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

void FE_storeMatchSettings()
{
}

void FE_resetMatchSettings()
{
    memset(records, 0, sizeof records);
    memset(&working, 0, sizeof working);
    initialised = false;
}
