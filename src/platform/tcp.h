// TCP streams with timeouts, for short request-and-reply exchanges.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

struct TcpConn;
struct TcpListener;

// Resolves 'host' and connects to its first address within 'timeout_ms'.
// Null on failure.
TcpConn* tcp_connect(const std::string& host, uint16_t port, int timeout_ms);

// One send call; the bytes it took (-1 on error).
long tcp_send(TcpConn* c, const void* data, size_t size);

enum : long { TCP_CLOSED = 0, TCP_ERROR = -1, TCP_TIMEOUT = -2 };
// Waits up to 'timeout_ms' for data; the bytes received, TCP_CLOSED when
// the peer closed, TCP_ERROR or TCP_TIMEOUT.
long tcp_recv(TcpConn* c, void* buf, size_t size, int timeout_ms);

void tcp_close(TcpConn* c);

// A listener on 127.0.0.1 at a free port (tests' stand-in servers).
TcpListener* tcp_listen_loopback(uint16_t& port);
// Waits up to 'timeout_ms' for a connection; null when none came.
TcpConn* tcp_accept(TcpListener* l, int timeout_ms);
void tcp_listen_close(TcpListener* l);

} // namespace plat
