#include "mix/filter.h"

#include <cmath>
#include <cstring>

#include "mix/sndsys.h"

namespace {

struct STRETCH {
    MIXOBJ h;
    const uint8_t* offsets;
    int32_t periods;      // splice offsets in the data
    int32_t next;         // the next splice offset
    float ratio;
    float error;
    int32_t P;
    int32_t remaining;    // source frames not yet pulled
    int32_t held;         // source frames pulled, not yet used (in 'in')
    int32_t ready;        // output frames built, not yet given out
    int32_t readpos;
    float* in;            // 2P source frames: a, then b
    float* built;         // up to 2P output frames
    // A stream voice: what its codec holds, so a step never starts short.
    int64_t (*heldby)(MIXOBJ* codec);
    MIXOBJ* source;
};

int32_t get32(const uint8_t* p)
{
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// Source frames left, pulled or not.
int32_t sourceleft(const STRETCH* t)
{
    return t->remaining + t->held;
}

// +S lengthen a period, -S shorten two, 0 pass one; moves the offset
// pointer and the error given.
int32_t decidewith(const STRETCH* t, int32_t left, int32_t* next, float* error)
{
    float P = float(t->P), e = *error, r = t->ratio;
    if (left < 2 * t->P)
        return 0;   // too little left to splice: passes unchanged
    int32_t o = *next < t->periods ? t->offsets[*next] : 0;
    int32_t S = t->P / 2 + o;
    if (S > t->P)
        S = t->P;   // outside the format: a splice never reaches past b
    float e1 = P + e - P * r;
    if (r >= 1.0f) {
        float e2 = (P + float(S)) + e - P * r;
        *next += 1;
        if (std::fabs(e1) >= std::fabs(e2)) {
            *error = e2;
            return S;
        }
        *error = e1;
        return 0;
    }
    float e3 = (2 * P - float(S)) + e - 2 * P * r;
    if (std::fabs(e1) >= std::fabs(e3)) {
        *error = e3;
        *next += 2;
        return -S;
    }
    *error = e1;
    *next += 1;
    return 0;
}

int32_t decide(STRETCH* t)
{
    return decidewith(t, sourceleft(t), &t->next, &t->error);
}

// Source frames the next n output frames pull from the codec: the steps
// simulated on copies of the offset pointer, the error and the counts.
int64_t needed(const STRETCH* t, int n)
{
    int32_t P = t->P, held = t->held, remaining = t->remaining, next = t->next;
    float error = t->error;
    int64_t out = t->ready - t->readpos, pulled = 0;
    while (out < n && held + remaining > 0) {
        if (held + remaining < P) {
            pulled += remaining;
            held += remaining;
            remaining = 0;
            int32_t k = held < n - out ? held : int32_t(n - out);
            out += k;
            held -= k;
            continue;
        }
        int32_t result = decidewith(t, held + remaining, &next, &error);
        int32_t want = result ? 2 * P : P;
        int32_t more = want - held < remaining ? want - held : remaining;
        if (more > 0) {
            pulled += more;
            held += more;
            remaining -= more;
        }
        out += result > 0 ? P + result : result < 0 ? 2 * P + result : P;
        held -= result < 0 ? 2 * P : P;
        if (held < 0)
            held = 0;
    }
    return pulled;
}

// Tops the source up to 'want' frames (a whole number of periods, or what
// is left); the codec's result when it has nothing.
int fill(STRETCH* t, int32_t want, float* scratch)
{
    int32_t more = want - t->held;
    if (more > t->remaining)
        more = t->remaining;
    if (more <= 0)
        return 1;
    int got = MIX_pull(t->h.next, more, t->in + t->held, scratch);
    if (got < 1)
        return got;
    t->held += more;
    t->remaining -= more;
    return 1;
}

void crossfade(const STRETCH* t, int32_t S, float w, float dw, float* out)
{
    const float* a = t->in;
    const float* b = t->in + t->P;
    int32_t P = t->P;
    for (int32_t i = 0; i < P - S; ++i, w += dw)
        out[i] = (1.0f - w) * a[i] + w * a[i + S];
    for (int32_t i = 0; i < S; ++i, w += dw)
        out[P - S + i] = (1.0f - w) * a[P - S + i] + w * b[i];
}

// Drops the first n held source frames.
void use(STRETCH* t, int32_t n)
{
    memmove(t->in, t->in + n, sizeof(float) * (t->held - n));
    t->held -= n;
}

// One step into 'built'; the codec's result when the source failed.
int step(STRETCH* t, float* scratch)
{
    int32_t P = t->P;
    int32_t result = decide(t);
    int r = fill(t, result ? 2 * P : P, scratch);
    if (r < 1)
        return r;
    float inv = 1.0f / float(P);
    if (result > 0) {
        int32_t S = result;
        memcpy(t->built, t->in, sizeof(float) * S);
        crossfade(t, S, 1.0f, -inv, t->built + S);
        t->ready = P + S;
        use(t, P);   // b stays as the next step's a
    } else if (result < 0) {
        int32_t S = -result;
        crossfade(t, S, 0.0f, inv, t->built);
        memcpy(t->built + P, t->in + P + S, sizeof(float) * (P - S));
        t->ready = 2 * P - S;
        use(t, 2 * P);
    } else {
        memcpy(t->built, t->in, sizeof(float) * P);
        t->ready = P;
        use(t, P);
    }
    t->readpos = 0;
    return 1;
}

int stretch(MIXOBJ* obj, int n, float* out, float* scratch)
{
    auto* t = reinterpret_cast<STRETCH*>(obj);
    if (sourceleft(t) == 0 && t->ready == t->readpos) {
        // Past the covered frames: drain the codec so it can end.
        int got = MIX_pull(obj->next, 200, scratch, out);
        return got < 0 ? got : 0;
    }
    // A stream whose player holds less than these frames need waits.
    if (t->heldby && t->heldby(t->source) < needed(t, n))
        return 0;
    int produced = 0;
    while (produced < n) {
        if (t->readpos < t->ready) {
            int32_t k = t->ready - t->readpos;
            if (k > n - produced)
                k = n - produced;
            memcpy(out + produced, t->built + t->readpos, sizeof(float) * k);
            t->readpos += k;
            produced += k;
            continue;
        }
        if (sourceleft(t) < t->P) {
            // Less than a period left: straight through.
            int r = fill(t, sourceleft(t), scratch);
            if (r < 1)
                return produced ? n : r;
            int32_t k = t->held < n - produced ? t->held : n - produced;
            memcpy(out + produced, t->in, sizeof(float) * k);
            use(t, k);
            produced += k;
            if (sourceleft(t) == 0)
                break;
            continue;
        }
        int r = step(t, scratch);
        if (r < 1)
            return produced ? n : r;
    }
    for (int i = produced; i < n; ++i)
        out[i] = 0.0f;
    return n;
}

} // namespace

int32_t FILTERI_tsdatasize(const uint8_t* tsdata)
{
    int32_t P = 2 * tsdata[1];
    int32_t total = get32(tsdata + 2);
    if (P == 0 || total < 0)
        return TS_HEADER;
    // Rounded up without passing the 32-bit range for a huge count.
    return TS_HEADER + total / P + (total % P != 0);
}

MIXOBJ* FILTERI_timestretchinit(int, const void* tsdata)
{
    const auto* d = static_cast<const uint8_t*>(tsdata);
    if (d[0] != 0)
        SNDFATAL("FILTERI_timestretchinit - UNSUPPORTED VERSION.\n");
    // A zero period cannot be spliced: the filter then passes nothing on
    // its own and the source plays as it is.
    int32_t P = 2 * d[1] > 0 ? 2 * d[1] : 2;
    int32_t bytes = int32_t(sizeof(STRETCH)) + 4 * P * int32_t(sizeof(float));
    auto* t = reinterpret_cast<STRETCH*>(
        MIX_newobj(bytes, reinterpret_cast<const void*>(FILTERI_timestretchinit), stretch, MIXP_STRETCH));
    t->offsets = d + TS_HEADER;
    t->P = P;
    int32_t total = get32(d + 2);
    t->remaining = total > 0 ? total : 0;
    t->periods = (FILTERI_tsdatasize(d) - TS_HEADER);
    t->ratio = 1.0f;
    t->error = 0.0f;
    t->in = reinterpret_cast<float*>(t + 1);
    t->built = t->in + 2 * P;
    return &t->h;
}

void FILTERI_timestretchsource(MIXOBJ* obj, int64_t (*heldby)(MIXOBJ* codec), MIXOBJ* codec)
{
    auto* t = reinterpret_cast<STRETCH*>(obj);
    t->heldby = heldby;
    t->source = codec;
}

void FILTERI_timestretchratio(MIXOBJ* obj, int32_t ratio)
{
    auto* t = reinterpret_cast<STRETCH*>(obj);
    float r = float(ratio) / 4096.0f;
    t->ratio = r < 0.5f ? 0.5f : r > 2.0f ? 2.0f : r;
}
