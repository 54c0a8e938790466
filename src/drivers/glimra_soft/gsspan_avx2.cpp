// The span loops built for AVX2, used only where the processor has it.
#include "drivers/glimra_soft/gsspan.h"

#if defined(__AVX2__)
#define GS_SPANS_NAME gs_spans_avx2
#include "drivers/glimra_soft/gsspan.inc"
#else
GsSpanFn* gs_spans_avx2(int, int, int, int)
{
    return nullptr;
}
#endif
