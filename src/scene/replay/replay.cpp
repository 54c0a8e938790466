// The action replay: capture, the delta ring, playback and what the scene
// draws from it.
#include "scene/replay/replay.h"

#include <cstring>
#include <initializer_list>

#include "cmn/fixmath.h"
#include "match/ball.h"
#include "match/evt.h"
#include "match/match.h"
#include "match/mo.h"
#include "match/mochan.h"
#include "match/mopose.h"
#include "match/ref.h"
#include "match/team.h"
#include "system/arena.h"
#include "system/matchset.h"

// Records the match as one full newest frame plus a ring of differences, and plays it back by
// undoing or redoing those differences. REPLAY_recordFrame captures into two alternating frames
// and encodes the step between them. Playback copies the newest frame into a work frame, starts at
// the end and is moved by REPLAY_stepBack and REPLAY_stepForward. REPLAY_getScene and
// REPLAY_getPose read replay.current, whichever frame it points to, and blend toward nextFrame
// when the position has a fraction. Recording stops while playing, which keeps the playback index
// valid.
ReplayBuffer replay = {};

namespace {

// One buffer for all callers: each REPLAY_getPose overwrites the pose returned by the one before.
Pose posebuffer;

// The sums go through unsigned so that overflow wraps instead of being undefined. wrapabs of the
// lowest int32 value gives that value back.
int32_t wrapadd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
int32_t wrapsub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
int32_t wrapabs(int32_t a) { return a < 0 ? int32_t(0u - uint32_t(a)) : a; }

// Frame words are little-endian whatever the host.
uint32_t rdword(const uint8_t* p, uint32_t i) { return uint32_t(p[2 * i]) | uint32_t(p[2 * i + 1]) << 8; }
void wrword(uint8_t* p, uint32_t i, uint32_t v)
{
    p[2 * i] = uint8_t(v);
    p[2 * i + 1] = uint8_t(v >> 8);
}
uint8_t* bytes(ReplayFrame* f) { return reinterpret_cast<uint8_t*>(f); }
const uint8_t* bytes(const ReplayFrame* f) { return reinterpret_cast<const uint8_t*>(f); }

// High byte first, unlike the frame words, and the length counts the whole record including these
// two bytes.
uint32_t recordlength(const uint8_t* r) { return uint32_t(r[0]) << 8 | r[1]; }

// toggle names the newest recorded frame. The other one is the frame before it or, while recording
// is held, a scratch frame for the scene.
ReplayFrame* liveframe() { return replay.capture[replay.toggle]; }
ReplayFrame* previousframe() { return replay.capture[replay.toggle ^ 1]; }

// ---- capture ----

ReplayPosition positionof(const SteeringBlock& s)
{
    ReplayPosition p;
    // Keeps the whole units of a 16.16 coordinate: 0x00050000 becomes 5.
    const int32_t x = s.fx >> 16, y = s.fy >> 16, z = s.fz >> 16;
    // If either x or z is out of range both become REPLAY_FARAWAY, since the frame has only 16
    // bits for each. The height is not tested and keeps its low 16 bits.
    if (x < -32000 || x > 32000 || z < -32000 || z > 32000) {
        p.x = p.z = REPLAY_FARAWAY;
    } else {
        p.x = int16_t(x);
        p.z = int16_t(z);
    }
    p.y = int16_t(uint16_t(uint32_t(y)));
    p.heading = uint16_t(uint32_t(s.facing));
    return p;
}

// The first `playerCount` players of a team; returns how many were taken.
uint32_t captureteam(const TeamRecord& team, MotionSnapshot* snaps, ReplayPosition* positions)
{
    const uint32_t n = team.playerCount < uint32_t(REPLAY_TEAMPLAYERS) ? team.playerCount : REPLAY_TEAMPLAYERS;
    for (uint32_t i = 0; i < n; ++i) {
        PlayerRecord* p = team.players[i];
        // A null player keeps the zeros of the cleared frame but still counts, so the later
        // indexes stay in step with the team's array.
        if (!p)
            continue;
        positions[i] = positionof(p->steer);
        REPLAY_packMotion(&snaps[i], p->motion.channel);
    }
    return n;
}

// W0 (or W3) of a channel: mirror, weight bits, descriptor index, time.
uint32_t channelword(const MotionChannel* ch, uint32_t weightbits)
{
    // Bit 0 is the mirror flag, bits 1 to 7 the weight, 8 to 19 the descriptor index and 20 to 31
    // the time without its low 6 bits. A time of 0x8000 is stored as 0x200, and
    // REPLAY_channelFields gives 0x8000 back.
    const uint32_t index = ch->desc ? ch->desc->index : 0;
    return (ch->flags & MOF_MIRROR) | weightbits | (index & 0xFFF) << 8 | (uint32_t(ch->time >> 6) & 0xFFF) << 20;
}

// The angle a channel's frames are posed at: with a fixed facing the
// frames' own facing is taken out, as the live pose does.
int32_t poseheading(MotionChannel* ch)
{
    return ch->flags & MOF_FIXEDFACING ? wrapsub(ch->heading, MO_facingoffset(ch)) : ch->heading;
}

// A twist of the main channel, or moved toward the blend source's by the
// share the source still has.
int32_t blendedtwist(int32_t main, int32_t source, Fixed mainweight, bool hassource)
{
    if (!hassource)
        return main;
    // Main 100, source 200 and a main weight of 0.75 give 100 + 0.25 * 100 = 125.
    return wrapadd(main, fixmul(wrapsub(MO_ONE, mainweight), wrapsub(source, main)));
}

// ---- the ring ----

void stopplaying()
{
    // While held, the previous frame is the one that goes on being captured, so that is the frame
    // the scene should return to.
    replay.current = replay.held ? previousframe() : liveframe();
    replay.playId = -1;
    replay.playing = 0;
    // A fraction left over would make the play time read a stale next frame.
    replay.fraction = 0;
}

// Drops the oldest records until the largest record fits at the head.
void makeroom()
{
    // With the head above the tail the free space reaches to the end of the ring, and a head at or
    // below limit leaves room for a largest record.
    if (replay.head > replay.tail)
        return;
    // The record count guards a ring too small to ever make room; the size
    // check at creation keeps that from happening.
    while (replay.head <= replay.tail && replay.records > 0) {
        if (replay.head + REPLAY_RECORDMAX <= replay.tail)
            return;
        replay.tail += recordlength(replay.tail);
        replay.records -= 1;
        // The writer wraps its head by the same test, so a tail past limit means the next record
        // begins at base.
        if (replay.tail > replay.limit)
            replay.tail = replay.base;
    }
}

// The ring's records oldest first into `out` (at most `max`); the number.
int32_t ringrecords(const uint8_t** out, int32_t max)
{
    // A count of -1, nothing captured yet, passes both loops and returns 0.
    int32_t n = 0;
    const uint8_t* p = replay.tail;
    const int32_t count = replay.records < max ? replay.records : max;
    if (replay.tail < replay.head) {
        while (n < count && p < replay.head) {
            out[n++] = p;
            p += recordlength(p);
        }
    } else {
        // Wrapped ring: the older part runs from tail up to the last possible start, limit, and
        // the newer part from base up to head.
        while (n < count && p <= replay.limit) {
            out[n++] = p;
            p += recordlength(p);
        }
        p = replay.base;
        while (n < count && p < replay.head) {
            out[n++] = p;
            p += recordlength(p);
        }
    }
    return n;
}

// ---- poses ----

const MotionDescriptor* descriptor(int32_t index)
{
    // Indices come from frames that may have been stored anywhere: only the
    // library's own descriptors are sampled.
    if (!molib.descs || index < 0 || index >= molib.descCount)
        return nullptr;
    return MO_getdescriptor(index);
}

// An index outside the library leaves the pose untouched. The descriptor's header stays locked for
// just the sampling.
void samplechannel(uint32_t word, int32_t angle, Pose* pose, int32_t slot)
{
    const SnapshotFields f = REPLAY_channelFields(word);
    const MotionDescriptor* d = descriptor(f.index);
    if (!d)
        return;
    MO_lockheader(d);
    MO_sampleframe(d, f.time, f.mirror, angle, pose, MO_actorstate(slot, 0));
    MO_unlockheader(d);
}

void blendchannel(uint32_t word, int32_t angle, Fixed weight, Pose* pose, int32_t slot, int32_t k)
{
    const SnapshotFields f = REPLAY_channelFields(word);
    const MotionDescriptor* d = descriptor(f.index);
    if (!d)
        return;
    MO_lockheader(d);
    MO_sampleframeex(d, f.time, f.mirror, angle, pose, weight, MO_actorstate(slot, k));
    MO_unlockheader(d);
}

// Bits 14 and 15 of w[1]: 0 for an empty snapshot, 1 for a single motion, 2 for a motion with a
// blend source. The readers treat 3 like 2.
int32_t kindof(const MotionSnapshot* s) { return int32_t((s->w[1] >> 14) & 3); }

// The snapshot's motions into the pose, without the twists.
void samplesnapshot(const MotionSnapshot* s, Pose* pose, int32_t slot)
{
    *pose = molib.restPose;
    // For a blend the main motion is sampled in full, the source is mixed in by the weight stored
    // in w[0], and the quaternions are normalized afterwards because mixing changes their length.
    switch (kindof(s)) {
    case 1:
        samplechannel(s->w[0], REPLAY_field14(s->w[1]), pose, slot);
        break;
    case 2:
    case 3:
        samplechannel(s->w[0], REPLAY_field14(s->w[1]), pose, slot);
        blendchannel(s->w[3], REPLAY_field14(s->w[4]), REPLAY_channelFields(s->w[0]).weight, pose, slot, 1);
        MO_normalizequats(pose);
        break;
    default:
        samplechannel(s->w[3], REPLAY_field14(s->w[4]), pose, slot);
        break;
    }
}

void applytwists(Pose* pose, int32_t first, int32_t second)
{
    if (first)
        MO_applytwist(pose, first);
    if (second)
        MO_applytwist2(pose, second);
}

// Home slots come first, then away; every slot from 2 * REPLAY_TEAMPLAYERS on means the referee.
const MotionSnapshot* slotsnapshot(const ReplayFrame* f, int32_t slot)
{
    if (slot < REPLAY_TEAMPLAYERS)
        return &f->home[slot];
    if (slot < 2 * REPLAY_TEAMPLAYERS)
        return &f->away[slot - REPLAY_TEAMPLAYERS];
    return &f->referee;
}

// The look weight: the player's own while his look flag is set, else 1.0.
Fixed lookweight(int32_t slot)
{
    // The weight comes from the live player record, during playback too, since the frames do not
    // store it.
    if (slot >= 2 * REPLAY_TEAMPLAYERS)
        return MO_ONE;
    const PlayerRecord* p = matchteams[slot / REPLAY_TEAMPLAYERS].players[slot % REPLAY_TEAMPLAYERS];
    return p && p->motion.bodyScaleOn ? p->motion.bodyScale : MO_ONE;
}

bool interpolating()
{
    // A negative tick marks the first frame after a hold. Blending into or out of such a frame
    // would slide players across the gap, so the current frame is then shown unblended.
    return replay.playing && replay.fraction != 0 && replay.current->tick >= 0 && replay.nextFrame->tick >= 0;
}

// ---- events ----

void onevent(int id)
{
    // Three outcomes: recording resumes, recording is held, or the whole replay is dropped. An id
    // added here must also be added to LISTENED, or it never arrives.
    switch (id) {
    case 0:
    case 25:
        REPLAY_hold(0);
        break;
    case 1:
    case 9:
    case 30:
    case 47:
        REPLAY_hold(1);
        break;
    case 7:
    case 15:
        REPLAY_reset();
        break;
    default:
        break;
    }
}

// After a goal the play goes on being recorded for three seconds.
int32_t ongoal(int, int32_t elapsed)
{
    // Returns 1 while recording goes on; at 90 it holds the replay and returns 0.
    if (elapsed < 90)
        return 1;
    REPLAY_hold(1);
    return 0;
}

// Before a restart; a shoot-out of a normal match keeps nothing.
int32_t onrestart(int, int32_t elapsed)
{
    if (matchstate.restartPhase == PHASE_SHOOTOUT && matchsettings.matchtype != MATCHTYPE_TRAINING &&
        matchsettings.matchtype != MATCHTYPE_SHOOTOUT)
        REPLAY_reset();
    if (elapsed < 20)
        return 1;
    // Only the play's length is cleared; the records stay in the ring and can still be played.
    replay.length = 0;
    REPLAY_hold(1);
    return 0;
}

// The same eight ids as the cases of onevent; hooking and unhooking both walk this list.
constexpr int LISTENED[] = {0, 1, 9, 25, 30, 7, 15, 47};

} // namespace

