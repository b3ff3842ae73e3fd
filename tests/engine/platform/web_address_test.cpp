// Only web addresses leave the game; the browser opener hands on exactly what passed.

#include "engine/platform/browser_pages.h"
#include "engine/platform/web_address.h"

#include "tests/support/error_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

using ::testing::HasSubstr;

struct Address {
    std::string url;
    const char* refusal;  // null: a web address; otherwise a part of the reason
};

// Run once per row of the table below, so one wrong verdict does not hide the others.
class WebAddress : public testing::TestWithParam<Address> {};

TEST_P(WebAddress, PassesOrIsRefusedWithItsReason) {
    const Address& a = GetParam();
    std::string why;
    const bool passed = is_web_address(a.url, why);
    if (!a.refusal) {
        EXPECT_TRUE(passed) << a.url << ": " << why;
    } else {
        EXPECT_FALSE(passed) << a.url;
        EXPECT_THAT(why, HasSubstr(a.refusal)) << a.url;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, WebAddress,
    testing::Values(Address{"https://play.google.com/store/apps/details?id=com.example.game", nullptr},
                    Address{"http://example.com", nullptr}, Address{"HTTPS://EXAMPLE.COM/", nullptr},
                    Address{"https://example.com:8443/a#b", nullptr}, Address{"https://[::1]:8080/", nullptr},
                    Address{"https://example.com?q=%20", nullptr},
                    Address{"", "empty"}, Address{std::string(2049, 'a'), "longer than 2048"},
                    Address{"javascript:alert(1)", "'javascript:' is not http: or https:"},
                    Address{"file:///etc/passwd", "'file:' is not"}, Address{"intent://x#Intent;end", "'intent:' is not"},
                    Address{"market://details?id=x", "'market:' is not"}, Address{"ftp://example.com", "'ftp:' is not"},
                    Address{"httpsx://example.com", "'httpsx:' is not"}, Address{"example.com/page", "no scheme"},
                    Address{"://example.com", "no scheme"}, Address{"1http://example.com", "no scheme"},
                    Address{" https://example.com", "space"}, Address{"https://exa mple.com", "space"},
                    Address{"https://example.com/\n", "control"}, Address{"https://ex\xc3\xa4mple.com", "non-ASCII"},
                    Address{"https:example.com", "no '//'"}, Address{"https:/example.com", "no '//'"},
                    Address{"https://", "no host"}, Address{"https:///path", "no host"},
                    Address{"https://:80/", "no host"}, Address{"https://[::1/", "no host"},
                    Address{"https://user@example.com", "user"},
                    Address{"https://play.google.com@evil.example/", "user"},
                    Address{"https://example.com:80x/", "port"}, Address{"https://exa!mple.com/", "host"},
                    Address{"https://example.com/a`id`", "'`'"}, Address{"https://example.com/\"x", "'\"'"},
                    Address{"https://example.com/a|b", "'|'"}, Address{"https://example.com/\\x", "'\\'"},
                    Address{"https://example.com/%2", "'%' without two hex"},
                    Address{"https://example.com/%zz", "'%' without two hex"},
                    Address{"https://example.com/a;b=c&d='e'(f)!*+,$", nullptr}));

TEST(QuotedAddress, IsOneEscapedShortLine) {
    // The quote, backslash and newline become their hex codes 22, 5c and 0a, so the text can
    // neither end its quotes early nor break the log line.
    EXPECT_EQ(quoted_address("a\"b\\c\nd"), "\"a\\x22b\\x5cc\\x0ad\"");
    // Of 300 characters 200 are kept, and the dots stand outside the closing quote, where they
    // cannot be taken for part of the address.
    EXPECT_EQ(quoted_address(std::string(300, 'x')), "\"" + std::string(200, 'x') + "\"...");
}

// Stands in for the system's browser opener: it records what it is given and returns `answer`, 0
// for success and a negative number for failure.
struct Opened {
    std::vector<std::string> urls;
    int answer = 0;
    // The callback holds `this`, so an Opened has to stay where it was built; a copy's pages would
    // still record into the first one.
    BrowserPages pages{[this](const char* url) {
        urls.emplace_back(url);
        return answer;
    }};
};

TEST(BrowserPages, HandsOnAWebAddressAsGiven) {
    Opened o;
    test::ErrorLog errors;
    o.pages.open("https://example.com/privacy?x=1");
    EXPECT_THAT(o.urls, testing::ElementsAre("https://example.com/privacy?x=1"));
    EXPECT_TRUE(errors.lines.empty());
}

TEST(BrowserPages, RefusesAnythingElseWithOneLogLine) {
    Opened o;
    test::ErrorLog errors;
    o.pages.open("file:///etc/passwd");
    // Starts like a good address, but the newline gets it refused. The log shows it as \x0a, which
    // keeps the refusal to one line.
    o.pages.open("https://example.com/\n; rm -rf ~");
    EXPECT_TRUE(o.urls.empty());
    ASSERT_EQ(errors.lines.size(), 2u);
    EXPECT_THAT(errors.lines[0], HasSubstr("refused to open \"file:///etc/passwd\": the scheme 'file:'"));
    EXPECT_THAT(errors.lines[1], HasSubstr("\\x0a"));
}

TEST(BrowserPages, ReportsAnAddressTheSystemCouldNotOpen) {
    Opened o;
    // The address itself is fine here, so the log line must come from the opener's answer and not
    // from the address check.
    o.answer = -1;
    test::ErrorLog errors;
    o.pages.open("https://example.com/");
    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_THAT(errors.lines[0], HasSubstr("cannot open https://example.com/"));
}

}  // namespace
}  // namespace engine
