// HTTP fetch: addresses, the request line, the reply and its limits.
#include "launcher/http.h"
#include "loopserver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

// Tests the HTTP client from its smallest helpers up to a full fetch. The address parser, the
// request builder and the reply collector are called as plain functions, the collector fed by a
// lambda in place of a socket. The fetch tests then run fetch_url against a LoopServer on the
// local machine, with the timeouts shortened before each test and set to longer values after it. A
// refusal shows as false from the helpers and as an empty vector from a fetch.
TEST(HttpUrl, SplitsHostPortAndPath)
{
    // Port digits are read up to the first other character, so ":81junk" gives 81. An empty port,
    // 0 and 70000 are refused, and so is a scheme in capitals.
    struct Case {
        const char* url;
        bool ok;
        const char* host;
        int port;
        const char* path;
    } cases[] = {
        {"http://cd.example:8080/s/a.cfg", true, "cd.example", 8080, "/s/a.cfg"},
        {"http://cd.example", true, "cd.example", 80, "/"},
        {"http://cd.example/x/y.bmp?z", true, "cd.example", 80, "/x/y.bmp?z"},
        {"http://cd.example:8080", true, "cd.example", 8080, "/"},
        {"http://cd.example:81junk/p", true, "cd.example", 81, "/p"},
        {"HTTP://cd.example/x", false, "", 0, ""},
        {"ftp://cd.example/x", false, "", 0, ""},
        {"autorun.cfg", false, "", 0, ""},
        {"http://cd.example:0/x", false, "", 0, ""},
        {"http://cd.example:70000/x", false, "", 0, ""},
        {"http://cd.example:/x", false, "", 0, ""},
    };
    for (const Case& c : cases) {
        HttpAddress a;
        ASSERT_EQ(http_parse_url(c.url, a), c.ok) << c.url;
        if (!c.ok)
            continue;
        EXPECT_EQ(a.host, c.host) << c.url;
        EXPECT_EQ(a.port, c.port) << c.url;
        EXPECT_EQ(a.path, c.path) << c.url;
    }
}

TEST(HttpRequest, OneLineThatFitsItsBuffer)
{
    std::string r;
    EXPECT_TRUE(http_request("/s/a.cfg", r));
    EXPECT_EQ(r, "GET /s/a.cfg\n");
    // "GET " is 4 characters, the path 1 + 2041 and the newline 1, which makes 2047. One more
    // letter leaves no room for the terminator in 2048 bytes.
    EXPECT_TRUE(http_request("/" + std::string(2041, 'a'), r)) << "2047 characters and the terminator";
    EXPECT_FALSE(http_request("/" + std::string(2042, 'a'), r));
    // A line break would end the request line early and let the path add lines of its own; a nul
    // would cut it short. The explicit length of 4 is what gets the nul into the string.
    EXPECT_FALSE(http_request("/a\r\nHost: evil", r));
    EXPECT_FALSE(http_request("/a\nb", r));
    EXPECT_FALSE(http_request(std::string("/a\0b", 4), r));
}

TEST(HttpCollect, CapsTheSizeAndFailsOnErrors)
{
    // Each feeder owns a copy of its chunks and its own index, hence the mutable lambda. Positive
    // entries are byte counts, negative ones pass through as errors, and 0 after the last one
    // stands for a closed connection.
    auto feeder = [](std::vector<long> chunks) {
        return [chunks, i = size_t(0)](uint8_t* buf, size_t size) mutable -> long {
            if (i == chunks.size())
                return 0;
            long n = chunks[i++];
            if (n > 0)
                memset(buf, 'x', std::min((size_t)n, size));
            return n;
        };
    };
    std::vector<uint8_t> out;
    // 4096 + 4096 + 1808 is exactly the cap of 10000. With 1809 the total is one byte over, and
    // everything collected so far is dropped.
    EXPECT_TRUE(http_collect(feeder({4096, 4096, 1808}), out, 10000));
    EXPECT_EQ(out.size(), 10000u);
    EXPECT_FALSE(http_collect(feeder({4096, 4096, 1809}), out, 10000));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(http_collect(feeder({100, -1}), out, 10000)) << "a failed read";
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(http_collect(feeder({100, -2}), out, 10000)) << "a timeout";
    EXPECT_TRUE(http_collect(feeder({}), out, 10000));
    EXPECT_TRUE(out.empty());
}

class HttpFetch : public ::testing::Test {
protected:
    void SetUp() override { http_set_timeouts(2000, 2000); }
    void TearDown() override { http_set_timeouts(10000, 30000, 120000); }
};

TEST_F(HttpFetch, SendsOneRequestLineAndReturnsTheWholeReply)
{
    // The explicit length carries the string past its nul, where a bare literal would stop at
    // "body". The status line and headers stay in the expected result because the fetch hands them
    // back unparsed.
    std::string reply("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nbody\0with nul", 56);
    LoopServer server(LoopServer::Replies{{"/s/a.cfg", reply}});
    ASSERT_TRUE(server.ok());
    std::vector<uint8_t> got = fetch_url(server.url("/s/a.cfg"));
    EXPECT_EQ(std::string(got.begin(), got.end()), reply);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0], "GET /s/a.cfg\n");
}

TEST_F(HttpFetch, LargeRepliesUpToTheCap)
{
    std::string big(300000, 'q');
    // One byte over the cap: the reply is refused as a whole, not cut to fit.
    std::string over(kHttpMaxResponse + 1, 'o');
    LoopServer server({{"/big", big}, {"/over", over}});
    ASSERT_TRUE(server.ok());
    EXPECT_EQ(fetch_url(server.url("/big")).size(), big.size());
    EXPECT_TRUE(fetch_url(server.url("/over")).empty());
    EXPECT_TRUE(fetch_url(server.url("/unknown")).empty()) << "closed without a byte";
}

TEST_F(HttpFetch, AServerThatNeverClosesTimesOut)
{
    for (LoopServer::After after : {LoopServer::HOLD, LoopServer::TRICKLE}) {
        LoopServer server(LoopServer::Replies{{"/s/a.cfg", "partial"}}, after);
        ASSERT_TRUE(server.ok());
        // The server holds the connection open after "partial", so only these limits can end the
        // fetch, and the bytes already received must not be returned.
        http_set_timeouts(2000, 200, 400);
        auto t0 = std::chrono::steady_clock::now();
        EXPECT_TRUE(fetch_url(server.url("/s/a.cfg")).empty()) << after;
        // Five seconds leaves room for a slow machine. The steady clock is used because it does
        // not jump when the system time is changed.
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5)) << after;
    }
}

TEST_F(HttpFetch, UnsafeOrUnreachableAddressesGiveNothing)
{
    LoopServer server(LoopServer::Replies{{"/a", "x"}});
    ASSERT_TRUE(server.ok());
    EXPECT_TRUE(fetch_url(server.url("/a\r\nX-Injected: 1")).empty());
    // The 3001-character path cannot fit the request line, so it is refused before anything is
    // sent.
    EXPECT_TRUE(fetch_url(server.url("/" + std::string(3000, 'a'))).empty());
    EXPECT_TRUE(server.requests().empty()) << "nothing was sent";
    uint16_t port = 0;
    // The listener fills in the port it was given; closing it at once leaves a number that should
    // refuse connections.
    plat::TcpListener* l = plat::tcp_listen_loopback(port);
    ASSERT_NE(l, nullptr);
    plat::tcp_listen_close(l);   // a port nobody listens on
    EXPECT_TRUE(http_get("127.0.0.1", port, "/a").empty());
}

} // namespace