// ---- fields ----

SnapshotFields REPLAY_channelFields(uint32_t word)
{
    // Undoes channelword. Shifting up and then down as a signed value extends each field's sign,
    // so mirror reads 0 or -1 and an index with its top bit set turns negative, which descriptor()
    // rejects. Weight bits 0x40 become 0x10000, that is 1.0, and 0x20 becomes 0.5; one step is
    // 1/32.
    SnapshotFields f;
    f.mirror = int32_t(word << 31) >> 31;
    f.weight = int32_t((word & ~1u) << 24) >> 14;
    f.index = int32_t(word << 12) >> 20;
    f.time = (int32_t(word) >> 14) & ~63;
    return f;
}

int32_t REPLAY_field14(uint32_t word)
{
    // Sign extension from bit 13: 0x3FFF reads as -1 and 0x2000 as -8192.
    return int32_t(word << 18) >> 18;
}

// ---- lifetime ----

int REPLAY_create(uint32_t size, uint32_t flags)
{
    return REPLAY_allocBuffers(size, flags);
}

int REPLAY_allocBuffers(uint32_t size, uint32_t flags)
{
    // A second call keeps the existing buffers and reports success, whatever size and flags it
    // asks for.
    if (replay.base)
        return 1;
    if (size < REPLAY_RINGMIN || size > ARENA_SIZE)
        return 0;
    // No record is shorter than REPLAY_RECORDMIN, so the index has room for as many records as the
    // ring can ever hold.
    const uint32_t entries = size / REPLAY_RECORDMIN + 2;
    void* ring = ARENA_reservememadr("REPLAY", int32_t(size), flags);
    void* f0 = ARENA_reservememadr("REP_F0", REPLAY_FRAMESIZE, flags);
    void* f1 = ARENA_reservememadr("REP_F1", REPLAY_FRAMESIZE, flags);
    void* f2 = ARENA_reservememadr("REP_F2", REPLAY_FRAMESIZE, flags);
    void* fw = ARENA_reservememadr("REP_FW", REPLAY_FRAMESIZE, flags);
    void* ix = ARENA_reservememadr("REP_PTR", int32_t(entries * sizeof(const uint8_t*)), flags);
    // All six blocks or none: one failed reservation gives the others back.
    if (!ring || !f0 || !f1 || !f2 || !fw || !ix) {
        for (void* p : {ring, f0, f1, f2, fw, ix})
            if (p)
                ARENA_purgememadr(p);
        return 0;
    }
    replay = ReplayBuffer{};
    replay.base = static_cast<uint8_t*>(ring);
    replay.size = size;
    // The last address at which a largest record still fits; no record starts beyond it.
    replay.limit = replay.base + size - REPLAY_RECORDMAX;
    replay.capture[0] = static_cast<ReplayFrame*>(f0);
    replay.capture[1] = static_cast<ReplayFrame*>(f1);
    replay.nextFrame = static_cast<ReplayFrame*>(f2);
    replay.work = static_cast<ReplayFrame*>(fw);
    replay.index = static_cast<const uint8_t**>(ix);
    replay.indexSize = entries;
    replay.current = replay.capture[0];
    // REPLAY_reset clears only the two capture frames, so these two are cleared here.
    memset(replay.nextFrame, 0, REPLAY_FRAMESIZE);
    memset(replay.work, 0, REPLAY_FRAMESIZE);
    REPLAY_reset();
    return 1;
}

