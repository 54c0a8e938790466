// HTTP fetch: the address and request line from the first line of the
// input, then the rest delivered as a reply in chunks whose sizes the
// input chooses; and the signature file parsed from the same bytes.
#include "launcher/http.h"
#include "launcher/trust.h"

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string all((const char*)data, size);
    size_t nl = all.find('\n');
    std::string name = all.substr(0, nl);
    HttpAddress a;
    std::string request;
    if (http_parse_url(name, a) && http_request(a.path, request)) {
        // The request is one line: no line end but the last.
        if (request.size() >= kHttpRequestBuffer || request.find_first_of("\r\n") != request.size() - 1)
            __builtin_trap();
    }
    std::string body = nl == std::string::npos ? "" : all.substr(nl + 1);
    size_t pos = 0;
    auto recv = [&](uint8_t* buf, size_t cap) -> long {
        if (pos >= body.size())
            return 0;
        size_t n = std::min<size_t>({(size_t)(uint8_t)body[pos] + 1, cap, body.size() - pos});
        memcpy(buf, body.data() + pos, n);
        pos += n;
        return (long)n;
    };
    std::vector<uint8_t> out;
    if (http_collect(recv, out, 1024) != (out.size() == body.size() && body.size() <= 1024))
        __builtin_trap();
    TrustSignature sig;
    trust_parse_signature(std::vector<uint8_t>(data, data + size), sig);
    return 0;
}
