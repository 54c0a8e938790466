// The session state: the game-option records, keeping and restoring them,
// what keeping hands the match and the scene, the volumes and the
// selection record.
#include <cstring>

#include "Frontend/feshape.h"
#include "fetest.h"
#include "system/matchset.h"
#include "system/scenesvc.h"
#include "system/shellsvc.h"

using namespace fetest;

namespace {

struct Session : FrontEnd {};

TEST_F(Session, ARecordsDefaultsBeginWithTheMarkerTwice)
{
    GameOptionRecord r;
    // Filled with 0xEE beforehand so that a field the initialiser skips stays recognisable; that
    // is how the stadium check below can tell "not set" from "set to zero".
    memset(&r, 0xEE, sizeof r);
    FE_initGameOptions(&r);
    EXPECT_EQ(std::string(r.marker, 8), "VOLPVOLP");
    EXPECT_EQ(r.valid, 1);
    EXPECT_EQ(r.strictness, 3);
    EXPECT_EQ(r.option15, 50);
    EXPECT_EQ(r.option23, 10);
    for (uint8_t v : {r.musicVolume, r.commentaryVolume, r.effectsVolume, r.interfaceVolume})
        EXPECT_EQ(v, 80);
    EXPECT_EQ((uint8_t)r.stadium, 0xEE) << "the stadium is not set";
    EXPECT_EQ(r.option48, 1);
    EXPECT_EQ(r.option50, 0);
}

TEST_F(Session, KeepingTurnsTheDayIntoTheMatchsOwnValuesAndFillsTheScene)
{
    FE_firstRunOptions(0);
    // A reference into the live record, so the writes below are what FE_copySettings(0) picks up
    // and keeps.
    GameOptionRecord& third = *FE_gameOptions(2);
    EXPECT_EQ(third.camera, 5);
    EXPECT_EQ(third.musicVolume, 70);
    third.stadium = -1;
    third.clockDisplay = 0;
    third.camera = 9;
    third.interfaceVolume = 40;
    matchsettings.optionbits = 1u << 3;
    struct Case {
        int32_t day, match;
    } cases[] = {{1, 0}, {0, 2}, {2, 0}};
    // The day is set again on each pass because keeping overwrites it in place: 1 turns into 0,
    // and a second call on that 0 would make it 2.
    for (const Case& c : cases) {
        matchsettings.dayornight = c.day;
        FE_copySettings(0);
        EXPECT_EQ(matchsettings.dayornight, c.match) << c.day;
    }
    EXPECT_EQ(matchsettings.stadiumindex, -1) << "sign-extended";
    EXPECT_EQ(matchsettings.optionbits & 1u, 1u) << "bit 0 takes bit 3";
    EXPECT_EQ(sceneoptions.clock, 0);
    EXPECT_EQ(sceneoptions.score, 1);
    // Camera 9 is split into row 2 and column 1, which fits four columns to a row: 2 * 4 + 1.
    EXPECT_EQ(sceneoptions.cameraRow, 2);
    EXPECT_EQ(sceneoptions.cameraColumn, 1);
    EXPECT_EQ(sceneoptions.volume, 40);
    EXPECT_EQ(FE_cameraSetting(), 9);
    // The kept copies come back over changed live records.
    third.camera = 0;
    FE_copySettings(1);
    EXPECT_EQ(FE_gameOptions(2)->camera, 9);
    // The scene options are global and the keeping above changed them, so they are filled again by
    // hand before the test ends.
    sceneoptions = SceneOptions{1, 1, 1, 1, 1, 1, 70};
}

// At namespace scope so that the lambdas below can reach it without a capture.
std::vector<std::pair<int, int>> options;

TEST_F(Session, VolumesReachTheAudioThroughTheCallback)
{
    ShellServices saved = shellservices;
    options.clear();
    shellservices.AUD_setoption = [](int i, int v) { options.push_back({i, v}); };
    // The interface volume comes through a service of its own that passes no index; -1 marks it,
    // so one list shows the order across both services.
    shellservices.AUD_setuivolume = [](int v) { options.push_back({-1, v}); };
    FE_setVolumeCallback(FE_setVolume);
    GameOptionRecord r{};
    r.interfaceVolume = 10;
    r.musicVolume = 20;
    r.commentaryVolume = 30;
    r.effectsVolume = 40;
    FE_applyVolumes(&r);
    // The effects volume goes out three times, to audio options 0, 1 and 2; commentary goes to 3
    // and music to 4.
    EXPECT_EQ(options, (std::vector<std::pair<int, int>>{{-1, 10}, {4, 20}, {3, 30}, {0, 40}, {1, 40}, {2, 40}}));
    // This index follows another numbering than the audio's: 4 reads back the interface volume 10,
    // while audio option 4 was just given the music's 20.
    EXPECT_EQ(FE_getSoundOption(4), 10);
    shellservices = saved;
}

TEST_F(Session, TheSelectionAfterAReset)
{
    feselection.home = 9;
    FE_setMenuVariant(3);
    FE_resetSelection();
    EXPECT_EQ(feselection.home, 0);
    EXPECT_EQ(FE_getMenuVariant(), 0);
    EXPECT_EQ(feselection.backObject, id("BKMN"));
}

// A run before left both badge backdrops on its teams: a reset gives the
// league's badge on the first and none on the second, as the badges draw.
TEST_F(Session, AResetPutsTheBadgesBackToTheLeaguesAndNone)
{
    FE_badges.team[0] = 7;
    FE_badges.team[1] = 12;
    FE_resetSelection();
    FeObject home{}, away{};
    home.flags = away.flags = FEOBJ_HIDDEN;
    // The refresh is given no team numbers; it takes them from FE_badges, which the reset has just
    // rewritten.
    FE_refreshTeamBadgeObjects(&home, &away);
    EXPECT_FALSE(home.flags & FEOBJ_HIDDEN);
    EXPECT_EQ(home.f.shapeFile, id("BBLG"));
    EXPECT_TRUE(away.flags & FEOBJ_HIDDEN);
}

} // namespace
