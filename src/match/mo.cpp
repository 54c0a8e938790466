// The motion library: state pool, name hash, archive binding, rest pose.
#include "match/mo.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "cmn/bigfile.h"
#include "cmn/memcopy.h"
#include "match/moframe.h"
#include "system/arena.h"

// Keeps a pool of motion states linked as a free list, a hash from motion names to descriptors,
// and the binding of descriptors to data in a loaded archive. MO_init reserves the pool and hash,
// MO_bindnames enters the names, and MO_loadarchive then looks up each entry by name. It binds
// only descriptors flagged MO_NOTLOADED, so MO_markmissing has to set that flag beforehand.
// Bindings point straight into the archive, which must stay in memory while they are used.
MotionLibrary molib;

// Each parent has a lower index than its child, so a pass in index order meets parents first.
const int8_t MO_parent[MO_JOINTS] = {-1, 0, 1, 2, 1, 4, 5, 1, 7, 8, 0, 10, 11, 0, 13, 14};
const int8_t MO_mirrorjoint[MO_JOINTS] = {0, 1, 2, 3, 7, 8, 9, 4, 5, 6, 13, 14, 15, 10, 11, 12};

namespace {

// Probe constant by log2 of the hash size.
const uint16_t hashconstants[16] = {1,    1,    3,    5,    9,    29,   51,    125,
                                    245,  507,  1017, 2025, 4041, 8189, 16359, 32765};

const char* const RESTMOTION = "AAAAAA";

void printstdout(const char* text)
{
    fputs(text, stdout);
    fflush(stdout);
}

MotionPrintFn printhook = printstdout;

int32_t countdescs(const MotionDescriptor* descs, int32_t limit)
{
    // The limit is tested before the name, so nothing past the last descriptor is read when no
    // empty name ends the table.
    int32_t n = 0;
    while (n < limit && descs[n].name[0] != 0)
        ++n;
    return n;
}

// A descriptor name as a C string (names may fill all 10 bytes).
void descname(const MotionDescriptor& d, char out[MO_NAMELEN + 1])
{
    memcpy(out, d.name, MO_NAMELEN);
    out[MO_NAMELEN] = 0;
}

} // namespace

void MO_setprint(MotionPrintFn fn)
{
    printhook = fn ? fn : printstdout;
}

void MO_print(const char* text)
{
    printhook(text);
}

// Once a pool exists, a further call ignores both arguments and only resets the states.
int MO_init(int32_t count, uint32_t memoryFlags)
{
    MotionLibrary& L = molib;
    if (!L.pool) {
        // Multiplied in 64 bits, so a huge count is refused instead of overflowing the int32_t
        // size passed below.
        if (count <= 0 || uint64_t(count) * sizeof(MotionState) > 0x7FFFFFFF)
            return 0;
        L.pool = static_cast<MotionState*>(
            ARENA_reservememadr("MOSTATES", int32_t(count * sizeof(MotionState)), memoryFlags));
        uint32_t size = 1, log = 0;
        while (size < 4000) {
            size <<= 1;
            ++log;
        }
        L.hash = static_cast<uint16_t*>(ARENA_reservememadr("MOHASH", int32_t(size * 2), memoryFlags));
        if (!L.pool || !L.hash) {
            MO_free();
            return 0;
        }
        L.stateCount = count;
        L.hashSize = size;
        L.hashK = hashconstants[log];
        fillmem(L.hash, int32_t(size * 2), 0xFF);
    }
    MO_resetstates();
    return 1;
}

void MO_resetstates()
{
    MotionLibrary& L = molib;
    if (L.pool)
        memset(static_cast<void*>(L.pool), 0, size_t(L.stateCount) * sizeof(MotionState));
    for (int32_t i = 0; i < L.stateCount; ++i) {
        MotionState& s = L.pool[i];
        // Free states are chained through chan.older in pool order. Channels still held from
        // before are free again, so their holders must drop them.
        s.chan.older = i + 1 < L.stateCount ? &L.pool[i + 1].chan : nullptr;
        s.chan.flags = 0;
        // Zero is a valid descriptor index, so an empty cache needs -1.
        s.cache.tag = -1;
    }
    L.freeList = L.stateCount > 0 ? L.pool : nullptr;
    L.freeCount = L.stateCount;
    L.refusedStarts = 0;
    L.clock = 0;
    L.blendOn = 1;
}

