// Whether a text is one character or more, each of them from a set: what
// a pattern's [0-9]+ matches whole, without a regular expression engine
// in every test source that reads a log.
#pragma once
#include <string_view>

namespace charset {

inline bool allof(std::string_view s, std::string_view set)
{
    return !s.empty() && s.find_first_not_of(set) == std::string_view::npos;
}

} // namespace charset
