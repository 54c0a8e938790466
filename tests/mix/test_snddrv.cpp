#include <gtest/gtest.h>

#include "sndfatal.h"
#include "sndstate.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "mix/mixer.h"
#include "mix/sdecode.h"
#include "mix/snddrv.h"
#include "mix/sndsys.h"
#include "testutil.h"

namespace {

uint32_t get32(const std::string& s, size_t at)
{
    return uint8_t(s[at]) | uint8_t(s[at + 1]) << 8 | uint8_t(s[at + 2]) << 16 | uint32_t(uint8_t(s[at + 3])) << 24;
}

std::atomic<int> ticks100;
std::vector<int16_t> tone(100);

struct Wav {
    int channels = 0;
    uint32_t rate = 0;
    std::vector<int16_t> pcm;   // interleaved
};

// Starts the library with the WAV sink, loops a square tone on voice 3
// until the driver has played 150 ms of it and reads back what the
// driver wrote.
Wav playtone(int32_t mode, const float* gains)
{
    testutil::TempDir dir;
    std::string wav = dir / "out.wav";
    testutil::ScopedEnv env("KESTO_AUDIO", ("wav:" + wav).c_str());
    Wav w;
    EXPECT_EQ(SNDinit(mode), 0);
    SNDSYS_add100hzclient([] { ++ticks100; });
    for (int i = 0; i < 100; ++i)
        tone[i] = i < 50 ? 8000 : -8000;
    SNDSYS_enter("test");
    MIX_play(3, 8, MIX_PLAYMEMORY, tone.data(), nullptr, 100, 0, 99, gains, 4096);
    SNDSYS_leave();
    // The driver's 100 Hz ticks run in step with the frames it has mixed:
    // waiting for them, not for the clock, holds on a busy machine.
    const int from = ticks100;
    for (int i = 0; i < 60000 && ticks100 - from < 15; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GE(ticks100 - from, 15) << "no sound played for a minute";
    EXPECT_GE(SNDrestore(), 0);
    EXPECT_FALSE(testutil::exists(wav + ".tmp"));
    std::string data = testutil::readfile(wav);
    if (data.size() < 44)
        return w;
    EXPECT_EQ(data.substr(0, 4), "RIFF");
    EXPECT_EQ(data.substr(8, 8), "WAVEfmt ");
    w.channels = uint8_t(data[22]);
    w.rate = get32(data, 24);
    uint32_t bytes = get32(data, 40);
    EXPECT_EQ(bytes + 44, data.size());
    w.pcm.resize(bytes / 2);
    memcpy(w.pcm.data(), data.data() + 44, w.pcm.size() * 2);
    return w;
}

// The first sounding frame of channel 0, then every frame after it
// follows the tone.
void expecttone(const Wav& w, float right)
{
    size_t frames = w.pcm.size() / w.channels;
    size_t first = 0;
    while (first < frames && w.pcm[first * w.channels] == 0)
        ++first;
    ASSERT_LT(first + 400, frames);
    for (size_t i = first; i < first + 400; ++i) {
        ASSERT_EQ(w.pcm[i * w.channels], tone[(i - first) % 100]) << i;
        if (w.channels == 2) {
            ASSERT_EQ(w.pcm[i * 2 + 1], int16_t(tone[(i - first) % 100] * right)) << i;
        }
    }
}

using SndDriver = SndClientsClear;

} // namespace

TEST_F(SndDriver, ToneMixedThroughTheMixerArrivesInTheWavFile)
{
    // Mixer channel 0 is the right speaker (0x2000), channel 1 the left
    // (0xE000): the file holds the left one first.
    const float gains[2] = {0.5f, 1.0f};
    Wav w = playtone(SNDMODE_STEREO | SNDMODE_22K, gains);
    EXPECT_GT(ticks100.load(), 5);
    EXPECT_EQ(w.channels, 2);
    EXPECT_EQ(w.rate, 22050u);
    EXPECT_GT(w.pcm.size() / 2, 2205u);   // at least 100 ms
    expecttone(w, 0.5f);
}

TEST_F(SndDriver, MonoOutputUsesOneBufferAChannel)
{
    const float gains[1] = {1.0f};
    Wav w = playtone(SNDMODE_MONO | SNDMODE_11K, gains);
    EXPECT_EQ(w.channels, 1);
    EXPECT_EQ(w.rate, 11025u);
    expecttone(w, 0.0f);
}

TEST_F(SndDriver, StopReturnsWithinAServicePeriod)
{
    ASSERT_EQ(SNDinit(-1), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    auto t0 = std::chrono::steady_clock::now();
    SNDSYS_restore();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_LT(ms, 1000);   // one period is 8 ms; tolerant of a busy two-core machine
}

TEST_F(SndDriver, MissingLibraryIsFatal)
{
    SNDDRV_libname = "novzrsnd.dll";
    EXPECT_SNDFATAL(SNDDRV_loaddll(),
                "SNDDRV_loaddll - COULDN'T LOAD/FIND VZRSND.DLL. THIS SHOULD BE IN THE SAME DIRECTORY AS THE GAME");
    SNDDRV_libname = "vzrsnd.dll";
}

TEST_F(SndDriver, WrongVersionIsFatal)
{
    SNDDRV_libname = "vzrsnd_old.dll";
    EXPECT_SNDFATAL(SNDDRV_loaddll(), "SNDDRV_loaddll - VZRSND.DLL VERSION MISMATCH. REQUIRED 20.3, FOUND 20.2.");
    SNDDRV_libname = "vzrsnd.dll";
}

TEST_F(SndDriver, VectorPointsAlongTheDirectionAndElevation)
{
    struct { int d, e; float x, y, z; } cases[] = {
        {0, 0, 0, 0, 65536},
        {0x4000, 0, 65536, 0, 0},
        {0x8000, 0, 0, 0, -65536},
        {0xC000, 0, -65536, 0, 0},
        {0, 0x4000, 0, 65536, 0},
    };
    for (auto c : cases) {
        float v[3];
        SNDDRV_vector3d(c.d, c.e, v);
        EXPECT_NEAR(v[0], c.x, 1.0f) << c.d << " " << c.e;
        EXPECT_NEAR(v[1], c.y, 1.0f);
        EXPECT_NEAR(v[2], c.z, 1.0f);
    }
    float v[3];
    SNDDRV_vector3d(0x2000, 0, v);   // 45 degrees: the table's middle entry
    EXPECT_NEAR(v[0], v[2], 1.0f);
    EXPECT_NEAR(v[0], 65536 * std::sqrt(0.5), 2.0f);
}

TEST_F(SndDriver, ConvertSampleDecodesToSixteenBits)
{
    const int8_t s8[4] = {1, -2, 3, -4};
    int16_t out[4] = {};
    EXPECT_EQ(SNDDRV_convertsample(s8, 9, 0, 0, 4, out, 8), 0);
    EXPECT_EQ(out[0], 256);
    EXPECT_EQ(out[3], -1024);
    int16_t part[2] = {};
    SNDDRV_convertsample(s8, 2, 1, 2, 4, part, 8);
    EXPECT_EQ(part[0], -512);
    EXPECT_EQ(part[1], 768);
    uint8_t block[15] = {0x0C, 0x7F};
    int16_t a[28] = {};
    SNDDRV_convertsample(block, 10, 0, 0, 28, a, 8);
    EXPECT_EQ(a[0], 7);
    EXPECT_EQ(a[1], -1);
    EXPECT_SNDFATAL(SNDDRV_convertsample(s8, 5, 0, 0, 4, out, 8),
                "SNDDRV_convertsample - CAN'T HANDLE srcsamplerep 5");
    EXPECT_SNDFATAL(SNDDRV_convertsample(s8, 9, 0, 0, 4, out, 9),
                "SNDDRV_convertsample - CAN'T HANDLE dstsamplerep 9");
}
