// The movie player on movies from the encoder, played from memory on a
// clock the tests move by hand: decode levels, opening and its refusals,
// the frame queue and its display times, frames dropped and skipped, end
// states, loop, pause, centring, both drawing paths, and the team movie
// names.
#include "win/madplay.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "7limra/img.h"
#include "cmn/memstd.h"
#include "cmn/stream.h"
#include "cmn/row.h"
#include "exactwindow.h"
#include "madenc.h"
#include "platform/clock.h"
#include "win/abort.h"
#include "win/cpu.h"
#include "win/initgrf.h"
#include "win/madconv.h"
#include "win/window.h"
#include "winfixture.h"

namespace {

using madenc::FRAME_DISPOSABLE;
using madenc::FRAME_KEY;
using madenc::FRAME_PREDICTED;

// A manual clock whose sleeps only move it.
struct TestClock : plat::ManualClock {
    using ManualClock::ManualClock;
    void sleepms(uint32_t ms) override { advance(ms); }
};

struct Movie {
    std::vector<uint8_t> bytes;
    std::vector<std::vector<uint32_t>> decoded;   // as the player decodes each frame
};

// Frame n: a moving diagonal pattern whose brightness names the frame.
void testpicture(int n, madenc::Picture& p)
{
    for (int r = 0; r < p.height; ++r)
        for (int x = 0; x < p.width; ++x)
            p.Y(x, r) = (uint8_t)(8 + 3 * n + ((x + r + 4 * n) / 8 % 2) * 20);
    for (int r = 0; r < p.height / 2; ++r)
        for (int x = 0; x < p.width / 2; ++x) {
            p.Cb(x, r) = (uint8_t)(40 + (x + n) % 16);
            p.Cr(x, r) = (uint8_t)(70 - (r + n) % 16);
        }
}

Movie makemovie(int frames, int keyevery, int width = 64, int height = 48, bool sound = false)
{
    madenc::MovieLayout s;
    s.width = width;
    s.height = height;
    s.frames = frames;
    s.keyevery = keyevery;
    s.framems = 40;
    s.q = 2;
    if (sound) {
        s.sound.resize((size_t)s.rate * frames * 40 / 1000 * 2);
        for (size_t i = 0; i < s.sound.size(); ++i)
            s.sound[i] = (int16_t)((i * 37) % 2000 - 1000);
    }
    Movie m;
    m.bytes = madenc::encodemovie(s, testpicture, &m.decoded);
    return m;
}

// A movie of hand-picked chunks.
std::vector<uint8_t> chunks(const std::vector<std::pair<madenc::FrameKind, std::vector<uint8_t>>>& frames, int width,
                            int height)
{
    madenc::MovieWriter w;
    for (const auto& [kind, coded] : frames)
        w.video(kind, 40 << 16, width, height, 2, coded);
    return w.bytes;
}

std::vector<uint8_t> keycoded(int n, int width, int height)
{
    madenc::Picture p(width, height);
    testpicture(n, p);
    return madenc::Encoder().keyframe(p, 2);
}

int pageflips = 0;

struct MadPlayer : ::testing::Test {
    shapetest::OwnedMemory memory;
    TestClock clock{5000};
    TestClock* active = &clock;   // the game clock the helpers move
    ExactWindow target{640, 480, 16};
    std::vector<uint8_t> image;    // the movie playing (kept while it plays)

