// HTTP fetch.
#include "launcher/http.h"

#include "platform/tcp.h"

#include <algorithm>
#include <atomic>
#include <chrono>

namespace {

// Fetches a file over TCP with a single request line. fetch_url splits the address, http_get
// connects and sends the request, and http_collect gathers the reply through a callback until the
// peer closes, so it needs no socket of its own. A failure at any of these steps ends as an empty
// vector, which looks the same as an empty reply. The timeouts are atomics, so they can be changed
// while a fetch runs.
std::atomic<int> g_connect_ms{10000};
std::atomic<int> g_read_ms{30000};
std::atomic<int> g_total_ms{120000};

const char kScheme[] = "http://";

} // namespace

bool http_parse_url(const std::string& name, HttpAddress& out)
{
    if (name.compare(0, sizeof kScheme - 1, kScheme) != 0)
        return false;
    size_t hs = sizeof kScheme - 1;
    size_t he = name.find_first_of(":/", hs);
    out.host = name.substr(hs, he == std::string::npos ? std::string::npos : he - hs);
    out.port = 80;
    size_t slash = he;
    if (he != std::string::npos && name[he] == ':') {
        uint32_t port = 0;
        // The bound on port stops the loop before the number can overflow: 999999999999 stops at
        // 99999, which is over 65535 and refused. With no digits port stays 0 and is refused too.
        for (size_t i = he + 1; i < name.size() && name[i] >= '0' && name[i] <= '9' && port <= 65535; ++i)
            port = port * 10 + (uint32_t)(name[i] - '0');
        if (port == 0 || port > 65535)
            return false;
        out.port = (uint16_t)port;
        slash = name.find('/', he + 1);
    }
    out.path = slash == std::string::npos ? "/" : name.substr(slash);
    return true;
}

bool http_request(const std::string& path, std::string& out)
{
    if (path.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
        return false;
    out = "GET " + path + "\n";
    return out.size() < kHttpRequestBuffer;
}

bool http_collect(const HttpChunkReader& recv, std::vector<uint8_t>& out, size_t cap)
{
    out.clear();
    uint8_t chunk[kHttpChunk];
    for (;;) {
        long n = recv(chunk, sizeof chunk);
        if (n == 0)
            return true;
        // The sign is tested before the casts. out never grows past cap, so the subtraction cannot
        // wrap: with cap 10 and 8 bytes held, a chunk of 3 is refused.
        if (n < 0 || (size_t)n > sizeof chunk || (size_t)n > cap - out.size()) {
            out.clear();
            return false;
        }
        out.insert(out.end(), chunk, chunk + n);
    }
}

std::vector<uint8_t> http_get(const std::string& host, uint16_t port, const std::string& path)
{
    std::vector<uint8_t> data;
    std::string request;
    if (!http_request(path, request))
        return data;
    plat::TcpConn* c = plat::tcp_connect(host, port, g_connect_ms);
    if (!c)
        return data;
    if (plat::tcp_send(c, request.data(), request.size()) == (long)request.size()) {
        using clock = std::chrono::steady_clock;
        int read_ms = g_read_ms;
        // The total limit starts after the connect and the send, so it covers only the reply.
        clock::time_point deadline = clock::now() + std::chrono::milliseconds(g_total_ms.load());
        // The result can be ignored because a failure empties data.
        http_collect(
            [&](uint8_t* buf, size_t size) {
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
                if (left <= 0)
                    return (long)plat::TCP_TIMEOUT;
                // Each wait is cut to the time left: with 5000 ms to go, a read limit of 30000
                // becomes 5000.
                return plat::tcp_recv(c, buf, size, (int)std::min<long long>(left, read_ms));
            },
            data);
    }
    plat::tcp_close(c);
    return data;
}

std::vector<uint8_t> fetch_url(const std::string& name)
{
    HttpAddress a;
    if (!http_parse_url(name, a))
        return {};
    return http_get(a.host, a.port, a.path);
}

void http_set_timeouts(int connect_ms, int read_ms, int total_ms)
{
    g_connect_ms = connect_ms;
    g_read_ms = read_ms;
    g_total_ms = total_ms;
}
