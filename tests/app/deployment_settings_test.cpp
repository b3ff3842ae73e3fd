// The deployment's settings file: the page addresses it composes, the one line naming the
// file and field for each fault, and the command line's overrides.

#include "app/deployment_settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace app {
namespace {

using ::testing::HasSubstr;

// Malformed JSON is recorded as a failure and an empty Value goes back, so the calling test still
// runs on. ASSERT_TRUE can't be used here, since it needs a function that returns void.
engine::Value parse(const std::string& text) {
    std::string error;
    auto doc = engine::parse_json(text, error);
    EXPECT_TRUE(doc) << error;
    return doc ? *doc : engine::Value();
}

// A settings document with one page value replaced (or the whole "pages" text).
std::string settings(const std::string& key = "", const std::string& value = "") {
    // The values are pieces of JSON text, with their own quotes, and go into the document
    // unescaped. That lets a case put in another type: settings("package_id", "7") yields the bare
    // number 7.
    std::string store = "\"https://store.example\"", package = "\"com.example.drag_race2\"",
                developer = "\"Example & Sons/Äpfel\"", privacy = "\"https://example.com/privacy?v=2\"";
    // A key that matches none of the four leaves the defaults in place, so a misspelt one returns
    // the valid document.
    if (key == "store") store = value;
    if (key == "package_id") package = value;
    if (key == "developer") developer = value;
    if (key == "privacy") privacy = value;
    // The fault cases below cut this text by position and by the characters `, "server_url"`. A
    // change of spacing or key order here has to be carried over to them.
    return "{\"pages\": {\"store\": " + store + ", \"package_id\": " + package + ", \"developer\": " + developer +
           ", \"privacy\": " + privacy + "}, \"server_url\": \"https://assets.example/v1/\"}";
}

TEST(DeploymentSettings, ComposesTheStorePagesFromTheirIds) {
    std::string error;
    auto d = read_deployment(parse(settings()), "settings.json", error);
    ASSERT_TRUE(d) << error;
    EXPECT_EQ(d->rate_page, "https://store.example/store/apps/details?id=com.example.drag_race2");
    // Each reserved byte of the name is escaped: the space becomes %20, & becomes %26 and /
    // becomes %2F. A raw & would end the id parameter early. Ä is two bytes in UTF-8, hence
    // %C3%84.
    EXPECT_EQ(d->developer_page, "https://store.example/store/apps/developer?id=Example%20%26%20Sons%2F%C3%84pfel");
    // The privacy address is kept as written, query included, whereas the store address may not
    // have one.
    EXPECT_EQ(d->privacy_page, "https://example.com/privacy?v=2");
}

// The slash that ends the store address must not be doubled when the page path is joined to it.
TEST(DeploymentSettings, AStoreWithATrailingSlashGivesTheSamePages) {
    std::string error;
    auto d = read_deployment(parse(settings("store", "\"https://store.example/\"")), "settings.json", error);
    ASSERT_TRUE(d) << error;
    EXPECT_EQ(d->rate_page, "https://store.example/store/apps/details?id=com.example.drag_race2");
}

// Reads the settings file of the content folder itself. The page checks look only for the path
// part, so the store address and the ids can change without breaking them; the server address is
// compared whole.
TEST(DeploymentSettings, TheInstalledFileReads) {
    std::string error;
    auto text = std::string(DRAGRACE_CONTENT_DIR) + "/settings.json";
    std::ifstream in(text);
    std::stringstream s;
    s << in.rdbuf();
    // The folder given here is a fixed one and not the one the file was read from, so the expected
    // server address is the same on every machine.
    auto d = read_deployment(parse(s.str()), "settings.json", error, "/opt/game/content");
    ASSERT_TRUE(d) << error;
    EXPECT_THAT(d->rate_page, HasSubstr("/store/apps/details?id="));
    EXPECT_EQ(d->server_url, "file:///opt/game/server/");  // the tree the build writes beside the content
    EXPECT_THAT(d->developer_page, HasSubstr("/store/apps/developer?id="));
}

// One faulty document and the part of the error it must produce. The name becomes the end of the
// test's name, so it has to be unique and made of letters, digits and underscores.
struct Fault {
    const char* name;
    std::string document;
    const char* message;
};

class BadSettings : public testing::TestWithParam<Fault> {};

TEST_P(BadSettings, IsOneLineNamingTheFileAndField) {
    std::string error;
    EXPECT_FALSE(read_deployment(parse(GetParam().document), "settings.json", error));
    EXPECT_THAT(error, HasSubstr(GetParam().message));
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

// The first two cases are cut out of settings(): one stops before the server_url key and closes
// the brace again, the other takes the pages object, which starts at character 10, after
// `{"pages": `. Some documents have more than one fault and so fix the order of the checks: with
// "pages" empty and "colour" present the unknown key is reported, not the missing store, and with
// "pages" empty alone the store is reported before the missing server_url.
INSTANTIATE_TEST_SUITE_P(
    Faults, BadSettings,
    testing::Values(
        Fault{"no_server_url", settings().substr(0, settings().find(", \"server_url\"")) + "}",
              "settings.json: server_url: expected a string, found nothing"},
        Fault{"ftp_server_url", "{\"pages\": " + settings().substr(10, settings().find(", \"server_url\"") - 10) +
                                    ", \"server_url\": \"ftp://x.example/\"}",
              "settings.json: server_url: expected an http:, https: or file: address, found \"ftp://x.example/\""},
        Fault{"not_an_object", "[1]", "settings.json: expected { \"pages\": { ... } }"},
        Fault{"no_pages", "{\"pagez\": {}}", "settings.json: expected { \"pages\""},
        Fault{"unknown_top_key", "{\"pages\": {}, \"colour\": 1}", "settings.json: unknown key 'colour'"},
        Fault{"unknown_page_key", "{\"pages\": {\"rate\": \"x\"}}", "settings.json: pages: unknown key 'rate'"},
        Fault{"missing_store", "{\"pages\": {}}", "settings.json: pages.store: expected a string, found nothing"},
        Fault{"number_package", settings("package_id", "7"), "settings.json: pages.package_id: expected a string, found integer"},
        Fault{"store_not_web", settings("store", "\"file:///store\""), "pages.store: the scheme 'file:' is not http: or https:"},
        Fault{"store_with_path", settings("store", "\"https://store.example/apps\""), "pages.store: expected the store's address alone"},
        Fault{"store_with_query", settings("store", "\"https://store.example?x\""), "pages.store: expected the store's address alone"},
        Fault{"package_one_part", settings("package_id", "\"dragrace\""), "pages.package_id: expected a package name"},
        Fault{"package_digit", settings("package_id", "\"com.1example\""), "pages.package_id: expected a package name"},
        Fault{"package_query", settings("package_id", "\"com.example&id=evil\""), "pages.package_id: expected a package name such as com.example.game, found \"com.example&id=evil\""},
        Fault{"package_dot_end", settings("package_id", "\"com.example.\""), "pages.package_id"},
        Fault{"developer_empty", settings("developer", "\"\""), "pages.developer: expected a name"},
        Fault{"developer_control", settings("developer", "\"a\\u0007b\""), "pages.developer: expected a name"},
        Fault{"privacy_javascript", settings("privacy", "\"javascript:alert(1)\""), "pages.privacy: the scheme 'javascript:'"}),
    [](const testing::TestParamInfo<Fault>& p) { return std::string(p.param.name); });

TEST(PageOverrides, ReplaceOnlyTheGivenPages) {
    game::Deployment d{"https://a.example/rate", "https://a.example/dev", "https://a.example/privacy", "https://assets.example/"};
    std::string error;
    // An option left as {} keeps the page it had, as the developer page shows below. Plain http:
    // is accepted as well as https:.
    ASSERT_TRUE(apply_overrides(d, {.rate = "https://b.example/r", .developer = {}, .privacy = "http://c.example/p", .server_url = {}},
                                error))
        << error;
    EXPECT_EQ(d.rate_page, "https://b.example/r");
    EXPECT_EQ(d.developer_page, "https://a.example/dev");
    EXPECT_EQ(d.privacy_page, "http://c.example/p");
}

TEST(PageOverrides, ANonWebAddressNamesItsOption) {
    game::Deployment d{"https://a.example/rate", "https://a.example/dev", "https://a.example/privacy", "https://assets.example/"};
    std::string error;
    // An empty string counts as a given address and is refused, unlike {}, which means the option
    // was not used.
    EXPECT_FALSE(apply_overrides(d, {.rate = {}, .developer = "", .privacy = {}, .server_url = {}}, error));
    EXPECT_EQ(error, "--developer-url \"\": the address is empty");
    EXPECT_FALSE(apply_overrides(d, {.rate = {}, .developer = {}, .privacy = "intent://x", .server_url = {}}, error));
    EXPECT_THAT(error, HasSubstr("--privacy-url \"intent://x\": the scheme 'intent:'"));
    // Neither refused call has changed the developer page.
    EXPECT_EQ(d.developer_page, "https://a.example/dev");
}

TEST(PercentEncode, KeepsOnlyUnreservedBytes) {
    EXPECT_EQ(percent_encode("aZ09-._~"), "aZ09-._~");
    EXPECT_EQ(percent_encode(" ?&=#%+/"), "%20%3F%26%3D%23%25%2B%2F");
    // The two UTF-8 bytes of ä are escaped one by one, with upper-case hex digits.
    EXPECT_EQ(percent_encode("\xc3\xa4"), "%C3%A4");
}

}  // namespace
}  // namespace app

