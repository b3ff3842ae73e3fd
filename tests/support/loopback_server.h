#pragma once
// An HTTP server on 127.0.0.1 for download tests, on a port of its own, with the misbehaviours
// a real network shows. Paths:
//   /<name>                     a file put() earlier, or 404
//   /status/<code>              that status with a short body
//   /stall/<name>               announces the file's length, sends half, then hangs until stop
//   /stall-chunked/<name>       the same without a length (chunked)
//   /cut/<n>/<name>             announces the file's length, sends n bytes, closes the connection
//   /short-length/<name>        announces 10 bytes fewer than it sends
//   /chunked/<name>             the whole file, chunked, so no length is announced
//   /redirect/<k>/<name>        k redirects, then the file
//   /loop                       redirects to itself
//   /to-file                    redirects to a file: address
// A file can also be given a shape (shape()): sent in 16 chunks with a pause between them, and
// cut (the connection closed) or held (hung until stop) after some bytes; or a status (fail()).
// hits(path) counts the requests of each path.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace test {

class LoopbackServer {
public:
    LoopbackServer() {
        server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); });
        // One request per connection: stop() then never waits on an idle kept-alive client.
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // A stop() before the accept loop runs would be lost and the loop would never end.
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() { stop(); }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    void put(const std::string& name, std::string body) {
        std::lock_guard lock(mutex_);
        files_[name] = std::move(body);
    }
    struct Shape {
        std::size_t stop_at = std::string::npos;  // bytes sent before the cut or the hold
        bool hold = false;                        // hang there instead of closing
        int pause_ms = 0;                         // between chunks
    };
    void shape(const std::string& name, Shape shape) {
        std::lock_guard lock(mutex_);
        shapes_[name] = shape;
    }
    void fail(const std::string& name, int status) {
        std::lock_guard lock(mutex_);
        statuses_[name] = status;
    }
    void plain(const std::string& name) {
        std::lock_guard lock(mutex_);
        shapes_.erase(name);
        statuses_.erase(name);
    }
    int hits(const std::string& path) {
        std::lock_guard lock(mutex_);
        return hits_[path];
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + "/" + path; }
    int requests() const { return requests_; }
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }

private:
    bool file(const std::string& name, std::string& body) {
        std::lock_guard lock(mutex_);
        const auto found = files_.find(name);
        if (found == files_.end()) return false;
        body = found->second;
        return true;
    }
    // Blocks a handler until the server stops (bounded, so a forgotten stop cannot hang a test).
    void hang() {
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, std::chrono::seconds(20), [this] { return stopping_; });
    }
    static bool starts(const std::string& path, const std::string& prefix, std::string& rest) {
        if (path.rfind(prefix, 0) != 0) return false;
        rest = path.substr(prefix.size());
        return true;
    }

    void handle(const httplib::Request& req, httplib::Response& res) {
        ++requests_;
        std::string rest, body;
        const std::string& path = req.path;
        std::optional<Shape> shaped;
        {
            std::lock_guard lock(mutex_);
            ++hits_[path.substr(1)];
            if (auto s = statuses_.find(path.substr(1)); s != statuses_.end()) {
                res.status = s->second;
                res.set_content("status page", "text/plain");
                return;
            }
            if (auto s = shapes_.find(path.substr(1)); s != shapes_.end()) shaped = s->second;
        }
        if (shaped && file(path.substr(1), body)) return send_shaped(res, std::move(body), *shaped);
        if (starts(path, "/status/", rest)) {
            res.status = std::stoi(rest);
            res.set_content("status page", "text/plain");
        } else if (path == "/loop") {
            res.set_redirect("/loop");
        } else if (path == "/to-file") {
            res.set_redirect("file:///etc/hostname");
        } else if (starts(path, "/redirect/", rest)) {
            const auto slash = rest.find('/');
            const int k = std::stoi(rest.substr(0, slash));
            const std::string name = rest.substr(slash + 1);
            res.set_redirect(k > 0 ? "/redirect/" + std::to_string(k - 1) + "/" + name : "/" + name);
        } else if (starts(path, "/cut/", rest)) {
            const auto slash = rest.find('/');
            const std::size_t n = std::stoul(rest.substr(0, slash));
            if (!file(rest.substr(slash + 1), body)) return not_found(res);
            res.set_content_provider(body.size(), "application/octet-stream",
                                     [body, n](std::size_t, std::size_t, httplib::DataSink& sink) {
                                         if (n > 0) sink.write(body.data(), std::min(n, body.size()));
                                         return n >= body.size();  // false closes the connection
                                     });
        } else if (starts(path, "/stall/", rest)) {
            if (!file(rest, body)) return not_found(res);
            res.set_content_provider(body.size(), "application/octet-stream",
                                     [this, body](std::size_t, std::size_t, httplib::DataSink& sink) {
                                         sink.write(body.data(), body.size() / 2);
                                         hang();
                                         return false;
                                     });
        } else if (starts(path, "/stall-chunked/", rest)) {
            if (!file(rest, body)) return not_found(res);
            res.set_chunked_content_provider("application/octet-stream",
                                             [this, body](std::size_t, httplib::DataSink& sink) {
                                                 sink.write(body.data(), body.size() / 2);
                                                 hang();
                                                 return false;
                                             });
        } else if (starts(path, "/chunked/", rest)) {
            if (!file(rest, body)) return not_found(res);
            res.set_chunked_content_provider("application/octet-stream",
                                             [body](std::size_t, httplib::DataSink& sink) {
                                                 sink.write(body.data(), body.size());
                                                 sink.done();
                                                 return true;
                                             });
        } else if (starts(path, "/short-length/", rest)) {
            if (!file(rest, body) || body.size() < 10) return not_found(res);
            res.set_content_provider(body.size() - 10, "application/octet-stream",
                                     [body](std::size_t, std::size_t, httplib::DataSink& sink) {
                                         sink.write(body.data(), body.size());
                                         return true;
                                     });
        } else if (file(path.substr(1), body)) {
            res.set_content(body, "application/octet-stream");
        } else {
            not_found(res);
        }
    }
    void send_shaped(httplib::Response& res, std::string body, Shape shape) {
        res.set_content_provider(
            body.size(), "application/octet-stream",
            [this, body, shape](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                const std::size_t end = std::min(shape.stop_at, body.size());
                const std::size_t chunk = std::max<std::size_t>(1, body.size() / 16);
                if (offset < end) {
                    if (shape.pause_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(shape.pause_ms));
                    sink.write(body.data() + offset, std::min(chunk, end - offset));
                    return true;
                }
                if (end >= body.size()) return true;
                if (shape.hold) hang();
                return false;  // closes the connection
            });
    }
    static void not_found(httplib::Response& res) {
        res.status = 404;
        res.set_content("not found", "text/plain");
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<int> requests_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::map<std::string, std::string> files_;
    std::map<std::string, Shape> shapes_;
    std::map<std::string, int> statuses_;
    std::map<std::string, int> hits_;
};

}  // namespace test
