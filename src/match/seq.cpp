// The sequence table: reading and binding "aiseqs.tbi" to the motion
// library, the run and step tables, and measuring sequences without
// playing them.
#include "match/seq.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "cmn/fixdiv.h"
#include "cmn/fixmath.h"
#include "match/ball.h"
#include "match/loco.h"
#include "match/match.h"
#include "match/mochan.h"
#include "match/moframe.h"
#include "match/mopose.h"

namespace {

constexpr const char* TABLEFILE = "dataingame\\aiseqs.tbi";
constexpr const char* LISTFALLBACK = "LLRUNA3";
constexpr int DESCSIZE = 24;
constexpr int LISTSLOTS = 99, LISTSTRIDE = 128, LISTNAME = 12;

// Run tables as data: row = run style, column = speed column.
constexpr int RUNROWS = 6, RUNCOLS = 11;
// The first index is the turn: 0 straight, 1 for an applied turn below -28, 2 for one above 28.
// These are the ids as written; resolvetables makes the copy in which missing motions are replaced
// by their fallbacks.
constexpr int16_t RUNTABLE[3][RUNROWS][RUNCOLS] = {
    {{358, 442, 235, 324, 357, 67, 236, 365, 329, 366, 330},
     {358, 442, 237, 237, 237, 67, 67, 365, 329, 366, 330},
     {215, 442, 235, 324, 357, 67, 236, 365, 329, 366, 330},
     {215, 206, 200, 201, 357, 199, 199, 217, 217, 218, 218},
     {224, 233, 233, 233, 233, 317, 317, 233, 233, 233, 233},
     {362, 443, 309, 324, 357, 300, 308, 301, 310, 302, 311}},
    {{358, 414, 400, 406, 406, 67, 236, 365, 329, 366, 330},
     {358, 414, 237, 237, 237, 67, 67, 365, 329, 366, 330},
     {215, 414, 400, 406, 406, 67, 236, 365, 329, 366, 330},
     {215, 206, 200, 201, 406, 67, 236, 217, 217, 218, 218},
     {224, 233, 233, 233, 233, 317, 317, 233, 233, 233, 233},
     {362, 443, 309, 406, 406, 300, 308, 301, 301, 302, 302}},
    {{358, 415, 401, 407, 407, 67, 236, 365, 329, 366, 330},
     {358, 415, 237, 237, 237, 67, 67, 365, 329, 366, 330},
     {215, 414, 400, 406, 406, 67, 236, 365, 329, 366, 330},
     {215, 206, 200, 201, 407, 67, 236, 217, 217, 218, 218},
     {224, 233, 233, 233, 233, 317, 317, 233, 233, 233, 233},
     {362, 443, 309, 407, 407, 300, 308, 301, 301, 302, 302}},
};

// The first index is chosen in seq_playstep by bit 0x800 of the locomotion flags. A cell holding
// SEQ_NONE means there is no step, and the caller is told so.
constexpr int16_t STEPTABLE[2][RUNROWS][RUNCOLS] = {
    {{29, 29, 29, 29, 29, 29, 452, 29, 452, 29, 452},
     {452, 452, 386, 390, 390, 452, 452, 452, 452, 452, 452},
     {452, 452, 387, 391, 391, 452, 452, 452, 452, 452, 452},
     {394, 394, 384, 388, 392, 452, 452, 452, 452, 452, 452},
     {395, 395, 385, 389, 393, 452, 452, 452, 452, 452, 452},
     {452, 452, 452, 452, 452, 452, 452, 452, 452, 452, 452}},
    {{29, 29, 29, 29, 29, 29, 452, 29, 452, 29, 452},
     {452, 452, 124, 111, 118, 452, 452, 452, 452, 452, 452},
     {452, 452, 125, 112, 119, 452, 452, 452, 452, 452, 452},
     {452, 394, 384, 388, 392, 452, 452, 452, 452, 452, 452},
     {452, 395, 385, 389, 393, 452, 452, 452, 452, 452, 452},
     {452, 452, 452, 452, 452, 452, 452, 452, 452, 452, 452}},
};


// Everything the sequences share. Descriptor pointers lead into image, so it must not be resized
// or replaced while motions are bound; seq_init frees the library and clears the pointers first.
struct SeqModule {
    // Most calls do nothing or return a neutral value until this is set.
    bool bound;
    std::vector<uint8_t> image;             // our copy: the descriptors are written
    SequenceEntry entry[SEQ_COUNT];
    const MotionDescriptor* motion[SEQ_COUNT];
    const void* archive;
    void (*callback)();
    int16_t run[3][RUNROWS][RUNCOLS];
    // Distance per tick of each straight run cycle, 16.16 shifted down by 5; seq_chooserun
    // multiplies by 32 to undo that.
    int32_t stride[RUNROWS][RUNCOLS];
    int16_t step[2][RUNROWS][RUNCOLS];
    int32_t stepAngle;
    int32_t stepTicks;          // whole ticks of the last clock step
    Pose scratch;
    SteeringBlock* updating;    // the steering block of the start under way
    MotionStart start;          // reused by every start
    // Raised around each chained start and limited to 8 by canchain.
    int depth;                  // chained starts under way
    // Scene motion lists: the caller's elements and, beside them, the
    // descriptors they play (the elements keep descriptor indices only).
    SeqListEntry* list[LISTSLOTS];
    // Has one pointer for each element of the list in the same slot; its size is also the bound
    // used to check an element's index.
    std::vector<const MotionDescriptor*> listMotion[LISTSLOTS];
    int lastSlot;
};
SeqModule seqstate;

// A measurement depends only on the bound motions: the keeper's planning
// asks the same few many times a tick, so the answers are kept until the
// sequences or the motion library are bound again.
struct Measured {
    // The first two members and the motion tell whether the answer is still current, the next four
    // are the question, and the rest is the answer.
    uint32_t tables, library;
    const MotionDescriptor* motion;
    int32_t id, from, to, kinds;
    int32_t result, distance, angle;
};
constexpr uint32_t MEASURED_SLOTS = 256;
// Each question has one possible slot, and a newer question simply replaces the older. The zeroed
// slots match nothing at the start, because the counter below begins at 1.
Measured measured[MEASURED_SLOTS];
uint32_t measuredTables = 1;     // counts seq_init calls

// The file's numbers are little-endian and read byte by byte, so neither alignment nor the
// machine's own order matters.
uint32_t rd16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t rd32(const uint8_t* p) { return rd16(p) | rd16(p + 2) << 16; }

void complain(int id, const char* what)
{
    char line[160];
    if (id >= 0)
        snprintf(line, sizeof line, "%s: sequence %d: %s\n", TABLEFILE, id, what);
    else
        snprintf(line, sizeof line, "%s: %s\n", TABLEFILE, what);
    MO_print(line);
}

int wrapangle(int32_t a) { return fx_anglewrap(a); }

const MotionHeaderInfo* headerof(const MotionDescriptor* d, MotionHeaderInfo* info)
{
    const uint8_t* h = MO_lockheader(d);
    if (!h)
        return nullptr;
    *info = MO_headerinfo(h);
    return info;
}

// The motion of an id after the one-step fallback; null when none.
const MotionDescriptor* motionfor(int id, const SequenceEntry** e)
{
    if (!seqstate.bound || id < 0 || id >= SEQ_COUNT)
        return nullptr;
    id = seq_resolve(id);
    *e = &seqstate.entry[id];
    return seqstate.motion[id];
}

// Motion time (256 a tick) of a tick or a mark; -1 when the mark is absent.
int32_t marktime(const MotionDescriptor* d, int mark)
{
    // A contact mark that is absent falls back to mark A. Mark B is used two frames early. A plain
    // tick number must stay below 0x7FFFFF so that the multiplication by 256 fits in 32 bits.
    MotionHeaderInfo info;
    if (!headerof(d, &info))
        return -1;
    switch (mark) {
    case SEQ_MARKA:
        return info.markA >= 0 ? info.markA * 256 : -1;
    case SEQ_MARKB:
        return info.markB - 2 >= 0 ? (info.markB - 2) * 256 : -1;
    case SEQ_CONTACT:
        if (info.markC >= 0)
            return info.markC * 256;
        return info.markA >= 0 ? info.markA * 256 : -1;
    case SEQ_END:
        return MO_duration(d);
    default:
        return mark >= 0 && mark < 0x7FFFFF ? mark * 256 : -1;
    }
}

// Reads the file into the module; 0 when it cannot be used.
int readtable(const MatchImage* table)
{
    // No table at all: a match without motions (tests), not reported.
    if (!table || !table->data || table->size == 0)
        return 0;
    // The size is checked before anything is read, and the upper limit keeps it within a signed
    // 32-bit number.
    if (table->size < uint64_t(SEQ_TABLESIZE) || table->size > 0x7FFFFFFF) {
        complain(-1, "too short to hold the sequences");
        return 0;
    }
    const auto* base = static_cast<const uint8_t*>(table->data);
    seqstate.image.assign(base, base + table->size);
    const uint32_t size = uint32_t(table->size);
    const uint32_t descOffset = rd32(seqstate.image.data() + 4);
    // The descriptors must begin after the 8-byte head, with room for at least one of them.
    if (descOffset < 8 || descOffset > size - DESCSIZE) {
        complain(-1, "the motion descriptor table lies outside the file");
        return 0;
    }
    for (int id = 0; id < SEQ_COUNT; ++id) {
        // Each record takes 20 bytes after the 8-byte head, so record 10 starts at byte 208.
        // Position in the file, not the id stored in the record, decides the index.
        const uint8_t* p = seqstate.image.data() + 8 + 20 * id;
        SequenceEntry& e = seqstate.entry[id];
        e.id = uint16_t(rd16(p));
        e.next = uint16_t(rd16(p + 2));
        e.fallback = uint16_t(rd16(p + 4));
        e.angleOffset = int16_t(rd16(p + 6));
        e.desc = rd32(p + 8);
        e.blendTicks = uint16_t(rd16(p + 12));
        e.chainBlendTicks = uint16_t(rd16(p + 14));
        e.flags = rd32(p + 16);
        // The name must have its ending zero inside the file, since bindall passes it on as a C
        // string.
        if (e.desc >= size || !memchr(seqstate.image.data() + e.desc, 0, size - e.desc)) {
            complain(id, "its motion name lies outside the file");
            return 0;
        }
    }
    return 1;
}

MotionDescriptor* descriptors() { return reinterpret_cast<MotionDescriptor*>(seqstate.image.data() + rd32(seqstate.image.data() + 4)); }
// Whole descriptors that fit between the table's start and the end of the file; a trailing part of
// one is not counted.
int32_t descriptorlimit() { return int32_t((seqstate.image.size() - rd32(seqstate.image.data() + 4)) / DESCSIZE); }

// Every entry gets its descriptor; the blend times are kept within the
// motion; broken links and motions play the standing sequence's motion.
void bindall()
{
    // All motions are looked up before any is judged, because an entry's fallback may come later
    // in the table.
    for (int id = 0; id < SEQ_COUNT; ++id)
        seqstate.motion[id] = MO_find(reinterpret_cast<const char*>(seqstate.image.data() + seqstate.entry[id].desc));
    const MotionDescriptor* standing = MO_isavailable(seqstate.motion[SEQ_STANDING]) ? seqstate.motion[SEQ_STANDING] : nullptr;
    for (int id = 0; id < SEQ_COUNT; ++id) {
        SequenceEntry& e = seqstate.entry[id];
        // Links are repaired here so that later code can index by next and fallback without
        // testing them. An entry whose own motion is missing but whose fallback is usable stays as
        // it is; seq_resolve deals with it.
        if (e.next >= SEQ_COUNT || e.fallback >= SEQ_COUNT) {
            complain(id, "next or fallback outside 0..451: it plays the standing motion");
            e.next = e.fallback = SEQ_STANDING;
            seqstate.motion[id] = standing;
        } else if (!MO_isavailable(seqstate.motion[id]) && (e.flags & SQ_ALWAYS)) {
            complain(id, "always usable but its motion is missing: it plays the standing motion");
            seqstate.motion[id] = standing;
        } else if (!MO_isavailable(seqstate.motion[id]) && !MO_isavailable(seqstate.motion[e.fallback]) &&
                   !(seqstate.entry[e.fallback].flags & SQ_ALWAYS)) {
            complain(id, "neither it nor its fallback has a motion: it plays the standing motion");
            seqstate.motion[id] = standing;
        }
    }
    for (int id = 0; id < SEQ_COUNT; ++id) {
        SequenceEntry& e = seqstate.entry[id];
        MotionHeaderInfo info;
        if (!MO_isavailable(seqstate.motion[id]) && !(e.flags & SQ_ALWAYS))
            continue;
        if (!headerof(seqstate.motion[id], &info))
            continue;
        const int32_t T = MO_duration(seqstate.motion[id]) >> 8;
        const int32_t A = info.markA, B = info.markB - 2;
        // seq_start reads this flag to decide whether a run cycle is watched by runevent or by
        // seq_steer.
        if (A >= 0 || B >= 0)
            e.flags |= SQ_MARKS;
        // Each blend is cut to half the motion, or to the mark if the motion is no longer than
        // that, and then made even. A 23-tick motion without marks allows 11, so a blend of 12
        // becomes 10.
        const int32_t L1 = T > A ? T / 2 : A, L2 = T > B ? T / 2 : B;
        if (L1 < e.blendTicks)
            e.blendTicks = uint16_t(L1 & ~1);
        if (L2 < e.chainBlendTicks)
            e.chainBlendTicks = uint16_t(L2 & ~1);
    }
}

void resolvetables()
{
    // This needs the table marked as bound, since seq_resolve and seq_measure look at that. The
    // run cells come before the strides, which are measured on the resolved ids.
    for (int k = 0; k < 3; ++k)
        for (int r = 0; r < RUNROWS; ++r)
            for (int c = 0; c < RUNCOLS; ++c)
                seqstate.run[k][r][c] = int16_t(seq_resolve(RUNTABLE[k][r][c]));
    for (int r = 0; r < RUNROWS; ++r)
        for (int c = 0; c < RUNCOLS; ++c) {
            int32_t distance = 0;
            // A cycle covering 60 units in 20 ticks moves 3 a tick: 196608 in 16.16, stored as
            // 6144. Only the straight table is measured, as turning cells get no speed correction.
            int ticks = seq_measure(seqstate.run[0][r][c], 0, SEQ_END, 0, 0, &distance, nullptr);
            // A motion of no length has no stride.
            seqstate.stride[r][c] = ticks > 0 ? fixdiv(distance << 16, ticks << 16) >> 5 : 0;
        }
    for (int t = 0; t < 2; ++t)
        for (int r = 0; r < RUNROWS; ++r)
            for (int c = 0; c < RUNCOLS; ++c) {
                int id = STEPTABLE[t][r][c];
                if (id != SEQ_NONE) {
                    id = seq_resolve(id);
                    // A step whose fallback turns out to be a run cycle is no step, so the cell is
                    // emptied and seq_playstep reports that nothing was played.
                    if (seqstate.entry[id].flags & SQ_RUNCYCLE)
                        id = SEQ_NONE;
                }
                seqstate.step[t][r][c] = int16_t(id);
            }
}

// An actor playing a scene-list motion is reported as standing, because seq_playonactor gives it
// that entry.
int idof(const MotionControl* c)
{
    return c && c->seq >= seqstate.entry && c->seq < seqstate.entry + SEQ_COUNT ? int(c->seq - seqstate.entry) : -1;
}

int32_t clocknow() { return matchclock.totalTicks; }

// Run row from the locomotion flags, tested in this order.
int runrow(uint32_t f)
{
    // With none of the five tested bits set the row is 0. The earlier test wins when several are
    // set: 0x1004 gives row 2, not 3. Bit 0x8 alone ends up in row 1.
    if (!(f & 0x100F))
        return 0;
    if (f & 0x4)
        return 2;
    if (f & 0x1)
        return 4;
    if (f & 0x2)
        return 5;
    return (f & 0x1000) ? 3 : 1;
}

// Mark A puts the ball at the feet; at mark B a ball at the feet goes to
// the contact point and the match hears of it.  Mark A is taken from its
// event bit too, so a step that passes both marks at once keeps the kick.
void ballevents(MotionChannel* ch)
{
    MotionControl* c = ch->owner;
    if (!c || (ch->flags & MOF_FROZEN))
        return;
    if (ch->flags & (MOF_PASSEDA | MOF_EVENTA))
        c->seqFlags |= SEQF_BALLATFEET;
    if ((ch->flags & MOF_EVENTB) && (c->seqFlags & SEQF_BALLATFEET)) {
        // The ball goes to the motion's root position in whole units, never below the ground.
        Fixed p[3];
        MO_rootposition(ch, p, MO_ONE);
        const PitchPoint at{p[0] >> 16, p[1] < 0 ? 0 : p[1] >> 16, p[2] >> 16};
        ball_carryto(&at);
        c->seqFlags &= ~SEQF_BALLATFEET;
        if (seqstate.callback)
            seqstate.callback();
    }
    // The bits are cleared once handled, so a mark that was passed once cannot act again on the
    // next event. A frozen channel returns earlier and keeps them.
    ch->flags &= ~(MOF_EVENTA | MOF_EVENTB);
}

// Only the head channel of its owner chains on; chains of motions that end
// at once stop after a few links instead of recursing without end.
bool canchain(MotionChannel* ch) { return ch->owner && ch->owner->channel == ch && seqstate.depth < 8; }

int chainstart(MotionControl* c, int id, SeqChainFn fn)
{
    // The start below can end at once and chain again from inside; the counter lets canchain see
    // how deep that has gone.
    ++seqstate.depth;
    const int got = seq_start(c, id, fn, 1, 0);
    --seqstate.depth;
    return got;
}

void endevent(MotionChannel* ch)
{
    ballevents(ch);
    if (!canchain(ch))
        return;
    MotionControl* c = ch->owner;
    const SequenceEntry* e = c->seq;
    if (!e)
        return;
    // The next sequence starts before this one ends, to leave time for the blend. With 6 chain
    // ticks the chain waits while 6 or more whole ticks remain and goes on at 5.
    if (!(ch->flags & MOF_ENDED) && ((ch->duration - ch->time) >> 8) >= e->chainBlendTicks)
        return;
    int next = e->next;
    SeqChainOut out{nullptr};
    // The callback may replace the next id and name its own successor in out. If it names none,
    // the new sequence starts without a callback.
    if (c->onEnd)
        next = c->onEnd(idof(c), next, &out);
    chainstart(c, next, out.fn);
}

void loopevent(MotionChannel* ch)
{
    ballevents(ch);
    if (!canchain(ch) || !(ch->flags & MOF_LOOPED))
        return;
    MotionControl* c = ch->owner;
    // Cleared even when there is no callback, so each pass round the loop is reported once.
    ch->flags &= ~MOF_LOOPED;
    if (!c->onEnd)
        return;
    const int id = idof(c);
    SeqChainOut out{nullptr};
    const int next = c->onEnd(id, id, &out);
    // Answering the same id keeps the loop running without a restart and only swaps the callback;
    // a null one means later passes are not asked about.
    if (next != id)
        chainstart(c, next, out.fn);
    else
        c->onEnd = out.fn;
}

// A new run choice, or the pending speed for the cycle playing.
void rechoose(MotionControl* c)
{
    // The request is dropped before the choice, as this call answers it.
    c->seqFlags &= ~SEQF_RECHOOSE;
    const int id = seq_chooserun(c);
    if (id != idof(c)) {
        const SteeringBlock* b = c->steer;
        // A moving player starts the cycle along his direction of travel; in column 0 he starts it
        // the way he faces.
        seq_start(c, id, nullptr, 0, b ? (c->style ? b->moveDir : b->facing) : 0);
    } else {
        // The same cycle goes on and only its speed changes; ten ticks must pass before the timed
        // check comes round again.
        MO_setspeed(c->channel, c->pendingSpeed);
        c->switchAt = uint16_t(clocknow() + 10);
    }
}

void runevent(MotionChannel* ch)
{
    ballevents(ch);
    if (!canchain(ch))
        return;
    MotionControl* c = ch->owner;
    const uint32_t ev = MO_prepareframes(ch);
    // A change waits for one of the two frame events, for the ten ticks to run out, or for an
    // explicit request. The 16-bit difference survives the clock's wrap: at 65530 with switchAt 5
    // it is -11, so the time has not come.
    if (!(ev & 0x6) && int16_t(uint16_t(clocknow()) - c->switchAt) < 0 && !(c->seqFlags & SEQF_RECHOOSE))
        return;
    // Starting another cycle in the middle of a blend is put off; a request stays set and is taken
    // up later.
    if (ch->flags & MOF_BLENDING)
        return;
    rechoose(c);
}

// Scene actors hear the ball events only.
void actorevent(MotionChannel* ch) { ballevents(ch); }

// The slot and element of a scene-list id; false when it names none.
bool listelement(int id, int* slot, int* index)
{
    // Ids below SEQ_COUNT belong to the table. The slot and the element are both checked, since a
    // list may be shorter than its 128 ids.
    if (id < SEQ_COUNT)
        return false;
    *slot = (id - SEQ_COUNT) / LISTSTRIDE;
    *index = (id - SEQ_COUNT) % LISTSTRIDE;
    return *slot < LISTSLOTS && seqstate.list[*slot] && *index < int(seqstate.listMotion[*slot].size());
}

} // namespace

