// A shell command's standard output, for the tests of the tools.
#pragma once
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace testutil {

// What the command writes on its standard output, with its exit status
// into 'status' (-1 when it did not end by itself).
inline std::string commandoutput(const std::string& command, int* status = nullptr)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) {
        if (status)
            *status = -1;
        return out;
    }
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    const int r = pclose(p);
    if (status)
        *status = WIFEXITED(r) ? WEXITSTATUS(r) : -1;
    return out;
}

} // namespace testutil
