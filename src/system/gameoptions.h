// The options record a linked game's host sends its guests before a match:
// 43 words that give every machine the host's match settings, the front
// end's option bytes that the match reads and the packet capture mode, so
// that the lockstep simulations cannot drift apart.
#pragma once
#include <cstdint>

#include "system/matchset.h"

constexpr int GOPT_WORDS = 43;

// Sent as one data block, every word little-endian.
struct GameOptions {
    int32_t word[GOPT_WORDS];
};
static_assert(sizeof(GameOptions) == 172, "the record is 172 bytes on the link");

// The front end's game-option bytes that travel with the settings, named
// by their place in the option record: of the kept copy of the third
// record and of the live third record (33 is the stadium).
struct OptionBytes {
    int8_t kept14, kept33, kept37, kept45, kept48;
    int8_t live14, live33, live45, live48;
};

// The host's half: fill the record from the settings, the option bytes and
// the packet switches; then clear option bits 13-21 (both machines do).
void COMM_filloptions(GameOptions* out, MatchSettings* m, const OptionBytes& bytes);

// The guest's half: write the record back over the settings, the option
// bytes and the packet switches.  The guest keeps its own option bits 12
// and above, but for bits 13-21, which are cleared.
void COMM_takeoptions(const GameOptions& in, MatchSettings* m, OptionBytes* bytes);
