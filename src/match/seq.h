// Motion control: the block that links a player, the referee or a scene
// actor to its motion channel.  The sequence table and the operations that
// play sequences on it belong to this module as they land.
#pragma once
#include <cstdint>

#include "match/fx.h"
#include "match/mo.h"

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
constexpr int SEQ_COUNT = 452;      // entries of the sequence table

// The run cycle's column by speed index (0..17) for the normal class, one
// row per current column (the hysteresis); the checker reads it too.
extern const uint8_t SEQ_speedcolumn[11][18];
// The turning and backing classes: 0 standing, 'slow' for speed index 1
// and 2, 'slow' + 1 from 3 on.
int seq_classcolumn(int slow, int index);
constexpr int SEQ_TABLESIZE = 8 + SEQ_COUNT * 20;   // header and entries

// Sequence flag bits.
enum : uint32_t {
    SQ_RUNCYCLE = 1u << 0,
    SQ_FLAG1 = 1u << 1,
    SQ_TWISTS = 1u << 2,
    SQ_HEADINGFROMBODY = 1u << 3,
    SQ_FLAG4 = 1u << 4,
    SQ_MARKS = 1u << 6,         // set at start-up: the motion has mark A or B
    SQ_ALWAYS = 1u << 7,        // never replaced by the fallback
    SQ_MIRROR = 1u << 15,
    SQ_LOOP = 1u << 17,
};

// Marks a measuring query takes instead of a tick.
enum : int {
    SEQ_MARKA = -100,
    SEQ_MARKB = -99,
    SEQ_CONTACT = -98,
    SEQ_END = -97,
};

// One entry of the sequence table as read from the file.  `desc` keeps the
// file offset of the motion's name; the bound descriptor sits in a side
// table (seq_descriptor), so binding the same image again binds alike.
struct SequenceEntry {
    uint16_t id;
    uint16_t next;
    uint16_t fallback;
    int16_t angleOffset;
    uint32_t desc;
    uint16_t blendTicks;
    uint16_t chainBlendTicks;
    uint32_t flags;
};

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
// The id of the sequence playing on the control, -1 before the first play.
int seq_playing(const MotionControl* control);
// The core of every play: `chained` starts where the current motion's root
// is (from an event handler); returns the id started.
int seq_start(MotionControl* control, int id, SeqChainFn onEnd, int chained, int heading);
// The run cycle for the owner's speed, turn and style; sets `style` and
// `pendingSpeed`.
int seq_chooserun(MotionControl* control);
// Plays the step sequence of a row for the current run column; 0 when
// there is none.
int seq_playstep(MotionControl* control, int row, int heading);
// Spreads a displacement of whole units over `ticks` ticks of a fixed
// sequence; 0 when not taken.
int seq_slide(MotionControl* control, int dx, int dz, int ticks);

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
// Lists registered and not removed.
int seq_listcount();
// Starts a sequence (or a scene-list id) on a scene actor; returns the id
// started, -1 when `id` names neither.
int seq_playonactor(MotionControl* control, int id, int heading, int startTick, int blendTicks, int mirror);
// Per-tick motion update of a player or the referee, from its locomotion.
void seq_steer(MotionControl* control, SteeringBlock* steer);
// Pushes the locomotion state into the motion channel.
void seq_syncchannel(MotionControl* control, SteeringBlock* steer, int forcePosition, int forceHeading);
// Per-step update of a scene actor.
void seq_advanceactor(MotionControl* control, SteeringBlock* steer);
// Binds the motion archive and the sequence table to the motion library;
// `motionEvent` is called when a motion reaches its contact mark.  0 when
// the table cannot be read (the reason is printed through MO_print).
int seq_init(const MatchImage* motions, const MatchImage* sequences, int32_t value, void (*motionEvent)());
// Advances the motion clock of every player and the referee by dt ticks.
void seq_advanceclock(Fixed dt);

// The bound table: entry and descriptor of an id (null outside 0..451 or
// before seq_init).
const SequenceEntry* seq_entry(int id);
const MotionDescriptor* seq_descriptor(int id);
// The id itself when its motion is loaded or it is always usable, else its
// fallback.
int seq_resolve(int id);
int seq_isavailable(int id);
// Run tables after start-up: kind 0 straight, 1 left turn, 2 right turn.
int seq_runcell(int kind, int row, int column);
// A straight cell's stride per tick (Fixed / 32).
int32_t seq_runstride(int row, int column);
// Step tables after start-up (table 0 or 1).
int seq_stepcell(int table, int row, int column);

// Measuring: times are ticks (0 or more) or the marks above.
int seq_measure(int id, int from, int to, int fromKind, int toKind, int32_t* distance, int32_t* angle);
int seq_contactheight(int id, int mark);
int seq_duration(int id);
int seq_markA(int id);
int seq_lastframe(int id);
int seq_facingat(int id, int mark);
int seq_jointsat(int id, int mark, JointTransform out[MO_JOINTS]);
void seq_contactvelocity(int id, int backward, int8_t* vx, int8_t* vy, int8_t* vz);
void seq_contactpredict(MotionControl* control, PitchPoint* out);
void seq_contactpoint(MotionControl* control, PitchPoint* out);
int seq_channeltime(MotionControl* control);
int seq_channelend(MotionControl* control);
int seq_contactmark(MotionControl* control);
