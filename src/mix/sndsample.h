// Sample definitions: the tag list after a patch's 0xFD that gives a
// timbre's sample format and where its data lies in the image.
#pragma once
#include <cstdint>

#include "mix/sndimage.h"

// Sample representations.
enum : int {
    SNDREP_PCM16 = 0,
    SNDREP_PCM8 = 2,
    SNDREP_ADPCM = 3,
    SNDREP_SPEECH = 4,
    SNDREP_NODECODER = 6,   // compression type 5: nothing decodes it
    SNDREP_PCM16SPLIT = 8,
    SNDREP_PCM8SPLIT = 9,
    SNDREP_ADPCMSPLIT = 10,
    SNDREP_VOCODER = 64,
};

struct SNDSAMPLEDEF {
    int32_t platver;       // 0: interleaved data at one offset; 1: an offset a channel
    int32_t bits;
    int32_t channels;
    int32_t compression;
    int32_t rate;
    int32_t frames;
    int32_t loopstart;
    int32_t loopend;       // last frame of the loop; above 0: the sample loops
    int32_t data[4];       // data offsets in the image, -1 none
    int32_t method;        // 3D method
    int32_t methodat;      // the method's value bytes, -1 none
    int32_t methodlen;
    int32_t bufat;         // the 4-byte field for the driver's buffer, -1 none
    int32_t buflen;
    int32_t tsat[4];       // time-stretch data, -1 none
    int32_t tslen[4];
    int32_t angle[4];      // pan-angle offsets
    int32_t rep;           // tag 0xA0 (platform version 1)
};

// Reads the definition whose tags start at 'at' (up to its 0xFE or the end
// of the list).  -1 when the tags run past the image.
int SNDSAMPLE_read(const SNDIMAGE* image, int32_t at, SNDSAMPLEDEF* def);

// The representation of a platform version 0 sample (fatal for formats
// that have none).
int iSNDgetsamplerep(int32_t compression, int32_t bits);
// The representation a definition's data is in.
int SNDSAMPLE_rep(const SNDSAMPLEDEF* def);
// The split (per-channel) form the mixer plays.
int SNDSAMPLE_splitrep(int rep);
// Bytes one channel's data takes, or -1 for the variable-length forms
// (their data runs at most to the image's end).
int64_t SNDSAMPLE_channelbytes(int rep, int64_t frames);
