/*
 * Runs downloads as libcurl easy handles on one multi handle. start checks the address, sets up a
 * Transfer and queues it; poll lets libcurl work, which calls on_data and on_progress, then finish
 * settles each Download that is done and remove frees its handle. A Transfer shares ownership of
 * its Download, so the callbacks can write to it even after the caller has dropped it. Nothing
 * here locks, so calls on one Downloader must not overlap.
 */
#include "engine/net/download.h"

#include "engine/log/log.h"
#include "engine/net/curl_library.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace engine::net {
namespace {

bool allowed_address(const std::string& url) {
    std::string scheme = url.substr(0, url.find("://"));
    // Without "://" find gives npos and substr returns the whole address, so equal sizes mean that
    // no scheme was given.
    if (scheme.size() == url.size()) return false;
    // tolower is undefined for negative values, hence the unsigned char.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return scheme == "http" || scheme == "https" || scheme == "file";
}

// Must keep its address while its handle lives: libcurl holds raw pointers to it and to
// error_text.
struct Transfer {
    std::shared_ptr<Download> download;
    CURL* easy = nullptr;
    bool over_cap = false;
    char error_text[CURL_ERROR_SIZE] = {};
};

}  // namespace

struct Downloader::Impl {
    const CurlLibrary* curl = nullptr;  // opened with the first transfer
    CURLM* multi = nullptr;
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> transfers;

    static std::size_t on_data(char* data, std::size_t size, std::size_t count, void* user);
    static int on_progress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t);
    void finish(Transfer& t, CURLcode code);
    void remove(CURL* easy);
    bool open(std::string& error);
};

// A set multi implies a set curl. After a failure multi is still null, so the next start comes
// through here again.
bool Downloader::Impl::open(std::string& error) {
    if (multi) return true;
    curl = curl_library(error);
    if (!curl) return false;
    multi = curl->multi_init();
    if (!multi) error = "libcurl could not set up its transfers";
    return multi != nullptr;
}

std::size_t Downloader::Impl::on_data(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    auto& bytes = t.download->result_.bytes;
    // The stored size never passes max_bytes, so the subtraction cannot wrap. With a limit of 100
    // and 90 held, a chunk of 10 fits and one of 11 is refused whole.
    if (n > t.download->request_.max_bytes - bytes.size()) {
        t.over_cap = true;
        return 0;  // curl stops with a write error
    }
    bytes.insert(bytes.end(), data, data + n);
    t.download->received_ = bytes.size();
    return n;
}

int Downloader::Impl::on_progress(void* user, curl_off_t total, curl_off_t, curl_off_t, curl_off_t) {
    // The total is 0 until the server announces a length, and stays 0 if it never does.
    auto& t = *static_cast<Transfer*>(user);
    t.download->announced_total_ = total > 0 ? static_cast<std::uint64_t>(total) : 0;
    return 0;
}

// Needs the easy handle still open for getinfo, so it runs before remove.
void Downloader::Impl::finish(Transfer& t, CURLcode code) {
    Download& d = *t.download;
    long status = 0;
    curl->easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    const char* scheme = nullptr;
    curl->easy_getinfo(t.easy, CURLINFO_SCHEME, &scheme);
    // libcurl may report the scheme in either case. For a file address the response code is not an
    // HTTP status, so 0 is stored.
    const bool http = scheme && (std::string_view(scheme) == "HTTP" || std::string_view(scheme) == "HTTPS" ||
                                 std::string_view(scheme) == "http" || std::string_view(scheme) == "https");
    d.result_.status = http ? status : 0;
    // The cap comes first: a transfer stopped by on_data ends with a plain write error, which
    // would hide the real reason.
    if (t.over_cap || code == CURLE_FILESIZE_EXCEEDED)
        d.result_.error = fmt::format("the reply is larger than the limit of {} bytes", d.request_.max_bytes);
    else if (code != CURLE_OK)
        d.result_.error = t.error_text[0] ? std::string(t.error_text) : curl->easy_strerror(code);
    else if (http && (status < 200 || status > 299))
        d.result_.error = fmt::format("the server answered HTTP {}", status);
    d.result_.ok = d.result_.error.empty();
    if (!d.result_.ok) {
        // A failed download keeps no partial body, while received_ still tells how much had
        // arrived.
        d.result_.bytes.clear();
        if (d.request_.log_errors) log::error("download of {} failed: {}", d.request_.url, d.result_.error);
    }
    d.finished_ = true;
}

// The order matters: the handle leaves the multi handle, is closed, and only then is the Transfer
// it points to destroyed.
void Downloader::Impl::remove(CURL* easy) {
    curl->multi_remove_handle(multi, easy);
    curl->easy_cleanup(easy);
    transfers.erase(easy);
}

Downloader::Downloader() : impl_(std::make_unique<Impl>()) {}