namespace app {
namespace {

// The asset server's address: web and file addresses as given (with their final '/'), a path
// relative to the content folder as the file: address of that folder.
TEST(AssetServerAddress, TakesWebAndFileAddressesAndResolvesRelativeFolders) {
    // A case without an address is one that must be refused.
    struct Case {
        const char* value;
        std::optional<std::string> address;
    };
    // A missing final '/' is added, as in the /v2 case. Relative folders start from
    // /opt/game/content, so "../server/" climbs to /opt/game/server/. A space is escaped in a
    // folder name but refused in a web address. An absolute path without file: and a file: address
    // with a host are refused too.
    const Case cases[] = {
        {"https://cdn.example/dragrace/", "https://cdn.example/dragrace/"},
        {"http://127.0.0.1:8080/v2", "http://127.0.0.1:8080/v2/"},
        {"file:///srv/dragrace/", "file:///srv/dragrace/"},
        {"../server/", "file:///opt/game/server/"},
        {"server tree", "file:///opt/game/content/server%20tree/"},
        {"ftp://x.example/", std::nullopt},
        {"/srv/dragrace/", std::nullopt},
        {"file://host/srv/", std::nullopt},
        {"https://cdn.example/a b/", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so the reason left by an earlier refusal can't satisfy the check
        // below.
        std::string why;
        EXPECT_EQ(asset_server_address(c.value, "/opt/game/content", why), c.address) << c.value << ": " << why;
        if (!c.address) {
            EXPECT_FALSE(why.empty()) << c.value;
        }
    }
}

// "../server/" is valid in the settings file but refused here: apply_overrides() is given no
// content folder to resolve it against. A whole address still gets its final '/'.
TEST(AssetServerAddress, TheCommandLineTakesOnlyWholeAddresses) {
    game::Deployment d{"https://a.example/rate", "https://a.example/dev", "https://a.example/privacy", "file:///x/"};
    std::string error;
    ASSERT_TRUE(apply_overrides(d, {.rate = {}, .developer = {}, .privacy = {}, .server_url = "http://127.0.0.1:9/t"}, error))
        << error;
    EXPECT_EQ(d.server_url, "http://127.0.0.1:9/t/");
    EXPECT_FALSE(apply_overrides(d, {.rate = {}, .developer = {}, .privacy = {}, .server_url = "../server/"}, error));
    EXPECT_THAT(error, HasSubstr("--server-url \"../server/\": expected an http:, https: or file: address"));
}

}  // namespace
}  // namespace app
