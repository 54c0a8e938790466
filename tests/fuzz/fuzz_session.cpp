// Packets from the peers into a linked session: of either size, joined or
// cut short, any kind, position, sender and length, between ticks of the
// tick client, the game's own sends, lost machines and takes with small
// buffers.  Nothing is read or written out of bounds (the sanitizers
// watch), a take gives at most what the caller's buffer holds, and the
// close leaves the session whole (the driver checks).
//
// The input: a mode byte, then records (op, n, n bytes).  Mode bits 0-1:
// network host, network guest, serial host, serial guest; bit 2 lockstep;
// bit 3 every third send refused; bits 4-5 the network host's other
// machines or the network guest's number.
#include <cstring>
#include <vector>

#include "fuzzsession.h"

namespace {

using namespace fuzzsession;

void linkas(CommSession* s, uint8_t mode)
{
    const int lockstep = (mode >> 2) & 1, pick = (mode >> 4) & 3;
    switch (mode & 3) {
    case 0: link(s, COMM_LINK_NETWORK, 0, pick == 0 ? 0x2 : pick == 1 ? 0x6 : 0xE, lockstep); break;
    case 1: link(s, COMM_LINK_NETWORK, 1 + pick % 3, 0x1, lockstep); break;
    case 2: link(s, COMM_LINK_SERIAL, 0, 0x2, lockstep); break;
    default: link(s, COMM_LINK_SERIAL, 1, 0x1, lockstep); break;
    }
}

// The connected machine the record names (the first when it is not one).
MACHINE* from(CommSession* s, int n)
{
    if (MACHINE* m = machine(s, n))
        return m;
    CommLock l(s);
    return reinterpret_cast<MACHINE*>(s->connected.head);
}

// A take into a heap buffer of exactly 'capacity' bytes.
int take(int command, int capacity)
{
    std::vector<uint8_t> buffer((size_t)capacity);
    const int n = COMM_command(command, buffer.data(), capacity);
    if (n < 0 || n > capacity)
        __builtin_trap();
    return n;
}

void command(int which, const uint8_t* p, size_t n)
{
    const int capacity = n ? p[0] % 200 + 1 : 1;
    switch (which) {
    case 0:
        if (int kind = take(COMM_TAKEINPUT, COMM_COMBINEDSIZE); kind != 0 && kind != KIND_COMBINED)
            __builtin_trap();
        break;
    case 1: take(COMM_TAKERELAY, 4); break;
    case 2: take(COMM_TAKEMESSAGE, capacity); break;
    default: take(COMM_TAKEDATA, capacity); break;
    }
}

// The game's own traffic: input, a relay value, a message, a frame stamp.
void own(int which, const uint8_t* p, size_t n)
{
    uint8_t record[COMM_INPUTRECORD] = {};
    memcpy(record, p, std::min(n, sizeof record));
    switch (which) {
    case 0: COMM_command(COMM_SENDINPUT, record, 0); break;
    case 1: COMM_command(COMM_SENDRELAY, nullptr, (int)(n ? p[0] : 0)); break;
    case 2: COMM_command(COMM_SENDMESSAGE, const_cast<uint8_t*>(p), (int)n); break;
    default: COMM_command(COMM_FRAMESTAMP, nullptr, n ? p[0] : 0); break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    CommSession* s = sessions<1>()[0];
    const uint8_t mode = data[0];
    g_refuse = (mode >> 3) & 1;
    g_sends = 0;
    linkas(s, mode);
    for (size_t at = 1; at + 2 <= size;) {
        const uint8_t op = data[at];
        const size_t n = std::min((size_t)data[at + 1], size - at - 2);
        const uint8_t* p = data + at + 2;
        at += 2 + n;
        const int arg = (op >> 3) & 3;
        uint8_t packet[2 * COMM_NETPACKET] = {};
        switch (op & 7) {
        case 0:     // raw bytes, as the connection delivered them
            if (MACHINE* m = from(s, arg))
                commreceive(&m->conn, p, (int32_t)n);
            break;
        case 1:     // one packet or two joined, the rest zero
        case 2:
            if (MACHINE* m = from(s, arg)) {
                memcpy(packet, p, std::min(n, sizeof packet));
                commreceive(&m->conn, packet, (op & 7) == 1 ? s->packetsize.load() : 2 * COMM_NETPACKET);
            }
            break;
        case 3:
            for (int t = n ? p[0] & 7 : 0; t >= 0; t--)
                COMM_tick(s);
            break;
        case 4: command(arg, p, n); break;
        case 5: own(arg, p, n); break;
        case 6:     // the connection's time-out or its loss
            if (MACHINE* m = machine(s, arg))
                arg & 1 ? commlosthook(&m->conn) : commtimeouthook(&m->conn);
            break;
        default: COMM_tick(s); break;
        }
    }
    for (int i = 0; i < 4; i++)
        COMM_tick(s);
    while (take(COMM_TAKEINPUT, COMM_COMBINEDSIZE) || take(COMM_TAKERELAY, 4) ||
           take(COMM_TAKEMESSAGE, COMM_BLOCKMAX) || take(COMM_TAKEDATA, COMM_BLOCKMAX)) {
    }
    unlink(s);
    return 0;
}
