// The game boots from a server tree served by nginx: started by the test on a free loopback
// port with its own configuration and every path it writes in a temporary folder, then the real
// executable runs headless against it into the menu. Skipped when nginx is not installed.

#include "engine/bundle/content_hash.h"
#include "engine/net/reachability.h"
#include "tests/support/content_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <iterator>
#include <thread>
#include <vector>

// POSIX leaves this declaration to the program. The constructor below hands it to posix_spawn so
// that nginx inherits the test's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

constexpr const char* nginx_binary = "/usr/sbin/nginx";

// The port in the zeroed address is 0, which makes the kernel choose an unused one; getsockname
// then reads back which. The socket has to be closed before returning, or nginx could not bind the
// same port.
int free_port() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    close(s);
    return ntohs(a.sin_port);
}

bool accepts(int port) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(s);
    return ok;
}

// nginx in the foreground, one process, on 127.0.0.1:port serving `root`.
class Nginx {
public:
    Nginx(const fs::path& dir, const fs::path& root, int port) {
        const fs::path conf = dir / "nginx.conf";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before nginx is started on it. With "daemon off" and "master_process off" the
        // spawned process is itself the server, so pid_ is the right one to watch and to signal.
        // The temp paths replace nginx's built-in ones, which may lie where the test cannot write.
        std::ofstream(conf) << "daemon off;\nmaster_process off;\npid " << (dir / "nginx.pid").string() << ";\n"
                            << "error_log " << (dir / "error.log").string() << " warn;\n"
                            << "events { worker_connections 64; }\n"
                            << "http {\n  access_log " << (dir / "access.log").string() << ";\n"
                            << "  client_body_temp_path " << (dir / "body").string() << ";\n"
                            << "  proxy_temp_path " << (dir / "proxy").string() << ";\n"
                            << "  fastcgi_temp_path " << (dir / "fastcgi").string() << ";\n"
                            << "  uwsgi_temp_path " << (dir / "uwsgi").string() << ";\n"
                            << "  scgi_temp_path " << (dir / "scgi").string() << ";\n"
                            << "  server {\n    listen 127.0.0.1:" << port << ";\n    root " << root.string() << ";\n"
                            << "    location / { default_type application/octet-stream; gzip off; try_files $uri =404; }\n"
                            << "  }\n}\n";
        // argv keeps only pointers into these strings, so they need names that live until
        // posix_spawn returns.
        const std::string prefix = dir.string() + "/", conf_text = conf.string(), log = (dir / "error.log").string();
        std::array<const char*, 8> argv = {nginx_binary, "-p", prefix.c_str(), "-e", log.c_str(), "-c", conf_text.c_str(), nullptr};
        // posix_spawn returns its error code and leaves the pid unspecified on failure, so pid_ is
        // put back to 0, which the other methods read as "no child".
        if (posix_spawn(&pid_, nginx_binary, nullptr, nullptr, const_cast<char* const*>(argv.data()), environ) != 0) pid_ = 0;
    }
    // The guard matters because kill() with pid 0 would signal the test's own process group.
    // Waiting after SIGTERM means nginx has ended before the test's folder, declared earlier and
    // so destroyed later, is removed.
    ~Nginx() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    // With WNOHANG, waitpid returns 0 at once while the child still runs and its pid when it has
    // ended.
    bool running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

private:
    pid_t pid_ = 0;
};

// Reads until fread returns 0 at the end of the output. The status is the raw wait status from
// pclose, not the exit code: exit code 3 arrives as 768 on Linux, while 0 does mean a normal exit
// with code 0.
std::string run(const std::string& command, int& status) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    std::array<char, 4096> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
    status = pclose(pipe);
    return out;
}

TEST(Nginx, TheGameBootsFromTheServedTreeIntoTheMenu) {
    if (!fs::exists(nginx_binary)) GTEST_SKIP() << "nginx is not installed (Debian package nginx-light; scripts/setup)";
    // The game asks the system whether there is a network before it waits on a download.
    if (!engine::net::any_network(engine::net::list_interfaces()))
        GTEST_SKIP() << "no network interface but loopback is up: the game would take its offline path";
    test::ContentDir dir;
    // This replaces the whole mode, giving 0755: other accounts may list and enter the folder, and
    // only its owner may write.
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    const int port = free_port();
    Nginx nginx(dir.path(), BUILT_TREE, port);
    // 500 tries with 10 ms between them wait about five seconds at most. Checking the process on
    // each pass makes a rejected configuration fail at once with nginx's own error log.
    for (int i = 0; i < 500 && !accepts(port); ++i) {
        ASSERT_TRUE(nginx.running()) << "nginx stopped: " << std::ifstream(dir.path() / "error.log").rdbuf();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(accepts(port)) << "nginx does not listen on port " << port;

    // The expected hash is computed from the very file nginx serves, so the test needs no update
    // when the bundle is rebuilt.
    std::ifstream bundle_file(fs::path(BUILT_TREE) / "gameplay", std::ios::binary);
    const std::vector<std::uint8_t> bundle((std::istreambuf_iterator<char>(bundle_file)), std::istreambuf_iterator<char>());
    const std::string hash = engine::bundle::hash_bytes(bundle).to_hex();
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
    int status = 0;
    // popen captures standard output only; "2>&1" adds the error stream, so that a failure message
    // shows both.
    const std::string out = run(std::string(DRAGRACE_EXE) + " --headless --script " + BOOT_SCRIPT + " --data-dir " +
                                    (dir.path() / "data").string() + " --server-url " + url + " 2>&1",
                                status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_THAT(out, HasSubstr("\"AssetBundleHash\": \"" + hash + "\""));
    // The access log is configured without a buffer, so nginx writes each line as its request
    // finishes and the file can be read while the server is still up.
    std::ifstream access(dir.path() / "access.log");
    std::stringstream requests;
    requests << access.rdbuf();
    EXPECT_THAT(requests.str(), HasSubstr("GET /AssetBundles"));
    EXPECT_THAT(requests.str(), HasSubstr("GET /Version.txt"));
    EXPECT_THAT(requests.str(), HasSubstr("GET /gameplay"));
    // The accepted bundle is stored under its content hash: data/bundles/gameplay/<hash>.
    EXPECT_TRUE(fs::exists(dir.path() / "data" / "bundles" / "gameplay" / hash));
}

}  // namespace
