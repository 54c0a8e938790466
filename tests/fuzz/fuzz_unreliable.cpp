// Bytes from a peer into an open unreliable connection, as a stream or as
// datagrams (the mode byte chooses), with raw junk, framed data packets,
// keep-alives and closes in any order.  The payloads delivered are whole
// (at most 250 bytes) and in line order: each is the payload of a valid
// data packet found on the line after the one before it.
#include "cmn/pktunrel.h"
#include "fuzzlink.h"

#include <cstring>

namespace {

using fuzzlink::Bytes;

// Data: the payload; control: a keep-alive, or a close when the first byte is odd.
Bytes frame(bool data, const uint8_t* p, size_t n)
{
    uint8_t length = data ? (uint8_t)std::min(n, (size_t)250) : (n && (p[0] & 1)) ? 0xFF : 0;
    if (data && !length)
        return {};
    Bytes f = {0xFE, length, 0, 0};
    if (data)
        f.insert(f.end(), p, p + length);
    return testlink_seal(f, 2);
}

// The end of the first valid packet carrying 'payload' at or after 'from'; 0 when none.
size_t find(const Bytes& fed, size_t from, const std::string& payload)
{
    size_t n = payload.size();
    for (size_t i = from; i + 4 + n <= fed.size(); i++) {
        const uint8_t* p = fed.data() + i;
        if (p[0] == 0xFE && p[1] == n && !memcmp(p + 4, payload.data(), n) &&
            testlink_seal(Bytes(p, p + 4 + n), 2) == Bytes(p, p + 4 + n))
            return i + 4 + n;
    }
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzlink::Run run;
    fuzzlink::Bytes hello = frame(false, (const uint8_t*)"", 0);
    int32_t payload = fuzzlink::play(run, data, size, &unreliablepacketlayer, hello, frame);
    size_t at = 0;
    for (const std::string& p : run.got) {
        if (p.empty() || p.size() > (size_t)payload)
            __builtin_trap();
        size_t end = find(run.fed, at, p);
        if (!end)
            __builtin_trap();
        at = end;
    }
    return 0;
}
