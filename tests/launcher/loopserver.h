// A stand-in web server on 127.0.0.1: a thread that records each request
// and answers it from a table of replies by path.
#pragma once
#include "platform/tcp.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Listens on a loopback port and answers connections one after another on a background thread. The
// constructor starts the thread only when the listener opened, so ok() has to be checked before
// url() is used. A connection is read to its first newline, recorded, answered and closed before
// the next accept, so a held one keeps later clients waiting. The test reads the recorded requests
// under a lock, and setting stop_ ends the loops.
class LoopServer {
public:
    using Replies = std::map<std::string, std::string>;

    // After the reply: CLOSE closes the connection; HOLD keeps it open, and
    // TRICKLE keeps sending a byte every 20 ms, until the client closes it
    // or the server stops.
    enum After { CLOSE, HOLD, TRICKLE };
    explicit LoopServer(Replies replies, After after = CLOSE)
        : replies_(std::move(replies)), after_(after)
    {
        listener_ = plat::tcp_listen_loopback(port_);
        if (listener_)
            thread_ = std::thread([this] { run(); });
    }
    ~LoopServer()
    {
        // Set before the join, or run() would never leave its loop. The listener is closed after
        // the join because run() still accepts on it.
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        plat::tcp_listen_close(listener_);
    }
    bool ok() const { return listener_ != nullptr; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    std::vector<std::string> requests()
    {
        std::lock_guard<std::mutex> g(lock_);
        return requests_;
    }

private:
    void run()
    {
        while (!stop_) {
            plat::TcpConn* c = plat::tcp_accept(listener_, 50);
            if (c)
                serve(c);
        }
    }

    void serve(plat::TcpConn* c)
    {
        std::string req;
        char buf[4096];
        // At most 100 waits of 50 ms, about 5 seconds, and a received piece uses up a try too.
        // Whatever arrived is recorded, even without a newline.
        for (int tries = 0; req.find('\n') == std::string::npos && tries < 100 && !stop_; ++tries) {
            long n = plat::tcp_recv(c, buf, sizeof buf, 50);
            if (n == plat::TCP_TIMEOUT)
                continue;
            if (n <= 0)
                break;
            req.append(buf, (size_t)n);
        }
        {
            std::lock_guard<std::mutex> g(lock_);
            requests_.push_back(req);
        }
        // Drops the first four characters and the last: "GET /a\n" has 7, so substr(4, 2) gives
        // "/a".
        std::string path = req.size() > 5 ? req.substr(4, req.size() - 5) : "";
        auto it = replies_.find(path);
        for (size_t sent = 0; it != replies_.end() && sent < it->second.size();) {
            long n = plat::tcp_send(c, it->second.data() + sent, it->second.size() - sent);
            if (n <= 0)
                break;
            sent += (size_t)n;
        }
        while (after_ != CLOSE && !stop_) {
            long n = plat::tcp_recv(c, buf, sizeof buf, 20);
            if (n != plat::TCP_TIMEOUT && n <= 0)
                break;
            if (after_ == TRICKLE && plat::tcp_send(c, "x", 1) != 1)
                break;
        }
        plat::tcp_close(c);
    }

    Replies replies_;
    After after_;
    uint16_t port_ = 0;
    plat::TcpListener* listener_ = nullptr;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::vector<std::string> requests_;
    std::thread thread_;
};
