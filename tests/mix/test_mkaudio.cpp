/*
 * Checks the generated demonstration audio and the ADPCM encoder. The files are first held to
 * plain rules: equal in both copies, accepted by the SNDCHECK functions, with the expected chunks
 * and curves. The Demo fixture then loads two banks into the engine; its tests start sounds, let
 * time pass with run(ticks) and judge the mixed samples or the channel state. File bytes come
 * through demo(), which caches them, and sequence, crowd and stream data pass through keep()
 * before the engine gets them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>

#include "adpcmenc.h"
#include "mix/sdecode.h"
#include "mix/sndcheck.h"
#include "mix/sndcrowd.h"
#include "mix/sndstrm.h"
#include "mkaudio.h"
#include "sampledata.h"
#include "sndfixture.h"
#include "synth.h"
#include "testutil.h"

namespace {

// A file of the demonstration set as the generator wrote it into the
// sample set, or into its second copy (empty when missing).
const Bytes& demo(const std::string& name, bool again = false)
{
    // One map for each copy, picked by the flag. A file is read on its first request, and a
    // missing one stays cached as empty. The returned references stay valid because std::map does
    // not move its elements.
    static std::map<std::string, Bytes> files[2];
    auto [at, added] = files[again].try_emplace(name);
    const std::string& root = again ? testutil::sampleagain() : testutil::sampledata();
    if (added && !root.empty()) {
        const std::string b = testutil::readfile(root + "/" + mkaudio::DIR + "/" + name);
        at->second.assign(b.begin(), b.end());
    }
    return at->second;
}

// Decodes whole 15-byte blocks to 28 samples each, so 30 bytes give 56 floats. The state runs on
// from block to block, because a block's prediction starts from the last two samples before it.
std::vector<float> decode(const Bytes& blocks, ADPCMSTATE* st)
{
    std::vector<float> out(blocks.size() / 15 * 28);
    for (size_t b = 0; b * 15 < blocks.size(); ++b)
        ADPCM_decodeblock(&blocks[b * 15], &out[b * 28], st);
    return out;
}

} // namespace

// Encodes 2800 samples twice, in one call and block by block with a separate state, and requires
// the same bytes. The encoder's state must equal the decoder's exactly, since a difference would
// feed into the prediction of later blocks.
TEST(AdpcmEncoder, TracksTheDecoderExactlyAndKeepsTheSoundClose)
{
    Wave w = synth_silence(2800);
    synth_sine(w, 22050.0, 441.0, 0.5f);
    synth_noise(w, 0.05f, 7);
    std::vector<int16_t> pcm = synth_pcm16(w);
    Bytes blocks = adpcmenc_encode(pcm);
    ASSERT_EQ(blocks.size(), 100u * 15);
    // Block by block, the encoder's idea of the state is the decoder's.
    AdpcmEncState enc;
    ADPCMSTATE dec{};
    double signal = 0, noise = 0;
    for (size_t b = 0; b < 100; ++b) {
        uint8_t block[15];
        adpcmenc_block(&pcm[b * 28], block, &enc);
        ASSERT_EQ(Bytes(block, block + 15), Bytes(blocks.begin() + long(b * 15), blocks.begin() + long(b * 15 + 15)));
        float out[28];
        ADPCM_decodeblock(block, out, &dec);
        ASSERT_EQ(enc.prev1, dec.prev1) << b;
        ASSERT_EQ(enc.prev2, dec.prev2) << b;
        for (int i = 0; i < 28; ++i) {
            signal += double(pcm[b * 28 + size_t(i)]) * pcm[b * 28 + size_t(i)];
            noise += (out[i] - pcm[b * 28 + size_t(i)]) * (out[i] - pcm[b * 28 + size_t(i)]);
        }
    }
    EXPECT_GT(10 * std::log10(signal / noise), 25.0);
}

TEST(AdpcmEncoder, SilenceAndAFullScaleStepStayExact)
{
    ADPCMSTATE st{};
    auto quiet = decode(adpcmenc_encode(std::vector<int16_t>(56, 0)), &st);
    for (float v : quiet)
        EXPECT_EQ(v, 0.0f);
    // A block of one value is its filter 0 step at the best shift.
    std::vector<int16_t> flat(28, 7 * 256);
    // At shift 4 the nibble 7 decodes to 7 x 2 to the power 8 = 1792, the value itself, so the
    // encoder can reach it without rounding.
    ADPCMSTATE s2{};
    auto f = decode(adpcmenc_encode(flat), &s2);
    for (float v : f)
        EXPECT_EQ(v, 7.0f * 256);
}

// The sample set's demonstration files against its second copy's (two
// runs of mkdata).
TEST(MkAudio, TheDemonstrationSetIsTheSameOnEveryRun)
{
    ASSERT_FALSE(testutil::sampledata().empty());
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(testutil::sampledata() + "/" + mkaudio::DIR, ec))
        names.push_back(e.path().filename().string());
    ASSERT_EQ(names.size(), 7u);
    for (const std::string& name : names) {
        // Two missing files would compare equal as empty bytes, so presence is checked apart from
        // equality.
        EXPECT_FALSE(demo(name).empty()) << name;
        EXPECT_TRUE(demo(name) == demo(name, true)) << name;
    }
}

TEST(MkAudio, ItsFilesPassTheLibrarysChecks)
{
    SNDCHECK c;
    for (const char* bank : {"instr.bnk", "voice.bnk"}) {
        const Bytes& b = demo(bank);
        EXPECT_EQ(SNDCHECK_bank(b.data(), int32_t(b.size()), &c), SNDCHECK_OK) << bank << ": " << c.why;
        EXPECT_EQ(c.playstops, 0) << bank;
    }
    const Bytes& t = demo("tune.vzm");
    EXPECT_EQ(SNDCHECK_sequence(t.data(), int32_t(t.size()), &c), SNDCHECK_OK);
    EXPECT_EQ(c.playstops, 0);
    EXPECT_EQ(Bytes(t.begin(), t.begin() + 4), (Bytes{'M', 'I', 'D', 'x'}));
    const Bytes& cb = demo("crowd.bnk");
    EXPECT_EQ(SNDCHECK_bank(cb.data(), int32_t(cb.size()), &c), SNDCHECK_OK) << c.why;
    const Bytes& cf = demo("crowd.crd");
    EXPECT_EQ(SNDCHECK_crowd(cf.data(), int32_t(cf.size()), &c), SNDCHECK_OK) << c.why;
    for (const char* tune : {"tune1.asf", "tune2.asf"}) {
        const Bytes& f = demo(tune);
        EXPECT_EQ(SNDCHECK_stream(f.data(), int32_t(f.size()), 24576, 24, &c), SNDCHECK_OK) << tune << ": " << c.why;
    }
}

namespace {

// The chunks of a stream file: ids and bodies.
std::vector<std::pair<std::string, Bytes>> chunks(const Bytes& f)
{
    std::vector<std::pair<std::string, Bytes>> out;
    // A chunk's size is little-endian and counts its own 8 header bytes: size 20 means a 12-byte
    // body and the next chunk 20 bytes on. Fewer than 8 bytes left over end the walk.
    for (size_t at = 0; at + 8 <= f.size();) {
        uint32_t size = SNDIMG_le32(&f[at + 4]);
        out.emplace_back(std::string(f.begin() + long(at), f.begin() + long(at) + 4),
                         Bytes(f.begin() + long(at) + 8, f.begin() + long(at + size)));
        at += size;
    }
    return out;
}

} // namespace

TEST(MkAudio, TheTunesAreStreamsOfTheirFormatsInPacketsOfAFifthOfASecond)
{
    struct Case {
        const char* name;
        int channels, rate, rep, seconds;
    };
    const Case cases[] = {{"tune1.asf", 2, 22050, SNDREP_ADPCM, mkaudio::TUNE1SECONDS},
                          {"tune2.asf", 1, 11025, SNDREP_PCM16, mkaudio::TUNE2SECONDS}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto c = chunks(demo(k.name));
        ASSERT_GE(c.size(), 3u);
        EXPECT_EQ(c.front().first, "SCHl");
        EXPECT_EQ(c.back().first, "SCEl");
        SNDSTRMHEADER h;
        char why[96];
        ASSERT_EQ(SNDSTRM_readheader(c[0].second.data(), int32_t(c[0].second.size()), &h, why), SNDSTRMHDR_OK);
        EXPECT_EQ(h.format.channels, k.channels);
        EXPECT_EQ(h.format.rate, k.rate);
        EXPECT_EQ(h.format.rep, k.rep);
        EXPECT_EQ(h.total, int64_t(k.seconds) * k.rate);
        int64_t frames = 0;
        for (size_t i = 1; i + 1 < c.size(); ++i) {
            ASSERT_EQ(c[i].first, "SCDl");
            uint32_t n = SNDIMG_le32(c[i].second.data());
            // The last packet holds whatever remains and may be short. The tolerance of 0.01 s
            // leaves room for whole ADPCM blocks: 0.2 s at 22050 is 4410 frames, which would be
            // 157.5 blocks of 28.
            if (i + 2 < c.size()) {
                EXPECT_NEAR(double(n) / k.rate, 0.2, 0.01);
            }
            frames += n;
        }
        EXPECT_EQ(frames, h.total);
    }
}

// Reads the event records by offset: 16 bytes each from 40 on, with a signed 16-bit peak at 6 and
// a 32-bit decay at 12. Then walks the 512 levels and compares the beds' volume curves (0) and
// pitch curves (1).
TEST(MkAudio, TheCrowdCrossFadesItsBedsAndLiftsTheirPitchWithTheLevel)
{
    const Bytes& f = demo("crowd.crd");
    SNDIMAGE im{const_cast<uint8_t*>(f.data()), int32_t(f.size())};
    EXPECT_EQ(int8_t(f[7]), 30);
    for (int e = 0; e < 16; ++e)
        EXPECT_EQ(f[40 + 16 * e], 1) << "event " << e;
    // The goal: the highest peak and the longest decay.
    auto peak = [&](int e) { return int16_t(SNDIMG_le16(&f[40 + 16 * e + 6])); };
    auto decay = [&](int e) { return SNDIMG_le32(&f[40 + 16 * e + 12]); };
    for (int e = 0; e < 16; ++e) {
        EXPECT_LE(peak(e), peak(mkaudio::EVGOAL));
        EXPECT_LE(decay(e), decay(mkaudio::EVGOAL));
    }
    int loudest[512];
    for (int level = 0; level < 512; ++level) {
        int best = -1, sum = 0;
        for (int l = 0; l < mkaudio::CROWDBEDS; ++l) {
            const int8_t* v = SNDCROWD_curve(&im, l, 0);
            ASSERT_NE(v, nullptr);
            sum += v[level];
            if (best < 0 || v[level] > SNDCROWD_curve(&im, best, 0)[level])
                best = l;
            // Integer division makes the pitch climb in ten steps: level 51 still gives 64, level
            // 52 gives 65 and level 511 gives 74.
            EXPECT_EQ(SNDCROWD_curve(&im, l, 1)[level], 64 + level * 10 / 511);
        }
        EXPECT_GT(sum, 60) << level;   // no hole between two beds
        loudest[level] = best;
    }
    EXPECT_EQ(loudest[0], 0);
    EXPECT_EQ(loudest[260], 2);
    EXPECT_EQ(loudest[511], 4);
    for (int level = 1; level < 512; ++level)
        EXPECT_GE(loudest[level], loudest[level - 1]);
}

namespace {

// Loads both banks before each test. A failed ASSERT in SetUp makes gtest skip the test body, so
// the tests use the handles without checking them again.
struct Demo : SndFixture {
    int bank = -1, voice = -1;
    void SetUp() override
    {
        SndFixture::SetUp();
        bank = add(demo("instr.bnk"));
        voice = add(demo("voice.bnk"));
        ASSERT_GE(bank, 0);
        ASSERT_GE(voice, 0);
    }
};

} // namespace

TEST_F(Demo, EveryPatchSounds)
{
    const int patches[] = {mkaudio::WHISTLE, mkaudio::KICK, mkaudio::SWISH, mkaudio::SPLIT, mkaudio::PAD,
                           mkaudio::PADLOW, mkaudio::TREMOLO, mkaudio::DRUMKICK, mkaudio::DRUMSNARE, mkaudio::DRUMHAT};
    for (int p : patches) {
        for (int key : {40, 60, 80}) {
            int32_t h = play(bank, p, key);
            ASSERT_GE(h, 0) << p;
            auto out = run(10);
            int peak = 0;
            for (int16_t s : out)
                peak = std::max(peak, std::abs(int(s)));
            EXPECT_GT(peak, 1000) << "patch " << p << " key " << key;
            // The stop and one more tick clear the sound, otherwise its tail would count towards
            // the next key's peak.
            SNDstop(h);
            run(1);
        }
    }
    int32_t h = play(voice, 0, 55);
    auto out = run(20);
    int peak = 0;
    for (int16_t s : out)
        peak = std::max(peak, std::abs(int(s)));
    EXPECT_GT(peak, 2000);
    EXPECT_EQ(SNDdone(h), 0);
}

// The low five bits of a play handle are its channel number, hence the & 31. A stereo pad takes
// two channels, so two pads make four. basepitch is in cents: -1200 puts the low pad an octave
// down.
TEST_F(Demo, TheStereoPadIsSharedAndTheSplitPicksByKey)
{
    int32_t a = play(bank, mkaudio::PAD), b = play(bank, mkaudio::PADLOW);
    EXPECT_EQ(busy(), 4);
    EXPECT_EQ(chan(a & 31).basepitch, 0);
    EXPECT_EQ(chan(b & 31).basepitch, -1200);
    SNDstop(a);
    SNDstop(b);
    // Neighbouring keys fall on different sides of the split: 1100 is key 59 measured from 48, and
    // -1200 is key 60 measured from 72.
    int32_t low = play(bank, mkaudio::SPLIT, 59), high = play(bank, mkaudio::SPLIT, 60);
    EXPECT_EQ(chan(low & 31).basepitch, 1100);
    EXPECT_EQ(chan(high & 31).basepitch, -1200);
}

TEST_F(Demo, TheTunePlaysToItsEnd)
{
    ASSERT_EQ(SNDmidiinit(), 0);
    const Bytes& t = keep(demo("tune.vzm"));
    int seq = SNDseqadd(bank, bank, const_cast<uint8_t*>(t.data()), int32_t(t.size()));
    int32_t h = SNDseqplayPVB(seq, 64, 127, 64);
    // Runs to the end of the repeated section, where the sequence must still be alive, then
    // through the outro with 50 ticks to spare. By then the handle is invalid and no note hangs.
    run(mkaudio::TUNEINTRO + mkaudio::TUNESECTION * mkaudio::TUNEPLAYS);
    EXPECT_EQ(SNDseqstatus(h), SNDSEQ_PLAYING);
    run(mkaudio::TUNEOUTRO + 50);
    EXPECT_EQ(SNDseqstatus(h), SND_ERR_INVALID);
    EXPECT_EQ(busy(), 0);
}

TEST_F(Demo, TheCrowdPlaysItsBedsAndAGoalRaisesIt)
{
    int cb = add(demo("crowd.bnk"));
    Bytes& f = keep(demo("crowd.crd"));
    ASSERT_EQ(SNDcrowdinit(cb, f.data(), int32_t(f.size())), 0);
    ASSERT_EQ(SNDcrowdstart(127), 0);
    EXPECT_EQ(sndcrowd.loopsstarted, mkaudio::CROWDBEDS);
    // Root mean square over both speakers. Each call also moves the engine on by that many ticks,
    // so the order of the calls below is part of the test.
    auto loudness = [&](int ticks) {
        std::vector<int16_t> out = run(ticks);
        double e = 0;
        for (int16_t v : out)
            e += double(v) * v;
        return std::sqrt(e / double(out.size()));
    };
    double before = loudness(150);
    EXPECT_GT(before, 200.0);
    ASSERT_EQ(SNDcrowdevent(mkaudio::EVGOAL), 0);
    double goal = loudness(100);
    EXPECT_GT(goal, 2.0 * before);
    EXPECT_GT(sndcrowd.level >> 16, 400);
    run(500);
    EXPECT_LT(loudness(100), goal);
}

TEST_F(Demo, TheTwoTunesPlayBackToBackThroughOneStream)
{
    // Held as 64-bit words to give the stream 8-byte aligned memory; the extra word covers what
    // the division rounds off.
    std::vector<uint64_t> memory(size_t(SNDSTRM_calcmem(2, 30) + 131072) / 8 + 1);
    int s = SNDSTRM_create(nullptr, 2, 30, memory.data(), SNDSTRM_calcmem(2, 30) + 131072);
    const Bytes& a = keep(demo("tune1.asf"));
    const Bytes& b = keep(demo("tune2.asf"));
    int32_t ra = SNDSTRM_queuemem(s, 0, a.data(), 0, uint32_t(a.size()));
    int32_t rb = SNDSTRM_queuemem(s, 0, b.data(), 0, uint32_t(b.size()));
    ASSERT_GT(rb, ra);
    int t = 0, changed = -1;
    int32_t st[4];
    // The limit ends the loop if the stream never runs dry. Normally the break leaves t at the
    // tick on which nothing was left to play.
    for (; t < 100 * (mkaudio::TUNE1SECONDS + mkaudio::TUNE2SECONDS) + 50; ++t) {
        SNDSTRMI_service();
        run(1);
        SNDSTRM_requeststatus(ra, st);
        if (changed < 0 && st[0] == SNDSTRMREQ_DONE)
            changed = t;
        int32_t status[3];
        SNDSTRM_status(s, status);
        if (status[0] == 0)
            break;
    }
    // The test driver mixes 220 frames a tick; the second tune is resampled
    // to twice its frames.
    EXPECT_NEAR(changed, mkaudio::TUNE1SECONDS * 22050 / 220, 3);
    EXPECT_NEAR(t, (mkaudio::TUNE1SECONDS + mkaudio::TUNE2SECONDS) * 22050 / 220, 6);
    EXPECT_EQ(SNDSTRM_get(s)->current.rate, 11025);
    SNDSTRM_destroy(s);
}
