/*
 * Reads a sample definition from its tag list and works out the format and size of its data.
 * SNDSAMPLE_read fills the definition, SNDSAMPLE_rep picks its stored representation, and the
 * other functions turn that into the split form and the bytes per channel that SNDBANK_play needs.
 */
#include "mix/sndsample.h"

#include "mix/sndsys.h"
#include "mix/sndtag.h"

int SNDSAMPLE_read(const SNDIMAGE* image, int32_t at, SNDSAMPLEDEF* d)
{
    *d = SNDSAMPLEDEF{};
    // Tags that are absent leave these defaults. Offsets start at -1 because 0 is a possible
    // position.
    d->bits = 16;
    d->channels = 1;
    d->rate = 22050;
    d->loopstart = -1;
    d->loopend = -1;
    d->methodat = -1;
    d->bufat = -1;
    d->rep = SNDREP_ADPCMSPLIT;
    for (int k = 0; k < 4; ++k) {
        d->data[k] = -1;
        d->tsat[k] = -1;
    }
    SNDTAGS r;
    SNDTAG_start(&r, image->base, image->bytes, at);
    SNDTAG t;
    for (;;) {
        int got = SNDTAG_next(&r, &t);
        // The definition may be partly filled at this point, so it must not be used after -1.
        if (got < 0)
            return -1;
        if (got == 0 || t.tag == SNDTAG_CLOSE)
            return 1;
        // A repeated tag overwrites the earlier value, and unknown tags are skipped. Values are
        // stored without a range check; SNDBANK_play limits the channels and loop points itself.
        switch (t.tag) {
        case 0x80: d->platver = t.value; break;
        case 0x81: d->bits = t.value; break;
        case 0x82: d->channels = t.value; break;
        case 0x83: d->compression = t.value; break;
        case 0x84: d->rate = t.value; break;
        case 0x85: d->frames = t.value; break;
        case 0x86: d->loopstart = t.value; break;
        case 0x87: d->loopend = t.value; break;
        case 0x88: d->data[0] = t.value; break;
        case 0x89: d->data[1] = t.value; break;
        case 0x94: d->data[2] = t.value; break;
        case 0x95: d->data[3] = t.value; break;
        case 0x92:
            d->method = t.value;
            d->methodat = t.at;
            d->methodlen = t.length;
            break;
        case 0x93:
            d->bufat = t.at;
            d->buflen = t.length;
            break;
        case 0x98: case 0x99: case 0x9A: case 0x9B:
            // The position and length are kept, not the value; the tag's distance from 0x98 is the
            // channel, so 0x9A belongs to channel 2.
            d->tsat[t.tag - 0x98] = t.at;
            d->tslen[t.tag - 0x98] = t.length;
            break;
        case 0x9C: case 0x9D: case 0x9E: case 0x9F:
            d->angle[t.tag - 0x9C] = t.value;
            break;
        case 0xA0: d->rep = t.value; break;
        default: break;
        }
    }
}

int iSNDgetsamplerep(int32_t compression, int32_t bits)
{
    switch (compression) {
    case 0:
        if (bits == 16)
            return SNDREP_PCM16;
        if (bits == 8)
            return SNDREP_PCM8;
        // Relies on SNDFATAL not returning, as control would otherwise run on into case 7.
        SNDFATAL("iSNDgetsamplerep - UNKNOWN BITS PER SAMPLE.\n");
    case 7: return SNDREP_ADPCM;
    case 9: return SNDREP_SPEECH;
    case 5: return SNDREP_NODECODER;
    default: SNDFATAL("iSNDgetsamplerep - UNKNOWN COMPRESSION TYPE.\n");
    }
}

int SNDSAMPLE_rep(const SNDSAMPLEDEF* d)
{
    // Version 0 derives the form from compression and bits; later versions use tag 0xA0 or its
    // default.
    return d->platver == 0 ? iSNDgetsamplerep(d->compression, d->bits) : d->rep;
}

int SNDSAMPLE_splitrep(int rep)
{
    switch (rep) {
    case SNDREP_ADPCM: return SNDREP_ADPCMSPLIT;
    case SNDREP_PCM16: return SNDREP_PCM16SPLIT;
    case SNDREP_PCM8: return SNDREP_PCM8SPLIT;
    default: return rep;
    }
}

int64_t SNDSAMPLE_channelbytes(int rep, int64_t frames)
{
    if (frames < 0)
        frames = 0;
    switch (rep) {
    case SNDREP_PCM16: case 7: case SNDREP_PCM16SPLIT: return frames * 2;
    // Part blocks round up: 100 frames need (100 + 27) / 28 = 4 blocks, or 60 bytes.
    case SNDREP_ADPCM: case SNDREP_ADPCMSPLIT: return (frames + 27) / 28 * 15;
    case SNDREP_SPEECH: case SNDREP_VOCODER: return -1;
    case SNDREP_NODECODER: return 0;
    default: return frames;
    }
}
