// The commentary's speech files: clips as sound-library streams (a header,
// ADPCM data packets, the end), the speech index "Newspeech.inf" with its
// clip stream "Newspeech.str", and the name tables (".off") with their
// clip streams (".str").
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "sndbuild.h"

// One clip: mono 4-bit ADPCM at 'rate', packets of about a tenth of a
// second, its header naming its frames.
Bytes mkspeech_clip(const std::vector<int16_t>& pcm, int rate);

// A clip stream and its offsets: the clips one after another.
struct MkSpeechStream {
    Bytes str;
    std::vector<uint32_t> offsets;   // one a clip, then the end
};
MkSpeechStream mkspeech_stream(const std::vector<Bytes>& clips);

// "Newspeech.inf": 20 free bytes, E, S, S clip offsets, E index entries
// (the first clip of each event), S kind bytes.
Bytes mkspeech_index(const std::vector<uint16_t>& index, const std::vector<uint32_t>& offsets,
                     const std::vector<uint8_t>& kinds);

// A name table: N ids, M clips each, N x M + 1 offsets into its ".str"
// ("teams.off", "FriendlyTeams.off", "players.off").
Bytes mkspeech_names(const std::vector<uint32_t>& ids, uint32_t forms, const std::vector<uint32_t>& offsets);
// "stitched.off": N pairs of id and offset.
Bytes mkspeech_stitched(const std::vector<uint32_t>& ids, const std::vector<uint32_t>& offsets);

// The voice: the path of espeak-ng, or empty for the synthetic voice.
struct MkVoice {
    std::string espeak;
};
MkVoice mkspeech_voice();
// A text spoken at 11025 Hz, silence trimmed; speed in words a minute.
std::vector<int16_t> mkspeech_say(const MkVoice& voice, const std::string& text, int speed);
// espeak-ng's own rendering of a text at 11025 Hz (empty without it).
std::vector<int16_t> mkspeech_espeak(const std::string& espeak, const std::string& text, int speed);

// The espeak-ng command's rendering at its own 22050 Hz (empty without it).
std::vector<int16_t> mkspeech_espeakcommand(const std::string& espeak, const std::string& text, int speed);
