// A chunked stream fed from a memory request with arbitrary chunk data:
// every chunk handed out lies inside the ring with its whole size, and
// the stream never loops or stalls for ever (bad chunks end the request).
#include "cmn/stream.h"
#include "win/abort.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

int keepgoing(const char*)
{
    return 0;   // report and carry on: the stream must stay sound
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 1 << 20)   // size 0 would ask for a walk to an end chunk
        return 0;
    aborthook = keepgoing;
    // First byte: the filter set-up and whether chunks are held.
    uint8_t mode = data[0];
    ++data, --size;
    int32_t bytes = STREAM_calcmem(2, 3, 2) + (int32_t)STREAM_MINRING + (mode & 7) * 4096;
    std::vector<uint64_t> memory((size_t)bytes / 8 + 1);
    STREAMHANDLE h = STREAM_create(2, 3, 2, memory.data(), bytes);
    if (!h)
        __builtin_trap();
    STREAM_setfilter(h, 1, 0xFF, 'S', 2);
    STREAM_setfilter(h, 2, 0xFF, 'X', (mode & 8) ? STREAM_DROPTAP : 1);
    STREAMHANDLE taps[2] = {h, STREAM_taphandle(h, 2)};
    std::vector<uint8_t> input(data, data + size);
    uint32_t end = (mode & 16) ? 0x6B44414D : 0;   // "MADk"
    STREAM_queuemem(h, input.data(), (uint32_t)input.size(), end);
    const auto* lo = reinterpret_cast<const uint8_t*>(memory.data());
    const uint8_t* hi = lo + bytes;
    for (int round = 0; round < 1 << 16 && !(STREAM_isendofstream(taps[0]) && STREAM_isendofstream(taps[1]));
         round++) {
        bool any = false;
        for (STREAMHANDLE t : taps)
            while (void* c = STREAM_get(t)) {
                any = true;
                auto* p = static_cast<uint8_t*>(c);
                uint32_t n;
                memcpy(&n, p + 4, 4);
                if (p < lo || n < 8 || p + n > hi)
                    __builtin_trap();
                volatile uint8_t last = p[n - 1];
                (void)last;
                STREAM_release(t, c);
            }
        if (!any && STREAM_state(h) == 2)
            __builtin_trap();   // stalled with nothing held
    }
    if (!(STREAM_isendofstream(taps[0]) && STREAM_isendofstream(taps[1])))
        __builtin_trap();
    STREAM_destroy(h);
    aborthook = nullptr;
    abortreset();
    return 0;
}
