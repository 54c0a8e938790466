// TCP streams over POSIX sockets.
#include "platform/tcp.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace plat {

// An open stream, made by tcp_connect or tcp_accept and owned by the caller until tcp_close. Its
// socket is in blocking mode; time limits come from polling in waitfor before the call that might
// block.
struct TcpConn {
    int fd;
};
struct TcpListener {
    int fd;
};

// Waits for 'events' on 'fd'; 1 ready, 0 timed out, -1 error.
static int waitfor(int fd, short events, int timeout_ms)
{
    pollfd p{fd, events, 0};
    for (;;) {
        int r = poll(&p, 1, timeout_ms);
        if (r < 0 && errno == EINTR)
            continue;
        // An error or hang-up on the socket counts as ready too; the call that follows then
        // reports it.
        return r < 0 ? -1 : r == 0 ? 0 : 1;
    }
}

// Connects without blocking longer than the timeout, then turns the socket
// back to blocking mode.
static bool connect_within(int fd, const addrinfo* ai, int timeout_ms)
{
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0)
        return false;
    if (connect(fd, ai->ai_addr, ai->ai_addrlen) != 0) {
        // EINPROGRESS is the normal answer of a non-blocking connect. The socket turns writable
        // when the attempt ends, well or badly, so SO_ERROR must tell which.
        if (errno != EINPROGRESS || waitfor(fd, POLLOUT, timeout_ms) != 1)
            return false;
        int err = 0;
        socklen_t len = sizeof err;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0)
            return false;
    }
    return fcntl(fd, F_SETFL, flags) == 0;
}

// Takes the first address found, IPv4 or IPv6. The timeout bounds the connecting, not the name
// lookup. Null on any failure.
TcpConn* tcp_connect(const std::string& host, uint16_t port, int timeout_ms)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    std::string service = std::to_string(port);
    if (host.empty() || getaddrinfo(host.c_str(), service.c_str(), &hints, &res) != 0 || !res)
        return nullptr;
    int fd = socket(res->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bool ok = fd >= 0 && connect_within(fd, res, timeout_ms);
    // Not earlier: connect_within still reads the address from this list.
    freeaddrinfo(res);
    if (!ok) {
        if (fd >= 0)
            close(fd);
        return nullptr;
    }
    return new TcpConn{fd};
}

// May send less than 'size', so the caller must go on from the count returned. MSG_NOSIGNAL turns
// a closed peer into an error instead of a SIGPIPE that would end the process.
long tcp_send(TcpConn* c, const void* data, size_t size)
{
    ssize_t n;
    do {
        n = send(c->fd, data, size, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n < 0 ? TCP_ERROR : (long)n;
}

long tcp_recv(TcpConn* c, void* buf, size_t size, int timeout_ms)
{
    int w = waitfor(c->fd, POLLIN, timeout_ms);
    if (w <= 0)
        return w == 0 ? TCP_TIMEOUT : TCP_ERROR;
    ssize_t n;
    do {
        n = recv(c->fd, buf, size, 0);
    } while (n < 0 && errno == EINTR);
    // 0 means that the peer closed its side, apart from TCP_TIMEOUT and TCP_ERROR.
    return n < 0 ? TCP_ERROR : (long)n;
}

void tcp_close(TcpConn* c)
{
    if (!c)
        return;
    close(c->fd);
    delete c;
}

TcpListener* tcp_listen_loopback(uint16_t& port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // The port in the address is 0, so the system picks a free one and getsockname tells which.
    // 'port' is set only on success.
    if (bind(fd, (sockaddr*)&a, sizeof a) != 0 || listen(fd, 4) != 0 ||
        getsockname(fd, (sockaddr*)&a, &len) != 0) {
        close(fd);
        return nullptr;
    }
    port = ntohs(a.sin_port);
    return new TcpListener{fd};
}

// Null for a timeout and a failure alike. The new connection has its own descriptor and outlives
// the listener.
TcpConn* tcp_accept(TcpListener* l, int timeout_ms)
{
    if (waitfor(l->fd, POLLIN, timeout_ms) != 1)
        return nullptr;
    int fd = accept4(l->fd, nullptr, nullptr, SOCK_CLOEXEC);
    return fd < 0 ? nullptr : new TcpConn{fd};
}

void tcp_listen_close(TcpListener* l)
{
    if (!l)
        return;
    close(l->fd);
    delete l;
}

} // namespace plat
