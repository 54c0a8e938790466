// One machine's view of a linked game for the link screens and the custom
// team exchange: the network operations' table filled with a recorder of
// the blocks sent, a queue of the blocks the other machines send, the
// synchronisation points counted, and the lobby's answers set by the test.
#pragma once
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "netgame/comm.h"
#include "netgame/commops.h"
#include "system/ctrl.h"
#include "system/inputsvc.h"
#include "system/linksvc.h"

namespace linkfake {

using Bytes = std::vector<uint8_t>;

struct State {
    int linked = 1, host = 0, machines = 2;
    std::vector<Bytes> sent;                // blocks this machine sent
    std::vector<uint32_t> pausedAt;         // the input pause at each block sent
    std::deque<Bytes> inbox;                // blocks the others send, in order
    int syncs = 0, endsessions = 0;
    // The lobby.
    std::vector<CommGameEntry> games;
    int listings = 0, joinResult = 0, joins = 0, closes = 0, opens = 0, hosts = 0;
    int names = 0;                          // machines the name exchange reports
    int exchanges = 0;                      // name exchanges asked for
    int waiting = 0;                        // a player waits for the host's connect
    int namesFilled = 1;                    // the exchange filled the table
    std::deque<uint32_t> relays;
    std::vector<uint32_t> relaysSent;
    int joinnowRefusals = 0;                // join-now sends the session refuses first
    int joinnows = 0;                       // join-now sends asked for
    int startResult = COMM_LINK_READY, hostResult = COMM_LINK_READY;
};
inline State s;

inline Bytes bytes(const void* data, size_t n)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    return Bytes(p, p + n);
}

// A machine's verdict on the teams it took.
inline const Bytes WHOLE{1, 0, 0, 0}, DAMAGED{0, 0, 0, 0};

// The blocks of a transfer as the sender sends them: the 4-byte check,
// then chunks of 128 bytes.
inline void queuetransfer(const void* data, size_t size, uint32_t check)
{
    uint8_t c[4] = {uint8_t(check), uint8_t(check >> 8), uint8_t(check >> 16), uint8_t(check >> 24)};
    s.inbox.push_back(bytes(c, 4));
    const uint8_t* p = static_cast<const uint8_t*>(data);
    for (size_t at = 0; at < size; at += 128)
        s.inbox.push_back(bytes(p + at, std::min<size_t>(128, size - at)));
}

inline int command(int c, void* p, int v)
{
    switch (c) {
    case COMM_ISHOST: return s.host;
    case COMM_TAKERELAY:
        if (s.relays.empty())
            return 0;
        memcpy(p, &s.relays.front(), 4);
        s.relays.pop_front();
        return 1;
    case COMM_SENDRELAY: s.relaysSent.push_back((uint32_t)v); return 1;
    default: return 0;
    }
}

inline void install()
{
    s = State{};
    linkservices = LinkServices{};
    LinkServices& l = linkservices;
    l.COMM_sendblock = [](const void* d, int n) {
        s.sent.push_back(bytes(d, (size_t)n));
        s.pausedAt.push_back(CTRL_inputpause.load());
    };
    l.COMM_receiveblock = [](void* b, int size) {
        if (!s.linked || s.inbox.empty())
            return 0;
        Bytes m = s.inbox.front();
        s.inbox.pop_front();
        if ((int)m.size() > size)
            return 0;
        memcpy(b, m.data(), m.size());
        return (int)m.size();
    };
    l.COMM_syncpoint = [] { return ++s.syncs, 1; };
    l.COMM_sendjoinnow = [] {
        s.joinnows++;
        if (s.joinnowRefusals > 0)
            return s.joinnowRefusals--, 0;
        s.relaysSent.push_back(0x4A4E6F77);
        return 1;
    };
    l.COMM_endsession = [] { s.linked = 0, s.endsessions++; };
    l.COMM_startlink = [](int) { return s.startResult; };
    l.COMMNETW_hostgame = [] { return s.hostResult; };
    l.COMMNETW_opengame = [] { return ++s.opens, 1; };
    l.COMM_listgames = [](CommGameEntry* t) {
        s.listings++;
        for (size_t i = 0; i < s.games.size() && i < 4; i++)
            t[i] = s.games[i];
        return (int)s.games.size();
    };
    l.COMM_joinlobbygame = [](int) { return s.joins++, s.joinResult; };
    l.COMM_hostlobbygame = [] { return ++s.hosts, 1; };
    l.COMM_closegame = [] { return ++s.closes, 1; };
    l.COMM_playerwaiting = [] { return s.waiting; };
    l.COMM_exchangenames = [](CommNameEntry* t, int* count) {
        s.exchanges++;
        if (!s.namesFilled)
            return 0;
        for (int i = 0; i < s.names && i < 4; i++)
            snprintf(t[i].name, sizeof t[i].name, "MACHINE%d", i);
        *count = s.names;
        return 1;
    };
    inputservices.COMM_isnetgame = [] { return s.linked; };
    inputservices.COMM_machinecount = [] { return s.machines; };
    inputservices.COMM_command = command;
}

inline void uninstall()
{
    linkservices = LinkServices{};
    inputservices.COMM_isnetgame = nullptr;
    inputservices.COMM_machinecount = nullptr;
    inputservices.COMM_command = nullptr;
    CTRL_inputpause = 0;
}

} // namespace linkfake
