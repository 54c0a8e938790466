// The sound set-up: volumes, the master ramp, options, pause, start-up and
// shutdown, the match's set-up order and the engine's connection.
#include "audfixture.h"

#include "audio/aevsfx.h"
#include "mix/sndfx.h"
#include "mkgamesfx.h"

namespace {

// Checks how option, master level and requested level combine into a volume, and in what order
// sound is started, connected, paused and released. The tests share globals: audsetup holds the
// options and the master ramp, audbanks the bank handles, audparts the replaceable crowd, chant
// and comment calls, and aevhost what the event engine calls. Lambdas put into audparts append to
// partlog, so both the order and the number of calls can be compared as one list. A match runs
// from AUD_init through AUD_matchsetup, then back through AEV_free, AUD_matchfree and
// AUD_shutdown.
TEST(AudVolumes, EachCategoryFollowsItsOptionTheMasterAndTheLevel)
{
    // Each division drops its fraction. Category 2 at option 50 and target 40 gives 50 * 40 / 100
    // = 20, then 20 * 127 / 100 = 25, and level 70 makes that 17. Category 0 follows
    // masterCurrent, 1 and 2 follow masterTarget, and 3 and 4 ignore the master. A category out of
    // range comes back as its own number and leaves the level unscaled. Levels are held to 0..100,
    // and an option of 250 counts no more than 100.
    struct Case {
        int category;
        uint32_t option, current, target;
        int level, volume, scaled;
    } cases[] = {
        {0, 100, 100, 100, 100, 127, 127}, {0, 80, 100, 100, 100, 101, 101}, {0, 100, 40, 100, 50, 50, 25},
        {1, 100, 40, 60, 50, 76, 38},      {2, 50, 100, 40, 70, 25, 17},     {3, 100, 10, 10, 50, 127, 63},
        {4, 60, 0, 0, 30, 76, 22},         {7, 100, 100, 100, 33, 7, 33},    {-1, 100, 100, 100, 12, -1, 12},
        {0, 100, 100, 100, 200, 127, 127}, {0, 100, 100, 100, -5, 127, 0},   {2, 250, 100, 100, 100, 127, 127},
    };
    // This is a plain TEST without the fixture, so the global set-up is put back by hand for the
    // tests that follow.
    AudioSetup saved = audsetup;
    for (const Case& c : cases) {
        audsetup = AudioSetup{};
        // Categories such as 7 and -1 would index outside options, so their option lands in slot
        // 0, where it has no effect on the result.
        int at = c.category >= 0 && c.category < 5 ? c.category : 0;
        audsetup.options[at] = c.option;
        audsetup.masterCurrent = c.current;
        audsetup.masterTarget = c.target;
        EXPECT_EQ(AUD_volume(c.category), c.volume) << c.category << " " << c.option;
        EXPECT_EQ(AUD_scalevolume(c.category, c.level), c.scaled) << c.category << " " << c.level;
    }
    audsetup = saved;
}

using AudRamp = AudTest;

// Going from 100 to 40 in 60 ticks takes 30 steps of 2, one on every second tick, so tick 2 gives
// 98 and tick 60 gives 40. Each step calls crowdmaster once, hence 30 calls. The loop runs on to
// tick 64 to show that nothing moves after the ramp ends.
TEST_F(AudRamp, EffectsStepEveryTwoTicksWhileChantsAndCrowdTakeTheTargetAtOnce)
{
    audsetup.enabled = 1;
    // Static, so the lambda can count in it without a capture; it is set to zero separately
    // because a static initialiser runs only once.
    static int revoiced;
    revoiced = 0;
    audparts.crowdmaster = [] { revoiced++; };
    AUD_fademaster(40, 60);
    EXPECT_EQ(AUD_volume(AUDCAT_CHANTS), 50);
    EXPECT_EQ(AUD_volume(AUDCAT_CROWD), 50);
    EXPECT_EQ(AUD_volume(AUDCAT_EFFECTS), 127);
    std::vector<int> effects;
    for (int t = 1; t <= 64; t++) {
        advanceticks();
        AUD_update();
        effects.push_back(AUD_volume(AUDCAT_EFFECTS));
        EXPECT_EQ(AUD_volume(AUDCAT_CHANTS), 50);
    }
    for (size_t i = 1; i < effects.size(); i++) {
        EXPECT_LE(effects[i], effects[i - 1]);
        if (i % 2 == 0) {
            EXPECT_EQ(effects[i], effects[i - 1]) << "tick " << i + 1;   // odd ticks wait
        }
    }
    EXPECT_EQ(effects[0], 127);
    EXPECT_EQ(effects[1], 98 * 127 / 100);
    EXPECT_EQ(effects[59], 40 * 127 / 100);
    EXPECT_EQ(audsetup.masterCurrent, 40u);
    EXPECT_EQ(audsetup.rampActive, 0u);
    EXPECT_EQ(revoiced, 30);
}

TEST_F(AudRamp, ALongGapEndsAtTheTargetAndZeroTicksTakeOne)
{
    audsetup.enabled = 1;
    AUD_fademaster(15, 100);
    // Unsigned subtraction wraps, so the stored tick lies 16 ahead of now and the elapsed time
    // reads as 0xFFFFFFF0. The ramp must stop exactly at 15 and not run past it.
    audsetup.masterLastTick = getticks() - 0xFFFFFFF0u;   // a very long gap without service
    AUD_update();
    EXPECT_EQ(audsetup.masterCurrent, 15u);
    EXPECT_EQ(audsetup.rampActive, 0u);
    // A ramp of zero ticks still waits for the two-tick step: the first update leaves 15 in place,
    // the second jumps to 100.
    AUD_fademaster(100, 0);
    advanceticks();
    AUD_update();
    EXPECT_EQ(audsetup.masterCurrent, 15u);
    advanceticks();
    AUD_update();
    EXPECT_EQ(audsetup.masterCurrent, 100u);
    EXPECT_EQ(AUD_volume(AUDCAT_EFFECTS), 127);
}

using AudOptions = AudTest;

// Only a changed value in slot 1 or 2 calls a part here, so the repeated 90 and the initial 100
// add nothing to the log. Slots 5 and -1 lie outside the table: setting them is ignored and
// reading such a slot gives 0.
TEST_F(AudOptions, AChangedOptionRunsItsApplyActionOnce)
{
    audsetup.enabled = 1;
    audparts.chantvolume = [] { partlog.push_back("chants"); };
    audparts.crowdvolume = [] { partlog.push_back("crowd"); };
    AUD_setoption(1, 100);   // its present value
    AUD_setoption(1, 90);
    AUD_setoption(1, 90);
    AUD_setoption(2, 70);
    AUD_setoption(3, 20);
    AUD_setoption(4, 50);
    AUD_setoption(0, 80);
    AUD_setoption(5, 10);
    AUD_setoption(-1, 10);
    EXPECT_EQ(partlog, (std::vector<std::string>{"chants", "crowd"}));
    EXPECT_EQ(AUD_getoption(1), 90);
    EXPECT_EQ(AUD_getoption(0), 80);
    EXPECT_EQ(AUD_getoption(5), 0);
    EXPECT_EQ(AUD_getoption(-3), 0);
    EXPECT_EQ(AUD_volume(AUDCAT_EFFECTS), 101);
}

using AudPause = AudTest;

// A request only records the wanted state; AUD_update or AUD_applypause carries it out, and once
// done a further call finds nothing to do. Pausing also fades the chants over 90, while resuming
// calls only the crowd.
TEST_F(AudPause, APauseRequestedTwiceIsCarriedOutOnce)
{
    audsetup.enabled = 1;
    audparts.crowdpause = [] { partlog.push_back("crowd pause"); };
    audparts.crowdresume = [] { partlog.push_back("crowd resume"); };
    audparts.chantfade = [](int t) { partlog.push_back("chant fade " + std::to_string(t)); };
    EXPECT_EQ(AUD_requestpause(0), 0);
    EXPECT_EQ(AUD_requestpause(0), 0);
    AUD_update();
    AUD_update();
    EXPECT_EQ(partlog, (std::vector<std::string>{"crowd pause", "chant fade 90"}));
    partlog.clear();
    EXPECT_EQ(AUD_requestpause(1), 1);
    AUD_applypause();
    AUD_applypause();
    EXPECT_EQ(partlog, (std::vector<std::string>{"crowd resume"}));
    partlog.clear();
    AUD_requestpause(1);   // running already
    AUD_update();
    EXPECT_TRUE(partlog.empty());
}

using AudStart = AudTest;

TEST_F(AudStart, DisableAudioLeavesTheSoundLibraryAloneAndTheMatchSilent)
{
    // A good bank is present, so only the switch can explain why nothing is loaded.
    writebank("game00.bnk", loopbank(97));
    audsoundoff = SOUNDOFF_AUDIO;
    EXPECT_EQ(AUD_init(), 0);
    EXPECT_EQ(sndsys.initialised, 0);
    EXPECT_EQ(sndtestdrv::state.mix, nullptr);
    AUD_setuivolume(100);
    AUD_playuisound(80);
    AUD_matchsetup();
    AUD_update();
    AUD_playsfx(3, 100);
    EXPECT_EQ(audbanks.gameLoaded, 0u);
    EXPECT_EQ(aevhost.playpatch == AUD_playpatch, false);
    AUD_shutdown();
    EXPECT_EQ(sndsys.initialised, 0);
}

TEST_F(AudStart, StartUpBringsTheSoundUpWithTheGameBankAndShutdownTakesItDown)
{
    writebank("game00.bnk", loopbank(97));
    // Values set before start-up show that AUD_init itself writes them: the option goes back to
    // 100 and the effect level to 127.
    audsetup.options[2] = 30;
    SNDFX_masterlevel = 0;
    EXPECT_EQ(AUD_init(), 1);
    EXPECT_EQ(AUD_init(), 1);   // once only
    EXPECT_NE(sndsys.initialised, 0);
    EXPECT_EQ(SNDFX_masterlevel, 127) << "the effect bus is up";
    EXPECT_EQ(audbanks.gameLoaded, 1u);
    EXPECT_GE(audbanks.gameHandle, 0);
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(AUD_getoption(i), 100);
    AUD_shutdown();
    EXPECT_EQ(sndsys.initialised, 0);
    EXPECT_EQ(audbanks.gameLoaded, 0u);
    EXPECT_EQ(audbanks.gameHandle, -1);
    EXPECT_EQ(audbanks.gameImage, nullptr);
}

TEST_F(AudStart, AMissingOrRefusedBankStaysOffAndIsNamed)
{
    struct Case {
        const char* what;
        std::string file;   // empty: none
        uint32_t soundoff;
    } cases[] = {
        {"missing", "", 0},
        {"not a bank", "BNKl but nothing after it", 0},
        {"effects off", "", SOUNDOFF_FX},
    };
    for (const Case& c : cases) {
        std::remove((dir / "data/audio/sfxs/game00.bnk").c_str());
        if (!c.file.empty())
            testutil::writefile(dir / "data/audio/sfxs/game00.bnk", c.file);
        // The bank is valid here, so it stays unloaded because of the switch alone, and then no
        // message names it.
        if (c.soundoff)
            writebank("game00.bnk", loopbank(97));
        audsoundoff = c.soundoff;
        testing::internal::CaptureStdout();
        ASSERT_EQ(AUD_init(), 1) << c.what;
        std::string said = testing::internal::GetCapturedStdout();
        EXPECT_EQ(audbanks.gameLoaded, 0u) << c.what;
        EXPECT_EQ(audbanks.gameHandle, -1) << c.what;
        EXPECT_EQ(said.find("game00.bnk") != std::string::npos, c.soundoff == 0) << c.what << ": " << said;
        AUD_playsfx(3, 100);
        AUD_matchsetup();
        EXPECT_TRUE(playing(0).empty());
        // The full release is needed in every round, since AUD_init does its work only once until
        // AUD_shutdown.
        AEV_free();
        AUD_matchfree();
        AUD_shutdown();
    }
}

using AudMatch = AudTest;

void logged(const char* what)
{
    partlog.push_back(what);
}

// The init lambdas log and then return 1 through the comma operator, which reports the part as up.
// crowdevent and chantstart do nothing; they are there so that the engine's slots can be compared
// with them.
void recordparts()
{
    audparts.crowdinit = [] { return logged("crowd init"), 1; };
    audparts.chantinit = [] { return logged("chant init"), 1; };
    audparts.prematch = [] { logged("pre-match"); };
    audparts.crowdreset = [] { logged("crowd reset"); };
    audparts.commentreset = [] { logged("comment reset"); };
    audparts.crowdfree = [] { logged("crowd free"); };
    audparts.chantfree = [] { logged("chant free"); };
    audparts.crowdevent = [](int, int) {};
    audparts.chantstart = [](int, int, int, int, int) {};
}

TEST_F(AudMatch, SetUpAndReleaseRunInTheirOrder)
{
    writebank("game00.bnk", loopbank(97));
    writebank("plrs00.bnk", loopbank(17));
    recordparts();
    ASSERT_EQ(AUD_init(), 1);
    // Leaves a ramp half done, to show that the match set-up cancels it and puts the master back
    // to 100.
    AUD_fademaster(50, 10);
    AUD_matchsetup();
    EXPECT_EQ(partlog, (std::vector<std::string>{"crowd init", "chant init", "comment reset", "crowd reset",
                                                 "pre-match"}));
    EXPECT_EQ(audsetup.masterCurrent, 100u);
    EXPECT_EQ(audsetup.rampActive, 0u);
    EXPECT_EQ(audbanks.playerLoaded, 1u);
    // The engine has the parts that came up: effects, crowd and chants,
    // but no speech.
    EXPECT_TRUE(aevhost.playsample == AUD_playsfx);
    EXPECT_TRUE(aevhost.playpatch == AUD_playpatch);
    EXPECT_TRUE(aevhost.crowdevent == audparts.crowdevent);
    EXPECT_TRUE(aevhost.chantstart == audparts.chantstart);
    EXPECT_EQ(aevhost.eventsamples(3), 0);
    EXPECT_EQ(aev.sfxTable != nullptr, true);
    partlog.clear();
    AEV_free();
    AUD_matchfree();
    EXPECT_EQ(partlog, (std::vector<std::string>{"crowd free", "chant free"}));
    EXPECT_EQ(audbanks.playerLoaded, 0u);
    EXPECT_EQ(audbanks.playerHandle, -1);
    // The game bank belongs to start-up and not to the match, so it outlives AUD_matchfree, unlike
    // the player bank.
    EXPECT_EQ(audbanks.gameLoaded, 1u);
}

TEST_F(AudMatch, ATrainingMatchSetsUpOnlyCrowdEffectsAndTheEngine)
{
    writebank("game00.bnk", loopbank(97));
    recordparts();
    matchsettings.matchtype = MATCHTYPE_TRAINING;
    ASSERT_EQ(AUD_init(), 1);
    AUD_matchsetup();
    EXPECT_EQ(partlog, (std::vector<std::string>{"crowd init", "comment reset", "crowd reset"}));
    // Training drops the crowd event slot even though the crowd is up.
    EXPECT_FALSE(aevhost.crowdevent == audparts.crowdevent);
    EXPECT_TRUE(aevhost.playsample == AUD_playsfx);
}

TEST_F(AudMatch, TheEngineReadsItsParameterFileFromTheCommonDataFolder)
{
    Bytes params = mkgamesfx_params();
    ASSERT_EQ(params.size(), sizeof(AudioEventParams));
    EXPECT_EQ(memcmp(params.data(), &AEV_builtinparams(), params.size()), 0);
    // One byte now differs from the built-in parameters, so finding 77 in aevparams proves that
    // the file was read.
    params[472] = 77;   // the effect sample scale
    testutil::writefile(dir / "data/cmn/audsfx.w", std::string(params.begin(), params.end()));
    char buffer[600];
    EXPECT_EQ(AUD_enginefile("audsfx.w", buffer, 474), 474);
    EXPECT_EQ(AUD_enginefile("none.w", buffer, 474), 0);
    ASSERT_EQ(AUD_init(), 1);
    AUD_matchsetup();
    EXPECT_EQ(aevparams.sampleScale, 77);
    void* block = nullptr;
    EXPECT_EQ(AUD_enginereserve("a block", &block, 64), 1);
    EXPECT_NE(block, nullptr);
    EXPECT_EQ(AUD_enginefree(block), 0);
    EXPECT_EQ(AUD_enginefree(nullptr), 0);
    EXPECT_EQ(AUD_engineinfo(), nullptr);
}

} // namespace