// Ends playback and empties the ring. The held state is left as it was, so a held replay stays
// held. Without buffers it only clears the playback state.
void REPLAY_reset()
{
    stopplaying();
    if (!replay.base)
        return;
    // Starts at -1 because the first captured frame has no predecessor: it brings the count to 0
    // and writes no record.
    replay.records = -1;
    replay.count = 0;
    replay.toggle = 0;
    replay.head = replay.tail = replay.base;
    memset(replay.base, 0, replay.size);
    memset(replay.capture[0], 0, REPLAY_FRAMESIZE);
    memset(replay.capture[1], 0, REPLAY_FRAMESIZE);
    replay.length = 0;
    replay.position = 0;
    replay.fraction = 0;
    replay.current = replay.held ? previousframe() : liveframe();
}

void REPLAY_destroy()
{
    stopplaying();
    if (!replay.base)
        return;
    ARENA_purgememadr(replay.base);
    ARENA_purgememadr(replay.capture[0]);
    ARENA_purgememadr(replay.capture[1]);
    ARENA_purgememadr(replay.nextFrame);
    ARENA_purgememadr(replay.work);
    ARENA_purgememadr(replay.index);
    replay = ReplayBuffer{};
    replay.playId = -1;
}

// ---- recording ----

void REPLAY_packMotion(MotionSnapshot* snapshot, MotionChannel* channel)
{
    *snapshot = MotionSnapshot{};
    // A null channel leaves the all-zero snapshot, which is kind 0.
    if (!channel)
        return;
    MotionChannel* source = channel->older;
    uint32_t weightbits = 0x40;   // 1.0
    // The source's share is its own weight times what the main channel leaves over. Source weight
    // 1.0 and main weight 0.5 give 0x8000, stored as 0x20.
    if (source)
        weightbits = uint32_t(fixmul(source->weight, wrapsub(MO_ONE, channel->weight)) >> 10) & 0xFE;
    const uint32_t events = MO_prepareframes(channel);
    snapshot->w[0] = channelword(channel, weightbits);
    // Bits 0 to 13 hold the heading, 14 and 15 the kind, and the upper half the events, which
    // REPLAY_unpackMotion returns.
    snapshot->w[1] = (uint32_t(poseheading(channel)) & 0x3FFF) | (source ? 2u : 1u) << 14 | (events & 0xFFFF) << 16;
    snapshot->w[2] =
        uint32_t(blendedtwist(channel->twistA, source ? source->twistA : 0, channel->weight, source)) & 0x3FFF;
    snapshot->w[5] =
        uint32_t(blendedtwist(channel->twistB, source ? source->twistB : 0, channel->weight, source)) & 0x3FFF;
    if (source) {
        snapshot->w[3] = channelword(source, weightbits);
        snapshot->w[4] = uint32_t(poseheading(source)) & 0x3FFF;
    }
}

