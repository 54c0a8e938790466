// A stream image of any bytes queued on a sound stream (twice, for the
// requests that follow each other) and played: service passes and mixer
// pulls until the stream has drained or a step limit.  Images the library
// would stop the program on are skipped by its checks first.
#include "mix/sndchan.h"
#include "mix/sndcheck.h"
#include "mix/sndstrm.h"
#include "mix/sndsys.h"
#include "mix/sndtestdrv.h"
#include "win/abort.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr int32_t RING = 65536;
constexpr int PACKETS = 12;
// Three seconds: the kept tunes drain in under two, and most images that
// do not drain never will (every tick past this is the same again).
constexpr int TICKS = 300;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 1 << 20)
        return 0;
    static bool started = [] {
        sndtestdrv::install();
        logoutput = 0;
        return SNDinit(-1) == 0;
    }();
    if (!started)
        return 0;
    static std::vector<uint64_t> memory(size_t(SNDSTRM_calcmem(2, PACKETS) + RING) / 8 + 1);
    int32_t bytes = SNDSTRM_calcmem(2, PACKETS) + RING;
    int s = SNDSTRM_create(nullptr, 2, PACKETS, memory.data(), bytes);
    if (s < 0)
        __builtin_trap();
    SNDCHECK c;
    int32_t ring = int32_t(STREAM_buffersize(SNDSTRM_get(s)->chunks));
    // The stream reads the image in place: a copy of exactly its size.
    std::vector<uint8_t> image(data, data + size), again(data, data + size);
    if (SNDCHECK_stream(image.data(), int32_t(size), ring, SNDCHAN_count(), &c) == SNDCHECK_FATAL) {
        SNDSTRM_destroy(s);
        return 0;
    }
    int32_t r1 = SNDSTRM_queuemem(s, size & 2 ? 200 : 0, image.data(), 0, uint32_t(size));
    int32_t r2 = size & 1 ? SNDSTRM_queuemem(s, 0, again.data(), 0, uint32_t(size)) : -1;
    if (r1 < 0)
        __builtin_trap();
    for (int t = 0; t < TICKS; ++t) {
        SNDSTRMI_service();
        sndtestdrv::run(1);
        int32_t status[3], st[4];
        SNDSTRM_status(s, status);
        if (SNDSTRM_get(s)->queued && SNDSTRM_get(s)->requests[0].submitted <= SNDSTRM_MAXBUFFERED)
            SNDSTRM_requeststatus(status[1], st);
        if (t == 100 && (size & 4))
            SNDSTRM_autovol(s, 300, 20);
        if (status[0] == 0)
            break;
    }
    (void)r2;
    SNDSTRM_destroy(s);
    sndtestdrv::run(1);
    return 0;
}
