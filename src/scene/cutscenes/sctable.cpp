// The cut-scene table and its two queries.
#include "scene/cutscenes/sctable.h"

#include <cstdio>
#include <cstring>

#include "match/pitch.h"

// Holds the installed scene table and answers which of its entries fit a filter. SCTABLE_set
// copies the table in, and the queries fill a list with pointers into that copy, so lists must be
// made again after the table is set or cleared. The core query goes by tag, the all-matching one
// by context, and the situation query grades its candidates in tiers. An entry has to pass the
// name check before it is listed.
SceneTable sctable;

namespace {

constexpr uint32_t CONTEXT_KINDS = 0x3F8;
constexpr uint32_t CONTEXT_PITCH = 0x6;
constexpr uint32_t CONTEXT_STAGES = 0xE000;
constexpr uint32_t ORIENTED_SITUATIONS = 0x3B;   // situations whose scenes depend on the pitch's orientation
constexpr uint32_t CONTEXT_ZALONG = 2;
constexpr uint32_t CONTEXT_XALONG = 4;

bool iscore(const SceneTableEntry& e)
{
    // Five bytes take in the closing NUL, so only the exact tag matches.
    return memcmp(e.tag, "CORE", 5) == 0;
}

void add(SceneList* out, const SceneTableEntry* e)
{
    if (out->count < SCTABLE_MAX) {
        out->entries[out->count] = e;
        out->tags[out->count] = e->tag;
        out->count++;
    }
}

// Signed as the masks' "at most 0" tests read them.
bool none(uint32_t f) { return (int32_t)f <= 0; }

}  // namespace

bool SCTABLE_nameok(const SceneTableEntry* e)
{
    // The terminator must be found before strpbrk and strstr run, as they would read past the
    // field without it.
    const void* nul = memchr(e->name, 0, sizeof e->name);
    if (!nul || e->name[0] == 0)
        return false;
    return !strpbrk(e->name, "/\\:") && !strstr(e->name, "..");
}

bool SCTABLE_path(const SceneTableEntry* e, char* out, size_t size)
{
    if (!SCTABLE_nameok(e))
        return false;
    int n = snprintf(out, size, "dataingame\\%s", e->name);
    // snprintf returns the full length it wanted, so a cut-off path is refused.
    return n > 0 && (size_t)n < size;
}

int SCTABLE_set(const void* image, size_t size)
{
    SCTABLE_clear();
    if (!image || size < 4)
        return 0;
    uint32_t n;
    memcpy(&n, image, 4);
    // Only entries wholly inside the image count: 100 bytes hold (100 - 4) / 48 = 2, whatever the
    // stored count says.
    size_t held = (size - 4) / sizeof(SceneTableEntry);
    if (n > held)
        n = (uint32_t)held;
    if (n > SCTABLE_MAX)
        n = SCTABLE_MAX;
    memcpy(sctable.entries, static_cast<const uint8_t*>(image) + 4, n * sizeof(SceneTableEntry));
    sctable.count = (int32_t)n;
    return sctable.count;
}

void SCTABLE_clear()
{
    memset(&sctable, 0, sizeof sctable);
}

void SCTABLE_listForContext(const SceneFilter* f, SceneList* out)
{
    out->count = 0;
    for (int i = 0; i < sctable.count; ++i) {
        const SceneTableEntry& e = sctable.entries[i];
        uint32_t c = f->f2 & e.context;
        // The entry must share a bit with the filter in each of the three groups; a fitting kind
        // alone is not enough.
        if (!(c & CONTEXT_KINDS) || !(c & CONTEXT_PITCH) || !(c & CONTEXT_STAGES))
            continue;
        if (!none(f->f3) && !(e.extra & f->f3))
            continue;
        if (SCTABLE_nameok(&e))
            add(out, &e);
    }
}

void SCTABLE_query(const SceneFilter* f, int all, SceneList* out)
{
    if (all) {
        SCTABLE_listForContext(f, out);
        return;
    }
    out->count = 0;
    if (f->f0 & SCTABLE_COREQUERY) {
        for (int i = 0; i < sctable.count; ++i)
            if (iscore(sctable.entries[i]) && SCTABLE_nameok(&sctable.entries[i]))
                add(out, &sctable.entries[i]);
        return;
    }
    const PitchPoint& ref = pitchgeom.endPoint[0];
    uint32_t orientation = ref.z >= ref.x ? CONTEXT_ZALONG : CONTEXT_XALONG;
    struct Candidate {
        const SceneTableEntry* e;
        bool detail, full, partial, extra;
    } cands[SCTABLE_CANDIDATES];
    int n = 0;
    // Collecting stops at SCTABLE_CANDIDATES, so matches further down the table are not
    // considered.
    for (int i = 0; i < sctable.count && n < SCTABLE_CANDIDATES; ++i) {
        const SceneTableEntry& e = sctable.entries[i];
        if (iscore(e) || !(e.situation & f->f0) || !SCTABLE_nameok(&e))
            continue;
        if ((f->f0 & ORIENTED_SITUATIONS) && !(e.context & orientation))
            continue;
        uint32_t c = e.context & f->f2;
        Candidate& k = cands[n++];
        k.e = &e;
        k.detail = none(f->f1) || (e.detail & f->f1);
        // For a wanted context of 0x800A an entry with 0xA is partial: it shares kind bit 8 but
        // lacks the stage bit. It gets its chance only if the first tier lists nothing.
        k.full = none(f->f2) || c == f->f2;
        k.partial = c != f->f2 && (c & CONTEXT_KINDS);
        k.extra = none(f->f3) || (e.extra & f->f3);
    }
    // The first tier that lists anything.
    for (int tier = 0; tier < 3 && out->count == 0; ++tier)
        for (int i = 0; i < n; ++i) {
            const Candidate& k = cands[i];
            bool take = tier == 0 ? k.detail && k.full && k.extra
                      : tier == 1 ? k.detail && k.partial && k.extra
                                  : k.detail;
            if (take)
                add(out, k.e);
        }
}
