// Squads: who of a side's up to 18 players stands in each of its 11 list
// places, now, after the agreed substitutions and while editing requests.
// The squad operations land with the squad module.
#pragma once
#include <cstdint>

struct SquadRecord {
    uint8_t current[11];            // squad index per list place, as on the pitch
    uint8_t committed[11];          // after the agreed substitutions
    uint8_t requested[11];          // as being edited
    uint16_t pending;               // agreed substitutions still to carry out
    uint16_t subsLeft;              // 9999 unlimited
    uint16_t requests;
    uint32_t tacticalDone;          // the computer made a tactical substitution
};

extern SquadRecord squads[2];

// Builds team 0 or 1's squad from its sheet: which squad member stands in
// each list place and which formation slot each place fills.
void squad_init(int team);
