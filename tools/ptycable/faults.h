// Seeded byte faults for the link tools (ptycable, modemsim): a small
// xorshift generator and the drop, corrupt and inject decisions.
#pragma once
#include <cstdint>
#include <string>

namespace linkfaults {

struct Random {
    uint64_t s = 1;
    uint64_t next()
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
    bool chance(double p) { return p > 0 && (double)(next() >> 11) / 9007199254740992.0 < p; }
};

struct Faults {
    double drop = 0, corrupt = 0, inject = 0;
    // The bytes that go on for one byte in: none, it (maybe one bit
    // flipped), or a random byte in front of it.
    std::string apply(Random& r, uint8_t v) const
    {
        std::string out;
        if (r.chance(inject))
            out += (char)(uint8_t)r.next();
        if (r.chance(drop))
            return out;
        if (r.chance(corrupt))
            v ^= (uint8_t)(1u << (r.next() % 8));
        out += (char)v;
        return out;
    }
};

} // namespace linkfaults
