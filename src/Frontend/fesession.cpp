// The front end's session state.
#include "Frontend/fesession.h"

#include <cstring>

#include "Frontend/femain.h"
#include "Frontend/fenav.h"
#include "Frontend/fescreen.h"
#include "Frontend/fesettings.h"
#include "Frontend/feshape.h"
#include "Frontend/festate.h"
#include "database/fedb.h"
#include "system/matchset.h"
#include "system/scenesvc.h"
#include "system/shellsvc.h"

// Keeps the session's selections, practice values and game-option records, and passes option
// values on to the match, scene and sound settings. The options exist as three live records and
// three kept ones, and FE_copySettings copies the whole set one way or the other. The scene
// options and the camera setting come from kept record 2, so a change in live record 2 shows there
// only after a copy with direction 0.
FeSelection feselection;
FePractice fepractice;
uint16_t FE_firstRunMarker;

namespace {

GameOptionRecord live[3], kept[3];
FeVolumeFn volumecallback;
// A byte the option screens use, cleared with each record's defaults.
uint8_t optionscreenbyte;

void setvolumes(GameOptionRecord& r, int volume)
{
    // All four volumes share one value, stored as a byte, so it must lie within 0..255.
    r.musicVolume = r.commentaryVolume = r.effectsVolume = r.interfaceVolume = (uint8_t)volume;
}

} // namespace

// ---- Selection ----

void FE_resetSelection()
{
    feselection = FeSelection{};
    // Set after the whole structure is cleared, as are the fields below; the other order would
    // lose them.
    feselection.entryState = (int32_t)FE_firstEntryState();
    FE_badges.team[0] = 0;
    FE_badges.team[1] = -1;
    feselection.backObject = FE_makeId("BKMN");
    FE_clearChangeInProgress();
}

void FE_clearSelection()
{
    feselection = FeSelection{};
}

void FE_setMenuVariant(uint8_t variant)
{
    feselection.menuVariant = variant;
}

uint8_t FE_getMenuVariant()
{
    return feselection.menuVariant;
}

// ---- Game-option records ----

GameOptionRecord* FE_gameOptions(int which)
{
    return which >= 0 && which < 3 ? &live[which] : nullptr;
}

GameOptionRecord* FE_keptGameOptions(int which)
{
    return which >= 0 && which < 3 ? &kept[which] : nullptr;
}

void FE_initGameOptions(GameOptionRecord* r)
{
    // Four bytes are copied without a terminator, so the markers are not C strings.
    memcpy(r->marker, "VOLP", 4);
    memcpy(r->marker2, "VOLP", 4);
    r->valid = 1;
    memset(r->options10, 1, sizeof r->options10);
    r->strictness = 3;
    r->option15 = 50;
    r->option16 = 0;
    r->option17 = 1;
    r->option18 = 0;
    r->switchS3 = 1;
    memset(r->options20, 1, sizeof r->options20);
    r->option23 = 10;
    r->musicOn = r->commentaryOn = r->effectsOn = r->interfaceOn = 1;
    setvolumes(*r, 80);
    r->option35 = 1;
    // Without a current database slot the language stays 0; with one it is 3 for German and 1 for
    // anything else.
    r->language = FEDB_currentSlot() < 0 ? 0 : FE_language == FE_LANGUAGE_GERMAN ? 3 : 1;
    r->replays = 0;
    r->option38 = 0;
    r->scoreDisplay = 0;
    r->clockDisplay = 0;
    r->goalEffect = 1;
    r->option42 = r->option43 = 0;
    r->option44 = 1;
    r->option45 = 0;
    r->camera = 0;
    r->extraChoice = 0;
    r->option48 = 1;
    r->option50 = 0;
    optionscreenbyte = 0;
}

void FE_firstRunOptions(int german)
{
    // The defaults come first and are then overridden: in record 2 strictness goes from 3 to 1 and
    // the volumes from 80 to 70. Record 0 is not touched.
    FE_initGameOptions(&live[1]);
    FE_initGameOptions(&live[2]);
    const uint8_t language = german ? 3 : 1;
    live[1].language = live[2].language = language;
    GameOptionRecord& t = live[2];
    t.strictness = 1;
    t.switchS3 = 1;
    setvolumes(t, 70);
    // FE_initGameOptions does not set the stadium, so it is given a value here.
    t.stadium = 0;
    t.replays = 1;
    t.scoreDisplay = 1;
    t.clockDisplay = 1;
    t.goalEffect = 1;
    t.option42 = 0;
    t.camera = 5;
    t.extraChoice = 1;

    MatchSettings& m = matchsettings;
    m.matchtype = 0;
    m.gamespeed = 0;
    m.weather = 0;
    m.dayornight = 1;
    m.halflength = 4;
    m.subsallowed = 3;
    m.difficulty = 2;
    m.drawrule = 0;
    m.weathereffects = 1;
    m.ruleword = 1;
    m.sprintenergy = 1;
    m.exchangeword = 0;
    // Together the two masks fix bits 0 to 11, setting 0xE2F and clearing 0x1D0; bits from 12 up
    // keep their values.
    m.optionbits |= 0xFu | 1u << 5 | 1u << 9 | 1u << 10 | 1u << 11;
    m.optionbits &= ~(1u << 4 | 1u << 6 | 1u << 7 | 1u << 8);

    fepractice = FePractice{0, 5, 5};
}

