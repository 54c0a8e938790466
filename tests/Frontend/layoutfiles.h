// Layout and menu files kept in memory, read by the layout manager in
// place of the file layer (LAYMAN_setLoader(layoutfiles::load)): for the
// tests, the fuzz target and the benchmarks.
#pragma once
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "system/arena.h"

namespace layoutfiles {

// The files by path, without regard to case or to / and \.
inline std::map<std::string, std::string>& files()
{
    static std::map<std::string, std::string> f;
    return f;
}

inline std::string key(std::string path)
{
    for (char& c : path)
        c = c == '/' ? '\\' : (char)std::tolower((unsigned char)c);
    return path;
}

inline void put(const std::string& path, const std::string& text)
{
    files()[key(path)] = text;
}

// The file in an arena block of exactly its bytes (so a read past them
// shows), as the file layer gives it.
inline void* load(const char* path, uint32_t* size)
{
    auto it = files().find(key(path));
    if (it == files().end())
        return nullptr;
    void* p = ARENA_reservememadr("layout", (int32_t)std::max<size_t>(it->second.size(), 1), 0);
    if (p)
        memcpy(p, it->second.data(), it->second.size());
    *size = (uint32_t)it->second.size();
    return p;
}

} // namespace layoutfiles
