/*
 * Turns sound descriptions held in memory into byte images, mostly by appending to a byte vector
 * and patching offsets in once positions are known. Patches for a bank and patches standing alone
 * share one routine, which is handed a function that turns blob ids into offsets, so that function
 * and the padding written behind each blob must agree. Timelines are sorted and replayed through
 * the sequence writer. Stream pieces are wrapped as chunks, and their packets must be made in
 * playing order because encoder state runs from one to the next. Tag values and archive fields are
 * big-endian, the other multi-byte fields little-endian.
 */
#include "sndbuild.h"

#include <algorithm>
#include <cstring>

namespace {

// Overwrites four bytes in place, lowest first, so the vector must already reach at + 4.
// 0x01020304 is stored as 04 03 02 01.
void put32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

void append32(Bytes& b, uint32_t v)
{
    b.resize(b.size() + 4);
    put32(b, b.size() - 4, v);
}

// The big-endian twin of put32. The shifts run 24, 16, 8, 0, and a negative value is stored as its
// two's complement.
void putbe32(Bytes& b, size_t at, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(uint32_t(v) >> (24 - 8 * i));
}

// Sets the order in which a timbre's tables are written. Tag 25 is the envelope, which tableof
// doesn't know because it has to be serialised first.
const int tabletags[] = {18, 21, 23, 25, 29, 32};

const std::vector<int8_t>* tableof(const SndTimbre& t, int tag)
{
    switch (tag) {
    case 18: return &t.volmap;
    case 21: return &t.panmap;
    case 23: return &t.bendmap;
    case 29: return &t.volmod;
    case 32: return &t.pitchmod;
    default: return nullptr;
    }
}

// Each point becomes eight bytes, duration then level. These are little-endian, unlike the values
// in the tag list that points here.
Bytes envelopebytes(const SndTimbre& t)
{
    Bytes b;
    for (auto [d, l] : t.envelope) {
        append32(b, uint32_t(d));
        append32(b, uint32_t(l));
    }
    return b;
}

// A patch whose sample data offsets come from 'where' (blob id -> offset)
// and whose stretch data is read from 'blobs'.
template <typename W>
Bytes patchbytes(const SndPatch& p, W where, const std::vector<Bytes>& blobs)
{
    Bytes out = {'P', 'T', 0, 0};
    SndTags tags;
    // Table tags get their offsets once the list's length is known.
    std::vector<std::pair<size_t, Bytes>> tables;   // (value bytes position, table)
    for (const SndTimbre& t : p.timbres) {
        for (auto [tag, v] : t.params)
            tags.value(tag, v);
        for (int tag : tabletags) {
            Bytes data = tag == 25 ? envelopebytes(t) : Bytes();
            if (const auto* tb = tableof(t, tag))
                data.assign(tb->begin(), tb->end());
            // An empty table gets neither a tag nor bytes.
            if (data.empty())
                continue;
            // Writes a zero of four bytes to be overwritten below. The position taken on the next
            // line is size - 4, so this value must keep the default length.
            tags.value(tag, 0);
            tables.emplace_back(tags.b.size() - 4, data);
        }
        // Writes the number of envelope points, unless the caller has already set tag 9 itself, in
        // which case that value stands.
        if (t.envelope.size() && !std::any_of(t.params.begin(), t.params.end(), [](auto& q) { return q.first == 9; }))
            tags.value(9, int32_t(t.envelope.size()));
        const SndSample& s = t.sample;
        tags.open();
        tags.value(0x80, s.platver, 1);
        tags.value(0x81, s.bits, 1);
        tags.value(0x82, s.channels, 1);
        tags.value(0x83, s.compression, 1);
        tags.value(0x84, s.rate);
        tags.value(0x85, s.frames);
        tags.value(0x86, s.loopstart);
        tags.value(0x87, s.loopend);
        static const int datatags[4] = {0x88, 0x89, 0x94, 0x95};
        // A patch has tags for four channels' data, so further blob ids are ignored. The offset
        // comes from 'where', which decides what it is counted from.
        for (size_t k = 0; k < s.data.size() && k < 4; ++k)
            tags.value(datatags[k], where(s.data[k]));
        if (s.method >= 0) {
            tags.value(0x92, s.method, 1);
            tags.value(0x93, 0);
        }
        // The tag follows the channel number, not the number of entries written: with stretch {-1,
        // 5}, only 0x99 appears, holding blob 5.
        for (size_t k = 0; k < s.stretch.size() && k < 4; ++k) {
            if (s.stretch[k] >= 0)
                tags.raw(0x98 + int(k), blobs[size_t(s.stretch[k])]);
        }
        for (size_t k = 0; k < s.angles.size() && k < 4; ++k)
            tags.value(0x9C + int(k), s.angles[k], 2);
        if (s.rep >= 0)
            tags.value(0xA0, s.rep, 1);
        if (t.close)
            tags.close();
    }
    tags.end();
    size_t listat = out.size();
    out.insert(out.end(), tags.b.begin(), tags.b.end());
    // The list is now in place and its length is fixed, so tables can go behind it and their
    // offsets be filled in. Each table starts on a multiple of four from the patch's start.
    for (auto& [valueat, data] : tables) {
        while (out.size() % 4)
            out.push_back(0);
        size_t at = out.size();
        out.insert(out.end(), data.begin(), data.end());
        // The offset counts from the value bytes themselves, not from the patch or the tag. With
        // the list at 4, value bytes at 2 in it and the table at 40, the field lies at 6 and holds
        // 34.
        putbe32(out, listat + valueat, int32_t(at - (listat + valueat)));
    }
    // Keeps the patch's length a multiple of four, so whatever is appended next is aligned too.
    while (out.size() % 4)
        out.push_back(0);
    return out;
}

} // namespace

