// Bytes from a peer into an open reliable connection, as a stream or as
// datagrams (the mode byte chooses), with raw junk, framed data packets and
// control packets (acknowledgements, negative acknowledgements, closes) in
// any order.  Every payload delivered is whole (at most 250 bytes) and in
// order: the k-th is the payload of a valid data packet on the line whose
// sequence byte is k's low 7 bits.
#include "cmn/pktrel.h"
#include "fuzzlink.h"

#include <cstring>

namespace {

using fuzzlink::Bytes;

// Data: sequence, acknowledgement, payload; control: code, acknowledgement.
Bytes frame(bool data, const uint8_t* p, size_t n)
{
    uint8_t a = n > 0 ? p[0] : 0, b = n > 1 ? p[1] : 0;
    size_t length = data && n > 2 ? n - 2 : 0;
    Bytes f = {0xFE, (uint8_t)length, data ? (uint8_t)(a & 0x7F) : a, b, 0, 0};
    if (data && !length)
        return {};
    f.insert(f.end(), p + 2, p + 2 + length);
    return testlink_seal(f, 4);
}

bool online(const Bytes& fed, uint32_t k, const std::string& payload)
{
    size_t n = payload.size();
    for (size_t i = 0; i + 6 + n <= fed.size(); i++) {
        const uint8_t* p = fed.data() + i;
        if (p[0] == 0xFE && p[1] == n && p[2] == (k & 0x7F) && !memcmp(p + 6, payload.data(), n) &&
            testlink_seal(Bytes(p, p + 6 + n), 4) == Bytes(p, p + 6 + n))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzlink::Run run;
    fuzzlink::Bytes hello = frame(false, (const uint8_t*)"\xFB", 2);
    int32_t payload = fuzzlink::play(run, data, size, &reliablepacketlayer, hello, frame);
    for (size_t k = 0; k < run.got.size(); k++) {
        const std::string& p = run.got[k];
        if (p.empty() || p.size() > (size_t)payload || !online(run.fed, (uint32_t)k + 1, p))
            __builtin_trap();
    }
    return 0;
}
