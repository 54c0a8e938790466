// Speech codec bit streams written by hand for the tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace speechtest {

// Bits written least significant first, as the decoder reads them.
struct BitWriter {
    std::vector<uint8_t> bytes;
    int used = 0;
    void put(uint32_t v, int n)
    {
        for (int i = 0; i < n; ++i) {
            if (used % 8 == 0)
                bytes.push_back(0);
            if ((v >> i) & 1)
                bytes.back() |= uint8_t(1 << (used % 8));
            ++used;
        }
    }
    // A code written first bit first, as in "1101".
    void code(const std::string& bits)
    {
        for (char c : bits)
            put(c == '1', 1);
    }
};

// A codec header, as at the start of a bank sample's data.
inline void header(BitWriter& w, int t, int u, int wv)
{
    w.put(1, 1);   // ignored
    w.put(t, 4);
    w.put(u, 4);
    w.put(wv, 6);
}

// The start of a stream packet that carries a header: a flag byte that is
// not 0, then the header from the second byte on.
inline void packetheader(BitWriter& w, int t, int u, int wv, uint8_t flag = 1)
{
    w.put(flag, 8);
    header(w, t, u, wv);
}

// All twelve coefficients 0: the synthesis filter passes the excitation.
inline void zeroparams(BitWriter& w, int first)
{
    w.put(first, 6);
    for (int i = 0; i < 3; ++i)
        w.put(32, 6);
    for (int i = 0; i < 8; ++i)
        w.put(16, 5);
}

// A frame of zero coefficients whose only pulse is +1 at the start of the
// first subframe, gain index 0, in grid mode 'mode'.
inline void singlepulseframe(BitWriter& w, int mode)
{
    zeroparams(w, 0);   // index 0: the variable-length code
    for (int k = 0; k < 4; ++k) {
        w.put(0, 8);    // lag
        w.put(0, 4);    // no long-term part
        w.put(0, 6);    // gain index 0
        w.put(0, 1);    // phase 0
        w.put(mode, 1);
        w.code(k == 0 ? "10" : "00");
        for (int j = 1; j < 54; ++j)
            w.code("00");
    }
}

} // namespace speechtest
