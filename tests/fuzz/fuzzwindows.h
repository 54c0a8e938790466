// Shared set-up of the drawing fuzz targets: memory, the row space and
// small windows of the given depths, with every stop cancelled so the
// paths behind each report run too.
#pragma once
#include <cstddef>
#include <cstdlib>

#include "cmn/createw.h"
#include "cmn/memstd.h"
#include "cmn/row.h"
#include "win/abort.h"

template <size_t N>
void fuzzwindows(WIND* (&windows)[N], const int (&depths)[N])
{
    static bool done = false;
    if (done)
        return;
    done = true;
    aborthook = [](const char*) { return 0; };
    abortonerror = 0;
    const size_t size = 16 << 20;
    initmemadr(aligned_alloc(64, size), size);
    initrow();
    for (size_t i = 0; i < N; ++i)
        windows[i] = createwindow(24, 16, depths[i], 0);
}
