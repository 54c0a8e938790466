// The match audio's effect files: "data\cmn\audsfx.w" and the two banks
// in "data\audio\sfxs\".  The players' shouts are spoken by espeak-ng when
// it is installed (run from an argument list, its WAV read from its
// standard output); without it a synthetic voice stands in.
#include "mkdata.h"
#include "mkgamesfx.h"

#include <cstdio>

#include "platform/process.h"

namespace {

// Voices and pitches of the players who shout.
struct Speaker {
    const char* voice;
    const char* pitch;
    const char* speed;
};
constexpr Speaker kSpeakers[] = {
    {"en-gb+m3", "45", "175"}, {"en-gb+m1", "35", "185"}, {"en-gb-scotland+m2", "50", "180"},
    {"en+m4", "40", "170"},    {"en-gb+m7", "55", "190"},
};

std::vector<int16_t> spoken(const std::string& espeak, const std::string& text, int n)
{
    const Speaker& s = kSpeakers[size_t(n) % (sizeof kSpeakers / sizeof kSpeakers[0])];
    std::vector<unsigned char> wav;
    int code = -1;
    if (!plat::process_capture(espeak, {"espeak-ng", "--stdout", "-v", s.voice, "-p", s.pitch, "-s", s.speed, "-a", "180",
                                        text},
                               &wav, &code) ||
        code != 0)
        return {};
    return mkgamesfx_wavsamples(std::vector<uint8_t>(wav.begin(), wav.end()));
}

} // namespace

bool mksfx(const std::string& dir)
{
    std::string espeak = plat::process_findinpath("espeak-ng");
    if (espeak.empty())
        printf("mkdata: espeak-ng is not installed; the players' shouts use a synthetic voice\n");
    std::vector<std::vector<int16_t>> shouts;
    for (int i = 0; i < mkgamesfx::SHOUTS; ++i) {
        std::vector<int16_t> s;
        if (!espeak.empty())
            s = spoken(espeak, mkgamesfx::SHOUTTEXTS[i], i);
        if (s.empty())
            s = mkgamesfx_synthvoice(mkgamesfx::SHOUTTEXTS[i], uint32_t(i) + 1);
        shouts.push_back(std::move(s));
    }
    return mkdata_write(dir + "/data/cmn/audsfx.w", mkgamesfx_params()) &&
           mkdata_write(dir + "/data/audio/sfxs/game00.bnk", mkgamesfx_gamebank()) &&
           mkdata_write(dir + "/data/audio/sfxs/plrs00.bnk", mkgamesfx_playerbank(shouts));
}
