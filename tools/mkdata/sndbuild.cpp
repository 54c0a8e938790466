#include "sndbuild.h"

#include <algorithm>
#include <cstring>

namespace {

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

void putbe32(Bytes& b, size_t at, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(uint32_t(v) >> (24 - 8 * i));
}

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
            if (data.empty())
                continue;
            tags.value(tag, 0);
            tables.emplace_back(tags.b.size() - 4, data);
        }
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
        for (size_t k = 0; k < s.data.size() && k < 4; ++k)
            tags.value(datatags[k], where(s.data[k]));
        if (s.method >= 0) {
            tags.value(0x92, s.method, 1);
            tags.value(0x93, 0);
        }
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
    for (auto& [valueat, data] : tables) {
        while (out.size() % 4)
            out.push_back(0);
        size_t at = out.size();
        out.insert(out.end(), data.begin(), data.end());
        putbe32(out, listat + valueat, int32_t(at - (listat + valueat)));
    }
    while (out.size() % 4)
        out.push_back(0);
    return out;
}

} // namespace

void SndTags::value(int tag, int32_t v, int len)
{
    b.push_back(uint8_t(tag));
    b.push_back(uint8_t(len));
    for (int i = len - 1; i >= 0; --i)
        b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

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

void SndBank::patch(int index, const SndPatch& p)
{
    patches_.emplace_back(index, p);
    if (index + 1 > count_)
        count_ = index + 1;
}

int32_t SndBank::dataat() const
{
    return 20 + 4 * count_;
}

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
    int32_t size = int32_t(patchbytes(p, place(0), blobs).size());
    Bytes out = patchbytes(p, place(size), blobs);
    for (const Bytes& b : blobs) {
        out.insert(out.end(), b.begin(), b.end());
        while (out.size() % 4)
            out.push_back(0);
    }
    return out;
}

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
        if (last_ == SIZE_MAX || ev_[last_] == 255)
            controller(0, 0, 0);   // controller 0: nothing, a place for a wait
        int room = 255 - ev_[last_];
        int n = steps < room ? steps : room;
        ev_[last_] = uint8_t(ev_[last_] + n);
        steps -= n;
    }
}

Bytes SndSequence::build() const
{
    Bytes out(4 + ev_.size());
    memcpy(out.data(), "MIDx", 4);
    std::copy(ev_.begin(), ev_.end(), out.begin() + 4);
    return out;
}
