#pragma once
// A small HTTP server of the test's own on 127.0.0.1 with an ephemeral port, standing in for a
// peer (a running Tally, a web service): each request is handed to the test's handler, whose
// bytes go back before the connection closes. Also a port that refuses connections.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

struct Request {
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    std::optional<std::string> header(const std::string& name) const {
        for (const auto& [n, v] : headers)
            if (strcasecmp(n.c_str(), name.c_str()) == 0) return v;
        return std::nullopt;
    }
};

inline std::string response(int status, const std::string& body, const std::string& extra_headers = "") {
    return "HTTP/1.1 " + std::to_string(status) + " Whatever\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n" + extra_headers + "\r\n" + body;
}

inline int listening_socket(bool listen_too, int& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        (listen_too && ::listen(fd, 16) != 0) || ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        throw std::runtime_error("bind");
    }
    port = ntohs(addr.sin_port);
    return fd;
}

// A port that refuses connections: bound (so nobody else takes it) but not listening.
class ClosedPort {
public:
    ClosedPort() : fd_(listening_socket(false, port_)) {}
    ~ClosedPort() { ::close(fd_); }
    int port() const { return port_; }

private:
    int port_ = 0;
    int fd_;
};

// Serves one connection at a time on an ephemeral port. The handler turns each request into
// the raw bytes to send back before closing; no value means "never answer" (the connection is
// held open until the server stops). With `greeting` set, the server sends it as soon as a
// connection comes in and closes, without reading anything.
class LocalServer {
public:
    using Handler = std::function<std::optional<std::string>(const Request&)>;

    explicit LocalServer(Handler handler, std::string greeting = "")
        : handler_(std::move(handler)), greeting_(std::move(greeting)), fd_(listening_socket(true, port_)) {
        thread_ = std::thread([this] { run(); });
    }
    ~LocalServer() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }

    int port() const { return port_; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    std::vector<Request> requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

private:
    // Waits for the socket to be readable, giving up when the server stops.
    bool wait_readable(int fd) const {
        while (!stop_) {
            pollfd p{fd, POLLIN, 0};
            int n = ::poll(&p, 1, 20);
            if (n > 0) return true;
        }
        return false;
    }

    bool read_request(int fd, Request& request) const {
        std::string data;
        size_t head_end;
        char buffer[65536];
        while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
            if (!wait_readable(fd)) return false;
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            data.append(buffer, static_cast<size_t>(n));
        }
        std::string head = data.substr(0, head_end);
        size_t line_end = head.find("\r\n");
        std::string first = head.substr(0, line_end);
        size_t sp1 = first.find(' '), sp2 = first.rfind(' ');
        request.method = first.substr(0, sp1);
        request.target = first.substr(sp1 + 1, sp2 - sp1 - 1);
        size_t length = 0;
        for (size_t at = line_end; at != std::string::npos && at < head.size();) {
            size_t next = head.find("\r\n", at + 2);
            std::string line = head.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
            size_t colon = line.find(':');
            std::string name = line.substr(0, colon);
            std::string value = colon + 1 < line.size() ? line.substr(colon + 1) : "";
            if (!value.empty() && value[0] == ' ') value.erase(0, 1);
            request.headers.emplace_back(name, value);
            if (strcasecmp(name.c_str(), "Content-Length") == 0) length = std::stoul(value);
            at = next;
        }
        request.body = data.substr(head_end + 4);
        while (request.body.size() < length) {
            if (!wait_readable(fd)) return false;
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            request.body.append(buffer, static_cast<size_t>(n));
        }
        return true;
    }

    static void send_all(int fd, const std::string& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<size_t>(n);
        }
    }

    void serve(int client) {
        if (!greeting_.empty()) {
            send_all(client, greeting_);
            return;
        }
        Request request;
        if (!read_request(client, request)) return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(request);
        }
        std::optional<std::string> answer = handler_(request);
        if (answer) {
            send_all(client, *answer);
            return;
        }
        char sink[4096];
        while (wait_readable(client) && ::recv(client, sink, sizeof sink, 0) > 0) {
        }
    }

    void run() {
        while (wait_readable(fd_)) {
            int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            serve(client);
            ::shutdown(client, SHUT_WR);
            ::close(client);
        }
    }

    Handler handler_;
    std::string greeting_;
    int port_ = 0;
    int fd_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<Request> requests_;
};

