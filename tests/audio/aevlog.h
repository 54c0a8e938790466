// The commentary's log as a whole match writes it (KESTO_AUDIO_LOG=2): a
// line "t=TICK what ..." for every call of the audio event engine and every
// line the speech player starts, read back for the whole-match tests.
#pragma once
#include <cstdint>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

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
    static const std::regex form("^t=([0-9]+) (.*)$");
    std::smatch m;
    while (std::getline(in, line))
        if (std::regex_match(line, m, form))
            lines.push_back({uint32_t(std::stoul(m[1])), m[2]});
    return lines;
}

// A named number of a log line ("ev=622" -> 622); -1 when absent.
inline long field(const std::string& text, const std::string& name)
{
    const std::regex form("(^| )" + name + "=(-?[0-9]+)");
    std::smatch m;
    return std::regex_search(text, m, form) ? std::stol(m[2]) : -1;
}

inline bool starts(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

} // namespace aevlog