// Writes tag, length, then the low 'len' bytes of v, highest first; bits above those are dropped.
// Tag 0x9C with 258 in two bytes gives 9C 02 01 02.
void SndTags::value(int tag, int32_t v, int len)
{
    b.push_back(uint8_t(tag));
    b.push_back(uint8_t(len));
    for (int i = len - 1; i >= 0; --i)
        b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

// A length byte of 0xFF announces a four-byte big-endian length, so 255 itself can't use the short
// form. 254 bytes are announced by FE, 255 bytes by FF 00 00 00 FF.
void SndTags::raw(int tag, const Bytes& v)
{
    b.push_back(uint8_t(tag));
    if (v.size() < 255) {
        b.push_back(uint8_t(v.size()));
    } else {
        b.push_back(0xFF);
        for (int i = 3; i >= 0; --i)
            b.push_back(uint8_t(v.size() >> (8 * i)));
    }
    b.insert(b.end(), v.begin(), v.end());
}

int SndBank::blob(const Bytes& data)
{
    blobs_.push_back(data);
    return int(blobs_.size() - 1);
}

// The patch is added to a list and not looked up by index. Given the same index twice, build()
// writes both images and the table entry ends up at the later one.
void SndBank::patch(int index, const SndPatch& p)
{
    patches_.emplace_back(index, p);
    if (index + 1 > count_)
        count_ = index + 1;
}

// The data area starts behind a 20-byte header and one four-byte entry per index, so three entries
// put it at 32. It moves when a higher index is added, so offsets from blobat() hold only once the
// table has its final size.
int32_t SndBank::dataat() const
{
    return 20 + 4 * count_;
}

// Sums the earlier blobs' sizes, each rounded up to four, which must match the padding in build().
// With data at 24 and a first blob of 5 bytes, blob 1 lies at 32.
int32_t SndBank::blobat(int id) const
{
    int32_t at = dataat();
    for (int i = 0; i < id; ++i)
        at += int32_t((blobs_[size_t(i)].size() + 3) / 4 * 4);
    return at;
}

Bytes SndBank::build() const
{
    Bytes out(size_t(dataat()), 0);
    memcpy(out.data(), "BNKl", 4);
    out[4] = 4;
    out[6] = uint8_t(count_);
    out[7] = uint8_t(count_ >> 8);
    put32(out, 8, uint32_t(dataat()));
    // Blobs go directly behind the table, in id order, because blobat() computes their places
    // without looking at the image.
    for (const Bytes& b : blobs_) {
        out.insert(out.end(), b.begin(), b.end());
        while (out.size() % 4)
            out.push_back(0);
    }
    for (const auto& [index, p] : patches_) {
        size_t at = out.size();
        Bytes pb = patchbytes(p, [&](int id) { return blobat(id); }, blobs_);
        out.insert(out.end(), pb.begin(), pb.end());
        size_t entry = 20 + 4 * size_t(index);
        // An entry holds the distance from itself to its patch: entry 1 lies at 24, so a patch at
        // 100 is stored as 76. Indexes that were never set keep 0.
        put32(out, entry, uint32_t(at - entry));
    }
    return out;
}

Bytes sndbuild_patch(const SndPatch& p, const std::vector<Bytes>& blobs)
{
    // Two passes: the patch's length fixes where its blobs start.
    auto place = [&](int32_t base) {
        return [&blobs, base](int id) {
            int32_t at = base;
            for (int i = 0; i < id; ++i)
                at += int32_t((blobs[size_t(i)].size() + 3) / 4 * 4);
            return at;
        };
    };
    // The first pass is run only for its length. Offsets take four bytes whatever their value, so
    // the second pass comes out equally long and the base stays right.
    int32_t size = int32_t(patchbytes(p, place(0), blobs).size());
    Bytes out = patchbytes(p, place(size), blobs);
    for (const Bytes& b : blobs) {
        out.insert(out.end(), b.begin(), b.end());
        while (out.size() % 4)
            out.push_back(0);
    }
    return out;
}

// Stores a wait byte of 0 in front of the status and remembers its place, so that wait() can raise
// it later. A negative d2 leaves the second data byte out.
void SndSequence::event(int status, int d1, int d2)
{
    last_ = ev_.size();
    ev_.push_back(0);
    ev_.push_back(uint8_t(status));
    ev_.push_back(uint8_t(d1));
    if (d2 >= 0)
        ev_.push_back(uint8_t(d2));
}

void SndSequence::wait(int steps)
{
    steps_ += steps;
    while (steps > 0) {
        // A new event is needed when there is none yet to carry the wait, or when its byte is
        // full. Waiting 600 steps after a fresh event stores 255 in it, then 255 and 90 in two
        // fillers.
        if (last_ == SIZE_MAX || ev_[last_] == 255)
            controller(0, 0, 0);   // controller 0: nothing, a place for a wait
        int room = 255 - ev_[last_];
        int n = steps < room ? steps : room;
        ev_[last_] = uint8_t(ev_[last_] + n);
        steps -= n;
    }
}

// Adds no end event, so the caller has to call end() first.
Bytes SndSequence::build() const
{
    Bytes out(4 + ev_.size());
    memcpy(out.data(), "MIDx", 4);
    std::copy(ev_.begin(), ev_.end(), out.begin() + 4);
    return out;
}

Bytes SndTimeline::build(int end) const
{
    std::vector<Timed> ev = ev_;
    // The sort must be stable: events at one time are written in the order they were given, which
    // matters for a note-off and note-on of the same key.
    std::stable_sort(ev.begin(), ev.end(), [](const Timed& a, const Timed& b) { return a.t < b.t; });
    SndSequence seq;
    int now = 0;
    for (const Timed& x : ev) {
        if (x.t > now)
            seq.wait(x.t - now);
        // Time only moves forward, so an event with a negative time is written at step 0.
        now = x.t > now ? x.t : now;
        int ch = x.status & 15;
        switch (x.status & 0xF0) {
        case 0x80: seq.noteoff(ch, x.d1); break;
        case 0x90: seq.noteon(ch, x.d1, x.d2); break;
        case 0xB0: seq.controller(ch, x.d1, x.d2); break;
        case 0xC0: seq.program(ch, x.d1); break;
        default: break;
        }
    }
    // Events later than 'end' are still written; the end event then follows the last of them
    // directly.
    if (end > now)
        seq.wait(end - now);
    seq.end();
    return seq.build();
}

Bytes sndbuild_big(const std::vector<std::pair<std::string, Bytes>>& entries)
{
    // The directory's size has to be known before any data is appended. An entry takes 8 bytes,
    // its name and a terminating zero, so a single five-letter name gives 16 + 8 + 6 = 30.
    uint32_t hsize = 16;
    for (const auto& e : entries)
        hsize += 8 + uint32_t(e.first.size()) + 1;
    Bytes out{'B', 'I', 'G', 'F', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    out.resize(hsize);
    putbe32(out, 8, int32_t(entries.size()));
    putbe32(out, 12, int32_t(hsize));
    size_t at = 16;
    for (const auto& e : entries) {
        // The current length is where this entry's data is about to start, counted from the
        // archive's start. Data is packed without padding.
        putbe32(out, at, int32_t(out.size()));
        putbe32(out, at + 4, int32_t(e.second.size()));
        memcpy(out.data() + at + 8, e.first.c_str(), e.first.size() + 1);
        at += 8 + e.first.size() + 1;
        out.insert(out.end(), e.second.begin(), e.second.end());
    }
    // The total size can be filled in only after the last entry's data.
    putbe32(out, 4, int32_t(out.size()));
    return out;
}

// The id must supply four characters. The size counts the header as well, so an empty body gives
// 8.
Bytes sndbuild_chunk(const char* id, const Bytes& body)
{
    Bytes out(8 + body.size());
    memcpy(out.data(), id, 4);
    put32(out, 4, uint32_t(body.size() + 8));
    std::copy(body.begin(), body.end(), out.begin() + 8);
    return out;
}

Bytes SndStreamWriter::header() const
{
    SndTags t;
    t.value(0x80, f_.platver, 1);
    t.value(0x81, f_.bits, 1);
    t.value(0x82, f_.channels, 1);
    t.value(0x83, f_.compression, 1);
    t.value(0x84, f_.rate);
    if (f_.total >= 0)
        t.value(0x85, int32_t(f_.total));
    if (f_.rep >= 0)
        t.value(0xA0, f_.rep, 1);
    for (auto [tag, v] : f_.params)
        t.value(tag, v);
    for (size_t k = 0; k < f_.stretch.size() && k < 4; ++k) {
        if (!f_.stretch[k].empty())
            t.raw(0x98 + int(k), f_.stretch[k]);
    }
    for (size_t k = 0; k < f_.angles.size() && k < 4; ++k)
        t.value(0x9C + int(k), f_.angles[k], 2);
    t.end();
    // The body opens with the same four bytes as a patch, 'P', 'T' and two zeros, followed by the
    // tag list.
    Bytes body(4 + t.b.size());
    body[0] = 'P';
    body[1] = 'T';
    std::copy(t.b.begin(), t.b.end(), body.begin() + 4);
    return sndbuild_chunk("SCHl", body);
}

// Encodes each channel into its own part, then lays the parts out as the platform version asks.
// 'pcm' needs a vector for each channel, and there is encoder state for four channels at most.
Bytes SndStreamWriter::packet(const std::vector<std::vector<int16_t>>& pcm, size_t from, size_t n)
{
    int chans = f_.channels;
    // Version 0 chooses the coding by compression and bits, the other versions by rep. There,
    // unset, 3 and 10 mean ADPCM, 2 and 9 eight-bit, and the rest 16-bit samples.
    bool adpcm = f_.platver == 0 ? f_.compression == 7 : f_.rep < 0 || f_.rep == 10 || f_.rep == 3;
    bool eight = f_.platver == 0 ? f_.compression == 0 && f_.bits == 8 : f_.rep == 2 || f_.rep == 9;
    // Past a channel's end this gives 0, so a channel shorter than the others is filled with
    // silence.
    auto sample = [&](int k, size_t i) { return from + i < pcm[size_t(k)].size() ? pcm[size_t(k)][from + i] : 0; };
    std::vector<Bytes> parts(static_cast<size_t>(chans));
    for (int k = 0; k < chans; ++k) {
        Bytes& b = parts[size_t(k)];
        if (adpcm) {
            std::vector<int16_t> in(n);
            for (size_t i = 0; i < n; ++i)
                in[i] = sample(k, i);
            // The state is updated by the call and kept in the writer, so making a packet twice or
            // out of order changes the ones after it.
            b = adpcmenc_packet(in.data(), n, &st_[k]);
        } else {
            for (size_t i = 0; i < n; ++i) {
                int16_t v = sample(k, i);
                if (eight) {
                    b.push_back(uint8_t(int8_t(v >> 8)));
                } else {
                    b.push_back(uint8_t(v));
                    b.push_back(uint8_t(uint16_t(v) >> 8));
                }
            }
        }
    }
    Bytes body;
    append32(body, uint32_t(n));
    if (f_.platver == 1) {
        // Offsets count from the first byte behind the offset table: two channels of 100 bytes get
        // 0 and 100.
        uint32_t at = 0;
        for (const Bytes& b : parts) {
            append32(body, at);
            at += uint32_t(b.size());
        }
        for (const Bytes& b : parts)
            body.insert(body.end(), b.begin(), b.end());
    } else if (adpcm) {
        // Both predictor words, then the blocks interleaved (a mono body
        // carries a second word too).
        body.insert(body.end(), parts[0].begin(), parts[0].begin() + 4);
        const Bytes& second = chans > 1 ? parts[1] : parts[0];
        body.insert(body.end(), second.begin(), second.begin() + 4);
        Bytes l(parts[0].begin() + 4, parts[0].end());
        if (chans > 1) {
            Bytes r(parts[1].begin() + 4, parts[1].end());
            Bytes x = adpcmenc_streaminterleave(l, r);
            body.insert(body.end(), x.begin(), x.end());
        } else {
            body.insert(body.end(), l.begin(), l.end());
        }
    } else {
        // Uncompressed samples are interleaved frame by frame: first the sample of each channel
        // for frame 0, then those for frame 1.
        int width = eight ? 1 : 2;
        for (size_t i = 0; i < n; ++i)
            for (int k = 0; k < chans; ++k)
                body.insert(body.end(), parts[size_t(k)].begin() + long(i) * width,
                            parts[size_t(k)].begin() + long(i + 1) * width);
    }
    return sndbuild_chunk("SCDl", body);
}

Bytes SndStreamWriter::value(uint32_t v)
{
    Bytes body;
    append32(body, v);
    return sndbuild_chunk("SCCl", body);
}

Bytes SndStreamWriter::end()
{
    return sndbuild_chunk("SCEl", Bytes());
}

Bytes sndbuild_stream(const SndStreamFormat& f, const std::vector<std::vector<int16_t>>& pcm, size_t packetframes)
{
    SndStreamWriter w(f);
    Bytes out = w.header();
    // The first channel's length decides how long the stream is. 'packetframes' must be above 0
    // for the loop to advance; 2500 frames in packets of 1000 give 1000, 1000 and 500.
    size_t frames = pcm.empty() ? 0 : pcm[0].size();
    for (size_t at = 0; at < frames; at += packetframes) {
        size_t n = frames - at < packetframes ? frames - at : packetframes;
        Bytes p = w.packet(pcm, at, n);
        out.insert(out.end(), p.begin(), p.end());
    }
    Bytes e = SndStreamWriter::end();
    out.insert(out.end(), e.begin(), e.end());
    return out;
}

Bytes SndCrowd::build() const
{
    // The fixed part is 40 bytes of settings, 16 events of 16 bytes, and two tables of eight
    // four-byte offsets: 40 + 256 + 64 = 360.
    Bytes out(360, 0);
    memcpy(out.data(), "CRDl", 4);
    out[4] = 2;
    out[6] = uint8_t(int8_t(startevent));
    out[7] = uint8_t(int8_t(share));
    auto put16 = [&](size_t at, int v) {
        out[at] = uint8_t(v);
        out[at + 1] = uint8_t(uint32_t(v) >> 8);
    };
    put16(8, lowbase);
    put16(10, lowrange);
    put32(out, 12, fallbase);
    put32(out, 16, uint32_t(fallrange));
    put16(20, highbase);
    put16(22, highrange);
    put32(out, 24, risebase);
    put32(out, 28, uint32_t(riserange));
    for (int l = 0; l < 8; ++l)
        out[32 + size_t(l)] = uint8_t(int8_t(loops[l]));
    for (int e = 0; e < 16; ++e) {
        const SndCrowdEvent& ev = events[e];
        size_t at = 40 + 16 * size_t(e);
        out[at] = uint8_t(int8_t(ev.enabled));
        out[at + 1] = uint8_t(int8_t(ev.patch));
        put16(at + 4, ev.jump);
        put16(at + 6, ev.peak);
        put32(out, at + 8, ev.risestep);
        put32(out, at + 12, ev.decayfactor);
    }
    // The curves follow, 512 bytes each; the tables hold offsets from
    // their own field.
    for (int l = 0; l < 8; ++l) {
        for (int which = 0; which < 2; ++which) {
            const std::vector<int8_t>& c = which ? pitch[l] : volume[l];
            // Volume offsets start at 296 and pitch offsets at 328. A loop without a curve keeps 0
            // in its field.
            size_t field = size_t(which ? 328 : 296) + 4 * size_t(l);
            if (c.empty())
                continue;
            size_t at = out.size();
            // A short curve is continued with its last value and a long one cut at 512. If loop 0
            // has both curves, volume lies at 360 and stores 64, pitch lies at 872 and stores 544.
            for (int i = 0; i < 512; ++i)
                out.push_back(uint8_t(i < int(c.size()) ? c[size_t(i)] : c.back()));
            put32(out, field, uint32_t(at - field));
        }
    }
    return out;
}
