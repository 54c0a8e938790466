#include "mkspeech.h"

namespace {

void put16(Bytes& b, uint32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void put32(Bytes& b, uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

} // namespace

Bytes mkspeech_clip(const std::vector<int16_t>& pcm, int rate)
{
    SndStreamFormat f;
    f.channels = 1;
    f.rate = rate;
    f.compression = 7;
    f.bits = 16;
    f.total = int64_t(pcm.size());
    // Whole ADPCM blocks of 28 frames, about a tenth of a second.
    size_t packet = size_t(rate / 10 / 28 + 1) * 28;
    return sndbuild_stream(f, {pcm}, packet);
}

MkSpeechStream mkspeech_stream(const std::vector<Bytes>& clips)
{
    MkSpeechStream s;
    for (const Bytes& c : clips) {
        s.offsets.push_back(uint32_t(s.str.size()));
        s.str.insert(s.str.end(), c.begin(), c.end());
    }
    s.offsets.push_back(uint32_t(s.str.size()));
    return s;
}

Bytes mkspeech_index(const std::vector<uint16_t>& index, const std::vector<uint32_t>& offsets,
                     const std::vector<uint8_t>& kinds)
{
    Bytes b(20, 0);
    const char note[] = "Kesto speech index";
    for (size_t i = 0; i < sizeof note - 1; ++i)
        b[i] = uint8_t(note[i]);
    put16(b, uint32_t(index.size()));
    put16(b, uint32_t(kinds.size()));
    for (size_t c = 0; c < kinds.size(); ++c)
        put32(b, offsets[c]);
    for (uint16_t e : index)
        put16(b, e);
    b.insert(b.end(), kinds.begin(), kinds.end());
    return b;
}

Bytes mkspeech_names(const std::vector<uint32_t>& ids, uint32_t forms, const std::vector<uint32_t>& offsets)
{
    Bytes b;
    put32(b, uint32_t(ids.size()));
    put32(b, forms);
    for (uint32_t id : ids)
        put32(b, id);
    for (uint32_t o : offsets)
        put32(b, o);
    return b;
}

Bytes mkspeech_stitched(const std::vector<uint32_t>& ids, const std::vector<uint32_t>& offsets)
{
    Bytes b;
    put32(b, uint32_t(ids.size()));
    for (size_t i = 0; i < ids.size(); ++i) {
        put32(b, ids[i]);
        put32(b, offsets[i]);
    }
    return b;
}