void MO_free()
{
    MotionLibrary& L = molib;
    L.freeCount = L.stateCount = 0;
    L.freeList = nullptr;
    if (L.pool)
        ARENA_purgememadr(L.pool);
    if (L.hash)
        ARENA_purgememadr(L.hash);
    L.pool = nullptr;
    L.hash = nullptr;
    L.hashSize = 0;
    L.descs = nullptr;
    L.descCount = 0;
    memset(L.motion, 0, sizeof L.motion);
    // Caches note the generation they were filled under, so this step makes older ones
    // recognisable as stale.
    L.generation += 1;
}

void MO_setclock(uint32_t value)
{
    molib.clock = value;
}

void MO_advanceclock(uint32_t delta)
{
    molib.clock += delta;
}

void MO_markmissing(MotionDescriptor* descs, int32_t limit)
{
    if (!descs)
        return;
    int32_t n = countdescs(descs, limit);
    for (int32_t i = 0; i < n; ++i) {
        descs[i].dflags = uint16_t(descs[i].dflags | MO_NOTLOADED);
        descs[i].header = 0;
    }
}

uint32_t MO_hashname(const char* name)
{
    uint32_t h = 0;
    for (int i = 0; i < MO_NAMELEN && name[i]; ++i) {
        uint32_t c = uint8_t(name[i]);
        if (c >= 'a' && c <= 'z')
            c -= 32;
        // Folds case as MO_namecmp does, or equal names could start at different slots. "ab" gives
        // 65 * 33 + 66 = 2211.
        h = h * 33 + c;
    }
    return h;
}

uint32_t MO_nextslot(uint32_t s)
{
    const MotionLibrary& L = molib;
    // Works on slots counted from 1: double, and past the table size wrap and xor with hashK. With
    // 4096 slots and hashK 4041, slot 1 leads to 3; slot 4000 gives 8002, then 3906, then 139, so
    // slot 138. The wrapped number is even and 4041 odd, so n cannot be 0 at the subtraction.
    uint32_t n = 2 * s + 2;
    if (n > L.hashSize)
        n = ((n - L.hashSize) & (L.hashSize - 1)) ^ L.hashK;
    return n - 1;
}

int32_t MO_bindnames(MotionDescriptor* descs, int32_t limit)
{
    MotionLibrary& L = molib;
    L.descs = nullptr;
    L.descCount = 0;
    if (!descs || !L.hash || L.hashSize == 0)
        return -1;
    int32_t n = countdescs(descs, limit);
    // Insertion stops only at an empty slot: a full table would probe for ever.
    if (uint32_t(n) >= L.hashSize)
        return -1;
    fillmem(L.hash, int32_t(L.hashSize * 2), 0xFF);
    memset(L.motion, 0, sizeof L.motion);
    L.descs = descs;
    L.generation += 1;
    for (int32_t i = 0; i < n; ++i) {
        descs[i].index = uint16_t(i);
        descs[i].entry = -1;
        char name[MO_NAMELEN + 1];
        descname(descs[i], name);
        uint32_t s = MO_hashname(name) & (L.hashSize - 1);
        // Duplicate names are all entered; the lowest index comes first on the probe path, so
        // MO_find returns that one.
        while (L.hash[s] != MO_HASHEMPTY)
            s = MO_nextslot(s);
        L.hash[s] = uint16_t(i);
    }
    L.descCount = n;
    return n;
}

MotionDescriptor* MO_find(const char* name)
{
    const MotionLibrary& L = molib;
    if (!name || !L.hash || !L.descs || L.hashSize == 0)
        return nullptr;
    uint32_t s = MO_hashname(name) & (L.hashSize - 1);
    for (uint32_t probes = 0; probes < L.hashSize && L.hash[s] != MO_HASHEMPTY; ++probes) {
        uint16_t i = L.hash[s];
        if (i < L.descCount && MO_namecmp(L.descs[i].name, name, MO_NAMELEN) == 0)
            return &L.descs[i];
        s = MO_nextslot(s);
    }
    return nullptr;
}

