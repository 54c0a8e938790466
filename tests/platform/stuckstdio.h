// A thread stuck inside stdio, as an ending may meet one: it writes to a
// pipe whose reader reads nothing, and waits there holding its stream's
// lock for good.
#pragma once
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>

namespace testutil {

// Starts the thread; true once its pipe is full (it waits inside fwrite).
// With 'standarderror' the stream is stderr itself, its descriptor moved
// onto the pipe, so every later message waits too.
// For a child that ends by _Exit: the thread and the pipe are never freed.
inline bool stickastream(bool standarderror = false)
{
    int p[2];
    if (pipe(p) != 0)
        return false;
    FILE* f = standarderror ? (dup2(p[1], STDERR_FILENO) == STDERR_FILENO ? stderr : nullptr) : fdopen(p[1], "w");
    if (!f)
        return false;
    std::thread([f] {
        const std::string chunk(4096, 'x');
        for (;;) {
            fwrite(chunk.data(), 1, chunk.size(), f);
            fflush(f);
        }
    }).detach();
    const int size = fcntl(p[0], F_GETPIPE_SZ);
    for (int i = 0; i < 5000; i++) {
        int queued = 0;
        if (ioctl(p[0], FIONREAD, &queued) == 0 && queued >= size)
            return true;
        usleep(1000);
    }
    return false;
}

} // namespace testutil
