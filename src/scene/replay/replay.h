// The action replay: the visible state of the match captured once a game
// step into a fixed-size ring of delta-coded records, played back forwards
// or backwards at any 16.16 speed with interpolation between frames.  It is
// also what the scene draws: live play shows the frame captured last, a
// replay the frame being played, so the drawing never asks which it is.
//
// One module with its state in globals; the ring, three capture and play
// frames, the work frame and the playback index are named arena blocks
// ("REPLAY", "REP_F0", "REP_F1", "REP_F2", "REP_FW", "REP_PTR").
#pragma once
#include <cstddef>
#include <cstdint>

#include "match/fx.h"

struct MotionChannel;
struct Pose;

// One player's animation state, enough to rebuild his pose from the motion
// library.  W0 and W3: bit 0 mirror, bits 1-7 blend weight (1.0 = 0x40),
// 8-19 descriptor index, 20-31 time >> 6.  W1: 0-13 angle, 14-15 kind (1 one
// channel, 2 blending two, 0 no motion), 16-31 the frame's event word.  W2
// and W5 the two twists, W4 the blend source's angle (14 bits each).
struct MotionSnapshot {
    uint32_t w[6];
};
static_assert(sizeof(MotionSnapshot) == 24);

// A position as captured: whole units, and the facing.
struct ReplayPosition {
    int16_t x, y, z;
    uint16_t heading;
};
static_assert(sizeof(ReplayPosition) == 8);

constexpr int REPLAY_TEAMPLAYERS = 11;
constexpr uint32_t REPLAY_FRAMESIZE = 2632;
constexpr uint32_t REPLAY_FRAMEWORDS = REPLAY_FRAMESIZE / 2;
constexpr uint32_t REPLAY_CODEBYTES = REPLAY_FRAMEWORDS / 4;               // 329
constexpr uint32_t REPLAY_RECORDMIN = 2 + REPLAY_CODEBYTES;                 // 331
constexpr uint32_t REPLAY_RECORDMAX = REPLAY_RECORDMIN + 2 * REPLAY_FRAMEWORDS;   // 2963
// The smallest ring the drop-oldest loop can always make room in: a record
// that wraps must start at least one largest record past the base.
constexpr uint32_t REPLAY_RINGMIN = 3 * REPLAY_RECORDMAX;
// A position outside -32000..32000 in x or z is stored with both at this.
constexpr int16_t REPLAY_FARAWAY = 32016;

// One captured step, handled by the coder as 1316 little-endian words.
// Only bytes 0..767 are ever written.
#pragma pack(push, 1)
struct ReplayFrame {
    MotionSnapshot home[REPLAY_TEAMPLAYERS];
    MotionSnapshot away[REPLAY_TEAMPLAYERS];
    MotionSnapshot referee;
    ReplayPosition homePos[REPLAY_TEAMPLAYERS];
    ReplayPosition awayPos[REPLAY_TEAMPLAYERS];
    ReplayPosition refereePos;
    int16_t ball[3];                // y at least 9
    uint16_t zero;
    int32_t ballRotation[4];        // the ball's four 16.16 orientation words
    uint16_t ballWord;              // the ball record's word after them; not played back
    uint8_t counts;                 // low nibble home players, high nibble away players
    uint8_t reserved;
    int32_t tick;                   // match ticks; negated on the first frame after a pause
    uint8_t unused[REPLAY_FRAMESIZE - 768];
};
#pragma pack(pop)
static_assert(sizeof(ReplayFrame) == REPLAY_FRAMESIZE);
static_assert(offsetof(ReplayFrame, away) == 264 && offsetof(ReplayFrame, referee) == 528);
static_assert(offsetof(ReplayFrame, homePos) == 552 && offsetof(ReplayFrame, awayPos) == 640);
static_assert(offsetof(ReplayFrame, refereePos) == 728 && offsetof(ReplayFrame, ball) == 736);
static_assert(offsetof(ReplayFrame, ballRotation) == 744 && offsetof(ReplayFrame, ballWord) == 760);
static_assert(offsetof(ReplayFrame, counts) == 762 && offsetof(ReplayFrame, tick) == 764);

// A record turns one frame into the next: its length (big-endian, the
// whole record), 329 bytes of four 2-bit codes (first word in the top bits:
// 00 unchanged, 01 one signed data byte, 10 two data bytes high first),
// then the data bytes in word order.
//
// A stored replay (ReplayImage) is: u32 record count, the newest frame of
// the stretch, then the records oldest first.

