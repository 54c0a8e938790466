// Any data block into a guest's options exchange, sent by a real host
// session over the cable or the network and put together by the guest's
// receive routine.  The guest takes a record only when it is exactly 172
// bytes with every word in range, and then its settings are in range; any
// other block ends linked play with bits 13-21 cleared.
//
// The input: a mode byte, then the block.  Mode bit 0: the network, else
// the cable; bit 1: the block is laid over a sound record (each byte
// exclusive-ored in), so most runs reach the words' own checks.
#include <cstring>
#include <vector>

#include "fuzzsession.h"
#include "netgame/commstart.h"
#include "system/gameoptions.h"

namespace {

using namespace fuzzsession;

MatchSettings g_guest;
OptionBytes g_bytes;
const CommStartTarget g_target{
    &g_guest,
    [](OptionBytes* out) { *out = g_bytes; },
    [](const OptionBytes& in) { g_bytes = in; },
    nullptr,
    nullptr,
    nullptr,
};

// A sound record: the host's first-run settings, packed.
std::vector<uint8_t> soundrecord()
{
    MatchSettings m{};
    m.halflength = 5;
    m.gamespeed = 1;
    m.refstrictness = 50;
    GameOptions o{};
    COMM_filloptions(&o, &m, OptionBytes{});
    std::vector<uint8_t> wire(sizeof o);
    COMM_packoptions(o, wire.data());
    return wire;
}

bool inrange(const MatchSettings& m)
{
    return m.weather <= 4 && m.gamespeed >= 0 && m.gamespeed <= 3 && m.difficulty >= 0 && m.difficulty <= 2 &&
           m.halflength >= 0 && m.halflength <= 15 && m.refstrictness >= 0 && m.refstrictness <= 100 &&
           m.pitchsize >= 0 && m.pitchsize <= 5 && m.dayornight >= 0 && m.dayornight <= 2 &&
           m.matchtype >= 0 && m.matchtype <= 6;
}

// The guest's waits give up once nothing more comes.
int nothingmore(CommSession*)
{
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1024)
        return 0;
    static const std::vector<uint8_t> sound = soundrecord();
    CommSession** s = sessions<2>();
    const int linktype = data[0] & 1 ? COMM_LINK_NETWORK : COMM_LINK_SERIAL;
    std::vector<uint8_t> block(data + 1, data + size);
    if (data[0] & 2)
        for (size_t i = 0; i < block.size() && i < sound.size(); i++)
            block[i] ^= sound[i];

    // The host sends; the stand-in layer keeps its packets.
    std::vector<std::vector<uint8_t>> packets;
    g_refuse = 0;
    link(s[0], linktype, 0, 0x2, 1);
    g_capture = &packets;
    COMM_command(COMM_SENDDATA, block.data(), (int)block.size());
    g_capture = nullptr;
    unlink(s[0]);

    // The guest receives them and takes the record.
    link(s[1], linktype, 1, 0x1, 1);
    s[1]->abortcheck = nothingmore;
    MACHINE* host = machine(s[1], 0);
    for (const auto& p : packets)
        commreceive(&host->conn, p.data(), (int32_t)p.size());
    g_guest = MatchSettings{};
    g_guest.optionbits = 0xFFFFFFFFu;
    g_bytes = OptionBytes{};
    COMM_settarget(&g_target);
    const int took = COMM_exchangeoptions();
    COMM_settarget(nullptr);
    const bool whole = block.size() == sizeof(GameOptions);
    if (took ? !whole || !inrange(g_guest) || !COMM_isnetgame() : COMM_isnetgame())
        __builtin_trap();
    if (g_guest.optionbits & 0x3FE000u)
        __builtin_trap();
    unlink(s[1]);
    return 0;
}
