// The motion library: every motion the match can play, found by name
// through a hash, bound to its data in the loaded motion archive, and a
// fixed pool of motion states out of which motion channels are taken.
//
// Records of the whole motion system live here; the frame format and
// decoding are in moframe, channels in mochan, poses in mopose.
#pragma once
#include <cstdint>

#include "cmn/fixtables.h"

struct MotionControl;   // the sequence layer's per-actor block
struct MotionChannel;

constexpr int MO_JOINTS = 16;
constexpr int MO_MAXVALUES = 83;      // frame words after the size word
constexpr int MO_NAMELEN = 10;        // descriptor names, compared without case
constexpr uint32_t MO_HASHSLOTS = 4096;
constexpr uint16_t MO_HASHEMPTY = 0xFFFF;
constexpr uint16_t MO_NOTLOADED = 0x8000;   // descriptor dflags bit
constexpr Fixed MO_ONE = 0x10000;

// A motion by name (24 bytes, inside the loaded sequence table file).  The
// table ends at a descriptor whose first name byte is 0.
#pragma pack(push, 1)
struct MotionDescriptor {
    char name[MO_NAMELEN];  // NUL-terminated within the 10 bytes, or not at all
    uint16_t index;         // own index, written when the names are bound
    uint16_t dflags;        // MO_NOTLOADED: no motion data
    uint16_t spare;
    int32_t entry;          // 0 once bound to the archive, -1 missing
    uint32_t header;        // archive offset of the motion once bound, 0 missing
};
#pragma pack(pop)
static_assert(sizeof(MotionDescriptor) == 24);

// One joint as the scene reads it: offset, a word it never reads, rotation.
struct PoseJoint {
    Fixed offset[3];
    int32_t spare;
    Fixed rot[4];           // quaternion x, y, z, w; 1.0 = 0x10000
};
static_assert(sizeof(PoseJoint) == 32);

// 16 joints: 0 LowerTorso, 1 UpperTorso, 2 Neck, 3 Head, 4-6 left arm
// (6 the hand), 7-9 right arm, 10-12 left leg (12 the foot), 13-15 right leg.
struct Pose {
    PoseJoint joint[MO_JOINTS];
};

// World transform of one joint: rotation rows (points are row vectors) and
// position.
struct JointTransform {
    Fixed m[9];
    Fixed pos[3];
};

// Parent of each joint (-1 the root) and the left-right partner of each.
extern const int8_t MO_parent[MO_JOINTS];
extern const int8_t MO_mirrorjoint[MO_JOINTS];

// Where each joint value of a delta frame lies in the bit stream, worked
// out once per motion from its widths for the vector decoder.  Values go
// in rounds of 32 as two halves of 16 lanes; lane L of half H of round r is
// value 32r + 8(L / 4) + 4H + L % 4, so packing the halves gives the values
// in order.  A half reads the stream from word 'base' ('words' of them are
// in the frame); each lane takes words rel and rel + 1 from there ('pick',
// the earlier word high), shifted left by 'lsh' and arithmetically right
// by 'rsh' (32 and 32 for width 0 and lanes past the last value).
constexpr int MO_DELTAHALVES = 6;   // 96 lanes, 74 values at most
struct MotionDeltaPlan {
    const uint8_t* header;   // the motion it was made for; null none
    uint8_t base[MO_DELTAHALVES];
    uint8_t words[MO_DELTAHALVES];
    uint32_t pick[MO_DELTAHALVES][16];
    uint32_t lsh[MO_DELTAHALVES][16];
    uint32_t rsh[MO_DELTAHALVES][16];
};

// Words of a decoded frame buffer: 84 used, the rest room for the vector
// decoder's whole groups past the last value.
constexpr int MO_FRAMEWORDS = 112;

// Four decoded frames of one motion, decoding forward.
struct FrameCache {
    const MotionDescriptor* desc;
    int32_t tag;            // desc's index; -1 empty
    int32_t first;          // oldest frame held
    int32_t end;            // one past the newest
    uint32_t ringFirst;     // ring slot of 'first'
    uint32_t ringNext;      // ring slot for the next decoded frame
    const uint8_t* raw[4];
    const uint8_t* decoded[4];   // little-endian 16-bit words; plain frames in place
    int16_t buffers[4][MO_FRAMEWORDS];
    int16_t adpcmIndex[MO_FRAMEWORDS];
    uint32_t generation;    // the library's binding it was filled under
    MotionDeltaPlan plan;   // of the bound motion, made at its first delta frame
};

using MotionEventFn = void (*)(MotionChannel* channel);

// Channel flags.
enum : uint32_t {
    MOF_MIRROR = 0x1,
    MOF_FADEIN = 0x2,
    MOF_LOOP = 0x4,
    MOF_ENDED = 0x10,
    MOF_HASOLDER = 0x20,
    MOF_FROZEN = 0x40,
    MOF_BLENDING = 0x80,
    MOF_PAUSED = 0x100,
    MOF_NOROOTX = 0x200,
    MOF_NOROOTZ = 0x400,
    MOF_HOLDEND = 0x800,
    MOF_FIXEDFACING = 0x1000,
    MOF_REALTIME = 0x2000,
    MOF_EVENTA = 0x4000,
    MOF_EVENTB = 0x8000,
    MOF_PASSEDA = 0x10000,
    MOF_LOOPED = 0x20000,
    MOF_PASSEDB = 0x40000,
    MOF_PULSE = 0x80000,
    MOF_INUSE = 0x80000000u,
};

