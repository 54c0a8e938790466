// A 16-bit PCM WAV file read back, for the tests that listen to what the
// game recorded: its format and its samples, interleaved.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

struct WavData {
    int channels = 0, rate = 0;
    std::vector<int16_t> samples;   // interleaved
};

namespace wavread {

inline uint16_t le16(const std::string& b, size_t at)
{
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

inline uint32_t le32(const std::string& b, size_t at)
{
    return uint32_t(le16(b, at)) | uint32_t(le16(b, at + 2)) << 16;
}

} // namespace wavread

// The file's bytes: empty samples when it is no RIFF WAVE; a data chunk
// cut short gives what is there.
inline WavData wavread_parse(const std::string& b)
{
    WavData w;
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0)
        return w;
    for (size_t at = 12; at + 8 <= b.size();) {
        const uint32_t size = wavread::le32(b, at + 4);
        if (b.compare(at, 4, "fmt ") == 0 && size >= 16) {
            w.channels = wavread::le16(b, at + 10);
            w.rate = int(wavread::le32(b, at + 12));
        } else if (b.compare(at, 4, "data") == 0) {
            const size_t n = std::min<size_t>(size, b.size() - at - 8) / 2;
            for (size_t i = 0; i < n; ++i)
                w.samples.push_back(int16_t(wavread::le16(b, at + 8 + 2 * i)));
            break;
        }
        at += 8 + size + (size & 1);
    }
    return w;
}
