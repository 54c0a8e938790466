/*
 * Turns queued packets into the float frames that a voice's chain pulls. process keeps the current
 * packet between calls and fetches another when it runs out; load then resets the per-packet
 * state, and copyframes converts PCM straight from the packet or hands out ADPCM, speech and
 * vocoder frames that decodeunit leaves in buf. Predictor, speech and vocoder state live in the
 * object and carry over from packet to packet. The player learns of consumed frames one call late,
 * through produced.
 */
#include "mix/mixstream.h"

#include <cstring>

#include "mix/sdecode.h"
#include "mix/sndpktplay.h"
#include "mix/sndsample.h"

namespace {

// Allocated in one heap block with its tail: the decode buffer comes right after the struct, then
// the speech or vocoder state if the format has one.
struct STREAMCODEC {
    // Must stay the first member, because process and MIXSTREAM_held cast the MIXOBJ pointer back
    // to STREAMCODEC.
    MIXOBJ h;
    int player;
    int channel;
    int rep;
    int32_t produced;       // by the previous call, reported at the next
    // Slot 0 of data and bytes is overwritten with this codec's own channel, so the decoding code
    // reads index 0 whatever the channel.
    SNDPKT pkt;             // the packet being played
    int32_t pos;            // frames of it given out
    bool loaded;
    // Decoded frames not yet given out (ADPCM, speech and vocoder).
    float* buf;
    // The frames of buf from at up to have are still to be given out; they survive between calls,
    // so a request may end in the middle of a unit.
    int32_t have;
    int32_t at;
    int32_t unit;           // frames a decoded unit (block or frame) holds
    int32_t units;          // units decoded from this packet
    ADPCMSTATE adpcm;
    SPEECHBITS bits;
    SPEECHSTATE* speech;
    VOCODERSTATE* vocoder;
};

// Builds the value from single bytes, so p needs no alignment; the cast restores the sign, as FE
// FF gives 0xFFFE, which is -2.
int16_t le16(const uint8_t* p)
{
    return int16_t(uint16_t(p[0] | p[1] << 8));
}

// Expects slot 0 of the packet to hold this channel's data already. Clearing have and at drops
// decoded frames left over from the previous packet's last unit.
void load(STREAMCODEC* c)
{
    c->pos = 0;
    c->have = c->at = 0;
    c->units = 0;
    c->loaded = true;
    const uint8_t* d = c->pkt.data[0];
    int32_t bytes = c->pkt.bytes[0];
    if (c->rep == SNDREP_ADPCMSPLIT && bytes >= MIXSTREAM_ADPCMSTATE) {
        c->adpcm.prev1 = float(le16(d));
        c->adpcm.prev2 = float(le16(d + 2));
    } else if (c->rep == SNDREP_SPEECH && bytes >= 1) {
        // A first byte of 0: no header, the previous gain table holds.
        SPEECH_bitsinit(&c->bits, d + 1, bytes - 1);
        // With a nonzero first byte the header is read from the same bit stream as the frames, so
        // it has to be consumed before the first SPEECH_frame.
        if (d[0] != 0)
            SPEECH_header(c->speech, &c->bits);
    }
}

// Decodes the packet's next unit into buf; false when its data has run out.
bool decodeunit(STREAMCODEC* c)
{
    const uint8_t* d = c->pkt.data[0];
    int32_t bytes = c->pkt.bytes[0];
    switch (c->rep) {
    case SNDREP_ADPCMSPLIT: {
        // The second block (units 1) starts at 4 + 15 = 19 and needs a packet of at least 34
        // bytes; a partial block is not decoded.
        int64_t at = MIXSTREAM_ADPCMSTATE + int64_t(c->units) * ADPCM_BLOCK;
        if (at + ADPCM_BLOCK > bytes)
            return false;
        ADPCM_decodeblock(d + at, c->buf, &c->adpcm);
        break;
    }
    case SNDREP_SPEECH:
        // Speech frames have no fixed byte size, so the end shows only as an overrun of the bit
        // reader. It is tested before a frame, so the frame that overran is still given out.
        if (bytes < 1 || c->bits.overrun)
            return false;
        SPEECH_frame(c->speech, &c->bits, c->buf);
        break;
    case SNDREP_VOCODER: {
        int64_t at = int64_t(c->units) * VOCODER_BYTES;
        if (at + VOCODER_BYTES > bytes)
            return false;
        VOCODER_frame(c->vocoder, d + at, c->buf);
        break;
    }
    default:
        return false;
    }
    ++c->units;
    c->have = c->unit;
    c->at = 0;
    return true;
}

// Up to n frames of the current packet into out.
int32_t copyframes(STREAMCODEC* c, float* out, int32_t n)
{
    // The packet's frame count limits the output, even if its last decoded unit holds more frames
    // than that.
    int32_t left = c->pkt.frames - c->pos;
    if (n > left)
        n = left;
    const uint8_t* d = c->pkt.data[0];
    bool pcm16 = c->rep == SNDREP_PCM16SPLIT;
    if (pcm16 || (c->rep != SNDREP_ADPCMSPLIT && c->rep != SNDREP_SPEECH && c->rep != SNDREP_VOCODER)) {
        // Frames past the packet's bytes play as silence.
        int64_t fit = int64_t(c->pkt.bytes[0]) / (pcm16 ? 2 : 1) - c->pos;
        // For 100 bytes of 16-bit data at pos 40, fit is 50 - 40 = 10, so a request for 32 gets 10
        // samples and 22 zeros. Once pos is past the data, fit is negative and everything is
        // silence.
        int32_t real = fit < 0 ? 0 : fit < n ? int32_t(fit) : n;
        // 8-bit samples are signed and scaled by 256 to the 16-bit range: -128 becomes -32768.
        for (int32_t i = 0; i < real; ++i)
            out[i] = pcm16 ? float(le16(d + 2 * int64_t(c->pos + i))) : float(int8_t(d[c->pos + i]) * 256);
        for (int32_t i = real; i < n; ++i)
            out[i] = 0.0f;
    } else {
        int32_t done = 0;
        while (done < n) {
            if (c->at >= c->have && !decodeunit(c)) {
                // Data shorter than its frame count: silence for the rest.
                memset(out + done, 0, sizeof(float) * size_t(n - done));
                break;
            }
            int32_t k = c->have - c->at < n - done ? c->have - c->at : n - done;
            memcpy(out + done, c->buf + c->at, sizeof(float) * size_t(k));
            c->at += k;
            done += k;
        }
    }
    // Silence counts as frames given out too, so a packet with short data still ends at its stated
    // length.
    c->pos += n;
    return n;
}

// Returns 0 when starved, which keeps the voice alive, since only a negative result means the
// source has ended.
int process(MIXOBJ* obj, int n, float* out, float*)
{
    auto* c = reinterpret_cast<STREAMCODEC*>(obj);
    if (c->produced) {
        SNDPKTPLAY_consumed(c->player, c->channel, c->produced);
        c->produced = 0;
    }
    int32_t done = 0;
    while (done < n) {
        // The continue after loading tests the new packet here again, so a packet with no frames
        // is passed over and copyframes has at least one frame to give.
        if (!c->loaded || c->pos >= c->pkt.frames) {
            SNDPKT next;
            if (c->player < 0 || !SNDPKTPLAY_next(c->player, c->channel, &next))
                break;
            // The channel's pointer and size are taken from next, not from the copy, and must be
            // in slot 0 before load reads them.
            c->pkt = next;
            c->pkt.data[0] = next.data[c->channel];
            c->pkt.bytes[0] = next.bytes[c->channel];
            load(c);
            continue;
        }
        done += copyframes(c, out + done, n - done);
    }
    if (done == 0)
        return 0;
    // A positive result promises the whole request in out, so the part that no packet filled is
    // zeroed.
    memset(out + done, 0, sizeof(float) * size_t(n - done));
    // Counts packet frames only, without the padding, so the player is not told of frames it never
    // supplied.
    c->produced = done;
    return done;
}

// Each REP gives a function of its own, whose address serves as the object's kind. The data
// arguments are ignored because the frames come from the voice's packet player.
template <int REP>
MIXOBJ* streamctor(int voice, const void*, int32_t, int32_t, int32_t, int32_t)
{
    int32_t unit = REP == SNDREP_ADPCMSPLIT ? ADPCM_FRAMES
                 : REP == SNDREP_SPEECH     ? SPEECH_FRAME
                 : REP == SNDREP_VOCODER    ? VOCODER_FRAME
                                            : 0;
    // PCM has unit 0 and so no buffer; it is converted directly from the packet.
    int32_t extra = unit * int32_t(sizeof(float));
    if (REP == SNDREP_SPEECH)
        extra += int32_t(sizeof(SPEECHSTATE));
    if (REP == SNDREP_VOCODER)
        extra += int32_t(sizeof(VOCODERSTATE));
    auto* c = reinterpret_cast<STREAMCODEC*>(MIX_newobj(int32_t(sizeof(STREAMCODEC)) + extra,
                                                        reinterpret_cast<const void*>(&streamctor<REP>), process,
                                                        MIXP_CODEC));
    c->rep = REP;
    c->unit = unit;
    auto* tail = reinterpret_cast<uint8_t*>(c + 1);
    c->buf = unit ? reinterpret_cast<float*>(tail) : nullptr;
    tail += unit * sizeof(float);
    if (REP == SNDREP_SPEECH)
        c->speech = reinterpret_cast<SPEECHSTATE*>(tail);
    if (REP == SNDREP_VOCODER)
        c->vocoder = reinterpret_cast<VOCODERSTATE*>(tail);
    // A negative player means the voice has none, and process then produces nothing.
    c->player = SNDPKTPLAY_voice(voice, &c->channel);
    return &c->h;
}

// Guards the cast in MIXSTREAM_held: a codec of another kind has a different layout behind its
// MIXOBJ.
bool isstream(const MIXOBJ* obj)
{
    const void* k = obj->ctor;
    return k == reinterpret_cast<const void*>(&streamctor<SNDREP_PCM8SPLIT>) ||
           k == reinterpret_cast<const void*>(&streamctor<SNDREP_PCM16SPLIT>) ||
           k == reinterpret_cast<const void*>(&streamctor<SNDREP_ADPCMSPLIT>) ||
           k == reinterpret_cast<const void*>(&streamctor<SNDREP_SPEECH>) ||
           k == reinterpret_cast<const void*>(&streamctor<SNDREP_VOCODER>);
}

} // namespace

