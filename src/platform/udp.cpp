// UDP datagram sockets over POSIX, with the address settings and the
// seeded fault switch.
#include "platform/udp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace plat {

// Sends and receives UDP datagrams, with a switch between udp_sendto and the system that can lose,
// double or hold back what goes out. faultysend decides a datagram's fate under the lock of one
// shared Faults object: it goes out at once through rawsend, is dropped, or is copied into the
// held list, which the detached senderthread empties as datagrams fall due. Receiving bypasses the
// switch and polls the socket together with an eventfd. udp_shutdown makes receivers leave through
// that eventfd, so let them return before udp_close frees the socket.
struct UdpSocket {
    int fd;
    int wake;           // eventfd: udp_shutdown makes receivers leave
    Ip4 addr;
    uint16_t port;
};

namespace {

bool parseip(const char* s, Ip4* out)
{
    in_addr a{};
    if (!s || inet_pton(AF_INET, s, &a) != 1)
        return false;
    memcpy(out->b, &a.s_addr, 4);
    return true;
}

sockaddr_in sockaddrof(Ip4 ip, uint16_t port)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    memcpy(&sa.sin_addr.s_addr, ip.b, 4);
    return sa;
}

// The fault switch: its settings, its random numbers and the datagrams it
// holds back, which its own thread sends when they fall due.
struct Delayed {
    std::chrono::steady_clock::time_point due;
    int fd;             // a duplicate, closed once sent
    sockaddr_in to;
    std::string bytes;
};

// The lock guards all the fields below, and the functions that take a Faults& expect their caller
// to hold it.
struct Faults {
    std::mutex lock;
    std::condition_variable wake;
    bool loaded = false, on = false;
    int drop = 0, dup = 0, reorder = 0, delaymin = 0, delaymax = 0;
    uint64_t state = 1;
    std::vector<Delayed> held;
    bool threadstarted = false;
    UdpFaultCounts counts{};
};

Faults& faults()
{
    static Faults* f = new Faults;     // outlives the exit handlers' sends
    return *f;
}

// A linear congruential step that relies on unsigned wrap at 64 bits. The shift leaves 31 bits, so
// the result fits a non-negative int.
uint32_t nextrandom(Faults& f)
{
    f.state = f.state * 6364136223846793005ULL + 1442695040888963407ULL;
    return (uint32_t)(f.state >> 33);
}

// Everything is reset first, so a reload with the variable unset turns the switch off; the
// counters and the datagrams already held stay.
void loadfaults(Faults& f)
{
    f.loaded = true;
    f.on = false;
    f.drop = f.dup = f.reorder = f.delaymin = f.delaymax = 0;
    f.state = 1;
    const char* env = getenv("KESTO_NETFAULTS");
    if (!env || !*env)
        return;
    std::string s = env;
    size_t at = 0;
    while (at < s.size()) {
        size_t end = s.find(',', at);
        std::string item = s.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? s.size() : end + 1;
        size_t eq = item.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = item.substr(0, eq), value = item.substr(eq + 1);
        int v = atoi(value.c_str());
        if (key == "drop")
            f.drop = v;
        else if (key == "dup")
            f.dup = v;
        else if (key == "reorder")
            f.reorder = v;
        else if (key == "seed")
            f.state = (uint64_t)strtoull(value.c_str(), nullptr, 10) * 2 + 1;
        else if (key == "delay") {
            // atoi stops at the dash, so "0-50" has given v = 0 and the upper end is read after
            // the dash. A lone "20" means 20 to 20, and so does "20-10".
            size_t dash = value.find('-');
            f.delaymin = v;
            f.delaymax = dash == std::string::npos ? v : atoi(value.c_str() + dash + 1);
            if (f.delaymax < f.delaymin)
                f.delaymax = f.delaymin;
        }
    }
    f.on = true;
}

