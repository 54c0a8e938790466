// The span loops built for the baseline processor (SSE2 on x86-64).
#define GS_SPANS_NAME gs_spans_base
#include "drivers/glimra_soft/gsspan.inc"
