// The engine's crowd: a crowd level that follows the ball and the match
// phase (sent to the host's crowd slot whenever its whole value changes),
// crowd reactions to match events, random crowd samples, the players'
// chatter on the pitch, and the crowd modes (before kick-off, play,
// shoot-out, end of the match) that also run the chants.
//
// Levels are percent in 16.16, 1.0..100.0; time is match ticks.
#pragma once
#include <cstdint>

enum : uint8_t { CROWDMODE_PREMATCH = 0, CROWDMODE_PLAY = 1, CROWDMODE_SHOOTOUT = 2, CROWDMODE_END = 3 };
enum : uint8_t { KEEPERROAR_ARMED = 0, KEEPERROAR_WAITING = 1, KEEPERROAR_DONE = 2 };
// Crowd flags, mode 0: the two match events it listens for.
enum : uint8_t { CROWDF_EVENT35 = 0x1, CROWDF_EVENT36 = 0x2 };
constexpr uint16_t CROWD_NOLEVEL = 0xFFFF;

struct CrowdEngine {
    int32_t level;                     // L, 16.16
    int32_t target;                    // T
    int32_t slope;                     // S per tick
    uint16_t lastSent;                 // CROWD_NOLEVEL: none
    uint8_t settled;
    uint8_t burst;
    uint8_t keeperRoar;
    uint32_t keeperTick;
    uint8_t mode;
    uint8_t flags;
    uint32_t quietUntil;
    uint8_t sampleState;               // mode 0: 0 waiting, 1 due, 2 done
    uint32_t sampleInterval;
    uint32_t sampleNext;
    uint8_t chatterZone;
    uint32_t chatterWait;              // 0: none pending
    uint32_t chatterLast;
    uint8_t phase12;
};
extern CrowdEngine aevcrowd;

// Called by the engine core: at reset, at each period start, each tick.
void AEV_crowdreset();
void AEV_crowdperiod();
void AEV_crowdupdate();

// A crowd reaction of type 0..15, dropped inside its type's gap.
void AEV_crowdreact(int type);
// The goal comment's reaction for team t (1: the second team scored), and
// the keeper comment's reset.
void AEV_crowdgoal(int team);
void AEV_crowdkeeperreset();
// An outfield player other than the latest toucher touched the ball.
void AEV_crowdclearburst();

// The level rule: l percent (clamped to 1..100) reached over n ticks.
void AEV_crowdtarget(int32_t l, int32_t n);
// The predicted path still crosses a goal line ahead of the ball.
bool AEV_goalcourse();
// The positional level of the ball (16.16).
int32_t AEV_crowdpositional();

// Scene cues (01 also serves cue 17; 02 also the player AI's restarts).
void AEV_scenecue01();
void AEV_scenecue02();
void AEV_scenecue03();
void AEV_scenecue04();
void AEV_scenecue05();
void AEV_scenecue18();
void AEV_scenecue19();
void AEV_scenecue20();
void AEV_scenecue21();
