// Builds small big-file archives for the tests.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testutil {

// Writes v big-endian over n bytes that must already exist in s; it never grows the string. Bytes
// of v above the lowest n are dropped: 0x1234 with n 2 gives 0x12, 0x34, and with n 1 just 0x34.
inline void putbe(std::string& s, size_t at, uint32_t v, int n)
{
    for (int i = 0; i < n; ++i)
        s[at + i] = char(v >> (8 * (n - 1 - i)));
}

// type 2 ("BIGF") or 1 (0xC0 0xFB); entries in order, data behind the directory.
inline std::string makebig(int type, const std::vector<std::pair<std::string, std::string>>& entries)
{
    int field = type == 1 ? 3 : 4;
    size_t hsize = type == 1 ? 6 : 16;
    for (auto& e : entries)
        hsize += 2 * field + e.first.size() + 1;
    std::string s(hsize, '\0');
    if (type == 1) {
        s[0] = char(0xC0);
        s[1] = char(0xFB);
        putbe(s, 2, uint32_t(hsize - 4), 2);
        putbe(s, 4, uint32_t(entries.size()), 2);
    } else {
        s.replace(0, 4, "BIGF");
        putbe(s, 4, 0xDEADBEEF, 4);
        putbe(s, 8, uint32_t(entries.size()), 4);
        putbe(s, 12, uint32_t(hsize), 4);
    }
    size_t at = type == 1 ? 6 : 16;
    for (auto& e : entries) {
        // The string already spans the whole directory, so its current length is where this
        // entry's data will land. Type 2 with "a"/"xyz" and "b"/"1234" has a 36-byte directory,
        // giving offsets 36 and 39.
        putbe(s, at, uint32_t(s.size()), field);
        putbe(s, at + field, uint32_t(e.second.size()), field);
        s.replace(at + 2 * field, e.first.size(), e.first);
        at += 2 * field + e.first.size() + 1;
        s += e.second;
    }
    return s;
}

} // namespace testutil
