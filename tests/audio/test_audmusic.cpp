// Music: the track list, the shuffle, the two alternating requests, fades
// and the pause that brings music in.
#include "audfixture.h"
#include "audio/audmusic.h"
#include "mix/sndstrm.h"
#include "system/bind/bindsvc.h"
#include "system/sessionsvc.h"
#include "win/file.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// A short track: a tone of its own, 16-bit mono at 11025 Hz.
Bytes track(int which, double seconds)
{
    // The sample count is cut to a whole number: 0.3 s at 11025 Hz gives 3307 samples, not 3307.5.
    std::vector<int16_t> pcm(size_t(seconds * 11025));
    // A square wave whose sign flips every 10 + which samples. With which at 0 a full cycle takes
    // 20 samples, a tone of about 551 Hz.
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = int16_t((i / size_t(10 + which)) % 2 ? 3000 : -3000);
    SndStreamFormat f;
    f.rate = 11025;
    f.total = int64_t(pcm.size());
    return sndbuild_stream(f, {pcm}, 1102);
}

class MusicTest : public AudTest {
protected:
    void SetUp() override
    {
        AudTest::SetUp();
        FILE_init(0, 0, 0);   // the stream reads its tracks on the file system's thread
    }
    // The file system is restored last, after the music is freed, because the stream reads its
    // tracks on that system's thread.
    void TearDown() override
    {
        AudTest::TearDown();
        AUD_musicfree();
        FILE_restore();
    }
    // Tracks have to be on disk before AUD_init, which is where the track list is made: the tests
    // read audmusic.count straight after it.
    void write(const std::string& name, double seconds = 0.3, int which = 0)
    {
        Bytes b = track(which, seconds);
        testutil::writefile(dir / ("data/audio/musc/" + name), std::string(b.begin(), b.end()));
    }
    // One library tick of play. The short real sleep lets the file thread deliver what the stream
    // asked for, since library time itself moves only through advanceticks. The service runs
    // before the tick, so it sees the time as it was when the step began.
    void step()
    {
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        AUD_update();
        advanceticks();
        sndtestdrv::run(1);
    }
    // Returns a std::string so that lists of names compare by their text and not by pointer.
    static std::string trackname(int i) { return audmusic.tracks[i].name; }
};

TEST_F(MusicTest, TwelveFilesGiveTheFirstTenTracksInNameOrder)
{
    // The names are out of order and of mixed case on purpose. Of the twelve short ones, k.asf and
    // L.asf fall beyond the tenth place. The long name would sort second, right after a.ASF, so
    // its absence from the expected list means it was passed over, not cut off by the limit of
    // ten.
    const char* names[] = {"k.asf", "B.asf", "a.ASF", "j.asf", "c.asf", "L.asf", "d.asf",
                           "e.asf", "f.asf", "G.asf", "h.asf", "i.asf", "averyverylongname.asf"};
    for (const char* n : names)
        write(n);
    write("notes.txt");
    ASSERT_EQ(AUD_init(), 1);
    ASSERT_EQ(audmusic.ready, 1u);
    ASSERT_EQ(audmusic.count, 10);
    std::vector<std::string> got;
    for (int i = 0; i < audmusic.count; ++i)
        got.push_back(trackname(i));
    // The order ignores case. By plain byte values B.asf and G.asf would come before a.ASF.
    EXPECT_EQ(got, (std::vector<std::string>{"a.ASF", "B.asf", "c.asf", "d.asf", "e.asf", "f.asf", "G.asf", "h.asf",
                                             "i.asf", "j.asf"}));
}

TEST_F(MusicTest, NoTracksLeaveMusicOffAndEveryCallReturns)
{
    ASSERT_EQ(AUD_init(), 1);
    EXPECT_EQ(audmusic.ready, 0u);
    EXPECT_EQ(audmusic.stream, -1);
    // With no stream to play on, the play request must not leave the state at playing: after all
    // these calls the fade still reads MUSIC_STOPPED.
    AUD_musicplay(0, 100, nullptr);
    AUD_musicfadeout(100);
    AUD_musicservice();
    AUD_setoption(AUDCAT_MUSIC, 40);
    EXPECT_EQ(audmusic.fade, uint32_t(MUSIC_STOPPED));
}

TEST_F(MusicTest, TheShuffleDealsEveryTrackOnceBeforeAnyRepeats)
{
    for (int i = 0; i < 4; ++i)
        write("t" + std::to_string(i) + ".asf");
    ASSERT_EQ(AUD_init(), 1);
    std::vector<std::string> first;
    AUD_musicplay(0, 100, nullptr);
    // Each round notes the track now wanted, then has the service pick the next one. Four rounds
    // note four names; the track picked in the last round is not looked at.
    for (int i = 0; i < 4; ++i) {
        first.push_back(audmusic.wanted);
        audmusic.wanted[0] = 0;   // as a play without a name leaves it
        AUD_musicservice();       // the second request: the next of the order
        if (audmusic.request[1] >= 0)
            SNDSTRM_stop(audmusic.stream);
        // An empty second slot makes the next service fill it again, so the order moves on by one
        // track a round without waiting for any to play out.
        audmusic.request[1] = -1;
    }
    // The shuffled order itself is free. Sorting leaves only the question whether each name came
    // exactly once, as a repeat would push another name out.
    std::sort(first.begin(), first.end());
    EXPECT_EQ(first, (std::vector<std::string>{"t0.asf", "t1.asf", "t2.asf", "t3.asf"}));
}

