/*
 * Turns text into 11025 Hz speech samples, and samples into clips, joined streams and the tables
 * that locate them. mkspeech_say tries the espeak-ng library, then its command, then a synthetic
 * voice, and trims whichever result it gets. mkspeech_clip encodes such samples, and
 * mkspeech_stream joins the encoded clips and records where each begins. Those offsets feed the
 * index and name tables, so ids, kinds and offsets must be in the same order as the clips.
 */
#include "mkspeech.h"

#include <cmath>
#include <cstdlib>

#include "mkespeak.h"
#include "mkgamesfx.h"
#include "platform/process.h"

namespace {

// Low byte first; put32 builds on this, so every number in the tables below is little-endian.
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


// Latin-1 letters of the generated surnames as UTF-8 for the synthesiser.
std::string utf8(const std::string& s)
{
    std::string out;
    for (unsigned char c : s) {
        if (c < 0x80) {
            out += char(c);
        } else {
            // Code points 0x80 to 0xFF need exactly two bytes in UTF-8: 0xE9 becomes 0xC3 0xA9.
            out += char(0xC0 | c >> 6);
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// 22050 Hz to 11025 Hz: pairs averaged (a gentle low-pass first).
std::vector<int16_t> halve(const std::vector<int16_t>& in)
{
    std::vector<int16_t> out;
    out.reserve(in.size() / 2);
    // Each output sample weighs four neighbours 1, 3, 3, 1 over 8, so the level is kept and the
    // result cannot overflow 16 bits. At the ends the edge sample stands in for the missing
    // neighbour, and an odd last sample is dropped.
    for (size_t i = 0; i + 1 < in.size(); i += 2) {
        int prev = i > 0 ? in[i - 1] : in[i];
        int next = i + 2 < in.size() ? in[i + 2] : in[i + 1];
        out.push_back(int16_t((prev + 3 * in[i] + 3 * in[i + 1] + next) / 8));
    }
    return out;
}

// Leading and trailing silence cut, a few milliseconds kept.
std::vector<int16_t> trim(const std::vector<int16_t>& in)
{
    size_t a = 0, b = in.size();
    while (a < b && std::abs(int(in[a])) < 300)
        ++a;
    while (b > a && std::abs(int(in[b - 1])) < 300)
        --b;
    // The 40 samples kept on each side, about 3.6 ms at 11025 Hz, protect soft onsets and endings.
    // If all input is below the threshold, a reaches the end and only the last 40 samples, or
    // fewer, come back.
    a = a > 40 ? a - 40 : 0;
    b = b + 40 < in.size() ? b + 40 : in.size();
    return std::vector<int16_t>(in.begin() + long(a), in.begin() + long(b));
}

std::vector<int16_t> synthetic(const std::string& text, int speed)
{
    // The seed comes from the text's length alone, so a text gets the same seed on every run.
    std::vector<int16_t> v = halve(mkgamesfx_synthvoice(text, uint32_t(text.size() * 2654435761u)));
    // Faster speech: every n-th frame dropped.
    if (speed > 175) {
        std::vector<int16_t> out;
        // At speed 210 the step is 1.2, so samples 0, 1, 2, 3, 4, 6 are taken and 5 is skipped.
        // This raises the pitch too; speeds up to 175 change nothing.
        double step = speed / 175.0, at = 0;
        for (; size_t(at) < v.size(); at += step)
            out.push_back(v[size_t(at)]);
        v = out;
    }
    return v;
}

} // namespace

MkVoice mkspeech_voice()
{
    return MkVoice{plat::process_findinpath("espeak-ng")};
}

std::vector<int16_t> mkspeech_espeakcommand(const std::string& espeak, const std::string& text, int speed)
{
    std::vector<unsigned char> wav;
    int code = -1;
    // An empty path, a failed run and a non-zero exit code all give an empty result, which callers
    // take as the cue to fall back.
    if (espeak.empty() || !plat::process_capture(espeak,
                                                 {"espeak-ng", "--stdout", "-v", "en-gb+m3", "-p", "40", "-s",
                                                  std::to_string(speed), "-a", "160", utf8(text)},
                                                 &wav, &code) ||
        code != 0)
        return {};
    return mkgamesfx_wavsamples(std::vector<uint8_t>(wav.begin(), wav.end()));
}

std::vector<int16_t> mkspeech_espeak(const std::string& espeak, const std::string& text, int speed)
{
    // An empty path also rules out the library, so it reliably selects the synthetic voice in
    // mkspeech_say.
    if (espeak.empty())
        return {};
    // The library speaks exactly as the command does, without its start-up.
    std::vector<int16_t> v = mkespeak_say(utf8(text), speed);
    if (v.empty())
        v = mkspeech_espeakcommand(espeak, text, speed);
    return halve(v);
}

std::vector<int16_t> mkspeech_say(const MkVoice& voice, const std::string& text, int speed)
{
    std::vector<int16_t> v = mkspeech_espeak(voice.espeak, text, speed);
    if (v.empty())
        v = synthetic(text, speed);
    v = trim(v);
    // Near-silent speech is padded with zeros to 280 samples, ten ADPCM blocks of 28, so a clip is
    // never empty.
    if (v.size() < 280)
        v.resize(280);
    return v;
}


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
    // At 11025 Hz a packet is (1102 / 28 + 1) * 28 = 1120 frames.
    return sndbuild_stream(f, {pcm}, packet);
}

MkSpeechStream mkspeech_stream(const std::vector<Bytes>& clips)
{
    MkSpeechStream s;
    for (const Bytes& c : clips) {
        s.offsets.push_back(uint32_t(s.str.size()));
        s.str.insert(s.str.end(), c.begin(), c.end());
    }
    // The closing offset lets clip c span offsets[c] to offsets[c + 1]: clips of 100 and 60 bytes
    // give 0, 100, 160.
    s.offsets.push_back(uint32_t(s.str.size()));
    return s;
}

Bytes mkspeech_index(const std::vector<uint16_t>& index, const std::vector<uint32_t>& offsets,
                     const std::vector<uint8_t>& kinds)
{
    Bytes b(20, 0);
    const char note[] = "Kesto speech index";
    // Copies the 18 letters without their terminator; the last two of the 20 bytes stay zero.
    for (size_t i = 0; i < sizeof note - 1; ++i)
        b[i] = uint8_t(note[i]);
    put16(b, uint32_t(index.size()));
    put16(b, uint32_t(kinds.size()));
    // Writes one offset for each kind, leaving out the stream's closing offset; offsets must hold
    // at least kinds.size() entries.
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
    // Here the closing offset is written too: 2 ids with 3 forms need 7 offsets.
    for (uint32_t o : offsets)
        put32(b, o);
    return b;
}

Bytes mkspeech_stitched(const std::vector<uint32_t>& ids, const std::vector<uint32_t>& offsets)
{
    Bytes b;
    put32(b, uint32_t(ids.size()));
    // Needs an offset for each id; extra ones, such as the closing offset, are ignored.
    for (size_t i = 0; i < ids.size(); ++i) {
        put32(b, ids[i]);
        put32(b, offsets[i]);
    }
    return b;
}