void REPLAY_captureFrame(ReplayFrame* frame)
{
    // Slots that are not filled below must be zero; leftovers would show up as changes and
    // lengthen the records.
    memset(frame, 0, sizeof *frame);
    const PitchPoint& b = matchball.position;
    frame->ball[0] = int16_t(uint16_t(uint32_t(b.x)));
    frame->ball[1] = int16_t(uint16_t(uint32_t(b.y < BALL_RADIUS ? BALL_RADIUS : b.y)));
    frame->ball[2] = int16_t(uint16_t(uint32_t(b.z)));
    // The four words ball_getrotation hands out, read in place so the
    // scene does not link the ball's flight code.
    for (int i = 0; i < 4; ++i)
        frame->ballRotation[i] = matchball.orientation[i];
    frame->ballWord = uint16_t(uint32_t(matchball.bounceTicks));
    const uint32_t home = captureteam(matchteams[0], frame->home, frame->homePos);
    const uint32_t away = captureteam(matchteams[1], frame->away, frame->awayPos);
    // Home count in the low four bits, away in the high four: 11 and 11 give 187.
    frame->counts = uint8_t(home | away << 4);
    frame->refereePos = positionof(situationstate.refSteer);
    REPLAY_packMotion(&frame->referee, situationstate.refMotion.channel);
    frame->tick = matchclock.totalTicks;
    // The mark set by REPLAY_hold(0) is used up by one frame: its tick is stored negative, which
    // interpolating() reads as a cut.
    if (replay.mark) {
        replay.mark = 0;
        frame->tick = wrapsub(0, frame->tick);
    }
}