// Speed columns by speed index: the normal class by current column
// (hysteresis), the turning class by side, the backing class.
const uint8_t SEQ_speedcolumn[11][18] = {
    {0, 1, 1, 2, 2, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4}, {0, 1, 1, 1, 2, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4},
    {0, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4}, {0, 1, 2, 2, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4},
    {0, 1, 1, 2, 2, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4}, {0, 1, 1, 1, 2, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4},
    {0, 1, 2, 2, 2, 2, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4}, {0, 1, 1, 1, 2, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4},
    {0, 1, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4}, {0, 1, 1, 1, 2, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4},
    {0, 1, 2, 2, 2, 2, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4}};

// Column of the turning and backing classes: 0 standing, then a slow and a
// fast column from speed index 3 on.
int seq_classcolumn(int slow, int index) { return index == 0 ? 0 : index < 3 ? slow : slow + 1; }

int seq_chooserun(MotionControl* c)
{
    // Picks the cell for the present speed, direction and turn. Besides returning the id it stores
    // the column in style and the playing speed in pendingSpeed, so calling it is not a mere
    // question.
    if (!c)
        return SEQ_STANDING;
    const SteeringBlock* b = c->steer;
    // Style 11 means a played sequence rather than a run column, and counts as column 0 here.
    const int current = c->style >= RUNCOLS ? 0 : c->style;
    const int row = runrow(c->locoFlags);
    const Fixed speed = b ? b->speed : 0;
    // Speeds are rounded to the nearest whole unit, except that those between about 0.3 and 0.5
    // already count as 1. So 0.4 gives a slow movement where plain rounding would give standing.
    // The clamp keeps the index within the 18 entries of a row.
    int index = speed > 19660 && speed < 32768 ? 1 : (speed + 0x8000) >> 16;
    index = index < 0 ? 0 : index > 17 ? 17 : index;
    const uint32_t cls = b ? b->speedClass : 0;
    int column;
    // The sign of the angle between facing and movement gives the side: columns 9 and 10 for a
    // negative one, 7 and 8 otherwise. The backing class uses 5 and 6.
    if (cls == 1)
        column = seq_classcolumn(fx_anglewrap(b->facing - b->moveDir) < 0 ? 9 : 7, index);
    else if (cls == 2)
        column = seq_classcolumn(5, index);
    else
        column = SEQ_speedcolumn[current][index];
    // The held column resists small speed changes, but not for ever. In column 3 at speed index 4
    // its own row says 3; once the check time has passed, row 0 is asked and says 2.
    if (cls == 0 && column == current && int16_t(uint16_t(clocknow()) - c->turnCheckAt) > 0)
        column = SEQ_speedcolumn[0][index];
    c->style = uint8_t(column);
    const int turn = b ? b->turnApplied : 0;
    const int kind = turn < -28 ? 1 : turn > 28 ? 2 : 0;
    const int id = seq_runcell(kind, row, column);
    if ((c->locoFlags & 0x100) && id == SEQ_STANDING) {
        c->pendingSpeed = MO_ONE;
        return 7;
    }
    if (kind == 0) {
        // 1 + d / 4, d the speed over the cycle's own stride within +-1.2.
        int64_t d = int64_t(speed) - 32 * int64_t(seq_runstride(row, column));
        const int64_t lim = (int64_t(12) << 16) / 10;
        d = d < -lim ? -lim : d > lim ? lim : d;
        c->pendingSpeed = Fixed(MO_ONE + d / 4);
    } else {
        c->pendingSpeed = 0;
    }
    return id;
}