void senderthread()
{
    Faults& f = faults();
    std::unique_lock<std::mutex> l(f.lock);
    for (;;) {
        auto now = std::chrono::steady_clock::now();
        auto next = now + std::chrono::seconds(1);
        // The index stays put after an erase because the next element moves into the same place; d
        // is no longer valid by then, hence the continue.
        for (size_t i = 0; i < f.held.size();) {
            Delayed& d = f.held[i];
            if (d.due <= now) {
                sendto(d.fd, d.bytes.data(), d.bytes.size(), 0, reinterpret_cast<sockaddr*>(&d.to), sizeof d.to);
                close(d.fd);
                f.held.erase(f.held.begin() + (long)i);
                continue;
            }
            next = std::min(next, d.due);
            i++;
        }
        // Waiting releases the lock so that senders can add datagrams. It ends at the earliest due
        // time, after a second at most, or when faultysend notifies, and the loop then works out
        // the due times afresh.
        f.wake.wait_until(l, next);
    }
}

bool rawsend(int fd, const sockaddr_in& to, const void* data, size_t size)
{
    ssize_t n = sendto(fd, data, size, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    return n == (ssize_t)size;
}

// One datagram through the fault switch.
bool faultysend(int fd, const sockaddr_in& to, const void* data, size_t size)
{
    Faults& f = faults();
    std::unique_lock<std::mutex> l(f.lock);
    if (!f.loaded)
        loadfaults(f);
    f.counts.sent++;
    if (!f.on) {
        l.unlock();
        return rawsend(fd, to, data, size);
    }
    // Percentages are compared with a number from 0 to 99, so drop=10 loses 0 to 9. The draws come
    // in a fixed order, so the same seed, settings and order of sends repeat the same decisions.
    if ((int)(nextrandom(f) % 100) < f.drop) {
        f.counts.dropped++;
        return true;
    }
    int copies = (int)(nextrandom(f) % 100) < f.dup ? 2 : 1;
    if (copies == 2)
        f.counts.duplicated++;
    bool ok = true;
    for (int c = 0; c < copies; c++) {
        int ms = f.delaymin + (f.delaymax > f.delaymin ? (int)(nextrandom(f) % (uint32_t)(f.delaymax - f.delaymin + 1)) : 0);
        // Held back a little longer than the datagrams sent after it.
        if ((int)(nextrandom(f) % 100) < f.reorder) {
            ms += 5 + (int)(nextrandom(f) % 20);
            f.counts.reordered++;
        }
        if (ms <= 0) {
            ok = rawsend(fd, to, data, size) && ok;
            continue;
        }
        // udp_close may close fd before the datagram is due; the duplicate keeps the socket open
        // until senderthread has sent it.
        int copyfd = dup(fd);
        if (copyfd < 0)
            return false;
        f.counts.delayed++;
        f.held.push_back({std::chrono::steady_clock::now() + std::chrono::milliseconds(ms), copyfd, to,
                          std::string(static_cast<const char*>(data), size)});
        // The thread is started by the first datagram held back, and the lock held here keeps a
        // second one from starting.
        if (!f.threadstarted) {
            f.threadstarted = true;
            std::thread(senderthread).detach();
        }
        f.wake.notify_all();
    }
    return ok;
}

} // namespace

bool udp_localaddr(Ip4* out)
{
    Ip4 def{{127, 0, 0, 1}};
    const char* env = getenv("KESTO_IPX_ADDR");
    if (env && *env && parseip(env, out))
        return true;
    *out = def;
    // Unset or empty is a valid choice of the default and gives true; text that does not parse
    // gives the default and false.
    return !env || !*env;
}

std::vector<Ip4> udp_broadcastlist()
{
    std::vector<Ip4> list;
    const char* env = getenv("KESTO_IPX_BROADCAST");
    std::string s = env && *env ? env : "127.0.0.1-8";
    size_t at = 0;
    while (at < s.size() && list.size() < 256) {
        size_t end = s.find(',', at);
        std::string item = s.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? s.size() : end + 1;
        size_t dash = item.find('-');
        Ip4 ip;
        if (!parseip(item.substr(0, dash).c_str(), &ip))
            continue;
        int last = dash == std::string::npos ? ip.b[3] : atoi(item.c_str() + dash + 1);
        for (int b = ip.b[3]; b <= last && b < 256 && list.size() < 256; b++) {
            ip.b[3] = (uint8_t)b;
            list.push_back(ip);
        }
    }
    return list;
}