// A record is a two-byte length, two code bits for each frame word, then the changed bytes. Code 0
// means unchanged, 1 a signed byte, 2 a 16-bit difference with the high byte first. The caller
// must provide REPLAY_RECORDMAX bytes.
uint32_t REPLAY_encodeRecord(uint8_t* out, const ReplayFrame* from, const ReplayFrame* to)
{
    uint8_t* codes = out + 2;
    uint8_t* data = out + REPLAY_RECORDMIN;
    memset(codes, 0, REPLAY_CODEBYTES);
    const uint8_t* a = bytes(from);
    const uint8_t* b = bytes(to);
    for (uint32_t i = 0; i < REPLAY_FRAMEWORDS; ++i) {
        // Differences wrap at 16 bits. From 5 to 3 gives 0xFFFE, or -2, stored as the single byte
        // FE; a rise of 300 is stored as 01 2C.
        const uint32_t d = (rdword(b, i) - rdword(a, i)) & 0xFFFF;
        if (!d)
            continue;
        const int32_t s = int16_t(uint16_t(d));
        uint32_t code;
        if (s >= -128 && s <= 127) {
            code = 1;
            *data++ = uint8_t(d);
        } else {
            code = 2;
            *data++ = uint8_t(d >> 8);
            *data++ = uint8_t(d);
        }
        // Four codes to a byte, the first in the top bits: word 5 goes into byte 1, shifted left
        // by 4.
        codes[i >> 2] = uint8_t(codes[i >> 2] | code << (6 - 2 * (i & 3)));
    }
    const uint32_t length = uint32_t(data - out);
    out[0] = uint8_t(length >> 8);
    out[1] = uint8_t(length);
    return length;
}

// The same record works both ways: a nonzero direction adds the differences and moves forward, 0
// subtracts them and moves back. It reads as many bytes as the codes ask for and does not look at
// the length, so stored records must first pass REPLAY_recordNeeds.
void REPLAY_applyRecord(ReplayFrame* frame, const uint8_t* record, int direction)
{
    uint8_t* f = bytes(frame);
    const uint8_t* codes = record + 2;
    const uint8_t* data = record + REPLAY_RECORDMIN;
    for (uint32_t c = 0; c < REPLAY_CODEBYTES; ++c) {
        const uint32_t byte = codes[c];
        // A zero code byte means four unchanged words and no data, so it can be passed over whole.
        if (!byte)
            continue;
        for (uint32_t k = 0; k < 4; ++k) {
            const uint32_t code = (byte >> (6 - 2 * k)) & 3;
            uint32_t d;
            if (code == 1) {
                d = uint32_t(int32_t(int8_t(*data++)));
            } else if (code == 2) {
                d = uint32_t(data[0]) << 8 | data[1];
                data += 2;
            } else {
                // Codes 0 and 3 take no data; REPLAY_recordNeeds counts them the same way.
                continue;
            }
            const uint32_t i = 4 * c + k;
            const uint32_t w = rdword(f, i);
            wrword(f, i, direction ? w + d : w - d);
        }
    }
}

// Adds up the bytes REPLAY_applyRecord would read for these codes, header included. The code bytes
// themselves must be readable, so the caller checks the minimum length first.
uint32_t REPLAY_recordNeeds(const uint8_t* record)
{
    uint32_t n = REPLAY_RECORDMIN;
    for (uint32_t c = 0; c < REPLAY_CODEBYTES; ++c)
        for (uint32_t k = 0; k < 4; ++k) {
            const uint32_t code = (record[2 + c] >> (6 - 2 * k)) & 3;
            n += code == 1 ? 1 : code == 2 ? 2 : 0;
        }
    return n;
}