int seq_start(MotionControl* c, int id, SeqChainFn onEnd, int chained, int heading)
{
    // A bad id or an unbound table starts nothing and the id is handed back unchanged.
    if (!c || !seqstate.bound || id < 0 || id >= SEQ_COUNT)
        return id;
    seqstate.updating = c->steer;
    const bool actor = c->seqFlags & SEQF_SCENEACTOR;
    // Asking for the sequence that is already playing lets it go on, and its present callback
    // stays too. Scene actors are excepted, so the same motion can be started afresh for them.
    if (!actor && idof(c) == id && c->channel && !(c->channel->flags & MOF_ENDED))
        return id;
    // Kept because the heading of a chained start depends on flags of the sequence being left.
    const SequenceEntry* prev = c->seq;
    // One step is enough: bindall gave entries without a usable fallback the standing motion.
    if (!seq_isavailable(id))
        id = seqstate.entry[id].fallback;
    // Coming out of a played sequence, the table's run cycle is only a placeholder. The cell is
    // chosen again from the steering, which also moves style away from 11.
    if ((seqstate.entry[id].flags & SQ_RUNCYCLE) && c->style == 11)
        id = seq_chooserun(c);
    const SequenceEntry* e = &seqstate.entry[id];
    const uint32_t f = e->flags;
    // A pending timer belongs to the sequence being left and must not go off during a run.
    if (f & SQ_RUNCYCLE) {
        c->onTimer = nullptr;
        c->timer = 0;
    }
    c->onEnd = onEnd;
    c->seq = e;
    // Only the request and the steered bit survive from the old flags. The rest is rebuilt from
    // the entry, which also drops a ball still marked as at the feet and the scene actor bit.
    c->seqFlags = uint8_t((c->seqFlags & (SEQF_RECHOOSE | SEQF_STEERED)) | ((f & SQ_FLAG1) ? SEQF_FLAG1 : 0) |
                          ((f & SQ_RUNCYCLE) ? SEQF_RUNCYCLE : 0) | ((f & SQ_FLAG4) ? SEQF_FLAG4 : 0) |
                          ((f & SQ_TWISTS) ? SEQF_TWISTS : 0));
    c->turnCheckAt = uint16_t(clocknow() + 30);
    c->switchAt = uint16_t(clocknow() + 10);
    c->rootLift = 0;

    const uint32_t cycle = SQ_RUNCYCLE | SQ_TWISTS | SQ_LOOP;
    // All three flags together make a run cycle that can join the running channel in step. With
    // marks, runevent decides when to change; without them there is no handler and seq_steer
    // decides.
    const bool phased = (f & cycle) == cycle;
    MotionEventFn handler = nullptr;
    if (phased) {
        if (f & SQ_MARKS) {
            handler = runevent;
            c->seqFlags &= ~SEQF_STEERED;
        } else {
            c->seqFlags |= SEQF_STEERED;
        }
    } else {
        c->seqFlags &= ~SEQF_STEERED;
        // Bits left on the old channel are dropped, so a mark or a loop it has passed is not acted
        // on while it blends out.
        if (c->channel)
            c->channel->flags &= ~(MOF_EVENTA | MOF_EVENTB | MOF_LOOPED | MOF_PULSE);
        handler = (f & SQ_LOOP) ? loopevent : endevent;
    }

    MotionStart& st = seqstate.start;
    // The block is shared by all starts, so it is emptied first or members of the last start would
    // leak into this one.
    st = MotionStart{};
    const SteeringBlock* b = c->steer;
    int32_t h;
    int blend;
    // A chained motion takes over at the place the old channel has reached. Its heading comes from
    // the body if the old entry asks for that, otherwise from the line between the steering
    // position and that place. Other starts begin at the steering position with the heading given.
    if (chained && c->channel) {
        MO_position(c->channel, st.root);
        if (prev && (prev->flags & SQ_HEADINGFROMBODY))
            h = MO_facingangle(c->channel) + e->angleOffset;
        else
            h = fx_atan2(st.root[0] - (b ? b->fx : 0), st.root[2] - (b ? b->fz : 0)) + e->angleOffset;
        blend = e->chainBlendTicks;
    } else {
        st.root[0] = b ? b->fx : 0;
        st.root[1] = b ? b->fy : 0;
        st.root[2] = b ? b->fz : 0;
        h = e->angleOffset + heading;
        blend = e->blendTicks;
    }
    h = fx_anglewrap(h);
    c->startHeading = uint16_t(h);
    st.desc = seqstate.motion[id];
    st.flags = f >> 15;
    st.seqId = uint32_t(id);
    st.owner = c;
    st.onEvent = handler;
    st.heading = h;
    // A run cycle joins at the phase of the channel before it, so the legs stay in step; the
    // others start at the fraction of the present tick, in 256ths.
    st.time = phased && c->channel ? MO_phasestart(&st, c->channel) : matchclock.tickFrac >> 8;
    if (st.time < 0)
        st.time = 0;
    // Scene actors cut straight to the motion. For the others the blend is turned from ticks into
    // 256ths.
    MO_start(&c->channel, &st, actor ? 0 : blend << 8);
    return id;
}

