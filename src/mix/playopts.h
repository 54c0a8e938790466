// The play request of every sound play: a patch of a bank with key,
// velocity, pan, volume, bend, effect level, pitch, time-stretch and tempo
// words, low-pass cutoff and 3D position.
#pragma once
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct PLAYOPTS {
    int32_t patch;
    int8_t bank;
    uint8_t keynum;
    uint8_t velocity;
    uint8_t pan;        // 0..127, 64 centre
    uint8_t vol;
    uint8_t bend;       // 0..127, 64 centre
    uint8_t fxlevel0;   // effect send 0..127
    uint8_t is3d;       // use direction and elevation instead of pan
    uint16_t pitch;     // 4.12 pitch multiplier
    uint16_t stretch;   // 4.12 time-stretch ratio
    uint16_t tempo;     // 4.12 sequence tempo (4096 = 100 %)
    uint16_t cutoff;    // low-pass cutoff in Hz, 0xFFFF none
    uint16_t direction; // 65536 a turn, 0 front, 0x4000 right
    int16_t elevation;  // -16384..16383
};
#pragma pack(pop)
static_assert(sizeof(PLAYOPTS) == 24);
static_assert(offsetof(PLAYOPTS, pitch) == 12 && offsetof(PLAYOPTS, elevation) == 22);

constexpr uint16_t PLAYOPTS_NOCUTOFF = 0xFFFF;

// Fills the defaults; returns 0.
int SNDplaysetdef(PLAYOPTS* opts);
// The range checks of the sequence and packet players (fatal).
void iSNDcheckplayopts(const PLAYOPTS* opts);
