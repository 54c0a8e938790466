// The span loops built for AVX-512 (sixteen pixels a block), used only
// where the processor has its foundation, byte-and-word and vector-length
// parts.
#include "drivers/glimra_soft/gsspan.h"

#if defined(__AVX512F__) && defined(__AVX512BW__) && defined(__AVX512VL__)
#define GS_SPANS_NAME gs_spans_avx512
#define GS_LANES 16
#include "drivers/glimra_soft/gsspan.inc"
#else
GsSpanFn* gs_spans_avx512(int, int, int, int)
{
    return nullptr;
}
#endif