int seq_resetplayer(MotionControl* c, int full)
{
    if (!c)
        return 0;
    if (full) {
        // The channel's state went back to the pool with the library's reset.
        c->seq = nullptr;
        c->onEnd = nullptr;
        c->channel = nullptr;
        c->leanRest = -14;
    }
    seq_start(c, SEQ_STANDING, nullptr, 0, 0);
    c->bodyScaleOn = 1;
    // Set after the start, because a run cycle chosen there may have left its own column in style.
    c->style = 0;
    c->lean = c->leanRest;
    c->leanWant = 0;
    // Without a bound table there is no channel: the body faces as it steers.
    const int facing = c->channel ? int(MO_facingangle(c->channel)) : c->steer ? int(c->steer->facing) : 0;
    c->look = int16_t(facing);
    c->lookWant = uint16_t(facing);
    return facing;
}

int seq_play(MotionControl* c, int id, SeqChainFn onEnd, int heading)
{
    if (!c)
        return id;
    // Style 11 hands the body to the motion: seq_steer then copies the channel's place into the
    // steering block. Any slide or requested run choice from before is cancelled. The id returned
    // may be the fallback's.
    c->style = 11;
    c->slideTicks = 0;
    c->seqFlags &= ~SEQF_RECHOOSE;
    return seq_start(c, id, onEnd, 0, heading);
}

