// The match audio's effect data: the game effect bank "game00.bnk" (ball,
// kicks, whistles, tackles, grunts, bumps, net, weather and the interface
// sounds), the player bank "plrs00.bnk" built from 17 spoken shouts, and
// the engine's parameter file "audsfx.w" holding the built-in values.
// Everything is synthesised here except the shouts' voices.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "sndbuild.h"

namespace mkgamesfx {
constexpr double RATE = 22050.0;
constexpr int GAMEPATCHES = 97;           // 0..96
constexpr int SHOUTS = 17;
// The referee's whistle: its pitch and trill.
constexpr double WHISTLEHZ = 3000.0;
constexpr double TRILLHZ = 28.0;
// Interface sounds.
constexpr int UIGOALLETTER = 64, UICHOOSE = 80, UIMOVE = 82, UIBANNER = 90;
// The shouts, patch by patch.
extern const char* const SHOUTTEXTS[SHOUTS];
} // namespace mkgamesfx

Bytes mkgamesfx_gamebank();
// The 474-byte parameter block with the built-in values.
Bytes mkgamesfx_params();
// The player bank from the shouts' 16-bit mono clips at 22050 Hz.
Bytes mkgamesfx_playerbank(const std::vector<std::vector<int16_t>>& shouts);
// A stand-in voice when no speech synthesiser is there: a buzz shaped by
// the text's syllables.
std::vector<int16_t> mkgamesfx_synthvoice(const std::string& text, uint32_t seed);
// A WAV image's 16-bit mono samples at 22050 Hz (resampled when needed);
// empty when it is not a 16-bit PCM WAV.  A streamed WAV's unknown data
// size reads to the end.
std::vector<int16_t> mkgamesfx_wavsamples(const std::vector<uint8_t>& wav);
