// The engine's effect samples: which sample a kick, bounce, tackle, fall or
// bump makes, how loud, and how often one sample may repeat; the referee's
// whistles and the crowd samples the match plays; weather samples; and the
// scene player's effect cues.  Sample ids are patches of the game effect
// bank; the engine plays ids 0..52.
#pragma once
#include <cstdint>

#include "match/fx.h"

struct PlayerRecord;

enum : int {
    AEVSFX_BOUNCEHIGH = 0,
    AEVSFX_BOUNCE = 1,
    AEVSFX_BOUNCELOW = 2,
    AEVSFX_TACKLE = 5,                 // 5, 6, 7
    AEVSFX_GRUNT = 9,                  // 9..16
    AEVSFX_HEADHIGH = 17,
    AEVSFX_HEADLOW = 18,
    AEVSFX_KICKLONG = 19,              // 19, 20, 21
    AEVSFX_KICKSHORT = 23,             // 23, 24, 25
    AEVSFX_BUMP = 28,                  // 28..32
    AEVSFX_WHISTLE = 34,
    AEVSFX_LONGWHISTLE = 35,
    AEVSFX_NET = 36,
    AEVSFX_FALL = 37,
    AEVSFX_KEEPERKICK = 43,
    AEVSFX_KICKLONGALT = 44,
    AEVSFX_THUNDER = 45,
    AEVSFX_RAIN = 46,
};

// An engine sample's volume in percent: its base volume x factor / 100 x
// the effect sample scale / 100, in integer steps, 0..AEV_MAXVOLUME.
constexpr int32_t AEV_MAXVOLUME = 1000000;
int32_t AEV_samplevolume(int id, int32_t factor);
// Plays a sample through the host's sample slot at half the effect sample
// scale (the weather samples).
void AEV_playhalfscale(int id);

// The match's calls.
void AEV_playcrowdsample(int id);
void AEV_playcrowdsamplelater(int id);
void AEV_playsfxat(const PitchPoint* position, int id);
void AEV_tacklesfx(const PitchPoint* position);
void AEV_fallsfx(const PitchPoint* position);
void AEV_bumpsfx(const PitchPoint* position);
void AEV_bouncesfx();
void AEV_kicksfx(PlayerRecord* player);

// The scene player's effect cues (26 serves cues 26 to 29).
void AEV_scenecue09();
void AEV_scenecue10();
void AEV_scenecue11();
void AEV_scenecue12();
void AEV_scenecue13();
void AEV_scenecue14();
void AEV_scenecue15();
void AEV_scenecue16();
void AEV_scenecue26();
