// Two machines of a linked game as two processes, each with its own
// database and front end: the test's own and a forked child, joined by a
// socket pair that carries the data blocks and the synchronisation points
// in the order they are made.  A block can be damaged on its way out.  A
// machine waiting for a block or a synchronisation point that never comes
// (the other machine left, or made the other one) gives up after a bound
// and counts it, so a hang shows as a failure, not a stuck test.
#pragma once
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "netgame/comm.h"
#include "system/inputsvc.h"
#include "system/linksvc.h"

namespace linkpair {

constexpr int WAITMS = 20000;       // the most a machine waits for the other
constexpr int MAXBLOCK = 4096;

struct Machine {
    int fd = -1;
    int host = 0, linked = 1;
    int damageAt = -1;          // the index of the sent block damaged on the way
    int sent = 0, syncs = 0, endsessions = 0;
    int stranded = 0;           // waits for what never came
    int outofstep = 0;          // a block where a synchronisation point was due, or the reverse
};
inline Machine m;

enum : uint8_t { BLOCK = 'B', SYNC = 'S' };

inline void put(uint8_t kind, const void* data, int n)
{
    std::vector<uint8_t> packet(1 + (size_t)n);
    packet[0] = kind;
    if (n)
        memcpy(packet.data() + 1, data, (size_t)n);
    if (kind == BLOCK && m.sent++ == m.damageAt)
        packet[1 + (size_t)n / 2] ^= 0x40;
    if (send(m.fd, packet.data(), packet.size(), MSG_NOSIGNAL) != (ssize_t)packet.size())
        m.linked = 0;
}

// The next message of the wanted kind into buffer; its length, or -1.
inline int take(uint8_t kind, void* buffer, int capacity)
{
    pollfd p{m.fd, POLLIN, 0};
    uint8_t packet[1 + MAXBLOCK];
    ssize_t n = 0;
    if (poll(&p, 1, WAITMS) != 1 || (n = recv(m.fd, packet, sizeof packet, 0)) <= 0) {
        m.stranded++;
        m.linked = 0;
        return -1;
    }
    if (packet[0] != kind || n - 1 > capacity) {
        m.outofstep++;
        return -1;
    }
    memcpy(buffer, packet + 1, (size_t)n - 1);
    return (int)n - 1;
}

inline void install(int fd, int host)
{
    m = Machine{};
    m.fd = fd;
    m.host = host;
    linkservices = LinkServices{};
    LinkServices& l = linkservices;
    l.COMM_sendblock = [](const void* d, int n) {
        if (m.linked && n > 0 && n <= MAXBLOCK)
            put(BLOCK, d, n);
    };
    l.COMM_receiveblock = [](void* b, int size) {
        return m.linked ? std::max(take(BLOCK, b, size), 0) : 0;
    };
    l.COMM_syncpoint = [] {
        if (!m.linked)
            return 0;
        m.syncs++;
        put(SYNC, nullptr, 0);
        uint8_t none[1];
        return take(SYNC, none, 0) == 0 ? 1 : 0;
    };
    l.COMM_endsession = [] {
        m.endsessions++;
        m.linked = 0;
        close(m.fd);
    };
    inputservices.COMM_isnetgame = [] { return m.linked; };
    inputservices.COMM_machinecount = [] { return m.linked ? 2 : 1; };
    inputservices.COMM_command = [](int c, void*, int) { return c == COMM_ISHOST ? m.host : 0; };
}

inline void uninstall()
{
    linkservices = LinkServices{};
    inputservices.COMM_isnetgame = nullptr;
    inputservices.COMM_machinecount = nullptr;
    inputservices.COMM_command = nullptr;
    if (m.linked)
        close(m.fd);
    m = Machine{};
}

// Runs 'guest' in a forked child (the guest machine) and 'host' here, each
// with its end of the link; the child's outcome comes back as a record of
// plain bytes.  False when the child gave none in time (it is killed).
template <class Outcome, class Host, class Guest>
bool playpair(Host host, Guest guest, Outcome* own, Outcome* other)
{
    int link[2], result[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, link) != 0 || pipe(result) != 0)
        return false;
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        close(link[0]);
        close(result[0]);
        install(link[1], 0);
        Outcome o = guest();
        const ssize_t w = write(result[1], &o, sizeof o);
        _exit(w == (ssize_t)sizeof o ? 0 : 1);
    }
    close(link[1]);
    close(result[1]);
    install(link[0], 1);
    *own = host();
    // What the host left unsaid is never coming: the child hears so at once.
    if (m.linked)
        close(m.fd), m.linked = 0;
    pollfd p{result[0], POLLIN, 0};
    const bool answered = poll(&p, 1, 2 * WAITMS) == 1 && read(result[0], other, sizeof *other) == (ssize_t)sizeof *other;
    close(result[0]);
    if (!answered)
        kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    return answered;
}

} // namespace linkpair