TEST_F(MusicTest, OneTrackRepeatsForever)
{
    write("only.asf", 0.2);
    ASSERT_EQ(AUD_init(), 1);
    AUD_musicplay(0, 100, nullptr);
    int requests = 0;
    // -1 marks an empty slot, so -2 can match no reading and the first pass always counts as a
    // change.
    int32_t last = -2;
    // 300 steps are 3 s, room for about 15 plays of a 0.2 s track. Only the first of the two
    // alternating slots is watched, so about half of the plays show up as a change.
    for (int t = 0; t < 300; ++t) {
        step();
        if (audmusic.request[0] != last)
            ++requests, last = audmusic.request[0];
        EXPECT_STREQ(audmusic.wanted, "only.asf");
    }
    EXPECT_GE(requests, 3) << "the track was queued again and again";
    int32_t st[3];
    SNDSTRM_status(audmusic.stream, st);
    EXPECT_GT(st[0], 0);
}

TEST_F(MusicTest, AFadeOf2000MsStopsTheStream250TicksLaterAndAPlayCancelsAFade)
{
    write("a.asf", 10.0);
    ASSERT_EQ(AUD_init(), 1);
    AUD_musicplay(0, 100, nullptr);
    step();
    uint32_t start = getticks();
    AUD_musicfadeout(2000);
    EXPECT_EQ(audmusic.fade, uint32_t(MUSIC_FADING));
    // 2000 ms are 200 library ticks, and the half second's grace adds 50. The last step in this
    // loop serves the music at tick 248 and then moves the clock to 249, so the fade must still be
    // running when the loop ends.
    while (getticks() - start < 249) {
        step();
        ASSERT_EQ(audmusic.fade, uint32_t(MUSIC_FADING)) << getticks() - start;
    }
    advanceticks();
    AUD_musicservice();
    EXPECT_EQ(audmusic.fade, uint32_t(MUSIC_STOPPED));
    EXPECT_EQ(getticks() - start, 250u);
    EXPECT_EQ(audmusic.request[0], -1);

    // A play during a fade takes the fade back without a restart.
    AUD_musicplay(0, 100, nullptr);
    // The request number tells a fade taken back from a restart: a restarted track would get a new
    // request.
    int32_t playing = audmusic.request[0];
    ASSERT_GE(playing, 0);
    step();
    AUD_musicfadeout(2000);
    for (int i = 0; i < 50; ++i)
        step();
    AUD_musicplay(500, 80, nullptr);
    EXPECT_EQ(audmusic.fade, uint32_t(MUSIC_PLAYING));
    EXPECT_EQ(audmusic.request[0], playing);
    EXPECT_EQ(audmusic.level, 80);
    // The old fade was 50 ticks old when the play came and would have stopped the stream at 250.
    // These 300 steps go well past that point, so a fade left pending would show.
    for (int i = 0; i < 300; ++i)
        step();
    EXPECT_EQ(audmusic.fade, uint32_t(MUSIC_PLAYING));
}

// The program hands the session the music: the match's end fades it over
// 100 ms (a length, not a level), so the stream stops 60 library ticks later.
TEST_F(MusicTest, TheSessionsEndOfMatchFadeReachesTheMusicInMilliseconds)
{
    // SETUP_bindservices writes to the global table, so its former contents are kept here and put
    // back at the end.
    SessionServices saved = sessionservices;
    SETUP_bindservices();
    ASSERT_NE(sessionservices.AUD_musicfadeout, nullptr);
    ASSERT_NE(sessionservices.AUD_musicservice, nullptr);
    write("a.asf", 10.0);
    ASSERT_EQ(AUD_init(), 1);
    AUD_musicplay(0, 100, nullptr);
    step();
    uint32_t start = getticks();
    sessionservices.AUD_musicfadeout(100);
    EXPECT_EQ(audmusic.fade, uint32_t(MUSIC_FADING));
    // The clock moves before each service here, so the time read after the loop is the very tick
    // at which the service stopped the stream. The bound of 100 ticks ends the loop if the fade
    // never does.
    while (audmusic.fade == uint32_t(MUSIC_FADING) && getticks() - start < 100) {
        advanceticks();
        sessionservices.AUD_musicservice();
    }
    EXPECT_EQ(audmusic.fade, uint32_t(MUSIC_STOPPED));
    // 100 library ticks a second: 10 for the fade, half a second's grace.
    EXPECT_EQ(getticks() - start, 60u);
    sessionservices = saved;
}

TEST_F(MusicTest, APauseBringsMusicInAndTheResumeTakesItOut)
{
    write("a.asf", 10.0);
    ASSERT_EQ(AUD_init(), 1);
    // The argument is 0 to pause and 1 to resume. The request takes effect in the AUD_update that
    // follows.
    AUD_requestpause(0);
    AUD_update();
    EXPECT_EQ(audmusic.fade, uint32_t(MUSIC_PLAYING));
    EXPECT_EQ(audmusic.level, 100);
    AUD_requestpause(1);
    AUD_update();
    EXPECT_EQ(audmusic.fade, uint32_t(MUSIC_FADING));
    for (int i = 0; i < 130; ++i)
        step();
    EXPECT_EQ(audmusic.fade, uint32_t(MUSIC_STOPPED));
}

TEST_F(MusicTest, TheMusicOptionSetsTheStreamVolume)
{
    write("a.asf", 1.0);
    ASSERT_EQ(AUD_init(), 1);
    AUD_setoption(AUDCAT_MUSIC, 50);
    // Half of the top volume 127 is 63.5, cut to 63.
    EXPECT_EQ(SNDSTRM_get(audmusic.stream)->opts.vol, 63);
}

} // namespace
