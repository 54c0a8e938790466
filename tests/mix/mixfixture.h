// A mixer on a private heap, without a driver.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "mix/mixer.h"
#include "mix/sndmem.h"

// Runs the mixer on a static heap and pulls samples from it with direct MIX_mix calls, gathering
// what the voice-ended callback passes in a list; start comes before any play or mix, and TearDown
// shuts the mixer down.
struct MixFixture : testing::Test {
    alignas(16) static inline uint8_t heap[200000];
    static inline std::vector<int> ended;
    void start(int channels, int voices = 4)
    {
        SNDMEMI_init(heap, sizeof heap);
        MIXSETTINGS s{22050, voices, channels, channels == 2, [](int32_t v) { ended.push_back(v); }};
        MIX_init(&s);
        ended.clear();
    }
    void TearDown() override { MIX_shutdown(); }
    // Mixes n frames of a mono mixer.
    std::vector<int16_t> mono(int n)
    {
        // Room for whole 256-frame blocks: n = 300 takes 512, and the tail is cut off after
        // mixing.
        std::vector<int16_t> out(size_t((n + 255) / 256) * 256);
        int16_t* d = out.data();
        MIX_mix(&d, n);
        out.resize(n);
        return out;
    }
    std::vector<int16_t> stereo(int n)
    {
        std::vector<int16_t> out(size_t(n) * 2);
        int16_t* d = out.data();
        MIX_mix(&d, n);
        return out;
    }
};
