/*
 * Turns 16-bit samples into ADPCM blocks by brute force: for each block every filter and shift is
 * tried by running the decoder's arithmetic, and the cheapest trial is kept. The predictor state
 * passes from block to block through AdpcmEncState, so blocks must be encoded in playing order,
 * with one state for each channel. Whole samples start from a zero state, while packets continue
 * the caller's state. The two interleavers then merge finished channels nibble by nibble, without
 * looking at block boundaries.
 */
#include "adpcmenc.h"

#include <cmath>
#include <cstring>

namespace {

// Weights of the last output (c1) and the one before it (c2) in the prediction, indexed by filter.
// Filter 0 predicts nothing, so its blocks do not depend on the state.
const float c1[4] = {0.0f, 0.9375f, 1.796875f, 1.53125f};
const float c2[4] = {0.0f, 0.0f, -0.8125f, -0.859375f};

// One trial of a filter and shift: the nibbles and the error, with the
// state the decoder would reach.  A trial whose error reaches 'worse' (when
// not negative) stops there: it cannot be the block's best, and most end in
// their first few samples.
double trial(const int16_t* pcm, int f, int s, AdpcmEncState* st, uint8_t* nibbles, double worse)
{
    // Shift 0 gives steps of 4096 and shift 12 steps of 1; a larger s would make the shift count
    // negative.
    float scale = float(1 << (12 - s));
    float p1 = st->prev1, p2 = st->prev2;
    double err = 0.0;
    for (int i = 0; i < ADPCMENC_FRAMES; ++i) {
        float pred = p1 * c1[f] + p2 * c2[f];
        long q = std::lround((float(pcm[i]) - pred) / scale);
        // With steps of 256 and a prediction of 0, a sample of 1000 gives q = 4, output 1024 and
        // error 24. A step too small for the signal clips here, and the error it leaves counts
        // against that shift.
        q = q < -8 ? -8 : q > 7 ? 7 : q;
        // The decoder's own sum, so the tracked state matches it exactly.
        float out = p1 * c1[f] + p2 * c2[f] + float(q) * scale;
        double e = double(pcm[i]) - double(out);
        err += e * e;
        // Leaves st unwritten and the nibbles incomplete, which is harmless because the caller
        // takes them only when the error is below its best. On a tie the earlier trial stays.
        if (worse >= 0.0 && err >= worse)
            return err;
        nibbles[i] = uint8_t(q & 15);
        p2 = p1;
        p1 = out;
    }
    st->prev1 = p1;
    st->prev2 = p2;
    return err;
}

} // namespace

double adpcmenc_block(const int16_t* pcm, uint8_t* block, AdpcmEncState* st)
{
    double best = -1.0;
    AdpcmEncState beststate;
    uint8_t bestnibbles[ADPCMENC_FRAMES] = {};
    int bestf = 0, bests = 0;
    for (int f = 0; f < 4; ++f) {
        for (int s = 0; s <= 12; ++s) {
            // Each trial starts from a fresh copy, since *st must stay at the block's start until
            // all 52 are done.
            AdpcmEncState t = *st;
            uint8_t nibbles[ADPCMENC_FRAMES];
            double err = trial(pcm, f, s, &t, nibbles, best);
            if (best < 0.0 || err < best) {
                best = err;
                beststate = t;
                memcpy(bestnibbles, nibbles, sizeof nibbles);
                bestf = f;
                bests = s;
            }
        }
    }
    block[0] = uint8_t(bestf << 4 | bests);
    for (int i = 0; i < ADPCMENC_FRAMES / 2; ++i)
        block[1 + i] = uint8_t(bestnibbles[2 * i] << 4 | bestnibbles[2 * i + 1]);
    *st = beststate;
    return best;
}

std::vector<uint8_t> adpcmenc_encode(const std::vector<int16_t>& pcm)
{
    // Rounds up: 29 samples make 2 blocks, and an empty input makes none.
    size_t blocks = (pcm.size() + ADPCMENC_FRAMES - 1) / ADPCMENC_FRAMES;
    std::vector<uint8_t> out(blocks * ADPCMENC_BLOCK);
    AdpcmEncState st;
    for (size_t b = 0; b < blocks; ++b) {
        int16_t in[ADPCMENC_FRAMES] = {};
        for (size_t i = 0; i < ADPCMENC_FRAMES && b * ADPCMENC_FRAMES + i < pcm.size(); ++i)
            in[i] = pcm[b * ADPCMENC_FRAMES + i];
        adpcmenc_block(in, &out[b * ADPCMENC_BLOCK], &st);
    }
    return out;
}

std::vector<uint8_t> adpcmenc_interleave(const std::vector<uint8_t>& left, const std::vector<uint8_t>& right)
{
    size_t n = left.size() < right.size() ? left.size() : right.size();
    std::vector<uint8_t> out(n * 2);
    for (size_t j = 0; j < n; ++j) {
        // Left 0xAB and right 0xCD become 0xCA, 0xDB. The longer channel's tail is dropped.
        out[2 * j] = uint8_t((left[j] >> 4) | (right[j] & 0xF0));
        out[2 * j + 1] = uint8_t((left[j] & 15) | (right[j] & 15) << 4);
    }
    return out;
}

std::vector<uint8_t> adpcmenc_packet(const int16_t* pcm, size_t frames, AdpcmEncState* st)
{
    auto rounded = [](float v) {
        // The tracked outputs are not clamped while encoding, so they can lie outside 16 bits and
        // must be limited before the cast.
        long r = std::lround(v);
        return int16_t(r < -32768 ? -32768 : r > 32767 ? 32767 : r);
    };
    int16_t p1 = rounded(st->prev1), p2 = rounded(st->prev2);
    st->prev1 = p1;
    st->prev2 = p2;
    size_t blocks = (frames + ADPCMENC_FRAMES - 1) / ADPCMENC_FRAMES;
    std::vector<uint8_t> out(4 + blocks * ADPCMENC_BLOCK);
    // Low byte first. These four bytes are written even for zero frames.
    out[0] = uint8_t(p1);
    out[1] = uint8_t(uint16_t(p1) >> 8);
    out[2] = uint8_t(p2);
    out[3] = uint8_t(uint16_t(p2) >> 8);
    for (size_t b = 0; b < blocks; ++b) {
        int16_t in[ADPCMENC_FRAMES] = {};
        for (size_t i = 0; i < ADPCMENC_FRAMES && b * ADPCMENC_FRAMES + i < frames; ++i)
            in[i] = pcm[b * ADPCMENC_FRAMES + i];
        adpcmenc_block(in, &out[4 + b * ADPCMENC_BLOCK], st);
    }
    return out;
}

std::vector<uint8_t> adpcmenc_streaminterleave(const std::vector<uint8_t>& left, const std::vector<uint8_t>& right)
{
    size_t n = left.size() < right.size() ? left.size() : right.size();
    std::vector<uint8_t> out(n * 2);
    for (size_t j = 0; j < n; ++j) {
        // Left 0xAB and right 0xCD become 0xAC, 0xBD here.
        out[2 * j] = uint8_t((left[j] & 0xF0) | right[j] >> 4);
        out[2 * j + 1] = uint8_t((left[j] & 15) << 4 | (right[j] & 15));
    }
    return out;
}