UdpSocket* udp_open(Ip4 addr, uint16_t port, char* error, size_t errorsize)
{
    auto fail = [&](const char* what) -> UdpSocket* {
        if (error && errorsize)
            snprintf(error, errorsize, "%s %u.%u.%u.%u port %u: %s", what, addr.b[0], addr.b[1], addr.b[2],
                     addr.b[3], port, strerror(errno));
        return nullptr;
    };
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return fail("cannot make a socket for");
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    sockaddr_in sa = sockaddrof(addr, port);
    if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        // The message reads errno, so it is made before close can change it.
        UdpSocket* r = fail("cannot bind");
        close(fd);
        return r;
    }
    // With port 0 the system chose the port at bind, so the real one is read back for udp_port.
    socklen_t len = sizeof sa;
    getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    int wake = eventfd(0, EFD_CLOEXEC);
    if (wake < 0) {
        UdpSocket* r = fail("no wake event for");
        close(fd);
        return r;
    }
    return new UdpSocket{fd, wake, addr, ntohs(sa.sin_port)};
}

uint16_t udp_port(UdpSocket* s)
{
    return s->port;
}

Ip4 udp_addr(UdpSocket* s)
{
    return s->addr;
}

bool udp_sendto(UdpSocket* s, Ip4 to, uint16_t port, const void* data, size_t size)
{
    return faultysend(s->fd, sockaddrof(to, port), data, size);
}

bool udp_broadcast(UdpSocket* s, uint16_t port, const void* data, size_t size)
{
    bool ok = true;
    for (const Ip4& ip : udp_broadcastlist())
        ok = udp_sendto(s, ip, port, data, size) && ok;
    return ok;
}

long udp_recvfrom(UdpSocket* s, void* buf, size_t size, Ip4* from, uint16_t* port, int timeout_ms)
{
    pollfd p[2] = {{s->fd, POLLIN, 0}, {s->wake, POLLIN, 0}};
    for (;;) {
        int r = poll(p, 2, timeout_ms);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return UDP_ERROR;
        if (r == 0)
            return UDP_TIMEOUT;
        break;
    }
    // Looked at before the socket. Nothing reads the eventfd, so after udp_shutdown this and later
    // calls return UDP_CLOSED even with datagrams waiting.
    if (p[1].revents)
        return UDP_CLOSED;
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    // MSG_TRUNC makes the call return the datagram's real length even when buf is shorter, which
    // is how the test below finds one too long. The datagram may be gone since poll, so the read
    // must not block.
    ssize_t n = recvfrom(s->fd, buf, size, MSG_TRUNC | MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&sa), &len);
    if (n < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK ? UDP_TIMEOUT : UDP_ERROR;
    if ((size_t)n > size)
        return UDP_TOOLONG;
    if (from)
        memcpy(from->b, &sa.sin_addr.s_addr, 4);
    if (port)
        *port = ntohs(sa.sin_port);
    return (long)n;
}

long udp_pending(UdpSocket* s)
{
    char c;
    ssize_t n = recv(s->fd, &c, 1, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
    if (n < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    return (long)n;
}

void udp_shutdown(UdpSocket* s)
{
    uint64_t one = 1;
    if (write(s->wake, &one, sizeof one) < 0) {
        // An eventfd write fails only when its counter is full: already woken.
    }
}

void udp_close(UdpSocket* s)
{
    if (!s)
        return;
    close(s->fd);
    close(s->wake);
    delete s;
}

UdpFaultCounts udp_faultcounts()
{
    Faults& f = faults();
    std::lock_guard<std::mutex> l(f.lock);
    return f.counts;
}

void udp_reloadfaults()
{
    Faults& f = faults();
    std::lock_guard<std::mutex> l(f.lock);
    loadfaults(f);
}

} // namespace plat
