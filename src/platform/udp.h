// UDP datagram sockets over IPv4: the stand-in for IPX datagrams.  Each
// process binds its own address (KESTO_IPX_ADDR, default 127.0.0.1; all of
// 127/8 is local, so processes on one machine take one 127.x address each)
// and "broadcasts" to every address of KESTO_IPX_BROADCAST (a comma list,
// "a.b.c.d-e" ranges of the last byte, or one subnet broadcast address;
// default 127.0.0.1-8).
//
// KESTO_NETFAULTS="drop=10,dup=5,reorder=5,delay=0-50,seed=1" applies
// seeded loss, duplication, reordering and delay (ms) to every datagram the
// process sends; off unless set.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat {

struct UdpSocket;

// An IPv4 address as its four bytes in network order.
struct Ip4 {
    uint8_t b[4];
};

// The process's own address (KESTO_IPX_ADDR, read on every call); false
// with the default when the variable does not parse.
bool udp_localaddr(Ip4* out);
// The broadcast list (KESTO_IPX_BROADCAST, read on every call).
std::vector<Ip4> udp_broadcastlist();

// Binds addr:port (port 0: any); broadcast sending allowed.  Null on
// failure, with the reason in 'error' (when given).
UdpSocket* udp_open(Ip4 addr, uint16_t port, char* error = nullptr, size_t errorsize = 0);
uint16_t udp_port(UdpSocket* s);
Ip4 udp_addr(UdpSocket* s);

// Sends one datagram (through the fault switch); true when it went out
// (a dropped one counts as sent).
bool udp_sendto(UdpSocket* s, Ip4 to, uint16_t port, const void* data, size_t size);
// To every broadcast address at 'port'; true when every send went out.
bool udp_broadcast(UdpSocket* s, uint16_t port, const void* data, size_t size);

enum : long { UDP_TIMEOUT = -2, UDP_ERROR = -1, UDP_CLOSED = -3, UDP_TOOLONG = -4 };
// Waits up to timeout_ms (-1: for ever) for one datagram.  The bytes, or
// UDP_TIMEOUT, UDP_ERROR, UDP_CLOSED after udp_shutdown, UDP_TOOLONG for a
// datagram longer than 'size' (dropped whole).
long udp_recvfrom(UdpSocket* s, void* buf, size_t size, Ip4* from, uint16_t* port, int timeout_ms);
// Bytes of the next waiting datagram (0 when none, -1 on error).
long udp_pending(UdpSocket* s);
// Wakes a receiver for good (it gets UDP_CLOSED).
void udp_shutdown(UdpSocket* s);
void udp_close(UdpSocket* s);

// The fault switch's counters since start (tests).
struct UdpFaultCounts {
    long sent, dropped, duplicated, reordered, delayed;
};
UdpFaultCounts udp_faultcounts();
// Reads KESTO_NETFAULTS again (tests that set it after start).
void udp_reloadfaults();

} // namespace plat