int seq_playing(const MotionControl* c) { return idof(c); }

int seq_playstep(MotionControl* c, int row, int heading)
{
    if (!c || !seqstate.bound || c->locoFlags == 1 || row < 0 || row >= RUNROWS)
        return 0;
    // A player already in a played sequence has no run column, so column 2 stands in for it.
    // Nothing is changed before the cell is known to hold a step.
    const int column = c->style == 11 ? 2 : c->style >= RUNCOLS ? 0 : c->style;
    const int id = seqstate.step[(c->locoFlags & 0x800) ? 1 : 0][row][column];
    if (id == SEQ_NONE)
        return 0;
    c->style = 11;
    c->slideTicks = 0;
    c->seqFlags &= ~SEQF_RECHOOSE;
    seq_start(c, id, nullptr, 0, heading);
    return 1;
}

int seq_slide(MotionControl* c, int dx, int dz, int ticks)
{
    // Slides are refused during run cycles, where the steering and not the motion leads.
    if (!c || (c->seqFlags & SEQF_RUNCYCLE) || ticks <= 0 || (dx == 0 && dz == 0))
        return 0;
    // The distance is spread evenly as 16.16 per tick: 10 units over 4 ticks is 2.5, or 163840.
    // The 64-bit step keeps the shift from overflowing.
    c->slideX = Fixed((int64_t(dx) << 16) / ticks);
    c->slideZ = Fixed((int64_t(dz) << 16) / ticks);
    c->slideTicks = ticks;
    return 1;
}

// ------------------------------------------------- per-tick motion update

namespace {

int clampangle(int a, int lo, int hi) { return a < lo ? lo : a > hi ? hi : a; }

// Moves `from` toward `to` by at most `step` angle units.
int turntoward(int from, int to, int step)
{
    // The wrapped difference makes the turn go the shorter way round. From 0 to 100 with step 9 it
    // returns 9.
    const int d = fx_anglewrap(to - from);
    return fx_anglewrap(from + clampangle(d, -step, step));
}

} // namespace

void seq_steer(MotionControl* c, SteeringBlock* b)
{
    // Nothing plays before the first start: the steering moves the body.
    if (!c || !b || !c->channel || !seqstate.bound)
        return;
    // The order matters: first the run choice or the slide, then the motions advance, then the
    // body takes the motion's place, and the timer comes last.
    seqstate.updating = b;
    if ((c->locoFlags & 0xFF) >= 0x80 && (c->seqFlags & SEQF_TWISTS))
        c->seqFlags |= SEQF_RECHOOSE;
    if (c->seqFlags & SEQF_STEERED) {
        // These cycles have no event handler, so the change is checked here, once the ten ticks
        // are over or on request, and put off while a blend runs.
        if (int16_t(uint16_t(clocknow()) - c->switchAt) > 0 || (c->seqFlags & SEQF_RECHOOSE)) {
            if (!(c->channel->flags & MOF_BLENDING))
                rechoose(c);
        }
    } else if (c->style == 11 && c->slideTicks > 0) {
        // The last step is cut to the ticks that remain, so the slide covers its whole distance
        // and no more.
        const int n = seqstate.stepTicks < c->slideTicks ? seqstate.stepTicks : c->slideTicks;
        Fixed p[3];
        MO_position(c->channel, p);
        p[0] = fx_wrapadd(p[0], fx_wrapmul(c->slideX, n));
        p[2] = fx_wrapadd(p[2], fx_wrapmul(c->slideZ, n));
        MO_setposition(c->channel, p);
        c->slideTicks -= n;
    }
    Fixed before[3];
    // Taken after the slide, so the direction worked out below comes from the motion alone.
    MO_position(c->channel, before);
    MO_advanceall(&c->channel);
    // Tested again after the advance: a chain may have started another channel, or a run cycle
    // that returned the lead to the steering.
    if (c->style == 11 && c->channel) {
        // The motion drives the body.
        Fixed p[3];
        MO_position(c->channel, p);
        b->fx = p[0];
        b->fz = p[2];
        // The shift is done unsigned so that a negative lift is well defined.
        b->fy = int32_t(uint32_t(int32_t(c->rootLift)) << 16);
        const int facing = fx_anglewrap(MO_facingangle(c->channel));
        b->motionFacing = facing;
        const int32_t dx = fx_wrapsub(p[0], before[0]), dz = fx_wrapsub(p[2], before[2]);
        // Movement of 1.5 units or less is too short to give a steady direction, so the facing is
        // used.
        b->motionDir = fx_octdist(dx, dz) > 0x18000 ? fx_atan2(dx, dz) : facing;
        c->look = int16_t(facing);
    }
    if (c->onTimer && c->timer > 0) {
        c->timer = int16_t(c->timer - seqstate.stepTicks);
        if (c->timer <= 0) {
            // Zeroed before the call, so that a callback can set a new time and have it kept.
            c->timer = 0;
            c->onTimer(c, idof(c));
        }
    }
}

