// Sequence tables: whatever the bytes, binding checks the file against its
// size, and resolving, measuring and playing the bound sequences on the
// generated motion archive never reads outside the table or the archive.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "match/loco.h"
#include "match/match.h"
#include "match/mo.h"
#include "match/seq.h"
#include "../../tools/mkdata/mkmotion.h"
#include "system/arena.h"
#include "win/abort.h"

namespace {

std::vector<uint8_t> archive;

void quiet(const char*) {}

int chain(int currentId, int nextId, SeqChainOut* out)
{
    out->fn = nullptr;
    return (currentId + nextId) % (SEQ_COUNT + 3);
}

} // namespace

// The motion writer's file output is not used here.
bool mkdata_write(const std::string&, const std::vector<uint8_t>&) { return false; }

// Set up before the first input, so that the set-up's time never counts
// against an input's time limit.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    abortonerror = 0;
    ARENA_reserve(1 << 22);
    MO_setprint(quiet);
    archive = mkmotion_archive();   // the generated motions, built in memory
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the input's size, so any overrun is caught.
    std::vector<uint8_t> table(data, data + size);
    const MatchImage m{archive.data(), archive.size()}, t{table.data(), table.size()};
    if (!seq_init(&m, &t, 0, nullptr))
        return 0;
    const int marks[] = {0, 3, 40, SEQ_MARKA, SEQ_MARKB, SEQ_CONTACT, SEQ_END, -5};
    int32_t d, a;
    for (int id = -1; id <= SEQ_COUNT; ++id) {
        seq_resolve(id);
        seq_isavailable(id);
        seq_duration(id);
        seq_markA(id);
        seq_lastframe(id);
        // Every mark from and to, paired with a shift that turns with the
        // id: all 64 pairs over eight ids, not on each of the 454.
        for (int k = 0; k < 8; ++k) {
            const int from = marks[k], to = marks[(k + id + 8) % 8];
            seq_measure(id, from, to, 0, 1, &d, &a);
            seq_measure(id, from, to, 1, 0, &d, &a);
        }
        seq_contactheight(id, SEQ_CONTACT);
        seq_facingat(id, SEQ_END);
    }
    // The heavier queries on the ids the input's first bytes name.
    JointTransform j[MO_JOINTS];
    for (size_t i = 0; i < 6 && i < size; ++i) {
        const int id = (data[i] * 7 + int(i) * 61) % SEQ_COUNT;
        int8_t vx, vy, vz;
        seq_contactvelocity(id, 1, &vx, &vy, &vz);
        seq_contactvelocity(id, 0, &vx, &vy, &vz);
        seq_jointsat(id, SEQ_CONTACT, j);
    }
    // Chained plays on a test control, advanced as its locomotion would.
    SteeringBlock block{};
    MotionControl control{};
    block.motion = &control;
    control.steer = &block;
    for (int k = 0; k < 3; ++k) {
        block.speed = Fixed(k * 0x30000);
        control.style = 11;
        seq_start(&control, (k * 131 + int(size)) % SEQ_COUNT, chain, 0, 100 * k);
        for (int n = 0; n < 12; ++n) {
            seq_advanceclock(0x28000);
            seq_steer(&control, &block);
            seq_syncchannel(&control, &block, n & 1, n & 2);
        }
        seq_playstep(&control, k, 0);
        seq_slide(&control, 10, 10, 3);
        PitchPoint p;
        seq_contactpoint(&control, &p);
        seq_contactpredict(&control, &p);
        seq_contactmark(&control);
    }
    MO_free();
    return 0;
}
