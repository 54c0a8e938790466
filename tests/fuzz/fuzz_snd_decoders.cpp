// Sound data of any bytes through the decoders and the mixer's codecs: the
// first byte picks the format, the next four the frame count and loop.
// No reads outside the bytes, and the mixer's output stays defined.
#include "mix/filter.h"
#include "mix/mixer.h"
#include "mix/sdecode.h"
#include "mix/sndmem.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {
alignas(16) uint8_t heap[200000];
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5 || size > 1 << 16)
        return 0;
    static const int reps[4] = {9, 8, 10, 4};
    int rep = reps[data[0] & 3];
    int32_t frames = data[1] | data[2] << 8;
    int32_t loop = data[3] | data[4] << 8;
    // The body in a buffer of exactly its size, so a stray read is caught.
    std::vector<uint8_t> body(data + 5, data + size);
    int32_t bytes = int32_t(body.size());

    SNDMEMI_init(heap, sizeof heap);
    MIXSETTINGS s{22050, 2, 2, 1, nullptr};
    MIX_init(&s);
    const float gains[2] = {1.0f, 0.5f};
    // Time-stretch data from the body's head when it holds all it claims
    // (the loader's check), its version forced to the one known.
    std::vector<uint8_t> ts;
    if ((data[0] & 8) && bytes >= TS_HEADER) {
        ts.assign(body.begin(), body.end());
        ts[0] = 0;
        if (FILTERI_tsdatasize(ts.data()) > bytes)
            ts.clear();
        else
            ts.resize(FILTERI_tsdatasize(ts.data()));
    }
    // Speech has no looped codec (asking for one is a fatal misuse).
    const void* stretch = ts.empty() ? nullptr : ts.data();
    int32_t loopend = (data[0] & 4) && rep != 4 ? loop : 0;
    MIX_play(0, rep, MIX_PLAYMEMORY, body.data(), stretch, frames, loop / 2, loopend, gains, 1024 + (data[3] << 5),
             bytes);
    MIX_setstep(0, 0x10000 + (loop & 0x3FFFF));
    std::vector<int16_t> out(2 * 700);
    int16_t* d = out.data();
    MIX_mix(&d, 700);
    MIX_shutdown();

    // The stream forms straight from the bytes.
    std::vector<float> pcm(SPEECH_FRAME * 4);
    SPEECHSTATE st{};
    SPEECH_packet(&st, body.data(), bytes, pcm.data(), 4);
    VOCODERSTATE v{};
    for (int32_t at = 0; at + VOCODER_BYTES <= bytes; at += VOCODER_BYTES)
        VOCODER_frame(&v, body.data() + at, pcm.data());
    ADPCMSTATE a{};
    for (int32_t at = 0; at + ADPCM_BLOCK <= bytes; at += ADPCM_BLOCK)
        ADPCM_decodeblock(body.data() + at, pcm.data(), &a);
    return 0;
}
