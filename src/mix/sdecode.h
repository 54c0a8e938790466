// The sample decoders of the sound library: ADPCM, the speech codec and the
// LPC vocoder, one module each.
#pragma once
#include "mix/adpcm.h"
#include "mix/speech.h"
#include "mix/vocoder.h"
