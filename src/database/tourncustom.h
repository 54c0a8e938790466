// Custom cups: the definition stream of a cup the user shaped from eight
// settings (format, teams, groups, qualifiers, legs, start month), built
// at run time in the words the definition interpreter reads.
//
//     setup.kind = 22; setup.customSettings = {2, 8, 0, 0, 1, 1, 8, 1};
//     setup.customTeams = the eight team ids in drawing order;
//     TOURN_create(record, &setup);   // 0: the settings were refused
#pragma once
#include <cstdint>

#include "database/tourn.h"

// The eight custom bytes of a setup.
enum : int {
    CUSTOM_FORMAT = 0,        // 0 league, 1 groups then knock-out, 2 knock-out
    CUSTOM_TEAMS = 1,
    CUSTOM_GROUPS = 2,
    CUSTOM_QUALIFIERS = 3,    // per group
    CUSTOM_KOLEGS = 4,
    CUSTOM_FINALLEGS = 5,
    CUSTOM_MONTH = 6,         // start month, 0 January
    CUSTOM_LEAGUELEGS = 7,    // league or group legs
};
enum : int { CUSTOMFORMAT_LEAGUE = 0, CUSTOMFORMAT_GROUPS = 1, CUSTOMFORMAT_KNOCKOUT = 2 };

// 1 when the settings make a cup: a known format, 2 to 32 teams, groups of
// at least two teams, a bracket of 2, 4, 8, 16 or 32 teams, legs of 1 or 2,
// a month of 0 to 11, and no stage needing more than 380 fixtures.
int TOURN_checkCustomCup(const uint8_t settings[8]);
// Writes the cup's definition stream into the record and runs it; 1, or 0
// (nothing run) when the settings are refused.
int TOURN_buildCustomCupDefinition(Competition* record);
// The stream that settings make, into 'out' (at most 'room' words); its
// length in words, 0 when refused or it does not fit.
uint32_t TOURN_customCupStream(const uint8_t settings[8], uint32_t* out, uint32_t room);