// Cached-value bits of MotionChannel::valid.
enum : uint32_t {
    MOV_ROOT = 1,
    MOV_CONTACT = 2,
    MOV_FACING = 4,
    MOV_FRAMES = 8,
};

// One motion playing for one actor.
struct MotionChannel {
    MotionChannel* newer;   // the channel that superseded this one
    MotionChannel* older;   // the one fading out; the free-list link when free
    int32_t twistA;         // look twist
    int32_t twistB;         // lean twist
    uint32_t valid;
    uint32_t userWord;
    uint32_t flags;
    int32_t savedTime;
    int32_t time;           // 256 a tick
    int32_t frame;          // frame A; -1 none fetched
    uint32_t frac;          // A toward B, 0..0xFFFF
    uint32_t lastClock;
    int32_t duration;
    int32_t pulseMark;
    Fixed weight;
    Fixed blendRate;
    Fixed speed;
    int32_t heading;
    Fixed headingCos, headingSin;   // of -heading
    int32_t facingOffset;
    Fixed contact[3];
    Fixed pos[3];
    Fixed prevOffset[3];
    Fixed offset[3];
    const MotionDescriptor* desc;
    uint32_t userId;
    MotionControl* owner;
    MotionEventFn onEvent;
    const uint8_t* frameA;
    const uint8_t* frameB;
    Fixed contactScale;     // height scale 'contact' was computed for
};

// Pool element: a channel and its frame cache.
struct MotionState {
    MotionChannel chan;
    FrameCache cache;
};

// What a start hands to MO_start.
struct MotionStart {
    const MotionDescriptor* desc;
    uint32_t userWord;
    uint32_t flags;         // channel flags
    int32_t time;           // start time, 256 a tick
    uint32_t seqId;
    MotionControl* owner;
    MotionEventFn onEvent;
    int32_t heading;
    Fixed root[3];
};

// Where a bound descriptor's motion lies in the archive.
struct MotionBinding {
    const uint8_t* header;
    uint32_t size;
};

struct MotionLibrary {
    int32_t stateCount;
    int32_t freeCount;
    MotionState* freeList;
    int32_t refusedStarts;  // starts on an empty slot with no state free
    MotionState* pool;
    int32_t descCount;
    MotionDescriptor* descs;
    uint32_t clock;         // 256 a tick
    uint32_t blendOn;
    uint32_t hashSize;
    uint32_t hashK;
    uint16_t* hash;
    Pose restPose;
    uint32_t generation;    // counts bindings, so caches never outlive one
    // The descriptors keep 32-bit words, so the resolved motions sit beside
    // the table, by descriptor index.
    MotionBinding motion[MO_HASHSLOTS];
};

extern MotionLibrary molib;

// Diagnostic lines ("adpcm\n", damaged motions) go through one hook;
// standard output by default.  Null restores the default.
using MotionPrintFn = void (*)(const char* text);
void MO_setprint(MotionPrintFn fn);
void MO_print(const char* text);

// Reserves "MOSTATES" and "MOHASH" when there is no pool yet, then resets
// the states.  0 when the arena cannot give the blocks.
int MO_init(int32_t count, uint32_t memoryFlags);
void MO_resetstates();
void MO_free();
void MO_setclock(uint32_t value);
void MO_advanceclock(uint32_t delta);

// The descriptor table is read no further than 'limit' descriptors (what
// the loaded file holds) and ends earlier at an empty name.
void MO_markmissing(MotionDescriptor* descs, int32_t limit);
// Enters every name in the hash: the number of descriptors, or -1 when the
// table is refused (4096 names or more, or no hash).
int32_t MO_bindnames(MotionDescriptor* descs, int32_t limit);
// Binds the descriptors to the archive's motions, checking each against its
// entry.  1 when the rest motion "AAAAAA" is bound, else 0 (reported).
int MO_loadarchive(const void* archive, uint64_t length);

MotionDescriptor* MO_find(const char* name);
MotionDescriptor* MO_getdescriptor(int32_t index);
int MO_isavailable(const MotionDescriptor* desc);
// The motion header of a bound descriptor, null otherwise.
const uint8_t* MO_lockheader(const MotionDescriptor* desc);
int MO_unlockheader(const MotionDescriptor* desc);
// Frame 0 of "AAAAAA" into the library's rest pose and into 'pose' (may be
// null).  0 when the rest motion is missing: both then hold the identity.
int MO_restpose(Pose* pose);

int MO_namecmp(const char* a, const char* b, int n);
// Name hash over at most 10 characters, upper-cased.
uint32_t MO_hashname(const char* name);
// The slot probed after slot s.
uint32_t MO_nextslot(uint32_t s);

// A pose whose joints are all at the origin with no rotation.
void MO_identitypose(Pose* pose);
