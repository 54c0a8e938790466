// The movie encoder of the sample data and the movie tests: the bit
// writer and frame syntax, intra blocks through a plain forward DCT,
// predicted frames (a motion vector per macroblock, a brightness delta per
// predicted block, coded blocks where prediction is poor), and the movie
// file: video chunks ("MADk", "MADm", "MADe") with the sound-stream chunks
// ("SCHl", "SCDl", "SCEl") ahead of their frames.
#pragma once
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "win/maddec.h"

namespace madenc {

// 16-bit little-endian words, each filled from its top bit.
struct BitWriter {
    std::vector<uint8_t> bytes;
    uint32_t acc = 0;
    int count = 0;
    void put(uint32_t value, int length);
    // Bits written so far.
    size_t bits() const { return bytes.size() * 8 + count; }
    std::vector<uint8_t> finish();
};

// 7-bit planes: Y of width x height, Cb and Cr of a quarter the size.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> y, cb, cr;
    Picture() = default;
    Picture(int w, int h) : width(w), height(h), y(w * h), cb(w * h / 4), cr(w * h / 4) {}
    uint8_t& Y(int x, int row) { return y[row * width + x]; }
    uint8_t& Cb(int x, int row) { return cb[row * (width / 2) + x]; }
    uint8_t& Cr(int x, int row) { return cr[row * (width / 2) + x]; }
    uint8_t Y(int x, int row) const { return y[row * width + x]; }
};

// Samples of a decoded frame of pairs.
int frameY(const std::vector<uint32_t>& f, int width, int x, int row);
int frameCb(const std::vector<uint32_t>& f, int width, int x, int row);
int frameCr(const std::vector<uint32_t>& f, int width, int x, int row);

// The picture as pairs (chroma shared by the 2 x 2 square).
std::vector<uint32_t> topairs(const Picture& p);

// Colour: 0xRRGGBB pixels (width x height) into the planes (chroma
// averaged over each 2 x 2 square), and one sample triple back to RGB the
// way the player's tables do it.
Picture fromrgb(const std::vector<uint32_t>& rgb, int width, int height);
uint32_t torgb(int y, int cb, int cr);

// The low-level syntax, one piece at a time.
struct Encoder {
    BitWriter out;

    void delta(int d);   // -16..16
    // Macroblock headers of predicted frames.
    void intraheader() { out.put(0, 2); }
    void allpredicted(int dx, int dy);
    // flags: bit b set = block b predicted.
    void somepredicted(int flags, int dx, int dy);
    void escape(int run, int level);
    void code(int run, int level);
    // A coded block from its DC level and (run, level) codes.
    void block(int dc, const std::vector<std::pair<int, int>>& codes);
    // An 8 x 8 block of 7-bit samples (row after row), quantised with q.
    void intrablock(const uint8_t s[64], int q);
    // The six blocks of the macroblock at (mx, my) of the picture.
    void intramacroblock(const Picture& p, int mx, int my, int q);
    std::vector<uint8_t> keyframe(const Picture& p, int q);
};

// What a predicted frame came to.
struct FrameStats {
    int predictedblocks = 0;
    int codedblocks = 0;
    int intramacroblocks = 0;
};

// A predicted frame of 'p' against the decoded reference frame (pairs of
// the same size): per macroblock the motion vector with the least error
// (a small search, vectors kept inside the frame), then per block a
// brightness-shifted copy where it is close enough, else a coded block.
std::vector<uint8_t> predictedframe(const Picture& p, const std::vector<uint32_t>& reference, int q,
                                    FrameStats* stats = nullptr);

enum FrameKind { FRAME_KEY = 0, FRAME_PREDICTED = 1, FRAME_DISPOSABLE = 2 };

// A movie file under construction.
struct MovieWriter {
    std::vector<uint8_t> bytes;
    void chunk(const char id[4], const std::vector<uint8_t>& body);
    // A video chunk: the 24-byte header (duration in 16.16 ms, size and
    // quantiser scale) and the coded frame.
    void video(FrameKind kind, uint32_t duration, int width, int height, int q, const std::vector<uint8_t>& coded);
    // The sound stream's header: 16-bit PCM of 'channels' at 'rate', the
    // request's total frames.
    void soundheader(int channels, int rate, uint32_t frames);
    // Interleaved 16-bit samples of 'frames' frames.
    void sounddata(const int16_t* samples, uint32_t frames, int channels);
    void soundend();
};

struct MovieLayout {
    int width = 320, height = 240;
    int frames = 100;
    uint32_t framems = 40;
    int keyevery = 25;             // a key frame every this many frames
    int q = 3;
    // Sound: interleaved 16-bit samples, empty for a silent movie.
    std::vector<int16_t> sound;
    int channels = 2;
    int rate = 22050;
    int packetms = 200;            // sound in packets of this length...
    int leadms = 200;              // ...each ahead of its frames by this much
};

// Frame n's kind: a key frame every keyevery frames, between them
// predicted and disposable frames in turn.
FrameKind framekind(const MovieLayout& layout, int n);

// Fills 'out' (already sized) with frame n's picture.
using PictureSource = std::function<void(int frame, Picture& out)>;

// The whole movie.  'decoded', when given, receives every frame as the
// player decodes it.
std::vector<uint8_t> encodemovie(const MovieLayout& layout, const PictureSource& source,
                                 std::vector<std::vector<uint32_t>>* decoded = nullptr);

} // namespace madenc
