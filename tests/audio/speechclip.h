// The commentary's clips as the speech player reads them: a clip of
// "Newspeech.str" decoded to its samples (mono, 11025 Hz).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "mix/adpcm.h"
#include "mix/sndstrm.h"

namespace speechclip {

inline uint32_t le32(const std::string& b, size_t at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

// A mono ADPCM clip decoded: each "SCDl" carries its frames, the two
// predictor words (twice), then the blocks.
inline std::vector<float> decode(const std::string& str, uint32_t at)
{
    std::vector<float> out;
    while (at + 8 <= str.size()) {
        uint32_t id = le32(str, at), size = le32(str, at + 4);
        if (size < 8 || id == SNDSTRM_SCEL)
            break;
        if (id == SNDSTRM_SCDL) {
            uint32_t frames = le32(str, at + 8);
            const uint8_t* b = reinterpret_cast<const uint8_t*>(str.data()) + at + 12;
            ADPCMSTATE st{float(int16_t(b[0] | b[1] << 8)), float(int16_t(b[2] | b[3] << 8))};
            const uint8_t* blocks = b + 8;
            for (uint32_t f = 0; f < frames; f += ADPCM_FRAMES, blocks += ADPCM_BLOCK) {
                float pcm[ADPCM_FRAMES];
                ADPCM_decodeblock(blocks, pcm, &st);
                for (uint32_t i = 0; i < ADPCM_FRAMES && f + i < frames; ++i)
                    out.push_back(pcm[i]);
            }
        }
        at += size;
    }
    return out;
}

} // namespace speechclip
