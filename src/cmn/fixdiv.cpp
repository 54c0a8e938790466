/*
 * Divides 16.16 numbers through 64-bit intermediates, with each routine settling zero divisors and
 * overflow in its own way, and finds the highest set bit by halving.
 */
#include "cmn/fixdiv.h"

#include "cmn/math64.h"

namespace {

Fixed overflowof(std::int64_t dividend) { return dividend < 0 ? INT32_MIN : INT32_MAX; }

}  // namespace

Fixed fixdiv(Fixed a, Fixed b)
{
    if (b == 0) return overflowof(a);
    // 64-bit, so that INT32_MIN / -1 does not trap either.
    std::int64_t q = std::int64_t(a) / b, r = std::int64_t(a) % b;
    // For -3.0 / 2.0, q is -1 and r is -65536, giving a fraction of -32768 and a result of -98304,
    // or -1.5.
    std::int64_t fraction = r * 65536 / b;
    return std::int32_t(std::uint32_t(std::uint64_t(q) * 65536 + std::uint64_t(fraction)));
}

Fixed fixdivwide(Fixed a, Fixed b)
{
    std::int64_t n = std::int64_t(a) * 65536;
    if (b == 0) return overflowof(n);
    return sat32(n / b);
}

Fixed fixdivsafe(Fixed a, Fixed b) { return b == 0 ? a : fixdivwide(a, b); }

std::int32_t muldiv(std::int32_t a, std::int32_t b, std::int32_t c) { return idiv64by32(imul64(a, b), c); }

int highbit(std::uint32_t x)
{
    int k = 0;
    // Each mask keeps the upper half of every group. For 40, the tests add 4 and then 1, giving 5.
    if (x & 0xFFFF0000u) {
        k = 16;
        x &= 0xFFFF0000u;
    }
    if (x & 0xFF00FF00u) {
        k += 8;
        x &= 0xFF00FF00u;
    }
    if (x & 0xF0F0F0F0u) {
        k += 4;
        x &= 0xF0F0F0F0u;
    }
    if (x & 0xCCCCCCCCu) {
        k += 2;
        x &= 0xCCCCCCCCu;
    }
    if (x & 0xAAAAAAAAu) k += 1;
    return k;
}
