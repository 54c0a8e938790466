// Playing patches: a play request walks a patch's tag list, and each
// timbre whose key and velocity ranges match starts on its channels; one
// handle names them all.
#pragma once
#include <cstdint>

#include "mix/playopts.h"
#include "mix/sndimage.h"
#include "mix/sndtag.h"

constexpr int SNDTIMBRE_TAGS = 38;

// Parameter tags of a timbre.
enum : int {
    SNDT_VELLO = 1, SNDT_VELHI = 2, SNDT_KEYLO = 3, SNDT_KEYHI = 4, SNDT_MASK = 5, SNDT_PRIORITY = 6,
    SNDT_ROOT = 7, SNDT_RELEASE = 8, SNDT_SEGMENTS = 9, SNDT_BENDRANGE = 10, SNDT_CHANNELS = 11,
    SNDT_PAN = 12, SNDT_PANRAND = 13, SNDT_VOL = 14, SNDT_VOLRAND = 15, SNDT_TUNE = 16, SNDT_TUNERAND = 17,
    SNDT_VOLMAP = 18, SNDT_FXLEVEL = 19, SNDT_PANMAP = 21, SNDT_BENDMAP = 23, SNDT_ENVELOPE = 25,
    SNDT_ENVLEVEL = 28, SNDT_VOLMOD = 29, SNDT_VOLMODLEN = 30, SNDT_VOLMODRAND = 31, SNDT_PITCHMOD = 32,
    SNDT_PITCHMODLEN = 33, SNDT_PITCHDEPTH = 34, SNDT_PITCHMODRAND = 35, SNDT_SHAREDRAND = 36,
    SNDT_PANSPREAD = 37,
};

constexpr int64_t SNDTIMBRE_NOTABLE = INT64_MIN;

struct SNDTIMBRE {
    int32_t p[SNDTIMBRE_TAGS];
    int64_t table[SNDTIMBRE_TAGS];   // offset of a table tag's table in the image
};

void SNDTIMBRE_defaults(SNDTIMBRE* t);
// Takes a parameter tag (below 38) into the block.
void SNDTIMBRE_set(SNDTIMBRE* t, const SNDTAG* tag);
// Bytes a timbre's tables take: maps 128, the envelope 8 a segment, the
// modulation tables their lengths.
int32_t SNDTIMBRE_tablebytes(const SNDTIMBRE* t, int tag);

int SNDplay(PLAYOPTS* opts);
int SNDplaypatch(int bank, int patch, PLAYOPTS* opts);
// Plays the patch whose tag list starts at 'tagsat'.
int SNDBANKI_playpatch(const PLAYOPTS* opts, const SNDIMAGE* image, int32_t tagsat);
// Whether a tag is one of the timbre's tables.
bool SNDTIMBRE_istable(int tag);
// Starts one timbre: 0 and its handle, or a negative code.
int SNDBANKI_playtimbre(const SNDTIMBRE* t, const SNDIMAGE* image, int32_t sampleat, const PLAYOPTS* r,
                        int32_t shareddraw, int32_t* handle);
