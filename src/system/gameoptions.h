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

// Option bits 13-21, which both machines clear at the exchange.
void COMM_clearexchangebits(MatchSettings* m);

// The record as it travels: 43 little-endian words (172 bytes at out).
void COMM_packoptions(const GameOptions& in, uint8_t* out);

// What a guest checks before it takes a record off the link: exactly 172
// bytes (43 little-endian words), each word within the range its reader
// allows (flags 0 or 1, option bytes -128..127, weather 0..4, game speed
// 0..3, difficulty 0..2, half length 0..15 minutes, referee strictness
// 0..100, substitutions 0..9999, match type 0..6, pitch size 0..5, day or
// night 0..2, packet mode 0..2, the on/off words 0 or 1; the words no one
// narrows or indexes with pass as they are).  1 and the record in 'out',
// else 0 and the first word out of range in 'badword' (-1: the size).
int COMM_checkoptions(const void* data, int32_t length, GameOptions* out, int* badword = nullptr);

// The guest's half: write the record back over the settings, the option
// bytes and the packet switches.  The guest keeps its own option bits 12
// and above, but for bits 13-21, which are cleared.
void COMM_takeoptions(const GameOptions& in, MatchSettings* m, OptionBytes* bytes);
