// Vector frame decoding: 16 delta values or 32 ADPCM values at a time.
#include "match/movec.h"

#include "match/moframe.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#if defined(__GNUC__) && !defined(__clang__)
// GCC's AVX-512 headers trip its own uninitialised-value warning.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#define MOVEC_X86 1
#define MOVEC_TARGET __attribute__((target("avx512f,avx512bw,avx512vl")))
#endif

namespace {

bool machinehas()
{
#ifdef MOVEC_X86
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl");
#else
    return false;
#endif
}

const bool available = machinehas();

} // namespace

bool movec_on = available;

bool MOVEC_enable(bool on)
{
    movec_on = on && available;
    return movec_on;
}

bool MOVEC_plan(MotionDeltaPlan* plan, const uint8_t* h)
{
    plan->header = nullptr;
    const int32_t vc = int32_t(mo_rd16(h, MOH_VALUECOUNT));
    const int n = vc - 9;
    if (vc > MO_MAXVALUES)
        return false;
    uint32_t bits = 0;
    for (int i = 0; i < n; ++i) {
        if (h[MOH_WIDTHS + 10 + i] > 16)
            return false;
        bits += h[MOH_WIDTHS + 10 + i];
    }
    // Each value's bit offset; a frame holds the stream's words up to two
    // past its last whole one.
    uint32_t at[16 * MO_DELTAHALVES + 1];
    at[0] = 0;
    for (int i = 0; i < 16 * MO_DELTAHALVES; ++i)
        at[i + 1] = at[i] + (i < n ? h[MOH_WIDTHS + 10 + i] : 0);
    const uint32_t streamwords = 2 + bits / 16;
    for (int half = 0; half < MO_DELTAHALVES; ++half) {
        const int first = 32 * (half / 2) + 4 * (half % 2);
        const uint32_t base = at[first] >> 4;
        plan->base[half] = uint8_t(base);
        plan->words[half] = uint8_t(streamwords - base > 32 ? 32 : streamwords - base);
        for (int lane = 0; lane < 16; ++lane) {
            const int v = first + 8 * (lane / 4) + lane % 4;
            const uint32_t b = at[v + 1] - at[v];
            const uint32_t rel = (at[v] >> 4) - base;
            plan->pick[half][lane] = rel << 16 | (rel + 1);
            plan->lsh[half][lane] = b ? at[v] & 15 : 32;
            plan->rsh[half][lane] = 32 - b;
        }
    }
    plan->header = h;
    return true;
}

#ifdef MOVEC_X86

namespace {

alignas(64) int16_t adpcmsteps[96];
alignas(64) int16_t adpcmindexstep[32];

struct AdpcmTables {
    AdpcmTables()
    {
        for (int i = 0; i < 96; ++i)
            adpcmsteps[i] = MO_adpcmsteps[i < 89 ? i : 88];
        for (int c = 0; c < 32; ++c)
            adpcmindexstep[c] = MO_adpcmindexstep[c & 15];
    }
} adpcmtables;

} // namespace

// A few values past the last whole round go one by one: on the scalar
// ports, beside the vector work, rather than as a round of their own.
constexpr int SCALARTAIL = 8;

// Lane 'lane' of a half as a lone value.
inline int32_t deltavalue(const MotionDeltaPlan* plan, int half, int lane, const uint8_t* stream)
{
    const uint32_t lsh = plan->lsh[half][lane];
    if (lsh >= 32)
        return 0;
    const uint32_t at = 2 * (plan->base[half] + (plan->pick[half][lane] >> 16));
    const uint32_t window = mo_rd16(stream, at) << 16 | mo_rd16(stream, at + 2);
    return int32_t(window << lsh) >> plan->rsh[half][lane];
}

inline void adpcmvalue(int k, uint32_t code, const uint8_t* prev, int16_t* out, int16_t* adpcmIndex)
{
    const int held = adpcmIndex[k];
    const int index = held < 0 ? 0 : held > 88 ? 88 : held;
    const int32_t step = MO_adpcmsteps[index];
    int32_t d = (step >> 3) + (code & 1 ? step >> 2 : 0) + (code & 2 ? step >> 1 : 0) + (code & 4 ? step : 0);
    out[k] = int16_t(mo_rd16(prev, uint32_t(2 * k)) + uint32_t(code & 8 ? -d : d));
    const int next = index + MO_adpcmindexstep[code];
    adpcmIndex[k] = int16_t(next < 0 ? 0 : next > 88 ? 88 : next);
}

// Each 32-bit lane takes the two stream words its value starts in (the
// earlier one high), shifted left by its bit position and arithmetically
// right by 32 - width: the scalar window W << p >> (32 - b), a value a lane.
MOVEC_TARGET inline __m512i deltahalf(const MotionDeltaPlan* plan, int half, const uint8_t* stream)
{
    // Only the words the frame holds are read: near its end a masked load.
    const uint32_t w = plan->words[half];
    const uint8_t* at = stream + 2 * plan->base[half];
    const __m512i data = w >= 32 ? _mm512_loadu_si512(at) : _mm512_maskz_loadu_epi16((1u << w) - 1, at);
    const __m512i window = _mm512_permutexvar_epi16(_mm512_loadu_si512(plan->pick[half]), data);
    return _mm512_srav_epi32(_mm512_sllv_epi32(window, _mm512_loadu_si512(plan->lsh[half])),
                             _mm512_loadu_si512(plan->rsh[half]));
}

