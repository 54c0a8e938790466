// SAP packets of any content and length into the advertiser's query
// handler and discovery's response scan, and datagrams of any length
// into a socket's receive path.  Every send the answers make is dropped
// by the fault switch (drop=100), so nothing leaves the process; the
// process binds its own 127.x address.
#include "cmn/memstd.h"
#include "loopback.h"
#include "platform/udp.h"
#include "win/ipx.h"
#include "win/threads.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static NETSOCKET* s;
    if (!s) {
        initmem(16 << 20);
        initthreads();
        std::string addr = loopbackmachine(250);
        setenv("KESTO_IPX_ADDR", addr.c_str(), 1);
        setenv("KESTO_IPX_BROADCAST", addr.c_str(), 1);
        setenv("KESTO_NETFAULTS", "drop=100", 1);
        plat::udp_reloadfaults();
        s = ipxopensocket(0, nullptr, nullptr);
        if (!s || !ipxadvertisestart(s, "VZGAME.fuzz") || !ipxdiscoverystart(s, "VZGAME.fuzz"))
            __builtin_trap();
    }
    if (size < 1 || size > 2048)
        return 0;
    NETADDR from;
    const uint8_t ip[4] = {127, 9, 9, 9};
    ipxaddrfromip(&from, ip, data[0] & 1 ? IPX_SAPSOCKET : 4000);
    const uint8_t* p = data + 1;
    int32_t n = (int32_t)size - 1;
    switch (data[0] >> 1 & 3) {
    case 0:
        ipxsapquery(p, n, &from);
        break;
    case 1: {
        int sent = ipxsapresponse(s, p, n);
        if (sent < 0 || sent > (n > 2 ? (n - 2) / 64 : 0))
            __builtin_trap();
        break;
    }
    default: {
        ipxdeliver(s, p, n, &from);
        uint32_t tag = 1;
        uint8_t buf[IPX_MAXDATA];
        int32_t got;
        while ((got = WINIPXRecv(s, nullptr, &tag, buf, sizeof buf, nullptr)) >= 0 && tag)
            if (got > IPX_MAXDATA)
                __builtin_trap();
        break;
    }
    }
    return 0;
}