void MIXSTREAM_init(MIXCODECCTOR* table)
{
    table[MIX_codecfamily(SNDREP_PCM8SPLIT) + 2] = streamctor<SNDREP_PCM8SPLIT>;
    table[MIX_codecfamily(SNDREP_PCM16SPLIT) + 2] = streamctor<SNDREP_PCM16SPLIT>;
    table[MIX_codecfamily(SNDREP_ADPCMSPLIT) + 2] = streamctor<SNDREP_ADPCMSPLIT>;
    table[MIX_codecfamily(SNDREP_SPEECH) + 2] = streamctor<SNDREP_SPEECH>;
    table[MIX_codecfamily(SNDREP_VOCODER) + 2] = streamctor<SNDREP_VOCODER>;
}

int64_t MIXSTREAM_held(MIXOBJ* obj)
{
    if (!obj || !isstream(obj))
        return 0;
    auto* c = reinterpret_cast<STREAMCODEC*>(obj);
    // Counts by frames given out, not by frames decoded: a 1000-frame packet at pos 256 still
    // holds 744.
    int64_t left = c->loaded && c->pos < c->pkt.frames ? c->pkt.frames - c->pos : 0;
    return left + (c->player >= 0 ? SNDPKTPLAY_unfetched(c->player, c->channel) : 0);
}

int64_t MIXSTREAM_packetbytes(int rep, int64_t frames)
{
    if (frames < 0)
        frames = 0;
    switch (rep) {
    case SNDREP_PCM16: case SNDREP_PCM16SPLIT: return frames * 2;
    case SNDREP_PCM8: case SNDREP_PCM8SPLIT: return frames;
    case SNDREP_ADPCM: case SNDREP_ADPCMSPLIT:
        // Rounds up to whole blocks, as a partial block is not decoded: a single frame takes 4 +
        // 15 = 19 bytes.
        return MIXSTREAM_ADPCMSTATE + (frames + ADPCM_FRAMES - 1) / ADPCM_FRAMES * ADPCM_BLOCK;
    case SNDREP_VOCODER: return (frames + VOCODER_FRAME - 1) / VOCODER_FRAME * VOCODER_BYTES;
    default: return -1;
    }
}
