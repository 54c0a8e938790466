#include "platform/debugout.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace plat {

void debugoutput(const char* text)
{
    fputs(text, stderr);
    fflush(stderr);
}

static bool debuggerattached()
{
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("TracerPid:", 0) == 0)
            return std::strtol(line.c_str() + 10, nullptr, 10) != 0;
    return false;
}

void debugbreak()
{
    // A break without a debugger would kill the program before its box.
    if (debuggerattached())
        raise(SIGTRAP);
}

} // namespace plat