MOVEC_TARGET void MOVEC_deltaframe(const MotionDeltaPlan* plan, int32_t vc, const uint8_t* raw, const uint8_t* prev,
                                   bool prevwhole, int16_t* out)
{
    const int n = vc - 9;
    const uint8_t* stream = raw + 20;
    for (int r = 0; 32 * r < n; ++r) {
        const int left = n - 32 * r;
        if (left <= SCALARTAIL) {
            for (int j = 0; j < left; ++j)
                out[10 + 32 * r + j] = int16_t(mo_rd16(prev, uint32_t(20 + 64 * r + 2 * j)) +
                                               deltavalue(plan, 2 * r + (j >> 2), j & 3, stream));
            break;
        }
        // Widths are at most 16, so the pack never saturates.
        const __m512i d = _mm512_packs_epi32(deltahalf(plan, 2 * r, stream), deltahalf(plan, 2 * r + 1, stream));
        const uint8_t* pv = prev + 20 + 64 * r;
        const __m512i p = left >= 32 || prevwhole ? _mm512_loadu_si512(pv)
                                                  : _mm512_maskz_loadu_epi16((1u << left) - 1, pv);
        _mm512_storeu_si512(out + 10 + 32 * r, _mm512_add_epi16(p, d));
    }
}

// 32 values a round: the step by index (a two-register and a one-register
// word look-up), the difference built from the code's bits in 16 bits (the
// sum wraps as the scalar's 16-bit store does), the index moved and
// clamped.
MOVEC_TARGET void MOVEC_adpcmframe(int32_t vc, const uint8_t* raw, const uint8_t* prev, bool prevwhole,
                                   int16_t* out, int16_t* adpcmIndex)
{
    const int n = vc - 9;
    const int codebytes = n > 0 ? 2 * ((n + 3) / 4) : 0;
    const __m512i steps0 = _mm512_load_si512(adpcmsteps);
    const __m512i steps1 = _mm512_load_si512(adpcmsteps + 32);
    const __m512i steps2 = _mm512_load_si512(adpcmsteps + 64);
    const __m512i indexstep = _mm512_load_si512(adpcmindexstep);
    const __m512i zero = _mm512_setzero_si512();
    const __m512i top = _mm512_set1_epi16(88);
    for (int g = 0; 32 * g < n; ++g) {
        const int left = n - 32 * g;
        if (left <= SCALARTAIL) {
            for (int k = 10 + 32 * g; k <= vc; ++k)
                adpcmvalue(k, raw[20 + (k - 10) / 2] >> (4 * ((k - 10) & 1)) & 15, prev, out, adpcmIndex);
            break;
        }
        const int bl = codebytes - 16 * g;
        const __m512i held = _mm512_loadu_si512(adpcmIndex + 10 + 32 * g);
        __m512i index = _mm512_min_epi16(_mm512_max_epi16(held, zero), top);
        __m512i step = _mm512_permutex2var_epi16(steps0, index, steps1);
        step = _mm512_mask_permutexvar_epi16(step, _mm512_cmpge_epu16_mask(index, _mm512_set1_epi16(64)), index,
                                             steps2);
        // Byte i's two codes into words 2i (low nibble) and 2i + 1, in their
        // low four bits; the bits above are never read (the index-step
        // table repeats for 16..31).
        const uint8_t* at = raw + 20 + 16 * g;
        const __m512i b = _mm512_cvtepu8_epi32(bl >= 16 ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(at))
                                                        : _mm_maskz_loadu_epi8(__mmask16((1u << bl) - 1), at));
        const __m512i code = _mm512_or_si512(b, _mm512_slli_epi32(b, 12));
        __m512i d = _mm512_srli_epi16(step, 3);
        d = _mm512_mask_add_epi16(d, _mm512_test_epi16_mask(code, _mm512_set1_epi16(1)), d,
                                  _mm512_srli_epi16(step, 2));
        d = _mm512_mask_add_epi16(d, _mm512_test_epi16_mask(code, _mm512_set1_epi16(2)), d,
                                  _mm512_srli_epi16(step, 1));
        d = _mm512_mask_add_epi16(d, _mm512_test_epi16_mask(code, _mm512_set1_epi16(4)), d, step);
        d = _mm512_mask_sub_epi16(d, _mm512_test_epi16_mask(code, _mm512_set1_epi16(8)), zero, d);
        index = _mm512_add_epi16(index, _mm512_permutexvar_epi16(code, indexstep));
        index = _mm512_min_epi16(_mm512_max_epi16(index, zero), top);
        // Past the last value the indexes stay as they were (a later motion
        // with more values may carry on from them).
        if (left < 32)
            index = _mm512_mask_blend_epi16((1u << left) - 1, held, index);
        const uint8_t* pv = prev + 20 + 64 * g;
        const __m512i p = left >= 32 || prevwhole ? _mm512_loadu_si512(pv)
                                                  : _mm512_maskz_loadu_epi16((1u << left) - 1, pv);
        _mm512_storeu_si512(out + 10 + 32 * g, _mm512_add_epi16(p, d));
        _mm512_storeu_si512(adpcmIndex + 10 + 32 * g, index);
    }
}

#else

void MOVEC_deltaframe(const MotionDeltaPlan*, int32_t, const uint8_t*, const uint8_t*, bool, int16_t*) {}
void MOVEC_adpcmframe(int32_t, const uint8_t*, const uint8_t*, bool, int16_t*, int16_t*) {}

#endif