    void SetUp() override
    {
        abortreset();
        memory.up(16 << 20);
        rowspacesize = 14336;
        initrow();
        plat::setgameclock(&clock);
        displaywidth = 640;
        displayheight = 480;
        setcpu(3000000000ull, "GenuineIntel");
        IMG_fade = {};
        pageflips = 0;
        grfpagefliphook = [] { ++pageflips; };
        MAD_init();
        ASSERT_TRUE(MAD_state().initialised);
    }
    void TearDown() override
    {
        MAD_shutdown();
        grfpagefliphook = nullptr;
        madhooks = {};
        unsetwindow();
        plat::setgameclock(nullptr);
        memory.down();
    }
    static void setcpu(uint64_t hz, const char* vendor)
    {
        cpuspeed = hz;
        snprintf(cpuvendor, sizeof cpuvendor, "%s", vendor);
    }
    // Shut down and up again (the decode level is taken at start).
    void restart(uint64_t hz, const char* vendor)
    {
        MAD_shutdown();
        setcpu(hz, vendor);
        MAD_init();
    }
    void open(const std::vector<uint8_t>& bytes, uint32_t flags, int32_t x = 0, int32_t y = 0)
    {
        image = bytes;
        MAD_openmemory(&target.w, image.data(), (uint32_t)image.size(), x, y, flags);
    }
    // Moves the clock to 'ms' after the movie's start and runs one update.
    void at(uint32_t ms)
    {
        MadState s = MAD_state();
        active->advance(ms - (uint32_t)s.movietime);
        MAD_update(0);
    }
    bool showing(const std::vector<uint32_t>& frame) const
    {
        const uint32_t* f = MAD_shownframe();
        return f && memcmp(f, frame.data(), frame.size() * 4) == 0;
    }
    // Updates every 'step' ms until the movie ends; the number of updates.
    int playout(uint32_t step, int limit = 10000)
    {
        int n = 0;
        while (!MAD_isfinished() && n < limit) {
            MAD_update(0);
            clock.advance(step);
            ++n;
        }
        return n;
    }
};

// ---- Decode levels ----

TEST(MadLevel, TheFirstRowWhoseLimitLiesAboveTheEffectiveClockApplies)
{
    struct Case {
        uint64_t hz;
        const char* vendor;
        uint32_t flags;
        int decodedisposable, scalemode;
    } cases[] = {
        {150000000, "AuthenticAMD", 0, 0, 1},   // 135 MHz effective
        {150000000, "GenuineIntel", 0, 0, 1},
        {150000000, "GenuineIntel", MADF_FIXEDLEVEL, 0, 0},
        {3000000000ull, "GenuineIntel", MADF_FIXEDLEVEL, 0, 0},
        {190000000, "CyrixInstead", 0, 0, 0},   // 95 MHz effective
        {99999999, "", 0, 0, 0},
        {100000000, "", 0, 0, 1},
        {199999999, "", 0, 0, 2},
        {249999999, "", 0, 0, 3},
        {250000000, "", 0, 1, 3},
        {270000000, "AuthenticAMD", 0, 0, 3},   // 243 MHz effective
        {999999999, "", 0, 1, 3},
        {5000000000ull, "", 0, 1, 3},           // past the last limit: the last row
    };
    for (const Case& c : cases) {
        MadLevel l = MAD_levelofclock(c.hz, c.vendor, c.flags);
        EXPECT_EQ(l.decodedisposable, c.decodedisposable) << c.hz << " " << c.vendor;
        EXPECT_EQ(l.scalemode, c.scalemode) << c.hz << " " << c.vendor;
    }
}

TEST_F(MadPlayer, TheLevelComesFromTheMeasuredClockAndTheVendor)
{
    restart(150000000, "AuthenticAMD");
    open(makemovie(3, 1).bytes, 0);
    EXPECT_EQ(MAD_state().scalemode, 1);
    EXPECT_EQ(MAD_state().decodedisposable, 0);
    MAD_stop();
    open(makemovie(3, 1).bytes, MADF_FIXEDLEVEL);
    EXPECT_EQ(MAD_state().scalemode, 0);
}

// ---- Opening ----

TEST_F(MadPlayer, AMovieStartsWithAKeyFrameThatFitsTheBuffers)
{
    open(makemovie(3, 1).bytes, MADF_DRAWINUPDATE);
    MadState s = MAD_state();
    EXPECT_TRUE(s.playing);
    EXPECT_FALSE(s.finished);
    EXPECT_EQ(s.width, 64);
    EXPECT_EQ(s.height, 48);
    EXPECT_EQ(s.duration, 40u << 16);
    EXPECT_EQ(s.service, MADSVC_PREFILL);
}

TEST_F(MadPlayer, AMovieThatCannotStartIsFinishedAndNothingIsDrawn)
{
    const int w = 64, h = 48;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"a predicted first frame", chunks({{FRAME_PREDICTED, keycoded(0, w, h)}, {FRAME_KEY, keycoded(1, w, h)}}, w, h)},
        {"a disposable first frame", chunks({{FRAME_DISPOSABLE, keycoded(0, w, h)}}, w, h)},
        {"a frame too large for the buffers", chunks({{FRAME_KEY, keycoded(0, 336, 400)}}, 336, 400)},
        {"a size not in whole macroblocks", chunks({{FRAME_KEY, keycoded(0, w, h)}}, w, 40)},
        {"no video at all", {}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = c.bytes;
        if (bytes.empty()) {
            madenc::MovieWriter only;
            only.chunk("SCEl", {});
            bytes = only.bytes;
        }
        open(bytes, MADF_DRAWINUPDATE);
        EXPECT_FALSE(MAD_state().playing) << c.what;
        EXPECT_EQ(MAD_isfinished(), 1) << c.what;
        for (int i = 0; i < 5; ++i) {
            MAD_update(0);
            clock.advance(40);
        }
        EXPECT_EQ(MAD_state().decoded, 0u) << c.what;
        EXPECT_EQ(MAD_state().drawn, 0u) << c.what;
    }
}