void seq_syncchannel(MotionControl* c, SteeringBlock* b, int forcePosition, int forceHeading)
{
    if (!c || !b || !c->channel || !seqstate.bound)
        return;
    MotionChannel* ch = c->channel;
    const int offset = c->seq ? c->seq->angleOffset : 0;
    // The heading follows the steering only for sequences that carry the flag and while no new
    // choice is pending, unless the caller insists.
    if (((c->seqFlags & SEQF_FLAG1) && !(c->seqFlags & SEQF_RECHOOSE)) || forceHeading)
        MO_setheading(ch, fx_anglewrap(offset + (c->style ? b->moveDir : b->facing)));
    const bool twists = c->seqFlags & SEQF_TWISTS;
    // Without twists and without a forced position the channel stays where it is, and any old
    // twist is taken out.
    if (!twists && !forcePosition) {
        MO_settwistA(ch, 0);
        MO_settwistB(ch, 0);
        return;
    }
    Fixed p[3];
    MO_position(ch, p);
    // Only x and z follow the steering; the height stays the motion's own.
    p[0] = b->fx;
    p[2] = b->fz;
    MO_setposition(ch, p);
    int twistA = 0;
    if (twists) {
        const uint32_t f = c->locoFlags;
        const int F = fx_anglewrap(MO_facingangle(ch));
        // The wanted lean starts from the resting one in columns 2..4 and from -14 elsewhere. Bit
        // 0x20 adds 28, so -14 becomes 14; bit 0x40 takes off 14. Bit 0x200 without 0x400 replaces
        // the result with leanWant.
        int lean = c->style >= 2 && c->style <= 4 ? c->leanRest : -14;
        if (f & 0x20)
            lean += 28;
        else if (f & 0x40)
            lean -= 14;
        if ((f & 0x200) && !(f & 0x400))
            lean = int16_t(c->leanWant);
        // The look may leave the body's facing by at most 142 units and moves there gradually.
        // With facing 0 and a wanted look of 300 the target is 142, reached by 9 units a tick. Bit
        // 0x400 turns the look back to the front.
        const int lookTarget =
            (f & 0x400) ? F : fx_anglewrap(F + clampangle(fx_anglewrap(int16_t(c->lookWant) - F), -142, 142));
        const int look = turntoward(c->look, lookTarget, seqstate.stepAngle);
        // Limited once more, since the body itself may have turned away from the look kept from
        // the last tick.
        twistA = clampangle(fx_anglewrap(look - F), -142, 142);
        c->look = int16_t(fx_anglewrap(F + twistA));
        lean = clampangle(lean, -199, 142);
        c->lean = int16_t(turntoward(c->lean, lean, seqstate.stepAngle));
    }
    MO_settwistA(ch, twistA);
    MO_settwistB(ch, twists ? c->lean : 0);
}

void seq_advanceactor(MotionControl* c, SteeringBlock* b)
{
    if (!c || !c->channel || !seqstate.bound)
        return;
    seqstate.updating = b;
    // The turn is added on every call, and the sum is kept wrapped in startHeading.
    if (c->turnPerStep) {
        c->startHeading = uint16_t(fx_anglewrap(int16_t(c->startHeading) + c->turnPerStep));
        MO_setheading(c->channel, int16_t(c->startHeading));
    }
    // A speed is handed over once; 0 means that no change is waiting.
    if (c->pendingSpeed) {
        MO_setspeed(c->channel, c->pendingSpeed);
        c->pendingSpeed = 0;
    }
    MO_advanceall(&c->channel);
}

int seq_playonactor(MotionControl* c, int id, int heading, int startTick, int blendTicks, int mirror)
{
    // Starts a looping motion on a scene actor, from the table or from a scene list. It returns
    // the id used, which may be the fallback's, or -1 if nothing was started.
    if (!c || !seqstate.bound || id < 0)
        return -1;
    const SequenceEntry* e;
    const MotionDescriptor* d;
    uint32_t mirrored;
    int blend = blendTicks;
    int slot, index;
    if (id < SEQ_COUNT) {
        if (!seq_isavailable(id))
            id = seqstate.entry[id].fallback;
        e = &seqstate.entry[id];
        d = seqstate.motion[id];
        // For table ids a blend of 0 means 2 ticks and a negative one means the entry's own. List
        // elements have no own blend, so anything below 1 means 2.
        blend = blendTicks == 0 ? 2 : blendTicks < 0 ? e->blendTicks : blendTicks;
        // Mirroring swaps the side to which the entry's angle offset turns, and asking for a
        // mirror of an already mirrored motion plays it plain.
        heading = mirror ? heading - e->angleOffset : heading + e->angleOffset;
        mirrored = ((e->flags & SQ_MIRROR) ? 1 : 0) ^ (mirror ? 1 : 0);
    } else if (listelement(id, &slot, &index)) {
        // A list element has no table entry, so the actor carries the standing one; the real id
        // goes to the channel through seqId.
        e = &seqstate.entry[SEQ_STANDING];
        d = seqstate.listMotion[slot][size_t(index)];
        blend = blendTicks < 1 ? 2 : blendTicks;
        mirrored = ((seqstate.list[slot][index].flags & SQ_MIRROR) ? 1 : 0) ^ (mirror ? 1 : 0);
    } else {
        return -1;
    }
    seqstate.updating = c->steer;
    heading = fx_anglewrap(heading);
    c->seq = e;
    c->seqFlags = uint8_t((c->seqFlags & SEQF_RECHOOSE) | SEQF_SCENEACTOR | SEQF_FLAG4);
    c->onEnd = nullptr;
    c->startHeading = uint16_t(heading);
    c->style = 11;
    c->turnCheckAt = uint16_t(clocknow() + 30);
    c->switchAt = uint16_t(clocknow() + 10);
    c->pendingSpeed = 0;
    c->rootLift = 0;
    MotionStart& st = seqstate.start;
    st = MotionStart{};
    const SteeringBlock* b = c->steer;
    st.root[0] = b ? b->fx : 0;
    st.root[1] = b ? b->fy : 0;
    st.root[2] = b ? b->fz : 0;
    st.desc = d;
    st.flags = mirrored | MOF_LOOP | MOF_REALTIME;
    st.seqId = uint32_t(id);
    st.owner = c;
    st.onEvent = actorevent;
    st.heading = heading;
    // A negative start tick can bring the sum below zero, hence the clamp to the motion's
    // beginning.
    st.time = (matchclock.tickFrac >> 8) + startTick * 256;
    if (st.time < 0)
        st.time = 0;
    MO_start(&c->channel, &st, blend << 8);
    return id;
}

int seq_addlist(SeqListEntry* list, int count)
{
    // Returns the first id of the list, or -1 for a bad count or when all slots are taken. The
    // list is kept by pointer, not copied, so it must live until seq_removelist or the next
    // seq_init.
    if (!list || count < 0 || count > LISTSTRIDE)
        return -1;
    for (int i = 0; i < LISTSLOTS; ++i) {
        // The search begins at the slot used last and wraps round. Slot 3 answers 452 + 3 * 128 =
        // 836.
        const int slot = (seqstate.lastSlot + i) % LISTSLOTS;
        if (seqstate.list[slot])
            continue;
        const MotionDescriptor* fallback = MO_find(LISTFALLBACK);
        std::vector<const MotionDescriptor*>& motions = seqstate.listMotion[slot];
        motions.assign(size_t(count), nullptr);
        for (int k = 0; k < count; ++k) {
            // The name may fill its 12 bytes without an end.
            char name[LISTNAME + 1] = {};
            memcpy(name, list[k].name, LISTNAME);
            const MotionDescriptor* d = MO_find(name);
            // An unknown name plays the fallback motion. If that is missing too the pointer stays
            // null and the element's index is written as 0.
            motions[size_t(k)] = d ? d : fallback;
            list[k].desc = motions[size_t(k)] ? uint32_t(motions[size_t(k)] - MO_getdescriptor(0)) : 0;
        }
        seqstate.list[slot] = list;
        seqstate.lastSlot = slot;
        return SEQ_COUNT + LISTSTRIDE * slot;
    }
    return -1;
}

int seq_removelist(int firstId)
{
    const int n = firstId - SEQ_COUNT;
    // Only the id that seq_addlist returned is accepted; an id from the middle of a list is not a
    // multiple of 128 and removes nothing.
    if (n < 0 || n % LISTSTRIDE != 0 || n / LISTSTRIDE >= LISTSLOTS || !seqstate.list[n / LISTSTRIDE])
        return 0;
    seqstate.list[n / LISTSTRIDE] = nullptr;
    seqstate.listMotion[n / LISTSTRIDE].clear();
    return 1;
}

int seq_listcount()
{
    int n = 0;
    for (const SeqListEntry* l : seqstate.list)
        n += l != nullptr;
    return n;
}

