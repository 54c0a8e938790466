// Bytes from a modem into the telephony stand-in's response reader: it
// never holds more than its 40 characters, and every answer is "more", "no
// response" or a code the stand-in acts on.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/telephony.h"

namespace {

bool known(int code)
{
    switch (code) {
    case plat::TEL_RESP_MORE:
    case plat::TEL_RESP_NONE:
    case plat::TEL_RESP_OK:
    case plat::TEL_RESP_CONNECT:
    case plat::TEL_RESP_RING:
    case plat::TEL_RESP_NOCARRIER:
    case plat::TEL_RESP_ERROR:
    case plat::TEL_RESP_NODIALTONE:
    case plat::TEL_RESP_BUSY:
    case plat::TEL_RESP_NOANSWER: return true;
    default: return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    plat::TelResponseReader r{};
    for (size_t i = 0; i < size; ++i) {
        const int code = plat::tel_readresponse(&r, data[i]);
        if (r.length < 0 || r.length > (int)sizeof r.text - 1 || !known(code))
            std::abort();
        // A line ending starts the next response afresh.
        if ((data[i] == '\r' || data[i] == '\n') && (r.length != 0 || r.overflow))
            std::abort();
    }
    return 0;
}
