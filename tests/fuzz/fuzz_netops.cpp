// The front end's network operations on outside data: data blocks of any
// length and content sent by a network host and taken by its guest's name
// exchange, name records handed over directly, and lobby answers (any game
// settings, player count and server address) merged into the game list and
// copied into the front end's table.  Nothing is read or written out of
// bounds (the sanitizers watch); every name that reaches a table is
// terminated within its field; forged games and records are counted.
//
// The input: records (op, n, n bytes).
#include <cstring>
#include <vector>

#include "cmn/memcopy.h"
#include "fuzzsession.h"
#include "netgame/commnetw.h"
#include "netgame/commops.h"

namespace {

using namespace fuzzsession;

CommGame g_pool[COMM_GAMELIST];

CommNet* freshlist(CommSession* s)
{
    CommNet* n = commnetof(s);
    for (QUEUE* q : {&n->newgames, &n->currentgames, &n->freegames})
        while (qpop(q)) {
        }
    n->games = g_pool;
    for (CommGame& g : g_pool)
        qbottom(&n->freegames, &g);
    return n;
}

void checknames(const CommNameEntry* table, int count)
{
    if (count < 0 || count > 4)
        __builtin_trap();
    for (int i = 0; i < count; i++)
        if (strnlen(table[i].name, sizeof table[i].name) >= sizeof table[i].name ||
            strnlen(table[i].id, sizeof table[i].id) >= sizeof table[i].id || table[i].index != i)
            __builtin_trap();
}

// The host sends the block; the guest's connection to the host delivers
// every packet; the guest's name exchange takes it.
void sendnames(CommSession* host, CommSession* guest, const uint8_t* p, size_t n)
{
    const int32_t length = n >= 2 ? (int32_t)((p[0] | p[1] << 8) % 600) + 1 : 1;
    std::vector<uint8_t> block((size_t)length, 0);
    for (int32_t i = 0; i < length && n > 2; i++)
        block[(size_t)i] = p[2 + (size_t)i % (n - 2)];
    if (length >= 8 && n > 2 && (p[2] & 1))
        putle(block.data(), COMM_NAMEMARK, 4);       // often a mark, to go further
    std::vector<std::vector<uint8_t>> sent;
    g_capture = &sent;
    COMM_use(host);
    COMM_command(COMM_SENDDATA, block.data(), length);
    g_capture = nullptr;
    MACHINE* m = machine(guest, 0);
    for (const auto& packet : sent)
        commreceive(&m->conn, packet.data(), (int32_t)packet.size());
    COMM_use(guest);
    CommNameEntry table[4];
    int count = 0;
    const uint32_t forged = commnetof(guest)->counts.forgednames;
    const int taken = COMM_exchangenames(table, &count);
    if (taken)
        checknames(table, count);
    else if (length == (int32_t)sizeof(CommNameRecord) && getle(block.data(), 4) != COMM_NAMEMARK &&
             commnetof(guest)->counts.forgednames != forged + 1)
        __builtin_trap();
}

void takedirect(CommSession* guest, const uint8_t* p, size_t n)
{
    COMM_use(guest);
    CommNameEntry table[4];
    int count = 0;
    if (COMM_takenames(p, (int32_t)n, table, &count))
        checknames(table, count);
}

void report(CommNet* net, const uint8_t* p, size_t n)
{
    uint8_t raw[sizeof(LobbyGameInfo) + 4 + sizeof(NETADDR)] = {};
    memcpy(raw, p, std::min(n, sizeof raw));
    LobbyGameInfo game;
    NETADDR server;
    memcpy(&game, raw, sizeof game);
    const int32_t players = (int32_t)getle(raw + sizeof game, 4);
    memcpy(&server, raw + sizeof game + 4, sizeof server);
    static const uint8_t zero[6] = {};
    const bool forged = memcmp(server.node, zero, sizeof zero) == 0;
    const uint32_t before = net->counts.forgedgames;
    COMMNETW_reportgame(net, &game, players, &server);
    if (forged && net->counts.forgedgames != before + 1)
        __builtin_trap();
}

void table(CommSession* guest, CommNet* net)
{
    COMMNETW_mergegames(net);
    COMM_use(guest);
    CommGameEntry t[COMM_LISTED];
    memset(t, 0x55, sizeof t);
    const int games = COMM_gametable(t);
    if (games < 0 || games > COMM_GAMELIST || qlength(&net->freegames) + games != COMM_GAMELIST)
        __builtin_trap();
    for (int i = 0; i < std::min(games, COMM_LISTED); i++)
        if (strnlen(t[i].name, sizeof t[i].name) >= sizeof t[i].name || t[i].index != i)
            __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    CommSession** s = sessions<2>();
    CommSession *host = s[0], *guest = s[1];
    g_refuse = 0;
    link(host, COMM_LINK_NETWORK, 0, 0x2, 0);
    link(guest, COMM_LINK_NETWORK, 1, 0x1, 0);
    CommNet* net = freshlist(guest);
    for (size_t at = 0; at + 2 <= size;) {
        const uint8_t op = data[at];
        const size_t n = std::min((size_t)data[at + 1], size - at - 2);
        const uint8_t* p = data + at + 2;
        at += 2 + n;
        switch (op & 3) {
        case 0: sendnames(host, guest, p, n); break;
        case 1: takedirect(guest, p, n); break;
        case 2: report(net, p, n); break;
        default: table(guest, net); break;
        }
    }
    table(guest, net);
    COMM_use(host);
    unlink(host);
    COMM_use(guest);
    unlink(guest);
    return 0;
}
