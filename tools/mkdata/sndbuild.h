// Writers for the sound library's formats: tag lists, patches with their
// timbres and sample definitions, bank images ("BNKl" version 4) and
// sequences ("MIDx").
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "adpcmenc.h"

using Bytes = std::vector<uint8_t>;

// A tag list under construction.
struct SndTags {
    Bytes b;
    // A tag with a big-endian value of 'len' bytes (1..4).
    void value(int tag, int32_t v, int len = 4);
    // A tag with raw value bytes (the long length form past 254 bytes).
    void raw(int tag, const Bytes& v);
    void open() { b.push_back(0xFD); }
    void close() { b.push_back(0xFE); }
    void end() { b.push_back(0xFF); }
};

// A sample definition.  Data lives in the bank's data area as blobs;
// 'data' names a blob per channel (platform version 1) or one blob of
// interleaved data (version 0).
struct SndSample {
    int platver = 0;
    int bits = 16;
    int channels = 1;
    int compression = 0;    // 0 PCM, 7 ADPCM, 9 speech
    int rate = 22050;
    int frames = 0;
    int loopstart = -1;
    int loopend = -1;
    int rep = -1;           // tag 0xA0 for version 1 (-1: not written)
    int method = -1;        // 3D method (-1: not written)
    std::vector<int> data;  // blob ids
    std::vector<int> stretch;   // per channel: blob id of time-stretch data, -1 none (written inline)
    std::vector<int32_t> angles;
};

// A timbre: its parameter tags, tables and sample.
struct SndTimbre {
    std::vector<std::pair<int, int32_t>> params;
    std::vector<int8_t> volmap, panmap, bendmap, volmod, pitchmod;
    std::vector<std::pair<int32_t, int32_t>> envelope;   // (duration in ticks, level)
    SndSample sample;
    bool close = true;      // false: the last timbre's 0xFE is left out
    SndTimbre& set(int tag, int32_t v)
    {
        params.emplace_back(tag, v);
        return *this;
    }
};

struct SndPatch {
    std::vector<SndTimbre> timbres;
};

class SndBank {
public:
    // Adds sample data; returns its blob id.
    int blob(const Bytes& data);
    // Sets patch 'index' (the table grows to hold it).
    void patch(int index, const SndPatch& p);
    // The bank image.
    Bytes build() const;
    // Where a blob lies in the image build() gives.
    int32_t blobat(int id) const;

private:
    std::vector<Bytes> blobs_;
    std::vector<std::pair<int, SndPatch>> patches_;
    int count_ = 0;
    int32_t dataat() const;
};

// One patch image on its own (for adding patch by patch): its data
// offsets count from the patch's start, the blobs following the patch.
Bytes sndbuild_patch(const SndPatch& p, const std::vector<Bytes>& blobs);

// A sequence: events with the wait after each.
class SndSequence {
public:
    void noteon(int ch, int key, int vel) { event(0x90 | ch, key, vel); }
    void noteoff(int ch, int key) { event(0x80 | ch, key, 0); }
    void controller(int ch, int number, int value) { event(0xB0 | ch, number, value); }
    void program(int ch, int program) { event(0xC0 | ch, program, -1); }
    void bend(int ch, int value14) { event(0xE0 | ch, value14 & 127, value14 >> 7 & 127); }
    // Steps to wait after the last event.
    void wait(int steps);
    void end() { event(0xF0, 0x2F, -1); }
    // "MIDx" and the events.
    Bytes build() const;
    // Steps from the start to the next event.
    int64_t steps() const { return steps_; }

private:
    void event(int status, int d1, int d2);
    Bytes ev_;
    size_t last_ = SIZE_MAX;
    int64_t steps_ = 0;
};

// A sequence written as events at times (steps from the start): events
// of one time keep the order they were given in.
class SndTimeline {
public:
    void at(int t, int status, int d1, int d2 = -1) { ev_.push_back({t, int(ev_.size()), status, d1, d2}); }
    // A note; len 0 leaves its note-off out.
    void note(int t, int ch, int key, int vel, int len)
    {
        at(t, 0x90 | ch, key, vel);
        if (len > 0)
            at(t + len, 0x80 | ch, key, 0);
    }
    // The sequence, ending at step 'end'.
    Bytes build(int end) const;

private:
    struct Timed {
        int t, order, status, d1, d2;
    };
    std::vector<Timed> ev_;
};

// A big-file archive ("BIGF"): the entries' data in order behind the
// directory.
Bytes sndbuild_big(const std::vector<std::pair<std::string, Bytes>>& entries);

// A chunk of a chunk file: the four letters, the size with these 8 bytes,
// the body.
Bytes sndbuild_chunk(const char* id, const Bytes& body);

// The format of a sound stream: written into its "SCHl" chunk as a patch
// header's tag list.
struct SndStreamFormat {
    int platver = 0;        // 0: interleaved data bodies; 1: an offset a channel
    int channels = 1;
    int rate = 22050;
    int compression = 0;    // version 0: 0 PCM, 7 ADPCM
    int bits = 16;
    int rep = -1;           // version 1: tag 0xA0 (-1: not written, 10)
    int64_t total = -1;     // tag 0x85, frames of the request (-1: not written)
    std::vector<std::pair<int, int32_t>> params;   // timbre tags (5, 6, 10, 19)
    std::vector<Bytes> stretch;                    // per channel, empty: none
    std::vector<int32_t> angles;                   // per channel offsets
};

// Writes a stream's chunks: its header, data packets (ADPCM packets carry
// their predictor state, the encoder going on from packet to packet), a
// value and the end.
class SndStreamWriter {
public:
    explicit SndStreamWriter(const SndStreamFormat& f) : f_(f) {}
    Bytes header() const;
    // "SCDl" of frames [from, from + n) of each channel's samples.
    Bytes packet(const std::vector<std::vector<int16_t>>& pcm, size_t from, size_t n);
    static Bytes value(uint32_t v);
    static Bytes end();

private:
    SndStreamFormat f_;
    AdpcmEncState st_[4];
};

// A whole stream file: header, packets of 'packetframes' frames, end.
Bytes sndbuild_stream(const SndStreamFormat& f, const std::vector<std::vector<int16_t>>& pcm, size_t packetframes);

// A crowd file ("CRDl" version 2).
struct SndCrowdEvent {
    int enabled = 0;
    int patch = -1;
    int jump = 0;
    int peak = 0;
    uint32_t risestep = 0;     // 16.16 a tick
    uint32_t decayfactor = 0;  // decay ticks = factor x 33 >> 16
};
struct SndCrowd {
    int startevent = 0;
    int share = 0;             // controller share in percent
    int lowbase = 0, lowrange = 0;
    uint32_t fallbase = 100;
    int32_t fallrange = 0;
    int highbase = 0, highrange = 0;
    uint32_t risebase = 100;
    int32_t riserange = 0;
    int loops[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    SndCrowdEvent events[16];
    // Per loop: volume and pitch curves over the levels 0..511.
    std::vector<int8_t> volume[8];
    std::vector<int8_t> pitch[8];
    Bytes build() const;
};