struct ReplayBuffer {
    uint8_t* base;                  // the ring; null when there is none
    uint32_t size;
    uint8_t* limit;                 // the last address a record may start at
    uint8_t* head;
    uint8_t* tail;                  // oldest record
    int32_t records;                // -1 while empty: the next capture writes none
    ReplayFrame* capture[2];        // "REP_F0", "REP_F1": live and previous by turns
    ReplayFrame* nextFrame;         // "REP_F2"
    ReplayFrame* work;              // "REP_FW": the frame being played
    const uint8_t** index;          // "REP_PTR": playback's records, oldest first
    uint32_t indexSize;             // entries
    int32_t toggle;                 // which capture frame is live
    int32_t held;                   // recording held
    int32_t mark;                   // the next captured frame is a cut
    int32_t length;                 // frames captured since the length was reset
    int32_t playing;
    int32_t playId;                 // -1 none
    int32_t count;                  // records in the index
    int32_t position;               // 1..count
    int32_t fraction;               // 0..0xFFFF of a frame
    ReplayFrame* current;           // what the scene shows
};

extern ReplayBuffer replay;

// Reserves the ring of `size` bytes (the sessions pass 0x20000) and its
// frames and index, then empties it.  1 done (or a ring already there), 0
// when the size is below REPLAY_RINGMIN or the arena is full.
int REPLAY_create(uint32_t size, uint32_t flags);
int REPLAY_allocBuffers(uint32_t size, uint32_t flags);
// Stops playback and empties the ring.
void REPLAY_reset();
// Stops playback and frees the six blocks.
void REPLAY_destroy();

// One capture after a simulation step; nothing while playing.
void REPLAY_recordFrame();
// 1 holds the recording, 0 resumes it (the next frame is a cut).
void REPLAY_hold(int on);

// Plays the ring (image null) or a stored replay of imageSize bytes.
// Returns the record count + 1; 0 while already playing, for an empty
// ring, or for an image whose count exceeds the index or whose records run
// past its end.  Playback starts at the newest frame.
int32_t REPLAY_startPlayback(const void* image, uint32_t imageSize, int32_t id);
// Moves by a positive 16.16 number of frames.  Back: -1 not playing or no
// amount, 1 at the first frame, else 0.  Forward: 1 at the last frame, -1
// not playing or only the fraction moved, else 0.
int32_t REPLAY_stepBack(int32_t amount);
int32_t REPLAY_stepForward(int32_t amount);
// Ends a playback of this id (a negative id on either side ends any).
int32_t REPLAY_stopPlayback(int32_t id);
int32_t REPLAY_isPlaying();
// The match time of the shown moment.
void REPLAY_getPlayTime(int32_t* ticks, int32_t* fraction);
// Frames captured since the last reset of the length, as 16.16, at most
// 0x7FFF0000.
int32_t REPLAY_getLength();
void REPLAY_resetLength();

// What the scene draws this frame: whole-unit positions of the home and
// away players (as many as the frame holds, at most 11 each), the referee
// and the ball, the ball's orientation, and the two nibbles of the reserved
// byte.  Interpolated while playing between frames that are not cuts.
void REPLAY_getScene(PitchPoint* home, PitchPoint* away, PitchPoint* referee, PitchPoint* ball,
                     float* orientation, int32_t* spareA, int32_t* spareB);
// The pose of slot 0..22 (home 0..10, away 11..21, referee 22) into the
// module's one pose buffer, whose address comes back in *pose: live from
// the channel (MO_buildpose with the build flag, else MO_pose), in playback
// from the frames; the look weight applied.  Returns the frame's event word.
int32_t REPLAY_getPose(int32_t slot, MotionChannel* channel, Pose** pose, int build);

// The replay's match-event handlers; once however often it is called.
void REPLAY_hookEvents();
void REPLAY_unhookEvents();

// The steps inside.
void REPLAY_captureFrame(ReplayFrame* frame);
// Encodes the record turning `from` into `to`; returns its length.
uint32_t REPLAY_encodeRecord(uint8_t* out, const ReplayFrame* from, const ReplayFrame* to);
// Direction 1 forwards, 0 backwards.
void REPLAY_applyRecord(ReplayFrame* frame, const uint8_t* record, int direction);
// The bytes a record's codes ask for, with its 331 code and length bytes.
uint32_t REPLAY_recordNeeds(const uint8_t* record);
void REPLAY_packMotion(MotionSnapshot* snapshot, MotionChannel* channel);
int32_t REPLAY_unpackMotion(const MotionSnapshot* snapshot, Pose* pose, int32_t slot);
int32_t REPLAY_blendMotion(const MotionSnapshot* current, const MotionSnapshot* next, int32_t fraction, Pose* pose,
                           int32_t slot);

// A snapshot's fields as read back, each sign-extended.
struct SnapshotFields {
    int32_t mirror;                 // 0 or -1
    Fixed weight;
    int32_t index;                  // signed 12 bits
    int32_t time;                   // low 6 bits clear
};
SnapshotFields REPLAY_channelFields(uint32_t word);
int32_t REPLAY_field14(uint32_t word);

// The ring's records as a stored replay: the bytes it takes (out null), or
// the bytes written; 0 when there is nothing to store or no room.
uint32_t REPLAY_saveImage(void* out, uint32_t capacity);
