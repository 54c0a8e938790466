// HTTP fetch: one request line "GET <path>\n" over TCP, and everything the
// server sends until it closes the connection is the file.  No header is
// sent or interpreted.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

const size_t kHttpRequestBuffer = 2048;           // request line and terminator
const size_t kHttpChunk = 4096;
const size_t kHttpMaxResponse = 16u * 1024 * 1024;

struct HttpAddress {
    std::string host;
    uint16_t port = 80;
    std::string path;
};

// Splits "http://host[:port][/path]" (the scheme in lower case only).
// False when the name is not such an address or its port is not 1..65535.
bool http_parse_url(const std::string& name, HttpAddress& out);

// The request for 'path'; false when the path holds CR, LF or NUL or the
// request does not fit its buffer.
bool http_request(const std::string& path, std::string& out);

// Pulls chunks from 'recv' (bytes > 0, 0 when closed, < 0 on failure or
// timeout) until the peer closes.  False, with 'out' empty, on failure or
// when more than 'cap' bytes come.
using HttpChunkReader = std::function<long(uint8_t* buf, size_t size)>;
bool http_collect(const HttpChunkReader& recv, std::vector<uint8_t>& out, size_t cap = kHttpMaxResponse);

// The data at an "http://" address; empty when the name is not one or the
// fetch fails.
std::vector<uint8_t> fetch_url(const std::string& name);
std::vector<uint8_t> http_get(const std::string& host, uint16_t port, const std::string& path);

// Timeouts: to connect, to wait for each chunk, and for the whole reply
// (so a server that keeps sending a trickle cannot hold the launcher);
// 10 s, 30 s and 120 s by default.
void http_set_timeouts(int connect_ms, int read_ms, int total_ms = 120000);
