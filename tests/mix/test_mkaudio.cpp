#include <gtest/gtest.h>

#include <cmath>

#include "adpcmenc.h"
#include "mix/sdecode.h"
#include "mix/sndcheck.h"
#include "mkaudio.h"
#include "sndfixture.h"
#include "synth.h"

namespace {

const Bytes& demo(const std::string& name)
{
    static const std::vector<MkAudioFile> files = mkaudio_demo();
    for (const MkAudioFile& f : files) {
        if (f.path == std::string(mkaudio::DIR) + "/" + name)
            return f.data;
    }
    static const Bytes none;
    return none;
}

std::vector<float> decode(const Bytes& blocks, ADPCMSTATE* st)
{
    std::vector<float> out(blocks.size() / 15 * 28);
    for (size_t b = 0; b * 15 < blocks.size(); ++b)
        ADPCM_decodeblock(&blocks[b * 15], &out[b * 28], st);
    return out;
}

} // namespace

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
    ADPCMSTATE s2{};
    auto f = decode(adpcmenc_encode(flat), &s2);
    for (float v : f)
        EXPECT_EQ(v, 7.0f * 256);
}

TEST(MkAudio, TheDemonstrationSetIsTheSameOnEveryRun)
{
    auto a = mkaudio_demo(), b = mkaudio_demo();
    ASSERT_EQ(a.size(), 3u);
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].path, b[i].path);
        EXPECT_TRUE(a[i].data == b[i].data) << a[i].path;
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
}

namespace {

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

TEST_F(Demo, TheStereoPadIsSharedAndTheSplitPicksByKey)
{
    int32_t a = play(bank, mkaudio::PAD), b = play(bank, mkaudio::PADLOW);
    EXPECT_EQ(busy(), 4);
    EXPECT_EQ(chan(a & 31).basepitch, 0);
    EXPECT_EQ(chan(b & 31).basepitch, -1200);
    SNDstop(a);
    SNDstop(b);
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
    run(mkaudio::TUNEINTRO + mkaudio::TUNESECTION * mkaudio::TUNEPLAYS);
    EXPECT_EQ(SNDseqstatus(h), SNDSEQ_PLAYING);
    run(mkaudio::TUNEOUTRO + 50);
    EXPECT_EQ(SNDseqstatus(h), SND_ERR_INVALID);
    EXPECT_EQ(busy(), 0);
}