int seq_init(const MatchImage* motions, const MatchImage* sequences, int32_t value, void (*motionEvent)())
{
    // The library goes first, because it was bound to descriptors inside the image that readtable
    // replaces. Returning 0 at any later point leaves bound false.
    MO_free();
    seqstate.bound = false;
    // Makes every kept measurement stale without touching the slots.
    measuredTables++;
    seqstate.archive = nullptr;
    seqstate.callback = nullptr;
    seqstate.stepAngle = 0;
    seqstate.updating = nullptr;
    seqstate.depth = 0;
    for (int slot = 0; slot < LISTSLOTS; ++slot) {
        seqstate.list[slot] = nullptr;
        seqstate.listMotion[slot].clear();
    }
    seqstate.lastSlot = 0;
    memset(seqstate.entry, 0, sizeof seqstate.entry);
    memset(seqstate.motion, 0, sizeof seqstate.motion);
    if (!readtable(sequences))
        return 0;
    if (!MO_init(69, uint32_t(value))) {
        complain(-1, "no memory for the motion states");
        return 0;
    }
    MO_setclock(0);
    // All descriptors count as missing until the archive brings their motions. Without an archive
    // the call still succeeds, and bindall works with what it finds.
    MO_markmissing(descriptors(), descriptorlimit());
    if (MO_bindnames(descriptors(), descriptorlimit()) < 0) {
        complain(-1, "the motion descriptor table cannot be used");
        return 0;
    }
    if (!MO_find(LISTFALLBACK)) {
        complain(-1, "the motion \"LLRUNA3\" is not named");
        return 0;
    }
    if (motions && motions->data)
        MO_loadarchive(motions->data, motions->size);
    seqstate.archive = motions ? motions->data : nullptr;
    seqstate.callback = motionEvent;
    bindall();
    // Set only after bindall has repaired the links, yet before resolvetables, whose lookups would
    // otherwise be refused.
    seqstate.bound = true;
    MO_restpose(&seqstate.scratch);
    resolvetables();
    return 1;
}

void seq_advanceclock(Fixed dt)
{
    // The library takes 256ths of a tick, while the turning and the timers use whole ticks. A step
    // of 1.5 gives 384 to the library, stepTicks 1 and stepAngle 9.
    MO_advanceclock(uint32_t(dt) >> 8);
    seqstate.stepTicks = dt >> 16;
    seqstate.stepAngle = 9 * seqstate.stepTicks;
}

const SequenceEntry* seq_entry(int id) { return seqstate.bound && id >= 0 && id < SEQ_COUNT ? &seqstate.entry[id] : nullptr; }

const MotionDescriptor* seq_descriptor(int id)
{
    return seqstate.bound && id >= 0 && id < SEQ_COUNT ? seqstate.motion[id] : nullptr;
}

int seq_isavailable(int id)
{
    if (!seqstate.bound || id < 0 || id >= SEQ_COUNT)
        return 0;
    // An entry flagged as always usable counts even when its motion is missing.
    return (seqstate.entry[id].flags & SQ_ALWAYS) || MO_isavailable(seqstate.motion[id]) ? 1 : 0;
}

int seq_resolve(int id)
{
    if (!seqstate.bound || id < 0 || id >= SEQ_COUNT)
        return id;
    // The fallback is returned without a test of its own. Unbound tables and ids out of range give
    // the id back unchanged.
    return seq_isavailable(id) ? id : seqstate.entry[id].fallback;
}

int seq_runcell(int kind, int row, int column)
{
    if (kind < 0 || kind > 2 || row < 0 || row >= RUNROWS || column < 0 || column >= RUNCOLS)
        return SEQ_NONE;
    // Before binding, the cell as written is returned, with no fallback applied.
    return seqstate.bound ? seqstate.run[kind][row][column] : RUNTABLE[kind][row][column];
}

int32_t seq_runstride(int row, int column)
{
    if (!seqstate.bound || row < 0 || row >= RUNROWS || column < 0 || column >= RUNCOLS)
        return 0;
    return seqstate.stride[row][column];
}

int seq_stepcell(int table, int row, int column)
{
    if (table < 0 || table > 1 || row < 0 || row >= RUNROWS || column < 0 || column >= RUNCOLS)
        return SEQ_NONE;
    return seqstate.bound ? seqstate.step[table][row][column] : STEPTABLE[table][row][column];
}

// ------------------------------------------------------------ measuring

namespace {

int measure(int id, int from, int to, int fromKind, int toKind, int32_t* distance, int32_t* angle)
{
    *distance = 0;
    *angle = 0;
    const SequenceEntry* e = nullptr;
    const MotionDescriptor* d = motionfor(id, &e);
    const int32_t t0 = marktime(d, from), t1 = marktime(d, to);
    // A missing mark, or an end before the start, gives -1 with distance and angle 0. The entry is
    // read only after this test.
    if (t0 < 0 || t1 < 0 || t1 < t0)
        return -1;
    const int mirror = (e->flags & SQ_MIRROR) ? 1 : 0;
    // Each end can be measured at the root or at the contact point, as its kind says; the two may
    // differ.
    Fixed a[3], b[3];
    (fromKind ? MO_contactat : MO_rootat)(d, t0, mirror, a);
    (toKind ? MO_contactat : MO_rootat)(d, t1, mirror, b);
    // Both points are cut to whole units before the subtraction, so movement within a unit does
    // not count.
    const int32_t dx = (b[0] >> 16) - (a[0] >> 16), dz = (b[2] >> 16) - (a[2] >> 16);
    const int32_t len = fixlength(dx < 0 ? -dx : dx, dz < 0 ? -dz : dz);
    *distance = len;
    *angle = len ? wrapangle(fixatan2(dx, dz) + e->angleOffset) : 0;
    return (t1 - t0) >> 8;
}

}  // namespace

int seq_measure(int id, int from, int to, int fromKind, int toKind, int32_t* distance, int32_t* angle)
{
    int32_t dist = 0, ang = 0, result;
    const int kinds = (fromKind ? 1 : 0) | (toKind ? 2 : 0);
    // The key uses the motion after the fallback. With no motion the question is measured each
    // time and not kept.
    const MotionDescriptor* d = seqstate.bound && id >= 0 && id < SEQ_COUNT ? seqstate.motion[seq_resolve(id)] : nullptr;
    Measured& m = measured[((uint32_t)id * 37u + (uint32_t)from * 11u + (uint32_t)to * 5u + (uint32_t)kinds) %
                           MEASURED_SLOTS];
    // The whole question is compared, so two that share a slot cost only a new measurement and
    // cannot give each other's answer.
    if (d && m.tables == measuredTables && m.library == molib.generation && m.motion == d && m.id == id &&
        m.from == from && m.to == to && m.kinds == kinds) {
        dist = m.distance;
        ang = m.angle;
        result = m.result;
    } else {
        result = measure(id, from, to, fromKind, toKind, &dist, &ang);
        if (d)
            m = {measuredTables, molib.generation, d, id, from, to, kinds, result, dist, ang};
    }
    if (distance)
        *distance = dist;
    if (angle)
        *angle = ang;
    return result;
}

int seq_contactheight(int id, int mark)
{
    const SequenceEntry* e = nullptr;
    const MotionDescriptor* d = motionfor(id, &e);
    const int32_t t = marktime(d, mark);
    if (t < 0)
        return -1;
    Fixed p[3];
    MO_contactat(d, t, 0, p);
    // A contact point below the ground counts as 0, which keeps -1 free for a missing mark.
    return p[1] < 0 ? 0 : p[1] >> 16;
}