void REPLAY_recordFrame()
{
    // Playback points into the ring, so nothing may be written there until it stops.
    if (!replay.base || replay.playing)
        return;
    // Held frames overwrite the previous frame over and over. The newest recorded frame is not
    // touched, so it stays the starting point for playback and the base of the next difference.
    if (replay.held) {
        replay.current = previousframe();
        REPLAY_captureFrame(replay.current);
        return;
    }
    if (replay.length < INT32_MAX)
        replay.length += 1;
    // The flip comes before the capture: the last recorded frame becomes the previous one and its
    // partner is overwritten.
    replay.toggle ^= 1;
    replay.current = liveframe();
    REPLAY_captureFrame(replay.current);
    replay.records += 1;
    if (replay.records < 1)
        return;
    const uint32_t length = REPLAY_encodeRecord(replay.head, previousframe(), liveframe());
    replay.head += length;
    // The head wraps as soon as a largest record might not fit, and only then does makeroom clear
    // the space in front of it. The next call can therefore encode without any check.
    if (replay.head > replay.limit)
        replay.head = replay.base;
    makeroom();
}

void REPLAY_hold(int on)
{
    if (on) {
        replay.held = 1;
        // During playback current stays on the work frame; stopplaying picks the right frame later
        // from held.
        if (!replay.playing && replay.base)
            replay.current = previousframe();
    } else {
        replay.held = 0;
        if (!replay.playing && replay.base) {
            replay.current = liveframe();
            replay.mark = 1;
        }
    }
}

// ---- playback ----

int32_t REPLAY_startPlayback(const void* image, uint32_t imageSize, int32_t id)
{
    if (!replay.base || replay.playing)
        return 0;
    const ReplayFrame* start;
    int32_t count;
    if (image) {
        const uint8_t* p = static_cast<const uint8_t*>(image);
        if (imageSize < 4 + REPLAY_FRAMESIZE)
            return 0;
        const uint32_t n = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        if (n > replay.indexSize)
            return 0;
        const uint8_t* r = p + 4 + REPLAY_FRAMESIZE;
        const uint8_t* end = p + imageSize;
        for (uint32_t k = 0; k < n; ++k) {
            // Each record is checked before it is indexed, in this order: two bytes for the
            // length, a length within the image, then the data its codes ask for.
            // REPLAY_recordNeeds may read the codes only after the length test.
            if (end - r < 2)
                return 0;
            const uint32_t length = recordlength(r);
            if (length < REPLAY_RECORDMIN || length > uint32_t(end - r) || REPLAY_recordNeeds(r) > length)
                return 0;
            replay.index[k] = r;
            r += length;
        }
        count = int32_t(n);
        start = reinterpret_cast<const ReplayFrame*>(p + 4);
    } else {
        if (replay.records < 0)
            return 0;
        count = ringrecords(replay.index, int32_t(replay.indexSize));
        start = liveframe();
    }
    replay.playId = id;
    replay.playing = 1;
    // Stepping changes the frame in place, so it works on a copy and the newest recorded frame
    // survives.
    memcpy(replay.work, start, REPLAY_FRAMESIZE);
    replay.current = replay.work;
    replay.fraction = 0;
    replay.count = count;
    // The position counts the records contained in the current frame. It starts at the newest
    // frame, so playback has to step back first.
    replay.position = count;
    return count + 1;
}

// The amount is 16.16 frames. From position 10, a step of 1.5 makes the fraction negative, so a
// frame is borrowed: whole becomes 2 and the result is position 8 with fraction 0.5. Returns 1 at
// the first frame, 0 before that, and -1 when refused.
int32_t REPLAY_stepBack(int32_t amount)
{
    if (!replay.playing || amount <= 0)
        return -1;
    // An image of no records plays at position 0: already at its first frame.
    if (replay.position <= 1)
        return 1;
    replay.fraction -= amount & 0xFFFF;
    int32_t whole = amount >> 16;
    if (replay.fraction < 0) {
        replay.fraction += 0x10000;
        whole += 1;
    }
    int32_t target = replay.position - whole;
    if (target < 1) {
        target = 1;
        replay.fraction = 0;
    }
    // Saving the frame before each undo leaves nextFrame exactly one frame ahead of current, which
    // is what the blending expects.
    for (int32_t k = replay.position - 1; k >= target; --k) {
        memcpy(replay.nextFrame, replay.current, REPLAY_FRAMESIZE);
        REPLAY_applyRecord(replay.current, replay.index[k], 0);
    }
    replay.position = target;
    return target == 1 ? 1 : 0;
}

