// The crowd as the game plays it: the beds (traffic for training), the
// crowd samples from the two archives, what a missing or bad file leaves
// off, the level sent to the crowd engine, reaping, pause and release.
#include "audfixture.h"
#include "audio/audcrowd.h"
#include "crowdfiles.h"
#include "mix/sndcrowd.h"
#include "mix/sndseq.h"

namespace {

using namespace crowdfiles;

class CrowdHostTest : public AudTest {
protected:
    void SetUp() override
    {
        AudTest::SetUp();
        ASSERT_EQ(AUD_init(), 1);
        audcrowd = CrowdHost{};
    }
    void TearDown() override
    {
        AUD_crowdfree();
        AudTest::TearDown();
    }
    void put(const std::string& name, const std::string& bytes)
    {
        testutil::writefile(dir / ("data/audio/crwd/" + name), bytes);
    }
    // Beds, samples and archives: group 0 of two variants, group 1 empty.
    void writeall()
    {
        put("crowd.bnk", str(bank(2, true)));
        put("crowd.crd", str(crowdfile()));
        put("traff.bnk", str(bank(2, true)));
        put("traff.crd", str(crowdfile()));
        put("cmidi.bnk", str(bank(3, false)));
        put("crwd.big", archive({archive({str(sequence(0, 30)), str(sequence(1, 30))}), archive({})}));
        put("como.big", archive({str(sequence(2, 30))}));
    }
    static int playingcount() { return qlength(&audcrowd.playing); }
};

TEST_F(CrowdHostTest, TrainingPlaysTheTrafficBedAtOnceAtFullVolumeWithoutSamples)
{
    writeall();
    put("crowd.crd", "not a crowd file");   // training never reads it
    matchsettings.matchtype = MATCHTYPE_TRAINING;
    ASSERT_EQ(AUD_crowdinit(), 1);
    EXPECT_EQ(audcrowd.running, 1u);
    EXPECT_EQ(audcrowd.samplesLoaded, 0u);
    EXPECT_EQ(sndcrowd.state.load(), SNDCROWD_RUNNING);
    EXPECT_EQ(sndcrowd.volcurrent.load() >> 16, 127);
    AUD_crowdevent(0, 100);
    AUD_crowdrandomsample(100);
    EXPECT_EQ(audcrowd.elements, nullptr);
}

TEST_F(CrowdHostTest, MissingOrBadBedFilesLeaveTheCrowdOff)
{
    for (const char* spoil : {"crowd.bnk", "crowd.crd"}) {
        for (bool missing : {true, false}) {
            writeall();
            if (missing)
                std::filesystem::remove(dir / ("data/audio/crwd/" + std::string(spoil)));
            else
                put(spoil, "garbage, not what it should be");
            EXPECT_EQ(AUD_crowdinit(), 0) << spoil << missing;
            EXPECT_EQ(audcrowd.setUp, 0u);
            EXPECT_EQ(sndcrowd.state.load(), SNDCROWD_OFF);
            AUD_crowdstart(50);
            EXPECT_EQ(audcrowd.running, 0u);
        }
    }
}

TEST_F(CrowdHostTest, AMissingOrBadSampleFileLeavesTheSamplesOffWhileTheBedsPlay)
{
    struct Case {
        const char* file;
        std::string bytes;   // empty: missing
    } cases[] = {
        {"cmidi.bnk", ""},
        {"crwd.big", ""},
        {"como.big", ""},
        {"crwd.big", "BIGF and no more"},
        {"como.big", archive({"x"}).substr(0, 27)},   // its entry's data lies beyond the end
    };
    for (const Case& c : cases) {
        writeall();
        if (c.bytes.empty())
            std::filesystem::remove(dir / ("data/audio/crwd/" + std::string(c.file)));
        else
            put(c.file, c.bytes);
        ASSERT_EQ(AUD_crowdinit(), 1) << c.file;
        EXPECT_EQ(audcrowd.samplesLoaded, 0u) << c.file << " " << c.bytes.size();
        AUD_crowdstart(55);
        EXPECT_EQ(sndcrowd.state.load(), SNDCROWD_RUNNING);
        AUD_crowdevent(0, 100);
        AUD_crowdrandomsample(100);
        AUD_crowdfree();
    }
}

TEST_F(CrowdHostTest, AnEventPlaysAVariantOfItsGroupAndNothingForAMissingOrEmptyGroup)
{
    writeall();
    ASSERT_EQ(AUD_crowdinit(), 1);
    ASSERT_EQ(audcrowd.samplesLoaded, 1u);
    EXPECT_EQ(audcrowd.count, 2u) << "an element for each entry of the reaction archive";
    AUD_crowdevent(0, 100);
    EXPECT_EQ(playingcount(), 0) << "nothing before the crowd starts";
    AUD_crowdstart(55);
    AUD_crowdevent(1, 100);    // an empty group
    AUD_crowdevent(7, 100);    // no such group
    AUD_crowdevent(-1, 100);
    EXPECT_EQ(playingcount(), 0);
    EXPECT_EQ(sndcrowd.event, 0) << "no crowd event fired for them";
    AUD_crowdevent(0, 100);
    ASSERT_EQ(playingcount(), 1);
    auto* e = reinterpret_cast<CrowdSample*>(audcrowd.playing.head);
    EXPECT_EQ(SNDseqstatus(e->play), SNDSEQ_FADING) << "ramping up to its volume";
    EXPECT_EQ(e->level, 100u);
    // The pool holds two: a third sample is dropped.
    AUD_crowdrandomsample(100);
    AUD_crowdevent(0, 100);
    EXPECT_EQ(playingcount(), 2);
    // Finished samples go back to the pool.
    for (int i = 0; i < 60; ++i) {
        advanceticks();
        sndtestdrv::run(1);
    }
    AUD_crowdsamplereap();
    EXPECT_EQ(playingcount(), 0);
    EXPECT_EQ(qlength(&audcrowd.free), 2);
}

// A note the sound library cannot play (key or velocity past 127) would stop
// the whole library: such a sample stays silent and the good one still plays.
TEST_F(CrowdHostTest, ASampleWithANoteBeyond127StaysSilent)
{
    for (auto [key, velocity] : {std::pair{190, 110}, std::pair{60, 128}}) {
        SndTimeline t;
        t.at(0, 0xC0, 0);
        t.note(0, 0, key, velocity, 30);
        std::string bad = str(t.build(32));
        writeall();
        put("crwd.big", archive({archive({bad}), archive({str(sequence(1, 30))})}));
        ASSERT_EQ(AUD_crowdinit(), 1);
        AUD_crowdstart(55);
        AUD_crowdevent(0, 100);
        EXPECT_EQ(playingcount(), 0) << "key " << key << " velocity " << velocity;
        AUD_crowdevent(1, 100);
        EXPECT_EQ(playingcount(), 1);
        sndtestdrv::run(4);
        AUD_crowdfree();
    }
}

TEST_F(CrowdHostTest, TheLevelReachesTheCrowdEngineScaledWhileTheCrowdIsHeard)
{
    writeall();
    ASSERT_EQ(AUD_crowdinit(), 1);
    AUD_crowdlevel(50);
    EXPECT_EQ(sndcrowd.requested.load(), 0) << "not before the start";
    AUD_crowdstart(55);
    AUD_crowdlevel(50);
    EXPECT_EQ(sndcrowd.requested.load(), 255);
    AUD_crowdlevel(100);
    EXPECT_EQ(sndcrowd.requested.load(), 511);
    audsetup.options[AUDCAT_CROWD] = 0;
    AUD_crowdlevel(10);
    EXPECT_EQ(sndcrowd.requested.load(), 511);
}

TEST_F(CrowdHostTest, PauseAndResumeTakeTheBedsAndTheSamples)
{
    writeall();
    ASSERT_EQ(AUD_crowdinit(), 1);
    AUD_crowdstart(55);
    AUD_crowdevent(0, 100);
    auto* e = reinterpret_cast<CrowdSample*>(audcrowd.playing.head);
    ASSERT_NE(e, nullptr);
    AUD_crowdpause();
    EXPECT_EQ(SNDseqstatus(e->play), SNDSEQ_PAUSED);
    EXPECT_NE(sndcrowd.state.load(), SNDCROWD_RUNNING);
    AUD_crowdresume();
    EXPECT_NE(SNDseqstatus(e->play), SNDSEQ_PAUSED);
    int32_t play = e->play;
    AUD_crowdfree();
    EXPECT_EQ(sndcrowd.state.load(), SNDCROWD_OFF);
    EXPECT_LT(SNDseqstatus(play), 1) << "the sample stopped and its sequence removed";
    EXPECT_EQ(audcrowd.setUp, 0u);
}

// The three re-voicing calls: the crowd option (its apply action), each step
// of the master ramp, and the speech player's duck and restore.
TEST_F(CrowdHostTest, VolumesFollowTheCrowdOptionTheMasterRampAndTheDuck)
{
    writeall();
    ASSERT_EQ(AUD_crowdinit(), 1);
    AUD_crowdstart(80);
    AUD_crowdevent(0, 50);
    AUD_crowdrandomsample(100);
    ASSERT_EQ(playingcount(), 2);
    auto* first = reinterpret_cast<CrowdSample*>(audcrowd.playing.head);
    auto* second = reinterpret_cast<CrowdSample*>(audcrowd.playing.tail);
    for (int i = 0; i < 20 && SNDseqstatus(first->play) != SNDSEQ_PLAYING; ++i) {
        advanceticks();
        sndtestdrv::run(1);
    }
    ASSERT_EQ(SNDseqstatus(first->play), SNDSEQ_PLAYING);
    auto target = [](const CrowdSample* e) { return SNDSEQ_slot(e->play & 31)->voltarget >> 16; };
    auto engine = [] { return sndcrowd.volcurrent.load() >> 16; };

    // The option: the beds at the start level, playing samples at their own.
    audsetup.options[AUDCAT_CROWD] = 50;
    AUD_crowdvolume();
    EXPECT_EQ(engine(), AUD_scalevolume(AUDCAT_CROWD, 80));
    EXPECT_EQ(engine(), 50);
    EXPECT_EQ(target(first), AUD_scalevolume(AUDCAT_CROWD, 50));
    EXPECT_EQ(target(first), 31);

    // A master step: the beds follow the effects' scaling of the moving master.
    audsetup.masterCurrent = 60;
    AUD_crowdrevoice();
    EXPECT_EQ(engine(), AUD_scalevolume(AUDCAT_EFFECTS, 80));
    EXPECT_EQ(engine(), 60);
    EXPECT_EQ(target(first), 31) << "the samples wait for the duck";

    // The duck: every sample in the playing queue ramps over the given time.
    audsetup.masterTarget = 60;
    AUD_crowdretarget(20);
    EXPECT_EQ(target(first), AUD_scalevolume(AUDCAT_CROWD, 50));
    EXPECT_EQ(target(first), 19);
    EXPECT_EQ(target(second), AUD_scalevolume(AUDCAT_CROWD, 100));
    EXPECT_EQ(first->applied, 50u);
}

} // namespace
