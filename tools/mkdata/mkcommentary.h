// The commentary's speech set in "data\audio\speech\": every line of the
// speech event table spoken, the teams' and players' names, written as the
// speech player reads them (mkspeech.h).  espeak-ng speaks when it is
// installed (run from an argument list, its WAV read from its standard
// output); without it a synthetic voice stands in, so the set is always
// complete.  Clips are 4-bit ADPCM at 11025 Hz.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "mkspeech.h"
#include "sndbuild.h"

constexpr int MKSPEECH_EVENTS = 1097;
constexpr int MKSPEECH_RATE = 11025;
constexpr size_t MKSPEECH_TEAMCLIP = 8192;     // every team clip is smaller
constexpr size_t MKSPEECH_PLAYERCLIP = 4096;   // and every player clip

// A row of the speech event table as the generator reads it.
struct MkSpeechLine {
    uint8_t kind;           // clip kind of its variants
    const char* texts;      // 1 to 3, separated by " | "
};
extern const MkSpeechLine mkspeech_lines[MKSPEECH_EVENTS];
std::vector<std::string> mkspeech_variants(const MkSpeechLine& line);

struct MkSpeechFile {
    std::string name;       // below "data/audio/speech/"
    Bytes data;
};
// Every file of the set, rendered on 'threads' threads; clips spoken before
// are taken from the cache folder (empty: none) and new ones kept there.
std::vector<MkSpeechFile> mkspeech_set(const MkVoice& voice, int threads, const std::string& cache);
