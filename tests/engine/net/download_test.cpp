/*
 * Drives a Downloader against a local HTTP server and checks success, failure, limits, stalls and
 * cancelling. start hands back a shared Download, poll moves the transfers along, and the test
 * reads progress and result from that same Download. A test either calls fetch, which polls to the
 * end, or starts downloads itself and polls to the point it wants to look at.
 */
#include "engine/net/download.h"

#include "tests/engine/net/poll_until.h"
#include "tests/engine/platform/temp_dir.h"
#include "tests/support/error_log.h"
#include "tests/support/loopback_server.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using engine::net::Download;
using engine::net::Downloader;
using engine::net::DownloadRequest;

// The letters cycle with a period of 26, so bytes that arrive shifted or out of order show in a
// comparison, which 4000 equal bytes would hide.
const std::string body = [] {
    std::string s;
    for (int i = 0; i < 4000; ++i) s.push_back(static_cast<char>('a' + i % 26));
    return s;
}();

class DownloadTest : public ::testing::Test {
protected:
    DownloadTest() { server.put("bundle", body); }

    // Polls until the download has ended, well or badly. Running out of frames is recorded but
    // does not stop the test, so the returned download can still be unfinished.
    std::shared_ptr<Download> fetch(DownloadRequest request) {
        auto d = downloader.start(std::move(request));
        EXPECT_TRUE(test::poll_until(downloader, [&] { return d->finished(); })) << "never finished";
        return d;
    }
    std::shared_ptr<Download> fetch(const std::string& path) { return fetch(DownloadRequest{.url = server.url(path)}); }
    std::string text(const Download& d) { return std::string(d.result().bytes.begin(), d.result().bytes.end()); }

    test::LoopbackServer server;
    Downloader downloader;
};

TEST_F(DownloadTest, ServesAFileIntoMemory) {
    auto d = fetch("bundle");
    EXPECT_TRUE(d->result().ok) << d->result().error;
    EXPECT_EQ(d->result().status, 200);
    EXPECT_TRUE(text(*d) == body);
    EXPECT_EQ(d->progress(), 1.0f);
    EXPECT_EQ(downloader.active(), 0u);
}

struct FailureCase {
    std::string name;
    std::string path;
    long status;
    std::string error_part;
};

class DownloadFailure : public DownloadTest, public ::testing::WithParamInterface<FailureCase> {};

// The bytes of a failed download are not handed out. The cut cases fail with status 200, so
// callers have to look at ok, not at the status.
TEST_P(DownloadFailure, FailsWithStatusAndOneLine) {
    const FailureCase& c = GetParam();
    auto d = fetch(c.path);
    EXPECT_FALSE(d->result().ok);
    EXPECT_EQ(d->result().status, c.status);
    EXPECT_NE(d->result().error.find(c.error_part), std::string::npos) << d->result().error;
    EXPECT_EQ(d->result().error.find('\n'), std::string::npos);
    EXPECT_TRUE(d->result().bytes.empty());
    EXPECT_LT(d->progress(), 1.0f);
}

// redirect/3 is refused while redirect/2 passes in a test below, which puts the limit between
// them. The case names become test names, so they hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Server, DownloadFailure,
    ::testing::Values(FailureCase{"missing", "nothing-here", 404, "HTTP 404"},
                      FailureCase{"server_error", "status/500", 500, "HTTP 500"},
                      FailureCase{"cut", "cut/1000/bundle", 200, "transfer closed"},
                      FailureCase{"cut_at_start", "cut/0/bundle", 200, "transfer closed"},
                      FailureCase{"redirect_loop", "loop", 302, "redirects"},
                      FailureCase{"too_many_redirects", "redirect/3/bundle", 302, "redirects"},
                      FailureCase{"redirect_to_file", "to-file", 302, "Protocol"}),
    [](const auto& param_info) { return param_info.param.name; });

TEST_F(DownloadTest, FollowsAFewRedirects) {
    auto d = fetch("redirect/2/bundle");  // three redirects
    EXPECT_TRUE(d->result().ok) << d->result().error;
    EXPECT_TRUE(text(*d) == body);
}

TEST_F(DownloadTest, SizeCapHoldsWithAndWithoutAnnouncedLength) {
    for (const std::string path : {"bundle", "chunked/bundle"}) {
        // A limit of 3999 must fail and 4000 must pass, so the limit is inclusive. Without an
        // announced length the excess can be noticed only by counting what arrives.
        auto over = fetch(DownloadRequest{.url = server.url(path), .max_bytes = body.size() - 1});
        EXPECT_FALSE(over->result().ok) << path;
        EXPECT_NE(over->result().error.find("larger than the limit"), std::string::npos) << over->result().error;
        auto exact = fetch(DownloadRequest{.url = server.url(path), .max_bytes = body.size()});
        EXPECT_TRUE(exact->result().ok) << path << ": " << exact->result().error;
    }
}