int32_t REPLAY_stepForward(int32_t amount)
{
    if (replay.position == replay.count)
        return 1;
    // A negative amount would walk the position back without the frames;
    // outside playback a moved fraction would make the play time read a
    // stale next frame.
    if (amount < 0 || !replay.playing)
        return -1;
    // From position 8.5, a step of 0.75 brings the fraction to 1.25, which carries into position 9
    // with fraction 0.25.
    replay.fraction += amount & 0xFFFF;
    int32_t whole = amount >> 16;
    if (replay.fraction > 0xFFFF) {
        replay.fraction -= 0x10000;
        whole += 1;
    }
    // Only the fraction moved, so both frames still fit; this returns -1, as a refused call does.
    if (whole == 0)
        return -1;
    // Comparing with the remaining records first keeps a huge step from overflowing the sum.
    const int32_t target = whole > replay.count - replay.position ? replay.count : replay.position + whole;
    for (int32_t k = replay.position; k < target; ++k)
        REPLAY_applyRecord(replay.current, replay.index[k], 1);
    // The next frame is rebuilt from the current one plus one record. At the newest frame there is
    // none, so the fraction is dropped.
    memcpy(replay.nextFrame, replay.current, REPLAY_FRAMESIZE);
    if (target < replay.count)
        REPLAY_applyRecord(replay.nextFrame, replay.index[target], 1);
    else
        replay.fraction = 0;
    replay.position = target;
    return target == replay.count ? 1 : 0;
}

int32_t REPLAY_stopPlayback(int32_t id)
{
    // A negative id on either side matches anything; otherwise only the id given at the start can
    // stop the playback.
    if (replay.playing && (replay.playId < 0 || id < 0 || replay.playId == id)) {
        stopplaying();
        return 1;
    }
    return 0;
}

int32_t REPLAY_isPlaying()
{
    return replay.playing;
}

void REPLAY_getPlayTime(int32_t* ticks, int32_t* fraction)
{
    if (!replay.current) {
        *ticks = *fraction = 0;
        return;
    }
    // Marked frames hold negative ticks, so the magnitude is the time.
    const int32_t t0 = wrapabs(replay.current->tick);
    if (replay.fraction == 0) {
        *ticks = t0;
        *fraction = 0;
        return;
    }
    const int32_t t1 = wrapabs(replay.nextFrame->tick);
    // Ticks 100 and 102 at a quarter of the way give v = 0x8000: tick 100 with fraction 0.5.
    const Fixed v = fixmul(int32_t(uint32_t(wrapsub(t1, t0)) << 16), replay.fraction);
    *ticks = wrapadd(t0, v >> 16);
    *fraction = v & 0xFFFF;
}

int32_t REPLAY_getLength()
{
    // The length in 16.16, held at 32767 frames because a larger count would not fit in the upper
    // half.
    return replay.length > 32767 ? 0x7FFF0000 : replay.length << 16;
}

void REPLAY_resetLength()
{
    replay.length = 0;
}

// ---- what the scene draws ----

void REPLAY_getScene(PitchPoint* home, PitchPoint* away, PitchPoint* referee, PitchPoint* ball, float* orientation,
                     int32_t* spareA, int32_t* spareB)
{
    const ReplayFrame* c = replay.current;
    if (!c)
        return;
    const ReplayFrame* n = replay.nextFrame;
    const bool blend = interpolating();
    const int32_t f = replay.fraction;
    // Now 100, next 110 and a fraction of 0.5 give 105; without blending the current value is used
    // unchanged.
    auto value = [&](int16_t now, int16_t next) {
        int32_t v = now;
        if (blend)
            v += int32_t(uint32_t(int32_t(next) - int32_t(now)) * uint32_t(f)) >> 16;
        return v;
    };
    auto point = [&](const ReplayPosition& a, const ReplayPosition& b, PitchPoint* out) {
        out->x = value(a.x, b.x);
        out->y = value(a.y, b.y);
        out->z = value(a.z, b.z);
    };
    if (ball) {
        ball->x = value(c->ball[0], n->ball[0]);
        ball->y = value(c->ball[1], n->ball[1]);
        ball->z = value(c->ball[2], n->ball[2]);
    }
    // The ball's rotation is taken from the current frame without blending, scaled so that 65536
    // becomes 1.0.
    if (orientation)
        for (int i = 0; i < 4; ++i)
            orientation[i] = float(c->ballRotation[i]) * (1.0f / 65536.0f);
    if (spareA)
        *spareA = c->reserved & 0xF;
    if (spareB)
        *spareB = c->reserved >> 4;
    // The counts of a stored frame may say anything up to 15.
    const int32_t homecount = (c->counts & 0xF) < REPLAY_TEAMPLAYERS ? (c->counts & 0xF) : REPLAY_TEAMPLAYERS;
    const int32_t awaycount = (c->counts >> 4) < REPLAY_TEAMPLAYERS ? (c->counts >> 4) : REPLAY_TEAMPLAYERS;
    // Entries of the caller's arrays beyond the stored count are not written.
    if (home)
        for (int32_t i = 0; i < homecount; ++i)
            point(c->homePos[i], n->homePos[i], &home[i]);
    if (away)
        for (int32_t i = 0; i < awaycount; ++i)
            point(c->awayPos[i], n->awayPos[i], &away[i]);
    if (referee)
        point(c->refereePos, n->refereePos, referee);
}

// Returns the events from the upper half of w[1], sign extended.
int32_t REPLAY_unpackMotion(const MotionSnapshot* snapshot, Pose* pose, int32_t slot)
{
    samplesnapshot(snapshot, pose, slot);
    applytwists(pose, REPLAY_field14(snapshot->w[2]), REPLAY_field14(snapshot->w[5]));
    return int32_t(snapshot->w[1]) >> 16;
}