void FE_copySettings(int direction)
{
    if (direction == 0) {
        MatchSettings& m = matchsettings;
        // Bit 0 becomes a copy of bit 3: 0x8 turns into 0x9, and 0x1 into 0x0.
        m.optionbits = (m.optionbits & ~1u) | ((m.optionbits >> 3) & 1u);
        memcpy(kept, live, sizeof kept);
        m.stadiumindex = live[2].stadium;
        // 0 becomes 2 and anything else becomes 0, so the result depends on how often the copy
        // runs: 1 gives 0, and a second copy gives 2.
        m.dayornight = m.dayornight == 0 ? 2 : 0;
        // Needs the copy above to be done, since it reads the kept records.
        FE_fillSceneOptions();
    } else if (direction == 1) {
        // Only the option records come back; the match settings changed by direction 0 stay as
        // they are. Other directions do nothing.
        memcpy(live, kept, sizeof live);
    }
}

void FE_fillSceneOptions()
{
    const GameOptionRecord& k = kept[2];
    SceneOptions& s = sceneoptions;
    s.clock = k.clockDisplay;
    s.score = k.scoreDisplay;
    s.markers = k.goalEffect;
    s.markers2 = k.switchS3;
    // The camera number packs a row above a two-bit column: camera 5 is row 1, column 1.
    s.cameraRow = (uint8_t)(k.camera >> 2);
    s.cameraColumn = (uint8_t)(k.camera & 3);
    s.volume = k.interfaceVolume;
}

int FE_cameraSetting()
{
    return kept[2].camera;
}

// ---- Volumes ----

void FE_setVolumeCallback(FeVolumeFn callback)
{
    volumecallback = callback;
}

void FE_applyVolumes(const GameOptionRecord* r)
{
    if (!r)
        return;
    if (volumecallback) {
        // The channel numbers are those FE_setVolume switches on: 0 interface, 1 music, 2
        // commentary, 3 effects.
        volumecallback(0, r->interfaceVolume);
        volumecallback(1, r->musicVolume);
        volumecallback(2, r->commentaryVolume);
        volumecallback(3, r->effectsVolume);
    }
    // Sent even when no callback is set.
    FE_setSoundOption(4, r->interfaceVolume);
}

void FE_setVolume(int which, int volume)
{
    ShellServices& s = shellservices;
    switch (which) {
    // Each audio service may be absent, and the volume is then dropped silently. Effects go to
    // three options, 0 to 2, while music and commentary use one each.
    case 0:
        if (s.AUD_setuivolume)
            s.AUD_setuivolume(volume);
        break;
    case 1:
        if (s.AUD_setoption)
            s.AUD_setoption(4, volume);
        break;
    case 2:
        if (s.AUD_setoption)
            s.AUD_setoption(3, volume);
        break;
    case 3:
        if (s.AUD_setoption)
            for (int option = 0; option <= 2; option++)
                s.AUD_setoption(option, volume);
        break;
    default:
        break;
    }
}

// ---- First run ----

void FE_firstRunDefaults()
{
    FE_setSettingsField(FE_modeSettings(MODESET_SEASON), MSF_KEEP, 0);
    FE_setSettingsField(FE_modeSettings(MODESET_CUSTOMCUP), MSF_KEEP, 0);
    // The marker makes this block run once; later calls leave these three values alone until
    // FE_resetSession clears the marker.
    if (FE_firstRunMarker != FE_FIRSTRUNMARKER) {
        live[1].option50 = 0;
        matchsettings.dayornight = 1;
        live[1].option48 = 2;
        FE_firstRunMarker = FE_FIRSTRUNMARKER;
    }
    FE_setFlagOff();
    // The yes/no rule word (the match start clamps it to 0..1) and the
    // strictness choice the options exchange carries.
    matchsettings.ruleword = 3;
    live[2].strictness = 3;
    FE_initMatchSettings();
    FE_applyMatchSettings();
    FE_storeMatchSettings();
}

void FE_resetSession()
{
    // The records become all zero, not the defaults, so 'valid' is 0 until FE_initGameOptions
    // fills them again.
    memset(live, 0, sizeof live);
    memset(kept, 0, sizeof kept);
    feselection = FeSelection{};
    fepractice = FePractice{};
    FE_firstRunMarker = 0;
    volumecallback = nullptr;
}
