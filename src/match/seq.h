// Motion control: the block that links a player, the referee or a scene
// actor to its motion channel.  The sequence table and the operations that
// play sequences on it belong to this module as they land.
#pragma once
#include <cstdint>

#include "match/fx.h"

struct MatchImage;
struct MotionChannel;
struct SequenceEntry;
struct SteeringBlock;
struct MotionControl;

// Chain callback: (current id, next id, out) gives the sequence that follows
// and writes the chain callback for that one through out.
struct SeqChainOut;
using SeqChainFn = int (*)(int currentId, int nextId, SeqChainOut* out);
struct SeqChainOut {
    SeqChainFn fn;
};
using SeqTimerFn = void (*)(MotionControl* control, int currentId);

// seqFlags bits.
enum : uint8_t {
    SEQF_FLAG1 = 0x1,       // sequence flag 1
    SEQF_RUNCYCLE = 0x2,    // a run-cycle member
    SEQF_FLAG4 = 0x4,       // sequence flag 4: the motion may not be broken into
    SEQF_TWISTS = 0x8,      // look and lean twists allowed
    SEQF_BALLATFEET = 0x10,
    SEQF_RECHOOSE = 0x20,
    SEQF_SCENEACTOR = 0x40,
    SEQF_STEERED = 0x80     // run cycle driven by steering
};

constexpr int SEQ_STANDING = 358;   // the standing sequence
constexpr int SEQ_NONE = 452;       // no sequence

struct MotionControl {
    SteeringBlock* steer;
    const SequenceEntry* seq;       // now playing; null before the first play
    SeqChainFn onEnd;               // null: follow the entry's `next`
    SeqTimerFn onTimer;
    MotionChannel* channel;         // head channel; null before the first play
    uint32_t locoFlags;             // high half of the steering options
    Fixed pendingSpeed;             // time scale for the next step, 0 none
    int16_t turnPerStep;            // scene actors: heading change per advance
    int16_t rootLift;
    int16_t leanRest;
    int16_t lean;
    uint16_t leanWant;
    uint16_t lookWant;
    int16_t look;
    int16_t timer;                  // ticks until onTimer
    uint16_t turnCheckAt;
    uint16_t switchAt;
    uint16_t startHeading;
    uint8_t style;                  // run column 0..10; 11 a fixed sequence
    uint8_t seqFlags;
    Fixed slideX, slideZ;           // forced displacement per tick
    int32_t slideTicks;
    Fixed bodyScale;
    uint32_t bodyScaleOn;
};

// Puts the control back to standing (with `full`, forgets its sequence,
// chain and channel first); returns the look direction.
int seq_resetplayer(MotionControl* control, int full);
// Plays a fixed sequence; returns the id started.
int seq_play(MotionControl* control, int id, SeqChainFn onEnd, int heading);

// Scene motion lists: a scene registers its motions (names in caller memory)
// and plays them as sequence ids from the first id the list got on.
struct SeqListEntry {
    uint32_t desc;                  // the motion, filled in by registration
    uint32_t flags;                 // bit 15 mirrored
    char name[12];                  // NUL-terminated
};
static_assert(sizeof(SeqListEntry) == 20);
// The list's first sequence id, -1 when no list slot is free.
int seq_addlist(SeqListEntry* list, int count);
// 1 done, 0 when `firstId` starts no list.
int seq_removelist(int firstId);
// Starts a sequence (or a scene-list id) on a scene actor; returns the id
// started.
int seq_playonactor(MotionControl* control, int id, int heading, int startTick, int blendTicks, int mirror);
// Per-tick motion update of a player or the referee, from its locomotion.
void seq_steer(MotionControl* control, SteeringBlock* steer);
// Pushes the locomotion state into the motion channel.
void seq_syncchannel(MotionControl* control, SteeringBlock* steer, int forcePosition, int forceHeading);
// Per-step update of a scene actor.
void seq_advanceactor(MotionControl* control, SteeringBlock* steer);
// Binds the motion archive and the sequence table to the motion library;
// `motionEvent` is called when a motion reaches its contact mark.
int seq_init(const MatchImage* motions, const MatchImage* sequences, int32_t value, void (*motionEvent)());
// Advances the motion clock of every player and the referee by dt ticks.
void seq_advanceclock(Fixed dt);

// Sequence queries the kicks need (marks: -100 the contact mark, -97 the
// end).
// The id itself when its motion is there, else its fallback.
int seq_resolve(int id);
// Motion ticks from mark `from` to mark `to` (-1 when either is absent);
// the distance and direction between the two points of the given kinds
// (0 the root, 1 the contact point).
int seq_measure(int id, int from, int to, int fromKind, int toKind, int32_t* distance, Angle* angle);
// Mark B in ticks, -1 when absent.
int seq_lastframe(int id);
// The actor's contact point now, in whole units.
void seq_contactpoint(MotionControl* control, PitchPoint* out);
