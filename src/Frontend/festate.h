// Front-end state that the rest of the game reads.
#pragma once
#include <cstdint>

// The front end's language: 2 German, any other value English.  Set from
// the version file when the front end starts.
extern uint8_t FE_language;
constexpr uint8_t FE_LANGUAGE_GERMAN = 2;
