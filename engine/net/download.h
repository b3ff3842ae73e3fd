#pragma once
// Downloads into memory on libcurl's multi interface. The owner calls poll() once per frame; it
// never blocks, so a frame never waits on the network.
//
// Contract
// - Only http, https and file addresses are fetched; redirects follow at most `max_redirects`
//   times and only to http or https (a server must not send the client to its own files).
// - A reply is ok when the transfer completed and, for http(s), the status is 2xx. Everything else
//   (no connection, a time-out, a cut transfer, a body past `max_bytes`, a 404) is a failure with
//   a one-line `error`; `status` keeps the HTTP status seen, 0 when there was none.
// - The size cap is exact: a body longer than `max_bytes` fails, whatever its Content-Length says.
// - progress() is 0..1: received / announced total, or received / `expected_bytes` while the server
//   announces none (a total of 0 at first is normal). It reaches 1 only on success.
// - The bytes are whatever the server sent; check their hash before use.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine::net {

struct DownloadRequest {
    std::string url;
    std::size_t max_bytes = 64u << 20;
    std::size_t expected_bytes = 0;  // for progress when the server gives no length; 0 = unknown
    long connect_timeout_ms = 10000;
    long low_speed_bytes = 1;      // a transfer slower than this...
    long low_speed_seconds = 20;   // ...for this long is given up
    long max_redirects = 3;
    bool log_errors = false;       // write a failure to the engine log
};

struct DownloadResult {
    bool ok = false;
    long status = 0;  // HTTP status; 0 for file addresses and when no reply came
    std::vector<std::uint8_t> bytes;
    std::string error;  // empty when ok
};

class Download {
public:
    bool finished() const { return finished_; }
    float progress() const;
    std::size_t received() const { return received_; }
    const DownloadResult& result() const { return result_; }  // complete once finished()
    DownloadResult take_result() { return std::move(result_); }
    const DownloadRequest& request() const { return request_; }

private:
    friend class Downloader;
    explicit Download(DownloadRequest request) : request_(std::move(request)) {}
    DownloadRequest request_;
    DownloadResult result_;
    bool finished_ = false;
    std::uint64_t announced_total_ = 0;
    std::size_t received_ = 0;
};

class Downloader {
public:
    Downloader();
    ~Downloader();  // abandons transfers still running; their Downloads finish as cancelled
    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    // The transfer starts on the next poll(). A bad request finishes at once with its error.
    std::shared_ptr<Download> start(DownloadRequest request);
    // Stops a transfer; the Download finishes as failed with "cancelled".
    void cancel(const std::shared_ptr<Download>& download);
    // Moves every transfer on without blocking and finishes those that are done.
    void poll();
    // Waits at most `at_most` for network activity while transfers run (a headless run on a
    // simulated clock uses it so that its frames do not outrun the network); returns at once
    // when none runs.
    void wait(std::chrono::milliseconds at_most);
    std::size_t active() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::net