TEST_F(DownloadTest, ShorterAnnouncedLengthGivesTheAnnouncedBytesOnly) {
    // The transfer itself looks complete; only a hash check can tell, which the cache makes.
    auto d = fetch("short-length/bundle");
    ASSERT_TRUE(d->result().ok) << d->result().error;
    EXPECT_EQ(d->result().bytes.size(), body.size() - 10);
}

TEST_F(DownloadTest, PollNeverWaitsAndProgressFollowsTheAnnouncedOrExpectedTotal) {
    struct Case {
        std::string path;
        std::size_t expected;
        float progress;
    };
    // The server stops halfway, after 2000 of 4000 bytes. With the length announced that is 0.5;
    // without it the total is taken from expected_bytes, 2000 / 8000 = 0.25, and with neither
    // total progress stays at 0.
    for (const Case& c : {Case{"stall/bundle", 0, 0.5f}, Case{"stall-chunked/bundle", 0, 0.0f},
                          Case{"stall-chunked/bundle", body.size() * 2, 0.25f}}) {
        auto d = downloader.start(DownloadRequest{.url = server.url(c.path), .expected_bytes = c.expected});
        ASSERT_TRUE(test::poll_until(downloader, [&] { return d->received() >= body.size() / 2; })) << c.path;
        EXPECT_FALSE(d->finished());
        EXPECT_FLOAT_EQ(d->progress(), c.progress) << c.path;
        downloader.cancel(d);
        EXPECT_TRUE(d->finished());
        EXPECT_EQ(d->result().error, "cancelled");
    }
}

TEST_F(DownloadTest, StalledTransferTimesOut) {
    // A stalled transfer has no speed at all, so it falls under this floor after about a second,
    // long before poll_until gives up at 10000 frames.
    auto d = fetch(DownloadRequest{.url = server.url("stall/bundle"), .low_speed_bytes = 1000000, .low_speed_seconds = 1});
    EXPECT_FALSE(d->result().ok);
    EXPECT_NE(d->result().error.find("Operation too slow"), std::string::npos) << d->result().error;
}

TEST_F(DownloadTest, ClosedPortFailsToConnect) {
    const std::string url = server.url("bundle");
    // The URL is taken first, then the port closes, so no HTTP reply can come and the status stays
    // 0.
    server.stop();
    auto d = fetch(DownloadRequest{.url = url, .connect_timeout_ms = 2000});
    EXPECT_FALSE(d->result().ok);
    EXPECT_EQ(d->result().status, 0);
    EXPECT_FALSE(d->result().error.empty());
}

TEST_F(DownloadTest, OnlyHttpHttpsAndFileAddresses) {
    for (const std::string url : {"ftp://127.0.0.1/x", "gopher://127.0.0.1/", "dict://127.0.0.1/", "127.0.0.1/x", ""}) {
        // No poll follows: an address with another scheme, or with none, is refused inside start.
        auto d = downloader.start(DownloadRequest{.url = url});
        EXPECT_TRUE(d->finished()) << url;
        EXPECT_FALSE(d->result().ok) << url;
        EXPECT_NE(d->result().error.find("only http, https and file"), std::string::npos) << url;
    }
    EXPECT_EQ(server.requests(), 0);
}

TEST_F(DownloadTest, FileAddressesReadLocalFiles) {
    engine::platform_test::TempDir dir;
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the download reads it.
    std::ofstream(dir / "Version.txt") << "7\n";
    auto d = fetch(DownloadRequest{.url = "file://" + (dir / "Version.txt").string()});
    EXPECT_TRUE(d->result().ok) << d->result().error;
    EXPECT_EQ(d->result().status, 0);
    EXPECT_EQ(text(*d), "7\n");
    auto missing = fetch(DownloadRequest{.url = "file://" + (dir / "absent").string()});
    EXPECT_FALSE(missing->result().ok);
}

TEST_F(DownloadTest, LoggedRequestWritesOneErrorLineOthersNone) {
    test::ErrorLog log;
    // The silent request runs first, so the single line counted later belongs to the second one.
    auto quiet = fetch(DownloadRequest{.url = server.url("status/500")});
    EXPECT_TRUE(log.lines.empty());
    auto logged = fetch(DownloadRequest{.url = server.url("status/500"), .log_errors = true});
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find(server.url("status/500")), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find("HTTP 500"), std::string::npos) << log.lines[0];
}

TEST_F(DownloadTest, ManyAtOnceEachGetsItsOwnBytes) {
    server.put("other", "short");
    auto a = downloader.start(DownloadRequest{.url = server.url("bundle")});
    auto b = downloader.start(DownloadRequest{.url = server.url("other")});
    auto c = downloader.start(DownloadRequest{.url = server.url("status/404")});
    // One loop drives the three transfers together, and the failing one must not disturb the
    // others.
    ASSERT_TRUE(test::poll_until(downloader, [&] { return a->finished() && b->finished() && c->finished(); }));
    EXPECT_TRUE(text(*a) == body);
    EXPECT_EQ(text(*b), "short");
    EXPECT_FALSE(c->result().ok);
}

}  // namespace
