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

engine::Value parse(const std::string& text) {
    std::string error;
    auto doc = engine::parse_json(text, error);
    EXPECT_TRUE(doc) << error;
    return doc ? *doc : engine::Value();
}

// A settings document with one page value replaced (or the whole "pages" text).
std::string settings(const std::string& key = "", const std::string& value = "") {
    std::string store = "\"https://store.example\"", package = "\"com.example.drag_race2\"",
                developer = "\"Example & Sons/Äpfel\"", privacy = "\"https://example.com/privacy?v=2\"";
    if (key == "store") store = value;
    if (key == "package_id") package = value;
    if (key == "developer") developer = value;
    if (key == "privacy") privacy = value;
    return "{\"pages\": {\"store\": " + store + ", \"package_id\": " + package + ", \"developer\": " + developer +
           ", \"privacy\": " + privacy + "}}";
}

TEST(DeploymentSettings, ComposesTheStorePagesFromTheirIds) {
    std::string error;
    auto d = read_deployment(parse(settings()), "settings.json", error);
    ASSERT_TRUE(d) << error;
    EXPECT_EQ(d->rate_page, "https://store.example/store/apps/details?id=com.example.drag_race2");
    EXPECT_EQ(d->developer_page, "https://store.example/store/apps/developer?id=Example%20%26%20Sons%2F%C3%84pfel");
    EXPECT_EQ(d->privacy_page, "https://example.com/privacy?v=2");
}

TEST(DeploymentSettings, AStoreWithATrailingSlashGivesTheSamePages) {
    std::string error;
    auto d = read_deployment(parse(settings("store", "\"https://store.example/\"")), "settings.json", error);
    ASSERT_TRUE(d) << error;
    EXPECT_EQ(d->rate_page, "https://store.example/store/apps/details?id=com.example.drag_race2");
}

TEST(DeploymentSettings, TheInstalledFileReads) {
    std::string error;
    auto text = std::string(DRAGRACE_CONTENT_DIR) + "/settings.json";
    std::ifstream in(text);
    std::stringstream s;
    s << in.rdbuf();
    auto d = read_deployment(parse(s.str()), "settings.json", error);
    ASSERT_TRUE(d) << error;
    EXPECT_THAT(d->rate_page, HasSubstr("/store/apps/details?id="));
    EXPECT_THAT(d->developer_page, HasSubstr("/store/apps/developer?id="));
}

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

INSTANTIATE_TEST_SUITE_P(
    Faults, BadSettings,
    testing::Values(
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
    game::Deployment d{"https://a.example/rate", "https://a.example/dev", "https://a.example/privacy"};
    std::string error;
    ASSERT_TRUE(apply_overrides(d, {.rate = "https://b.example/r", .developer = {}, .privacy = "http://c.example/p"},
                                error))
        << error;
    EXPECT_EQ(d.rate_page, "https://b.example/r");
    EXPECT_EQ(d.developer_page, "https://a.example/dev");
    EXPECT_EQ(d.privacy_page, "http://c.example/p");
}

TEST(PageOverrides, ANonWebAddressNamesItsOption) {
    game::Deployment d{"https://a.example/rate", "https://a.example/dev", "https://a.example/privacy"};
    std::string error;
    EXPECT_FALSE(apply_overrides(d, {.rate = {}, .developer = "", .privacy = {}}, error));
    EXPECT_EQ(error, "--developer-url \"\": the address is empty");
    EXPECT_FALSE(apply_overrides(d, {.rate = {}, .developer = {}, .privacy = "intent://x"}, error));
    EXPECT_THAT(error, HasSubstr("--privacy-url \"intent://x\": the scheme 'intent:'"));
    EXPECT_EQ(d.developer_page, "https://a.example/dev");
}

TEST(PercentEncode, KeepsOnlyUnreservedBytes) {
    EXPECT_EQ(percent_encode("aZ09-._~"), "aZ09-._~");
    EXPECT_EQ(percent_encode(" ?&=#%+/"), "%20%3F%26%3D%23%25%2B%2F");
    EXPECT_EQ(percent_encode("\xc3\xa4"), "%C3%A4");
}

}  // namespace
}  // namespace app