TEST_F(MadPlayer, NothingPlaysBeforeInitOrAfterShutdown)
{
    MAD_shutdown();
    EXPECT_EQ(MAD_isfinished(), 1);
    std::vector<uint8_t> bytes = makemovie(2, 1).bytes;
    MAD_openmemory(&target.w, bytes.data(), (uint32_t)bytes.size(), 0, 0, 0);
    MAD_update(0);
    EXPECT_EQ(MAD_isfinished(), 1);
    EXPECT_EQ(MAD_drawframe(0, 0), 0);
    EXPECT_EQ(MAD_pause(), 0);
    EXPECT_EQ(MAD_resume(), 0);
    MAD_init();
    EXPECT_EQ(MAD_isfinished(), 1);   // initialised, nothing opened
}

// ---- The queue and its times ----

TEST_F(MadPlayer, ThePrefillQueuesFramesOneDurationApartFromTheFirst)
{
    Movie m = makemovie(6, 1);
    open(m.bytes, MADF_DRAWINUPDATE);
    MAD_update(0);
    MadState s = MAD_state();
    EXPECT_EQ(s.count, 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(s.times[i], 40 * (i + 1)) << i;
    EXPECT_EQ(s.endstate, MADEND_LASTDECODED);
    EXPECT_EQ(s.service, MADSVC_DECODE);
    EXPECT_EQ(s.shown, 0u);
    at(39);
    EXPECT_EQ(MAD_state().shown, 0u);
    at(40);
    EXPECT_EQ(MAD_state().shown, 1u);
    EXPECT_TRUE(showing(m.decoded[0]));
}

TEST_F(MadPlayer, AfterThePrefillTheNextFrameQueuesAheadOfTheLastPrefilledAndIsDroppedWithIt)
{
    Movie m = makemovie(8, 1);
    open(m.bytes, MADF_DRAWINUPDATE);
    // The prefill fills all six buffers; the seventh frame waits until the
    // first falls due, then takes its buffer at the time of the sixth.
    MAD_update(0);
    MadState s = MAD_state();
    EXPECT_EQ(s.movietime, 40);
    EXPECT_EQ(s.shown, 1u);
    EXPECT_EQ(s.count, 6);
    const int32_t want[6] = {80, 120, 160, 200, 240, 240};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(s.times[i], want[i]) << i;
    EXPECT_EQ(s.nexttime, 280);
    // Both due at 240: the sixth frame shows, the seventh is dropped unseen.
    at(240);
    s = MAD_state();
    EXPECT_TRUE(showing(m.decoded[5]));
    EXPECT_EQ(s.shown, 2u);
    EXPECT_EQ(s.dropped, 5u);
}

TEST_F(MadPlayer, FramesAllDueAtOnceShowOnlyTheLatest)
{
    Movie m = makemovie(4, 1);
    open(m.bytes, MADF_DRAWINUPDATE);
    MAD_update(0);
    at(1000);
    MadState s = MAD_state();
    EXPECT_TRUE(showing(m.decoded[3]));
    EXPECT_EQ(s.shown, 1u);
    EXPECT_EQ(s.dropped, 3u);
    EXPECT_EQ(s.drawn, 1u);
    EXPECT_EQ(MAD_isfinished(), 1);
}

TEST_F(MadPlayer, AFrameFallingDueWhileAFrameIsDecodedIsShownBetweenItsRows)
{
    // Every reading of the clock moves it 5 ms: the frame due at 160 falls
    // due while the rows of the next frame are decoded.
    struct Ticking : TestClock {
        using TestClock::TestClock;
        uint64_t nowms() override
        {
            if (ticking)
                advance(5);
            return TestClock::nowms();
        }
        bool ticking = false;
    } ticking{5000};
    plat::setgameclock(&ticking);
    active = &ticking;
    Movie m = makemovie(10, 1, 64, 256);
    open(m.bytes, MADF_DRAWINUPDATE);
    MAD_update(0);                     // six prefilled; the seventh once the first is due
    at(125);                           // the third shows; the eighth is decoded
    const MadState before = MAD_state();
    ASSERT_EQ(before.count, 5);
    ASSERT_TRUE(showing(m.decoded[2]));
    ticking.ticking = true;
    MAD_update(0);
    ticking.ticking = false;
    const MadState after = MAD_state();
    EXPECT_EQ(after.decoded, before.decoded + 1);
    EXPECT_EQ(after.shown, before.shown + 1);
    EXPECT_TRUE(showing(m.decoded[3]));
    EXPECT_LT(after.movietime, 200);   // the rows after the show read no clock
    plat::setgameclock(&clock);
    active = &clock;
    MAD_stop();
}

TEST_F(MadPlayer, PausingTwoSecondsShiftsEveryLaterFrameByTwoSeconds)
{
    Movie m = makemovie(6, 1);
    open(m.bytes, MADF_DRAWINUPDATE);
    MAD_update(0);
    at(40);
    ASSERT_EQ(MAD_state().shown, 1u);
    EXPECT_EQ(MAD_pause(), 1);
    EXPECT_EQ(MAD_ispaused(), 1);
    clock.advance(2000);
    MAD_update(0);                      // paused: nothing happens
    EXPECT_EQ(MAD_state().shown, 1u);
    EXPECT_EQ(MAD_resume(), 1);
    EXPECT_EQ(MAD_ispaused(), 0);
    at(79);
    EXPECT_EQ(MAD_state().shown, 1u);
    at(80);
    EXPECT_EQ(MAD_state().shown, 2u);
    EXPECT_TRUE(showing(m.decoded[1]));
}

TEST_F(MadPlayer, TheMovieClockRunsOnAcrossATickCountWrap)
{
    TestClock wrapping{0xFFFFFFFFull - 50};
    plat::setgameclock(&wrapping);
    Movie m = makemovie(6, 1);
    open(m.bytes, MADF_DRAWINUPDATE);
    MAD_update(0);
    for (int i = 1; i <= 6; ++i) {
        wrapping.advance(40);
        MAD_update(0);
        EXPECT_EQ(MAD_state().shown, (uint32_t)i) << i;
        EXPECT_TRUE(showing(m.decoded[i - 1])) << i;
    }
    EXPECT_GT(wrapping.nowms(), 0xFFFFFFFFull);
    plat::setgameclock(&clock);
}

// ---- Dropping and skipping ----

TEST_F(MadPlayer, DisposableFramesAreDroppedOnSlowerProcessorsAndDecodedOnFastOnes)
{
    // k m e m e m | e m e m e m: the prefill takes six, the decode service
    // meets three disposable frames.
    Movie m = makemovie(12, 12);
    for (uint64_t hz : {150000000ull, 3000000000ull}) {
        restart(hz, "GenuineIntel");
        open(m.bytes, MADF_DRAWINUPDATE);
        playout(10);
        MadState s = MAD_state();
        const bool fast = hz > 1000000000;
        EXPECT_EQ(s.decoded, fast ? 12u : 9u) << hz;
        EXPECT_EQ(s.skipped, fast ? 0u : 3u) << hz;
    }
}

TEST_F(MadPlayer, ALatePlayerSkipsToTheNextKeyFrame)
{
    Movie m = makemovie(30, 10);
    open(m.bytes, MADF_DRAWINUPDATE);
    MAD_update(0);
    const MadState before = MAD_state();
    ASSERT_EQ(before.decoded, 7u);      // six prefilled, one more once the first was due
    // Far behind: the frames up to the next key frame are passed over.
    at(1000);
    MadState s = MAD_state();
    EXPECT_EQ(s.decoded, 8u);
    EXPECT_EQ(s.skipped, 3u);           // frames 8 to 10
    // The sixth frame is the latest due (the seventh was queued ahead of it).
    EXPECT_TRUE(showing(m.decoded[5]));
}

// The reference frame and the disposable frame after it fall due together:
// the reference is dropped unseen and its buffer is free, but the next
// predicted frame still reads it while it is decoded, so it must be
// decoded into another buffer.
TEST_F(MadPlayer, AFrameIsNeverDecodedIntoTheBufferOfItsReference)
{
    const int w = 64, h = 48;
    // k0, m1 (from k0), e2..e6 (from m1), m7 (from m1), e8 (from m7).
    const madenc::FrameKind kinds[9] = {FRAME_KEY, FRAME_PREDICTED, FRAME_DISPOSABLE, FRAME_DISPOSABLE,
                                        FRAME_DISPOSABLE, FRAME_DISPOSABLE, FRAME_DISPOSABLE, FRAME_PREDICTED,
                                        FRAME_DISPOSABLE};
    madenc::MovieWriter mw;
    std::vector<std::vector<uint32_t>> decoded;
    std::vector<uint32_t> reference;
    for (int n = 0; n < 9; ++n) {
        madenc::Picture p(w, h);
        testpicture(n, p);
        std::vector<uint8_t> coded =
            kinds[n] == FRAME_KEY ? madenc::Encoder().keyframe(p, 2) : madenc::predictedframe(p, reference, 2);
        mw.video(kinds[n], 40 << 16, w, h, 2, coded);
        std::vector<uint32_t> f(w * h / 2);
        MAD_decodeframe(coded.data(), (uint32_t)coded.size(), n > 0, 2, n ? reference.data() : nullptr, f.data(), w,
                        h, (uint32_t)f.size() * 4);
        decoded.push_back(f);
        if (kinds[n] != FRAME_DISPOSABLE)
            reference = f;
    }
    open(mw.bytes, MADF_DRAWINUPDATE);
    MAD_update(0);                     // k0..e5 prefilled; e6 once k0 is due
    at(120);                           // m1 and e2 due: e2 shows, m1 is dropped; m7 is decoded
    EXPECT_TRUE(showing(decoded[2]));
    EXPECT_EQ(MAD_state().dropped, 1u);
    // Frame by frame to the end: m7 and e8 show as they were coded.
    bool sawm7 = false, sawe8 = false;
    for (int i = 0; i < 20 && !MAD_isfinished(); ++i) {
        clock.advance(10);
        MAD_update(0);
        sawm7 = sawm7 || showing(decoded[7]);
        sawe8 = sawe8 || showing(decoded[8]);
    }
    EXPECT_TRUE(sawm7);
    EXPECT_TRUE(sawe8);
}

// ---- End states, loop, stop ----

TEST_F(MadPlayer, WithoutDrawingInTheUpdateTheEndWaitsForTheLastFrameToBeDrawn)
{
    Movie m = makemovie(3, 1);
    open(m.bytes, 0);
    MAD_update(0);
    EXPECT_EQ(MAD_state().endstate, MADEND_LASTDECODED);
    at(120);
    EXPECT_EQ(MAD_state().endstate, MADEND_QUEUEEMPTY);
    EXPECT_TRUE(showing(m.decoded[2]));
    at(200);
    EXPECT_EQ(MAD_isfinished(), 0);     // not drawn yet
    EXPECT_EQ(MAD_drawframe(10, 20), 1);
    EXPECT_EQ(MAD_state().endstate, MADEND_LASTDRAWN);
    EXPECT_EQ(MAD_state().x, 10);
    at(240);
    EXPECT_EQ(MAD_isfinished(), 1);
    EXPECT_FALSE(MAD_state().playing);
}

TEST_F(MadPlayer, DrawingInTheUpdateIsTheOnlyDrawing)
{
    Movie m = makemovie(3, 1);
    open(m.bytes, MADF_DRAWINUPDATE | MADF_FLIP);
    MAD_update(0);
    at(40);
    EXPECT_EQ(MAD_state().drawn, 1u);
    EXPECT_EQ(pageflips, 1);
    EXPECT_EQ(MAD_drawframe(0, 0), 0);  // outside the update
    EXPECT_EQ(MAD_state().drawn, 1u);
    playout(10);
    EXPECT_EQ(MAD_state().drawn, 3u);
    EXPECT_EQ(pageflips, 3);
}

TEST_F(MadPlayer, ALoopingMovieStartsAgainFromItsFirstFrame)
{
    Movie m = makemovie(3, 1);
    open(m.bytes, MADF_DRAWINUPDATE | MADF_LOOP);
    MAD_update(0);
    at(40);
    at(80);
    at(120);
    EXPECT_TRUE(showing(m.decoded[2]));
    EXPECT_EQ(MAD_state().service, MADSVC_PREFILL);   // the chunks ran out: queued again
    MAD_update(0);
    at(40);
    EXPECT_TRUE(showing(m.decoded[0]));
    EXPECT_EQ(MAD_isfinished(), 0);
    EXPECT_TRUE(MAD_state().playing);
    MAD_stop();
    EXPECT_EQ(MAD_isfinished(), 1);
}

TEST_F(MadPlayer, AStoppedMovieIsFinished)
{
    Movie m = makemovie(20, 5);
    open(m.bytes, MADF_DRAWINUPDATE);
    MAD_update(0);
    at(80);
    MAD_stop();
    EXPECT_FALSE(MAD_state().playing);
    EXPECT_EQ(MAD_isfinished(), 1);
    const uint32_t drawn = MAD_state().drawn;
    for (int i = 0; i < 5; ++i) {
        clock.advance(40);
        MAD_update(0);
    }
    EXPECT_EQ(MAD_state().drawn, drawn);
}

// ---- Bad chunks and sound ----

TEST_F(MadPlayer, ShortVideoChunksAndSoundWithoutASoundStreamArePassedOver)
{
    const int w = 64, h = 48;
    madenc::MovieWriter mw;
    mw.chunk("MADk", std::vector<uint8_t>(12, 0));   // under the 24-byte header
    mw.soundheader(2, 22050, 100);
    mw.video(FRAME_KEY, 40 << 16, w, h, 2, keycoded(0, w, h));
    mw.chunk("MADm", std::vector<uint8_t>(4, 0));
    std::vector<int16_t> pcm(200, 7);
    mw.sounddata(pcm.data(), 100, 2);
    mw.chunk("XTRA", std::vector<uint8_t>(30, 1));
    mw.video(FRAME_KEY, 40 << 16, w, h, 2, keycoded(1, w, h));
    mw.soundend();
    open(mw.bytes, MADF_DRAWINUPDATE);
    ASSERT_TRUE(MAD_state().playing);
    EXPECT_FALSE(MAD_state().sound);
    playout(10);
    MadState s = MAD_state();
    EXPECT_EQ(s.decoded, 2u);
    EXPECT_EQ(s.shown, 2u);
    EXPECT_EQ(MAD_isfinished(), 1);
}

TEST_F(MadPlayer, AMovieWithSoundPlaysItsPictureWhenThereIsNoSound)
{
    Movie m = makemovie(10, 5, 64, 48, true);
    open(m.bytes, MADF_DRAWINUPDATE);
    playout(40);
    const MadState s = MAD_state();
    EXPECT_EQ(s.shown + s.dropped, 10u);
    EXPECT_TRUE(showing(m.decoded[9]));
}

// A stand-in for the sound library's stream player: it records the calls
// and, when asked, takes the chunks waiting at its tap as its packet
// player would.
struct FakeSoundStream {
    std::vector<std::string> calls;
    STRMTAP* tap = nullptr;
    void* memory = nullptr;
    int32_t size = 0;
    int32_t queueresult = 7;
    std::vector<std::string> ids;   // the chunks taken, in order
    size_t bytes = 0;
    void drain()
    {
        if (!tap)
            return;
        while (void* c = STREAM_get(tap)) {
            const uint8_t* b = static_cast<const uint8_t*>(c);
            ids.emplace_back((const char*)b, 4);
            bytes += (uint32_t)b[4] | (uint32_t)b[5] << 8 | (uint32_t)b[6] << 16 | (uint32_t)b[7] << 24;
            STREAM_release(tap, c);
        }
    }
};
FakeSoundStream* fakesound;

void bindfakesound(FakeSoundStream& f)
{
    fakesound = &f;
    madhooks.streamcalcmem = [](int requests, int packets) {
        fakesound->calls.push_back("calcmemext " + std::to_string(requests) + " " + std::to_string(packets));
        return (int32_t)(164 + 44 * requests + 92 + 24 * packets);
    };
    madhooks.streamcreate = [](STRMTAP* chunks, const PLAYOPTS* opts, int maxrequests, int packets,
                                         void* memory, int32_t size) {
        fakesound->calls.push_back("createext " + std::to_string(maxrequests) + " " + std::to_string(packets) +
                                   " " + std::to_string(size) + (opts ? " opts" : ""));
        fakesound->tap = chunks;
        fakesound->memory = memory;
        fakesound->size = size;
        return 3;
    };
    madhooks.streamqueue = [](int slot, int prebufferms, uint32_t) {
        fakesound->calls.push_back("queueext " + std::to_string(slot) + " " + std::to_string(prebufferms));
        return fakesound->queueresult;
    };
    madhooks.streamstop = [](int slot) {
        fakesound->calls.push_back("stop " + std::to_string(slot));
        return 0;
    };
    madhooks.streamdestroy = [](int slot) {
        fakesound->calls.push_back("destroy " + std::to_string(slot));
        fakesound->tap = nullptr;
        return 0;
    };
}

TEST_F(MadPlayer, TheSoundChunksGoToTheStreamPlayerStartedWithThePicture)
{
    FakeSoundStream f;
    MAD_shutdown();
    bindfakesound(f);
    MAD_init();
    ASSERT_TRUE(MAD_state().sound);
    ASSERT_NE(f.tap, nullptr);
    ASSERT_NE(f.memory, nullptr);
    EXPECT_EQ(f.calls, (std::vector<std::string>{"calcmemext 1 30", "createext 1 30 1020 opts"}));
    memset(f.memory, 0xA5, (size_t)f.size);   // the stream player owns all of it

    Movie m = makemovie(10, 5, 64, 48, true);
    open(m.bytes, MADF_DRAWINUPDATE);
    ASSERT_TRUE(MAD_state().playing);
    int n = 0;
    while (!MAD_isfinished() && n++ < 1000) {
        MAD_update(0);
        if (MAD_state().soundrequest >= 0)
            f.drain();
        clock.advance(10);
    }
    EXPECT_EQ(MAD_state().shown + MAD_state().dropped, 10u);
    // Queued once, as the picture started; stopped at the end.
    EXPECT_EQ(f.calls, (std::vector<std::string>{"calcmemext 1 30", "createext 1 30 1020 opts", "queueext 3 0",
                                                 "stop 3"}));
    // Every sound chunk of the movie, in order, and nothing else.
    size_t soundchunks = 0, soundbytes = 0;
    for (size_t at = 0; at + 8 <= m.bytes.size();) {
        const uint32_t size = m.bytes[at + 4] | m.bytes[at + 5] << 8 | m.bytes[at + 6] << 16 | m.bytes[at + 7] << 24;
        if (m.bytes[at] == 'S' && m.bytes[at + 1] == 'C')
            ++soundchunks, soundbytes += size;
        at += size;
    }
    ASSERT_GT(soundchunks, 2u);
    ASSERT_EQ(f.ids.size(), soundchunks);
    EXPECT_EQ(f.ids.front(), "SCHl");
    EXPECT_EQ(f.ids.back(), "SCEl");
    EXPECT_EQ(f.bytes, soundbytes);
    MAD_shutdown();
    EXPECT_EQ(f.calls.back(), "destroy 3");
    fakesound = nullptr;
}

TEST_F(MadPlayer, SoundTheStreamPlayerRefusesIsDiscarded)
{
    FakeSoundStream f;
    f.queueresult = -13;
    MAD_shutdown();
    bindfakesound(f);
    MAD_init();
    Movie m = makemovie(10, 5, 64, 48, true);
    open(m.bytes, MADF_DRAWINUPDATE);
    EXPECT_EQ(MAD_state().soundrequest, -1);
    playout(10);
    // The picture plays out with the sound chunks passed over.
    EXPECT_EQ(MAD_state().shown + MAD_state().dropped, 10u);
    EXPECT_TRUE(showing(m.decoded[9]));
    EXPECT_EQ(f.ids.size(), 0u);
    MAD_shutdown();
    fakesound = nullptr;
}

// ---- Drawing ----

TEST_F(MadPlayer, ACentredMovieSitsInTheMiddleAtEveryScale)
{
    Movie m = makemovie(2, 1, 320, 208);
    struct Case {
        uint64_t hz;
        int32_t x, y;
    } cases[] = {{50000000, 160, 136}, {120000000, 0, 32}, {3000000000ull, 0, 32}};
    for (const Case& c : cases) {
        restart(c.hz, "GenuineIntel");
        open(m.bytes, MADF_DRAWINUPDATE, MAD_CENTRE, MAD_CENTRE);
        EXPECT_EQ(MAD_state().x, c.x) << c.hz;
        EXPECT_EQ(MAD_state().y, c.y) << c.hz;
    }
    restart(3000000000ull, "GenuineIntel");
    open(m.bytes, MADF_DRAWINUPDATE, 17, MAD_CENTRE);
    EXPECT_EQ(MAD_state().x, 17);
    EXPECT_EQ(MAD_state().y, 32);
}

TEST_F(MadPlayer, FramesAreConvertedStraightIntoAnEvenTarget)
{
    Movie m = makemovie(2, 1, 320, 240);
    open(m.bytes, MADF_DRAWINUPDATE);
    MAD_update(0);
    at(40);
    ASSERT_EQ(MAD_state().drawn, 1u);
    ExactWindow want(640, 480, 16);
    ASSERT_EQ(MAD_converttoscreen(&want.w, 0, 0, m.decoded[0].data(), 320, 240, MADSCALE_STRETCH), 0);
    EXPECT_EQ(target.mem, want.mem);
}

TEST_F(MadPlayer, AFadedOrOddClippedTargetIsDrawnThroughTheWorkImage)
{
    restart(3000000000ull, "GenuineIntel");
    Movie m = makemovie(2, 1, 64, 48);
    ExactWindow target32(100, 80, 32);
    for (int fade : {255, 128}) {
        for (size_t i = 0; i < target32.mem.size(); i += 4)
            memcpy(&target32.mem[i], "\x10\x20\x30\x40", 4);
        target32.w.minx = 1;   // an odd left edge
        IMG_fade.blend = (uint8_t)fade;
        image = m.bytes;
        MAD_openmemory(&target32.w, image.data(), (uint32_t)image.size(), 4, 6, MADF_DRAWINUPDATE | MADF_FIXEDLEVEL);
        MAD_update(0);
        at(40);
        ASSERT_EQ(MAD_state().drawn, 1u) << fade;
        ExactWindow frame(64, 48, 32);
        ASSERT_EQ(MAD_converttoscreen(&frame.w, 0, 0, m.decoded[0].data(), 64, 48, MADSCALE_NORMAL), 0);
        // The blend level scales the opacity, which scales each alpha.
        const int alpha = fade == 255 ? 255 : (255 * ((fade * 255) >> 8)) >> 8;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 100; ++x) {
                uint32_t got = target32.at(x, y), want = 0x40302010;
                if (x >= 4 && x < 68 && y >= 6 && y < 54 && x >= 1) {
                    const uint32_t src = frame.at(x - 4, y - 6);
                    if (alpha == 255) {
                        want = src | 0xFF000000u;
                    } else {
                        want = 0x40000000u;
                        for (int sh = 0; sh < 24; sh += 8)
                            want |= (uint32_t)(IMG_multable[alpha][src >> sh & 0xFF] +
                                               IMG_multable[255 - alpha][0x40302010u >> sh & 0xFF])
                                    << sh;
                    }
                }
                ASSERT_EQ(got, want) << fade << " at " << x << "," << y;
            }
        MAD_stop();
    }
    IMG_fade.blend = 255;
}

