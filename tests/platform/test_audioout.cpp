/*
 * Checks how the KESTO_AUDIO setting steers plat::audio_open and what becomes of the frames
 * written. Each test sets the environment through a ScopedEnv before it opens, then looks at the
 * sink it got. The WAV test goes on to write, close and read the finished file back, header and
 * samples.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/audioout.h"
#include "testutil.h"

namespace {

// Reads four bytes, lowest first, as RIFF stores numbers. The uint8_t casts keep a char of 0x80 or
// more from sign-extending over the higher bytes, and the last byte is widened to unsigned before
// its shift so it can't run into an int's sign bit. The caller makes sure that at + 3 is inside
// the string.
uint32_t get32(const std::string& s, size_t at)
{
    return uint8_t(s[at]) | uint8_t(s[at + 1]) << 8 | uint8_t(s[at + 2]) << 16 | uint32_t(uint8_t(s[at + 3])) << 24;
}

} // namespace

TEST(AudioOut, WavFileIsWrittenAsideAndNamedAtClose)
{
    testutil::TempDir dir;
    std::string wav = dir / "out.wav";
    testutil::ScopedEnv env("KESTO_AUDIO", ("wav:" + wav).c_str());
    plat::AudioOut* a = plat::audio_open(2, 22050);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(plat::audio_sink(a), plat::AUDIO_WAV);
    EXPECT_EQ(plat::audio_queued(a), -1);   // no device pace
    EXPECT_TRUE(testutil::exists(wav + ".tmp"));
    EXPECT_FALSE(testutil::exists(wav));
    const int16_t frames[6] = {1, -1, 2, -2, 3, -3};
    // Counts are in stereo frames, not samples: two frames use up four values, so the second write
    // starts at frames + 4. In all 3 frames * 2 channels * 2 bytes = 12 bytes.
    plat::audio_write(a, frames, 2);
    plat::audio_write(a, frames + 4, 1);
    EXPECT_TRUE(plat::audio_close(a));
    EXPECT_FALSE(testutil::exists(wav + ".tmp"));
    std::string data = testutil::readfile(wav);
    // Fatal on purpose: the reads below index up to byte 43 and compare 12 more.
    ASSERT_EQ(data.size(), 44u + 12u);
    EXPECT_EQ(data.substr(0, 4), "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 56 - 8 = 48.
    EXPECT_EQ(get32(data, 4), 36u + 12u);
    EXPECT_EQ(data.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(uint8_t(data[22]), 2);               // channels
    EXPECT_EQ(get32(data, 24), 22050u);            // rate
    EXPECT_EQ(get32(data, 28), 22050u * 4);        // bytes a second
    EXPECT_EQ(data.substr(36, 4), "data");
    EXPECT_EQ(get32(data, 40), 12u);
    EXPECT_EQ(memcmp(data.data() + 44, frames, 12), 0);
}

TEST(AudioOut, WavFileThatCannotBeCreatedFails)
{
    testutil::TempDir dir;
    testutil::ScopedEnv env("KESTO_AUDIO", ("wav:" + dir / "missing/out.wav").c_str());
    EXPECT_EQ(plat::audio_open(1, 11025), nullptr);
}

TEST(AudioOut, NullSinkTakesEverything)
{
    // A "wav:" without a path and an unknown word both open the null sink instead of failing.
    const char* settings[] = {"null", "wav:", "something"};
    for (const char* s : settings) {
        testutil::ScopedEnv env("KESTO_AUDIO", s);
        plat::AudioOut* a = plat::audio_open(1, 11025);
        ASSERT_NE(a, nullptr) << s;
        EXPECT_EQ(plat::audio_sink(a), plat::AUDIO_NULL) << s;
        EXPECT_EQ(plat::audio_queued(a), -1);
        int16_t x[4] = {};
        plat::audio_write(a, x, 4);
        EXPECT_TRUE(plat::audio_close(a));
    }
}

TEST(AudioOut, UnsetWithoutDisplayIsTheNullSink)
{
    testutil::ScopedEnv audio("KESTO_AUDIO", nullptr);
    testutil::ScopedEnv x("DISPLAY", nullptr);
    testutil::ScopedEnv w("WAYLAND_DISPLAY", nullptr);
    plat::AudioOut* a = plat::audio_open(2, 44100);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(plat::audio_sink(a), plat::AUDIO_NULL);
    plat::audio_close(a);
}

TEST(AudioOut, BadFormatIsRefused)
{
    // The null sink opens with a valid format, so a refusal here comes from the channel count or
    // the rate.
    testutil::ScopedEnv env("KESTO_AUDIO", "null");
    EXPECT_EQ(plat::audio_open(0, 22050), nullptr);
    EXPECT_EQ(plat::audio_open(9, 22050), nullptr);
    EXPECT_EQ(plat::audio_open(2, 0), nullptr);
}
