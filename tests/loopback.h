// A test process's own loopback addresses, so that network tests run side
// by side never meet: "machine" n is 127.x.y.n, x.y taken from the process
// id (all of 127/8 is this machine).
#pragma once
#include <unistd.h>

#include <string>

inline std::string loopbackmachine(int n)
{
    int pid = (int)getpid();
    return "127." + std::to_string(100 + (pid >> 8) % 150) + "." + std::to_string(pid & 255) + "." +
           std::to_string(n);
}