// Lays the next snapshot's motions over the current pose by the fraction. If the next one is
// itself a blend, its source gets the fraction times its own weight. The events returned are those
// of the next snapshot.
int32_t REPLAY_blendMotion(const MotionSnapshot* current, const MotionSnapshot* next, int32_t fraction, Pose* pose,
                           int32_t slot)
{
    samplesnapshot(current, pose, slot);
    const Fixed f = fraction;
    switch (kindof(next)) {
    case 1:
        blendchannel(next->w[0], REPLAY_field14(next->w[1]), f, pose, slot, 0);
        break;
    case 2:
    case 3:
        blendchannel(next->w[0], REPLAY_field14(next->w[1]), f, pose, slot, 0);
        blendchannel(next->w[3], REPLAY_field14(next->w[4]), fixmul(f, REPLAY_channelFields(next->w[0]).weight), pose,
                     slot, 1);
        MO_normalizequats(pose);
        break;
    default:
        blendchannel(next->w[3], REPLAY_field14(next->w[4]), f, pose, slot, 0);
        break;
    }
    int32_t twists[2];
    for (int i = 0; i < 2; ++i) {
        const int32_t word = i ? 5 : 2;
        const int32_t a = REPLAY_field14(current->w[word]), b = REPLAY_field14(next->w[word]);
        // Twists move in a straight line: 100 toward 200 at half way gives 150.
        twists[i] = wrapadd(a, fixmul(f, wrapsub(b, a)));
    }
    applytwists(pose, twists[0], twists[1]);
    return int32_t(next->w[1]) >> 16;
}

// The pose pointer is set even for a slot out of range, which gets the rest pose. In playback the
// channel is ignored and the snapshots are used; otherwise the channel is posed live and only the
// events come from the current frame. The look is applied last in both cases.
int32_t REPLAY_getPose(int32_t slot, MotionChannel* channel, Pose** pose, int build)
{
    *pose = &posebuffer;
    posebuffer = molib.restPose;
    if (slot < 0 || slot > 2 * REPLAY_TEAMPLAYERS)
        return 0;
    int32_t root = 0;
    const ReplayFrame* c = replay.current;
    if (c && replay.playing) {
        if (interpolating())
            root = REPLAY_blendMotion(slotsnapshot(c, slot), slotsnapshot(replay.nextFrame, slot), replay.fraction,
                                      &posebuffer, slot);
        else
            root = REPLAY_unpackMotion(slotsnapshot(c, slot), &posebuffer, slot);
    } else {
        if (build)
            MO_buildpose(channel, &posebuffer);
        else
            MO_pose(channel, &posebuffer);
        if (c)
            root = int32_t(slotsnapshot(c, slot)->w[1]) >> 16;
    }
    MO_setlook(&posebuffer, lookweight(slot));
    return root;
}

// ---- events ----

void REPLAY_hookEvents()
{
    // Each entry is looked up before it is added, so hooking twice does not register a handler
    // twice.
    for (int id : LISTENED)
        if (!evt_haslistener(id, onevent))
            evt_addlistener(id, onevent);
    if (!evt_haspoller(EVT_GOAL, ongoal))
        evt_addpoller(EVT_GOAL, ongoal);
    if (!evt_haspoller(EVT_REFTORESTART, onrestart))
        evt_addpoller(EVT_REFTORESTART, onrestart);
}

void REPLAY_unhookEvents()
{
    for (int id : LISTENED)
        evt_removelistener(id, onevent);
    evt_removepoller(EVT_GOAL, ongoal);
    evt_removepoller(EVT_REFTORESTART, onrestart);
}

// ---- stored replays ----

uint32_t REPLAY_saveImage(void* out, uint32_t capacity)
{
    // The playback index lists the ring's records here: not while it plays.
    if (!replay.base || replay.records < 0 || replay.playing)
        return 0;
    const int32_t count = ringrecords(replay.index, int32_t(replay.indexSize));
    uint32_t total = 4 + REPLAY_FRAMESIZE;
    for (int32_t k = 0; k < count; ++k)
        total += recordlength(replay.index[k]);
    // A null buffer asks for the size alone, so a caller can measure first and save afterwards.
    if (!out)
        return total;
    if (capacity < total)
        return 0;
    uint8_t* p = static_cast<uint8_t*>(out);
    // The count goes out low byte first, whatever the host.
    for (int i = 0; i < 4; ++i)
        *p++ = uint8_t(uint32_t(count) >> (8 * i));
    memcpy(p, liveframe(), REPLAY_FRAMESIZE);
    p += REPLAY_FRAMESIZE;
    for (int32_t k = 0; k < count; ++k) {
        const uint32_t length = recordlength(replay.index[k]);
        memcpy(p, replay.index[k], length);
        p += length;
    }
    return total;
}
