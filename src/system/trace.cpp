// The shared KESTO_TRACE file.
#include "system/trace.h"

#include <cstdarg>
#include <cstdlib>
#include <mutex>

#include "7limra/glimrastate.h"
#include "7limra/inithal.h"

namespace {

// Keeps one trace file for the whole program, opened on first use under one mutex. The tried flag
// remembers a failed or unset path, so the environment is read once until TRACE_close clears it.
std::mutex lock;
FILE* out;
bool tried;

} // namespace

FILE* TRACE_file()
{
    std::lock_guard<std::mutex> l(lock);
    if (out || tried)
        return out;
    tried = true;
    const char* path = getenv("KESTO_TRACE");
    if (!path || !*path)
        return nullptr;
    out = fopen(path, "w");
    if (!out) {
        fprintf(stderr, "Kesto: KESTO_TRACE: cannot write %s\n", path);
        return nullptr;
    }
    // Line buffering hands each finished line to the system at once.
    setvbuf(out, nullptr, _IOLBF, 0);
    return out;
}

void TRACE_line(const char* format, ...)
{
    // TRACE_file takes and releases the same non-recursive mutex, so it must be called before the
    // lock below.
    FILE* f = TRACE_file();
    if (!f)
        return;
    std::lock_guard<std::mutex> l(lock);
    va_list args;
    va_start(args, format);
    vfprintf(f, format, args);
    va_end(args);
    fputc('\n', f);
}

uint64_t TRACE_frame()
{
    if (!GLIMRA_bound(GLIMRA_SLOT_setstate))
        return 1;
    GLIMRA_STATS s{};
    GLIMRA_TABLE.setstate(GLS_STATS, (intptr_t)&s);
    // With 3 frames presented, the one being drawn is 4.
    return s.frames + 1;
}

void TRACE_close()
{
    std::lock_guard<std::mutex> l(lock);
    if (out)
        fclose(out);
    out = nullptr;
    tried = false;
}