// ---- Front-end object ----

TEST_F(MadPlayer, TheFrontEndObjectIsMarkedWhenAFrameWasShownOrAlways)
{
    static std::vector<uint32_t> marked;
    marked.clear();
    madhooks.markobject = [](uint32_t id) { marked.push_back(id); };
    Movie m = makemovie(3, 1);
    open(m.bytes, MADF_DRAWINUPDATE);
    MAD_update(0x4D4F5649);
    EXPECT_TRUE(marked.empty()) << "no frame shown yet";
    clock.advance(40);
    MAD_update(0x4D4F5649);
    EXPECT_EQ(marked, (std::vector<uint32_t>{0x4D4F5649}));
    MAD_update(0);
    EXPECT_EQ(marked.size(), 1u) << "no object named";
    MAD_stop();
    open(m.bytes, MADF_DRAWINUPDATE | MADF_ALWAYSREDRAW);
    MAD_update(7);
    EXPECT_EQ(marked, (std::vector<uint32_t>{0x4D4F5649, 7}));
}

// ---- Movie names ----

TEST_F(MadPlayer, TeamMoviesAreNamedByTheTableAndCustomTeamsByTheSaveImage)
{
    EXPECT_STREQ(MAD_moviepath(1), "data\\video\\tm_kestrel.mad");
    EXPECT_STREQ(MAD_moviepath(38), "data\\video\\tm_club.mad");
    // Six ids share one film.
    int shared = 0;
    for (uint32_t id = 1; id <= 38; ++id)
        shared += strcmp(MAD_moviepath(id), "data\\video\\tm_club.mad") == 0;
    EXPECT_EQ(shared, 6);
    // 38 ids, each once.
    int entries = 0;
    uint32_t id;
    const char* name;
    std::vector<int> seen(39);
    while (MAD_movieentry(entries, &id, &name)) {
        ASSERT_TRUE(id >= 1 && id <= 38);
        seen[id]++;
        entries++;
    }
    EXPECT_EQ(entries, 38);
    for (uint32_t i = 1; i <= 38; ++i)
        EXPECT_EQ(seen[i], 1) << i;
    // Outside the table: no name.
    EXPECT_STREQ(MAD_moviepath(0), "");
    EXPECT_STREQ(MAD_moviepath(39), "");
    EXPECT_STREQ(MAD_moviepath(81), "");   // no save image
    // Custom teams 81..84 show their badge team's films.
    static std::vector<uint8_t> save(37416);
    save[35930 + 2] = 3;                    // custom team 81: team 3
    save[35930 + 3 * 40 + 2] = 12;          // custom team 84: team 12
    save[35930 + 40 + 2] = 200;             // custom team 82: no such team
    madhooks.saveimage = [] { return (const uint8_t*)save.data(); };
    EXPECT_STREQ(MAD_moviepath(81), "data\\video\\tm_harbour.mad");
    EXPECT_STREQ(MAD_moviepath(84), "data\\video\\tm_ostra.mad");
    EXPECT_STREQ(MAD_moviepath(82), "");
    EXPECT_STREQ(MAD_moviepath(85), "");
    // Data left on the CD take the prefix the program gives.
    madhooks.dataprefix = [] { return "D:\\"; };
    EXPECT_STREQ(MAD_moviepath(3), "D:\\data\\video\\tm_harbour.mad");
}

TEST_F(MadPlayer, AMovieWithoutANameFailsToOpen)
{
    MAD_open(&target.w, MAD_moviepath(99), 0, 0, MADF_DRAWINUPDATE);
    EXPECT_FALSE(MAD_state().playing);
    EXPECT_EQ(MAD_isfinished(), 1);
    MAD_update(0);
    EXPECT_EQ(MAD_isfinished(), 1);
}

} // namespace
