// Geometry the ball-play planning shares: which side of a player a point
// lies, where a sequence must start so its contact meets a point, where to
// steer during a run-up, whether the contact limb touches the ball, where a
// player will be, and steering that skips needless re-targets or steers
// round other players.
#pragma once
#include <cstdint>

#include "match/fx.h"

struct PlayerRecord;

// Player flags kept here: exact steering, and holding position this tick.
constexpr uint32_t PLANF_EXACTSTEER = 0x80000;
constexpr uint32_t PLANF_HOLDING = 0x400000;

int plan_sideof(const PlayerRecord* player, const PitchPoint* point);
void plan_approachpoint(PlayerRecord* player, int sequence, const PitchPoint* contact, int32_t vx, int32_t vz,
                        const PitchPoint* from, PitchPoint* out);
void plan_approachfrom(const PlayerRecord* player, int32_t runDistance, Angle runDirection, Angle startFacing,
                       const PitchPoint* contact, int32_t vx, int32_t vz, const PitchPoint* from, PitchPoint* out);
int plan_markpoint(int sequence, const PitchPoint* base, const PitchPoint* target, int32_t dx, int32_t dz,
                   PitchPoint* out);
void plan_forget(PlayerRecord* player);
void plan_relaxsteer(PlayerRecord* player);
int32_t plan_steerto(PlayerRecord* player, const PitchPoint* point);
int plan_runpoint(PlayerRecord* player, const PitchPoint* approach, const PitchPoint* object, int32_t lead,
                  PitchPoint* root, Angle* facing);
int plan_incontact(PlayerRecord* player);
void plan_rumble(const PlayerRecord* player, int strength, Angle direction);
void plan_predictplayer(const PlayerRecord* player, int32_t ticks, PitchPoint* out);
int plan_canheadball(const PlayerRecord* player);
int plan_avoidplayers(PitchPoint* point, PlayerRecord** avoided);