// The index is not range-checked, so the caller must keep it below descCount.
MotionDescriptor* MO_getdescriptor(int32_t index)
{
    return molib.descs ? &molib.descs[index] : nullptr;
}

int MO_isavailable(const MotionDescriptor* desc)
{
    return desc && !(desc->dflags & MO_NOTLOADED) && desc->entry != -1;
}

const uint8_t* MO_lockheader(const MotionDescriptor* desc)
{
    if (!MO_isavailable(desc) || desc->index >= molib.descCount || desc->header == 0)
        return nullptr;
    return molib.motion[desc->index].header;
}

int MO_unlockheader(const MotionDescriptor*)
{
    return 0;
}

int MO_loadarchive(const void* archive, uint64_t length)
{
    MotionLibrary& L = molib;
    if (!archive || !bigfilecheck(archive, length, length)) {
        MO_print("moai.viv: not a motion archive\n");
        return 0;
    }
    uint32_t count = bigfilecount(archive);
    L.generation += 1;
    auto* base = static_cast<const uint8_t*>(archive);
    for (uint32_t i = 0; i < count; ++i) {
        char name[260];
        uint32_t offset = 0, size = 0;
        // Entries are numbered in directory order: the first one missing
        // ends the directory, whatever count its header claims.
        if (i > INT32_MAX || !bigentryname(archive, int(i), name, sizeof name) ||
            !findbigentry(archive, nullptr, int(i), &offset, &size))
            break;
        MotionDescriptor* d = MO_find(name);
        // Skips unknown names, motions already bound, so the first sound entry for a name wins,
        // and offset 0, because a header of 0 means missing.
        if (!d || !(d->dflags & MO_NOTLOADED) || offset == 0)
            continue;
        const char* fault = MO_checkmotion(base + offset, size);
        if (fault) {
            char line[400];
            snprintf(line, sizeof line, "moai.viv: motion \"%.40s\" left out: %s\n", name, fault);
            MO_print(line);
            continue;
        }
        // These four writes belong together: MO_lockheader refuses a descriptor unless its header,
        // flag and entry all say it is bound.
        L.motion[d->index] = {base + offset, size};
        d->header = offset;
        d->dflags = uint16_t(d->dflags & ~MO_NOTLOADED);
        d->entry = 0;
    }
    if (!MO_isavailable(MO_find(RESTMOTION))) {
        MO_print("moai.viv: the rest motion \"AAAAAA\" is missing or damaged\n");
        return 0;
    }
    return 1;
}

void MO_identitypose(Pose* pose)
{
    memset(pose, 0, sizeof *pose);
    for (PoseJoint& j : pose->joint)
        j.rot[3] = MO_ONE;
}

int MO_restpose(Pose* pose)
{
    MotionLibrary& L = molib;
    // Set first, so a missing rest motion still leaves a usable pose.
    MO_identitypose(&L.restPose);
    const MotionDescriptor* d = MO_find(RESTMOTION);
    const uint8_t* h = MO_lockheader(d);
    if (h)
        MO_framepose(&L.restPose, h, MO_header(d), 0, 0);
    MO_unlockheader(d);
    if (pose)
        *pose = L.restPose;
    return h != nullptr;
}

// Reads at most n bytes, so a descriptor name filling all ten without a NUL can be compared.
int MO_namecmp(const char* a, const char* b, int n)
{
    for (int i = 0; i < n; ++i) {
        int ca = uint8_t(a[i]), cb = uint8_t(b[i]);
        if (ca >= 'A' && ca <= 'Z')
            ca += 32;
        if (cb >= 'A' && cb <= 'Z')
            cb += 32;
        if (ca != cb)
            return ca - cb;
        if (ca == 0)
            return 0;
    }
    return 0;
}
