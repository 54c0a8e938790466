// Pitch geometry: every dimension of the pitch, its markings and goals in
// whole units (48 to the yard), computed once per match session from the
// pitch-size setting, and the tests against them.  x runs across the pitch,
// z along it; end 0 is the -z end.
#pragma once
#include <cstdint>

#include "match/fx.h"

struct PlayerRecord;

struct PitchGeometry {
    int32_t width, length;
    int32_t boxWidth, boxDepth;             // 2112, 864
    int32_t spotDistance;                   // 576
    int32_t goalAreaWidth, goalAreaDepth;   // 960, 288
    int32_t goalHeight, goalWidth;          // 152, 456
    int32_t netTopDepth, netDepth;          // 76, 152
    int32_t postThickness, barThickness;    // 6, 6
    int32_t centreRadius;                   // 384
    int32_t halfWidth, halfLength;
    int32_t boxHalfWidth;                   // 1056
    int32_t boxLine;                        // halfLength - boxDepth
    int32_t goalAreaHalfWidth;              // 480
    int32_t goalHalfWidth;                  // 228
    int32_t goalAreaLine;                   // halfLength - goalAreaDepth
    PitchPoint centreSpot;
    PitchPoint penaltySpot[2];              // by end
    PitchPoint endPoint[2];                 // by end
    PitchPoint teamPoint[2];                // by team
    int32_t goalLine[2];                    // -halfLength, +halfLength
    int32_t middleLine[2];                  // -length / 8, +length / 8
    int32_t lengthFifth, widthQuarter, lengthQuarter, widthThird, lengthThird;
    int32_t halfBoxDepth;                   // 432
    PitchPoint goalCentre[2];
    int32_t refFlag;                        // set by the engine before the set-up
};

extern PitchGeometry pitchgeom;
// Yards of shooting range by the shootingRange rating 0..19.
extern const int32_t ShotRange[20];

// Fills the record for setting 0..5 (anything else plays as 2); then the
// formation scales.
void pitch_init(int setting);
void pitch_setrefpoints(const PitchPoint* a, const PitchPoint* b, const PitchPoint* c, const PitchPoint* d);
int pitch_onpitch(const PitchPoint* p);
void pitch_clamp(PitchPoint* p);
int pitch_inanybox(const PitchPoint* p);
int pitch_inanygoalarea(const PitchPoint* p);
int pitch_inbox(int end, const PitchPoint* p);
int pitch_ingoalarea(int end, const PitchPoint* p);
int pitch_ingoal(int end, const PitchPoint* p);
void pitch_cornerspot(const PitchPoint* p, PitchPoint* out);
void pitch_goalkickspot(const PitchPoint* p, PitchPoint* out);
int pitch_inshotzone(const PlayerRecord* player);
int pitch_inshotzonernd(const PlayerRecord* player);
void pitch_avoidbox(int end, const PitchPoint* from, PitchPoint* target);
