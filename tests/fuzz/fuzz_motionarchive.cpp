// Motion archives: whatever the bytes, binding checks every motion against
// its entry, and decoding, posing and playing a bound motion never reads
// outside the archive.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "match/mo.h"
#include "match/mochan.h"
#include "match/moframe.h"
#include "match/movec.h"
#include "match/mopose.h"
#include "system/arena.h"
#include "win/abort.h"

namespace {

// The names the seeds use: generated motions and the test writer's.
const char* const NAMES[] = {"AAAAAA", "RUN1",    "WALK1", "CELRUN", "KDRIVE3", "KDIVEH3", "CLAP",
                             "M",      "ONESHOT", "LOOP",  "FACE",   "LONG",    "A",       "B",
                             "D",      "BAD",     "RUN1X", "GETUPB"};
constexpr int NNAMES = sizeof NAMES / sizeof NAMES[0];

void quiet(const char*) {}

int calls = 0;
void onevent(MotionChannel* ch)
{
    ++calls;
    MO_prepareframes(ch);
    Fixed p[3];
    MO_rootposition(ch, p, MO_ONE);
    ch->flags &= ~(MOF_EVENTA | MOF_EVENTB | MOF_PULSE | MOF_LOOPED);
}

void play(const MotionDescriptor* d, uint32_t flags, int32_t heading)
{
    MotionChannel* slot = nullptr;
    MotionStart st{};
    st.desc = d;
    st.flags = flags;
    st.heading = heading;
    st.onEvent = onevent;
    if (!MO_start(&slot, &st, 0))
        return;
    const int32_t duration = MO_duration(d);
    Pose pose;
    JointTransform jt[MO_JOINTS];
    for (int32_t t = 0; t < duration + 2048 && slot; t += 768) {
        MO_advanceclock(768);
        MO_advanceall(&slot);
        if (!slot)
            break;
        MO_jointtransforms(slot, jt, &pose);
        MO_facingangle(slot);
        MO_rootheight(slot);
        int32_t a, b;
        MO_phase(slot, &a, &b);
        MO_phasestart(&st, slot);
        if (t == 768 * 2)
            MO_start(&slot, &st, 1024);   // a cross-fade into itself
    }
    while (slot)
        slot = MO_unlink(slot);
}

// Two caches walked alike, one by the decoder in use and one by the plain
// loops: every frame the same words, or the run stops.  (A motion whose
// ADPCM frames are not flagged in its header carries the step indexes on
// from the motions before, so the two see only these walks.)
FrameCache both[2];

void decodeboth(int32_t f, int32_t vc)
{
    const uint8_t* a = MO_decodeframe(&both[0], f);
    const bool vector = MOVEC_enabled();
    MOVEC_enable(false);
    const uint8_t* b = MO_decodeframe(&both[1], f);
    MOVEC_enable(vector);
    if (!a || !b || memcmp(a + 2, b + 2, 2 * size_t(vc)) != 0)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        abortonerror = 0;
        ARENA_reserve(1 << 22);
        MO_setprint(quiet);
        return true;
    }();
    (void)ready;
    // A copy of exactly the input's size, so any overrun is caught.
    std::vector<uint8_t> archive(data, data + size);
    std::vector<MotionDescriptor> descs(NNAMES + 1);
    memset(descs.data(), 0, descs.size() * sizeof(MotionDescriptor));
    for (int i = 0; i < NNAMES; ++i)
        strncpy(descs[size_t(i)].name, NAMES[i], MO_NAMELEN);
    MO_init(8, 0);
    MO_markmissing(descs.data(), int32_t(descs.size()));
    MO_bindnames(descs.data(), int32_t(descs.size()));
    MO_loadarchive(archive.data(), archive.size());
    Pose pose;
    MO_restpose(&pose);

    FrameCache cache{};
    cache.tag = -1;
    for (FrameCache& c : both) {
        c = FrameCache{};
        c.tag = -1;
    }
    const Fixed root[3] = {0, 0, 0};
    for (int i = 0; i < NNAMES; ++i) {
        const MotionDescriptor* d = &descs[size_t(i)];
        const uint8_t* h = MO_lockheader(d);
        if (!h)
            continue;
        const MotionHeaderInfo m = MO_headerinfo(h);
        const int32_t n = m.frameCount < 400 ? m.frameCount : 400;
        MO_bindcache(&cache, d);
        for (int32_t f = 0; f < n; ++f)
            MO_decodeframe(&cache, f);
        for (int32_t f = n - 1; f >= 0; f -= 3)
            MO_decodeframe(&cache, f);
        MO_bindcache(&both[0], d);
        MO_bindcache(&both[1], d);
        for (int32_t f = 0; f < n; ++f)
            decodeboth(f, m.valueCount);
        for (int32_t f = n - 1; f >= 0; f -= 3)
            decodeboth(f, m.valueCount);
        const int32_t duration = MO_duration(d);
        JointTransform jt[MO_JOINTS];
        for (int32_t t : {0, duration / 3 + 77, duration, duration + 999}) {
            for (int mirror : {0, 1}) {
                MO_sampleframe(d, t, mirror, 300, &pose, &cache);
                MO_sampleframeex(d, t, mirror, -300, &pose, 0x8000, &cache);
                MO_normalizequats(&pose);
                MO_sampleworld(d, root, t, mirror, 100, jt, &pose);
                Fixed p[3];
                MO_rootat(d, t, mirror, p);
                MO_contactat(d, t, mirror, p);
                MO_facingatframe(d, t, mirror);
            }
        }
        MO_matchphase(d, 1, 1, 10, 20, 6);
        play(d, MOF_LOOP, 0);
        play(d, MOF_MIRROR | MOF_FIXEDFACING, 200);
    }
    MO_free();
    return 0;
}