int seq_duration(int id)
{
    const SequenceEntry* e = nullptr;
    const MotionDescriptor* d = motionfor(id, &e);
    return d ? MO_duration(d) >> 8 : 0;
}

int seq_markA(int id)
{
    MotionHeaderInfo info;
    // This reads the entry's own motion without going to the fallback, unlike seq_duration.
    if (!seqstate.bound || id < 0 || id >= SEQ_COUNT || !headerof(seqstate.motion[id], &info))
        return -1;
    return info.markA >= 0 ? info.markA : -1;
}

int seq_lastframe(int id)
{
    MotionHeaderInfo info;
    if (!seqstate.bound || id < 0 || id >= SEQ_COUNT || !headerof(seqstate.motion[id], &info))
        return -1;
    // Two frames before mark B, the same rule as in marktime; -1 when that would be negative.
    return info.markB - 2 >= 0 ? info.markB - 2 : -1;
}

int seq_facingat(int id, int mark)
{
    const SequenceEntry* e = nullptr;
    const MotionDescriptor* d = motionfor(id, &e);
    const int32_t t = marktime(d, mark);
    if (t < 0)
        return 1024;
    return wrapangle(MO_facingatframe(d, t, (e->flags & SQ_MIRROR) ? 1 : 0) + e->angleOffset);
}

int seq_jointsat(int id, int mark, JointTransform out[MO_JOINTS])
{
    const SequenceEntry* e = nullptr;
    const MotionDescriptor* d = motionfor(id, &e);
    const int32_t t = marktime(d, mark);
    if (t < 0)
        return 0;
    // The joints come out relative to a root at the origin. The scratch pose is shared by all
    // calls, so two of them must not overlap.
    const Fixed root[3] = {0, 0, 0};
    return MO_sampleworld(d, root, t, (e->flags & SQ_MIRROR) ? 1 : 0, e->angleOffset, out, &seqstate.scratch);
}

void seq_contactvelocity(int id, int backward, int8_t* vx, int8_t* vy, int8_t* vz)
{
    // Outputs the caller does not want are pointed at a local, so the code below can write all
    // three. They are zeroed first and stay 0 on every early return.
    int8_t zero = 0;
    if (!vx)
        vx = &zero;
    if (!vy)
        vy = &zero;
    if (!vz)
        vz = &zero;
    *vx = *vy = *vz = 0;
    const SequenceEntry* e = nullptr;
    const MotionDescriptor* d = motionfor(id, &e);
    const int32_t tc = marktime(d, SEQ_CONTACT);
    if (tc < 0)
        return;
    const int t0 = tc >> 8;
    JointTransform at[MO_JOINTS];
    if (!seq_jointsat(id, t0, at))
        return;
    int32_t dist = 0, ang = 0;
    seq_measure(id, 0, t0, 0, 1, &dist, &ang);
    const int h = seq_contactheight(id, t0);
    // The ball's centre at contact: the distance and angle from the starting root to the contact
    // point give x and z, and the ball's radius plus the contact height gives y.
    const PitchPoint p{fixmul(fixsin(ang), dist << 16) >> 16, matchball.radius + (h < 0 ? 0 : h),
                       fixmul(fixcos(ang), dist << 16) >> 16};
    int joint = 0;
    int32_t best = INT32_MAX;
    PitchPoint pos[MO_JOINTS];
    // The joint nearest to the ball is taken as the one that strikes it; on a tie the lower number
    // wins.
    for (int j = 0; j < MO_JOINTS; ++j) {
        pos[j] = {at[j].pos[0] >> 16, at[j].pos[1] >> 16, at[j].pos[2] >> 16};
        PointDelta3 delta;
        const int32_t dj = fx_dist3(&pos[j], &p, &delta);
        if (dj < best)
            best = dj, joint = j;
    }
    const int end = MO_duration(d) >> 8;
    // Moves away from the contact in steps of 4 ticks until the joint has moved by a whole unit.
    // Going back from tick 10 it tries 6, 2 and 0, and gives up at either end of the motion.
    for (int t = t0;;) {
        t = backward ? t - 4 : t + 4;
        if (backward && t < 0)
            t = 0;
        if (!backward && t > end)
            t = end;
        JointTransform other[MO_JOINTS];
        if (!seq_jointsat(id, t, other))
            return;
        const PitchPoint q{other[joint].pos[0] >> 16, other[joint].pos[1] >> 16, other[joint].pos[2] >> 16};
        const bool moved = q.x != pos[joint].x || q.y != pos[joint].y || q.z != pos[joint].z;
        // The tick must differ from the contact's, as their difference is the divisor.
        if (moved && t != t0) {
            // Both directions give a velocity forward in time. A joint at x 4 on tick 6 and x 12
            // at contact on tick 10 moves (12 - 4) / 4 = 2 a tick.
            const PitchPoint& early = backward ? q : pos[joint];
            const PitchPoint& late = backward ? pos[joint] : q;
            const int span = backward ? t0 - t : t - t0;
            *vx = int8_t((late.x - early.x) / span);
            *vy = int8_t((late.y - early.y) / span);
            *vz = int8_t((late.z - early.z) / span);
            return;
        }
        // No movement found: the velocity stays 0.
        if (t == 0 || t == end)
            return;
    }
}

int seq_channeltime(MotionControl* control)
{
    return control && control->channel ? control->channel->time >> 8 : 0;
}

int seq_channelend(MotionControl* control)
{
    return control && control->channel ? control->channel->duration >> 8 : 0;
}

int seq_contactmark(MotionControl* control)
{
    MotionHeaderInfo info;
    // The marks come from the motion on the channel, so a scene-list motion is answered for itself
    // and not as the standing entry.
    if (!control || !control->channel || !headerof(control->channel->desc, &info))
        return -1;
    if (info.markC >= 0)
        return info.markC;
    return info.markA >= 0 ? info.markA : -1;
}

void seq_contactpoint(MotionControl* control, PitchPoint* out)
{
    if (!out)
        return;
    Fixed p[3];
    MO_rootposition(control ? control->channel : nullptr, p, MO_ONE);
    *out = {p[0] >> 16, p[1] < 0 ? 0 : p[1] >> 16, p[2] >> 16};
}

void seq_contactpredict(MotionControl* control, PitchPoint* out)
{
    if (!out)
        return;
    *out = {0, 0, 0};
    if (!control || !control->steer)
        return;
    // The prediction starts from the steering position, on the ground, and adds what is still to
    // come from the motion and the slide.
    const PitchPoint* at = loco_pos(control->steer);
    *out = {at->x, 0, at->z};
    if (control->seq >= seqstate.entry && control->seq < seqstate.entry + SEQ_COUNT) {
        int32_t distance = 0, angle = 0;
        const int id = int(control->seq - seqstate.entry);
        // Only the part from the present tick to the end is measured. A failed measurement or one
        // without distance adds nothing.
        if (seq_measure(id, seq_channeltime(control), SEQ_END, 0, 0, &distance, &angle) >= 0 && distance) {
            const int a = wrapangle(control->startHeading + angle);
            out->x += fixmul(fixsin(a), distance << 16) >> 16;
            out->z += fixmul(fixcos(a), distance << 16) >> 16;
        }
    }
    // The remaining ticks at the slide's rate, cut to whole units: 2.5 a tick with 3 ticks left
    // adds 7.
    if (control->slideTicks > 0) {
        out->x += int32_t((int64_t(control->slideX) * control->slideTicks) >> 16);
        out->z += int32_t((int64_t(control->slideZ) * control->slideTicks) >> 16);
    }
}