Downloader::~Downloader() {
    while (!impl_->transfers.empty()) cancel(impl_->transfers.begin()->second->download);
    // By now cancel has removed every easy handle, as libcurl wants before the multi handle is
    // closed.
    if (impl_->multi) impl_->curl->multi_cleanup(impl_->multi);
}

std::shared_ptr<Download> Downloader::start(DownloadRequest request) {
    auto download = std::shared_ptr<Download>(new Download(std::move(request)));
    const DownloadRequest& r = download->request_;
    // Refusals still return a Download, already finished and with its error set, so callers need
    // no null check.
    auto refuse = [&](std::string why) {
        download->result_.error = std::move(why);
        download->finished_ = true;
        if (r.log_errors) log::error("download of {} failed: {}", r.url, download->result_.error);
        return download;
    };
    if (!allowed_address(r.url)) return refuse("only http, https and file addresses are fetched");

    std::string why;
    if (!impl_->open(why)) return refuse(why);
    const CurlLibrary& curl = *impl_->curl;
    auto t = std::make_unique<Transfer>();
    t->download = download;
    t->easy = curl.easy_init();
    if (!t->easy) return refuse("no transfer could be set up");
    CURL* e = t->easy;
    curl.easy_setopt(e, CURLOPT_URL, r.url.c_str());
    curl.easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https,file");
    curl.easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl.easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl.easy_setopt(e, CURLOPT_MAXREDIRS, r.max_redirects);
    curl.easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, r.connect_timeout_ms);
    // There is no limit on the total time: a large file may take as long as it needs while data
    // keeps coming.
    curl.easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, r.low_speed_bytes);
    curl.easy_setopt(e, CURLOPT_LOW_SPEED_TIME, r.low_speed_seconds);
    // Lets libcurl refuse early when the announced length is too large; on_data enforces the cap
    // when none is announced.
    curl.easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.max_bytes));
    curl.easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // A proxy from the environment is honoured, but never for this machine's own addresses.
    curl.easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl.easy_setopt(e, CURLOPT_USERAGENT, "dragrace");
    curl.easy_setopt(e, CURLOPT_ERRORBUFFER, t->error_text);
    curl.easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::on_data);
    curl.easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    // Progress callbacks are off unless asked for.
    curl.easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl.easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Impl::on_progress);
    curl.easy_setopt(e, CURLOPT_XFERINFODATA, t.get());
    if (curl.multi_add_handle(impl_->multi, e) != CURLM_OK) {
        curl.easy_cleanup(e);
        return refuse("the transfer could not be queued");
    }
    // Moving the unique_ptr leaves the Transfer where it is, so the pointers given to libcurl stay
    // valid.
    impl_->transfers.emplace(e, std::move(t));
    return download;
}

void Downloader::cancel(const std::shared_ptr<Download>& download) {
    for (auto& [easy, t] : impl_->transfers) {
        if (t->download != download) continue;
        download->result_ = DownloadResult{false, 0, {}, "cancelled"};
        download->finished_ = true;
        // This erases the entry being visited, and the destructor passes a reference to that
        // entry's own download, so neither may be used afterwards.
        impl_->remove(easy);
        return;
    }
}

void Downloader::poll() {
    if (!impl_->multi) return;
    int running = 0;
    impl_->curl->multi_perform(impl_->multi, &running);
    int left = 0;
    while (CURLMsg* message = impl_->curl->multi_info_read(impl_->multi, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        const auto found = impl_->transfers.find(message->easy_handle);
        if (found == impl_->transfers.end()) continue;
        // finish and remove must stay in this order, and message is not read after remove, since
        // taking a handle out invalidates its messages.
        impl_->finish(*found->second, message->data.result);
        impl_->remove(message->easy_handle);
    }
}

void Downloader::wait(std::chrono::milliseconds at_most) {
    // A non-empty map also guarantees that multi and curl are set. Waiting finishes no Download;
    // that takes a poll() afterwards.
    if (impl_->transfers.empty() || at_most.count() <= 0) return;
    impl_->curl->multi_poll(impl_->multi, nullptr, 0, static_cast<int>(at_most.count()), nullptr);
}

std::size_t Downloader::active() const { return impl_->transfers.size(); }

float Download::progress() const {
    if (finished_ && result_.ok) return 1.0f;
    // With 50 bytes received, an announced total of 200 gives 0.25. If expected_bytes was too low,
    // say 40, the result is held at 0.999.
    const std::uint64_t total = announced_total_ ? announced_total_ : request_.expected_bytes;
    if (total == 0) return 0.0f;
    // Held below 1 until the transfer has succeeded.
    return std::min(static_cast<float>(static_cast<double>(received_) / static_cast<double>(total)), 0.999f);
}

}  // namespace engine::net
