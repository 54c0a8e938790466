// The commentary's log as a whole match writes it (KESTO_AUDIO_LOG=2): a
// line "t=TICK what ..." for every call of the audio event engine and every
// line the speech player starts, read back for the whole-match tests.
#pragma once
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "charset.h"

namespace aevlog {

// One line of the log: its engine tick and its text.
struct Line {
    uint32_t t;
    std::string text;
};

inline std::vector<Line> read(const std::string& out)
{
    std::vector<Line> lines;
    std::istringstream in(out);
    std::string line;
    // "t=", the tick in digits, a space and the text, on one line (no
    // carriage return either).
    while (std::getline(in, line)) {
        const size_t space = line.find(' ');
        if (line.starts_with("t=") && space != std::string::npos &&
            charset::allof(std::string_view(line).substr(2, space - 2), "0123456789") &&
            line.find('\r') == std::string::npos)
            lines.push_back({uint32_t(std::stoul(line.substr(2, space - 2))), line.substr(space + 1)});
    }
    return lines;
}

// Offers 'take' the place after each "name=" that starts the text or
// follows a space, in order, until it takes one; whether it did.
template <class Take>
bool eachvalue(const std::string& text, const std::string& name, Take take)
{
    const std::string key = name + "=";
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1))
        if ((at == 0 || text[at - 1] == ' ') && take(at + key.size()))
            return true;
    return false;
}

// A named number of a log line ("ev=622" -> 622): the first "name=" with
// a number after it; -1 when absent.
inline long field(const std::string& text, const std::string& name)
{
    long value = -1;
    eachvalue(text, name, [&](size_t from) {
        const size_t digits = from + (text.compare(from, 1, "-") == 0);
        if (digits >= text.size() || text[digits] < '0' || text[digits] > '9')
            return false;
        value = std::stol(text.substr(from));
        return true;
    });
    return value;
}

inline bool starts(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

} // namespace aevlog
