// The mixer's stream codecs: each takes the packets of its voice's packet
// player for its sample channel (8-bit and 16-bit PCM, ADPCM packets that
// carry their predictor state, the speech codec's packets and the
// vocoder's frames).  A starved voice plays silence and stays active; the
// frames each call produced are reported played at its next call.
//
// ADPCM packet of one channel: the predictor state as two signed 16-bit
// samples, the last output first, then blocks of 15 bytes.
#pragma once
#include <cstdint>

#include "mix/mixer.h"

constexpr int MIXSTREAM_ADPCMSTATE = 4;

// Fills the stream slots (+2) of the codec table.
void MIXSTREAM_init(MIXCODECCTOR* table);
// Frames a stream codec can still give: the rest of its packet and the
// packets its player holds for it.
int64_t MIXSTREAM_held(MIXOBJ* codec);
// Bytes one channel of a stream packet takes for 'frames' frames, -1 for
// the speech codec (its frames take what their bits take).
int64_t MIXSTREAM_packetbytes(int rep, int64_t frames);
