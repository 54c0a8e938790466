// Sound output: 16-bit interleaved frames played to the sink that
// KESTO_AUDIO names: "null" (dropped), "wav:FILE" (a WAV file) or "sdl"
// (the sound device).  Unset, SDL is used when it was built in and a
// display exists, else the null sink.
#pragma once
#include <cstdint>

namespace plat {

enum AudioSink { AUDIO_NULL = 0, AUDIO_WAV = 1, AUDIO_SDL = 2 };

struct AudioOut;

// Opens the chosen sink for 'channels' (1..8) at 'rate' Hz.  A sound device
// that cannot be opened falls back to the null sink; a WAV file that cannot
// be created fails (null).  A WAV file is written beside its name as
// FILE.tmp and takes the name at audio_close.
AudioOut* audio_open(int channels, int rate);
AudioSink audio_sink(const AudioOut* a);
// The sink KESTO_AUDIO (or its absence) chooses, before anything is opened.
AudioSink audio_chosensink();
// Frames handed to the device and not played yet; -1 for a sink that takes
// everything at once (null, WAV), whose caller keeps its own pace.
int64_t audio_queued(const AudioOut* a);
void audio_write(AudioOut* a, const int16_t* samples, int frames);
// Closes the sink.  A WAV file gets its final header and its name; false
// when it could not be completed (it is then removed).
bool audio_close(AudioOut* a);

} // namespace plat
