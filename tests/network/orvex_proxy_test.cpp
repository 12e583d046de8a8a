#include "network/orvex_proxy.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace {

OrvexProxyEnvironment env(std::initializer_list<std::pair<const char *, const char *>> variables)
{
    OrvexProxyEnvironment environment;
    for (const auto &[name, value] : variables)
        environment.variables.insert(QString::fromLatin1(name), QString::fromUtf8(value));
    return environment;
}

struct ProxyCase {
    const char *name;
    OrvexProxyEnvironment environment;
    const char *url;
    const char *expected;
};

void PrintTo(const ProxyCase &c, std::ostream *os) { *os << c.name; }

class ProxySelection : public ::testing::TestWithParam<ProxyCase> {};

TEST_P(ProxySelection, DecidesLikeTheStandardVariables)
{
    const ProxyCase &c = GetParam();
    EXPECT_EQ(orvexProxyForUri(QUrl(QString::fromUtf8(c.url)), c.environment), QString::fromUtf8(c.expected));
}

const auto kProxy = std::pair{"http_proxy", "proxy.lan:3128"};

INSTANTIATE_TEST_SUITE_P(
    NoProxyList, ProxySelection,
    ::testing::Values(
        ProxyCase{"localhost_entry", env({kProxy, {"no_proxy", "localhost, .example.com"}}), "http://localhost:8080/x", "DIRECT"},
        ProxyCase{"dot_suffix_entry", env({kProxy, {"no_proxy", "localhost, .example.com"}}), "http://api.example.com/v1", "DIRECT"},
        ProxyCase{"deep_subdomain", env({kProxy, {"no_proxy", "localhost,.example.com"}}), "http://a.b.example.com/", "DIRECT"},
        ProxyCase{"bare_domain_not_matched_by_dot_suffix", env({kProxy, {"no_proxy", "localhost,.example.com"}}), "http://example.com/", "PROXY proxy.lan:3128"},
        ProxyCase{"unlisted_host_proxied", env({kProxy, {"no_proxy", "localhost,.example.com"}}), "http://other.org/", "PROXY proxy.lan:3128"},
        // A plain suffix test on the text, not on label boundaries.
        ProxyCase{"suffix_without_label_boundary", env({kProxy, {"no_proxy", "ample.com"}}), "http://example.com/", "DIRECT"},
        ProxyCase{"empty_entries_match_nothing", env({kProxy, {"no_proxy", " , ,"}}), "http://anything.org/", "PROXY proxy.lan:3128"},
        ProxyCase{"empty_value_matches_nothing", env({kProxy, {"no_proxy", ""}}), "http://anything.org/", "PROXY proxy.lan:3128"},
        ProxyCase{"bracketed_ipv6_entry", env({kProxy, {"no_proxy", "[::1]"}}), "http://[::1]:8080/", "DIRECT"},
        ProxyCase{"bracketed_entry_other_address", env({kProxy, {"no_proxy", "[::1]"}}), "http://[fe80::2]/", "PROXY proxy.lan:3128"},
        // A bracketed entry is compared whole, never as a suffix.
        ProxyCase{"bracketed_entry_is_not_a_suffix", env({kProxy, {"no_proxy", "[1]"}}), "http://[::1]/", "PROXY proxy.lan:3128"},
        ProxyCase{"upper_case_fallback", env({kProxy, {"NO_PROXY", "internal.lan"}}), "http://git.internal.lan/", "DIRECT"},
        // A set lower-case variable hides the upper-case one, even when empty.
        ProxyCase{"lower_case_wins_even_empty", env({kProxy, {"no_proxy", ""}, {"NO_PROXY", "internal.lan"}}), "http://git.internal.lan/", "PROXY proxy.lan:3128"},
        ProxyCase{"no_proxy_applies_to_https", env({{"https_proxy", "sec.lan:8443"}, {"no_proxy", "bank.org"}}), "https://bank.org/", "DIRECT"}),
    [](const auto &info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Schemes, ProxySelection,
    ::testing::Values(
        ProxyCase{"nothing_set", env({}), "http://a.org/", "DIRECT"},
        ProxyCase{"http_uses_http_proxy", env({{"http_proxy", "p1:1"}, {"https_proxy", "p2:2"}}), "http://a.org/", "PROXY p1:1"},
        ProxyCase{"https_uses_https_proxy", env({{"http_proxy", "p1:1"}, {"https_proxy", "p2:2"}}), "https://a.org/", "PROXY p2:2"},
        ProxyCase{"upper_case_http", env({{"HTTP_PROXY", "P:9"}}), "http://a.org/", "PROXY P:9"},
        ProxyCase{"upper_case_https", env({{"HTTPS_PROXY", "S:9"}}), "https://a.org/", "PROXY S:9"},
        ProxyCase{"lower_case_preferred", env({{"http_proxy", "low:1"}, {"HTTP_PROXY", "up:2"}}), "http://a.org/", "PROXY low:1"},
        ProxyCase{"only_https_proxy_for_http_goes_direct", env({{"HTTPS_PROXY", "sec.lan:8443"}}), "http://a.org/", "DIRECT"},
        ProxyCase{"only_http_proxy_for_https_goes_direct", env({{"http_proxy", "p:1"}}), "https://a.org/", "DIRECT"},
        ProxyCase{"other_scheme_direct", env({{"http_proxy", "p:1"}, {"https_proxy", "p:2"}}), "ws://a.org/", "DIRECT"},
        ProxyCase{"blank_setting_is_absent", env({{"http_proxy", "   "}}), "http://a.org/", "DIRECT"},
        // The lower-case variable is set (blank), so the upper-case one is not consulted.
        ProxyCase{"blank_lower_hides_upper", env({{"http_proxy", ""}, {"HTTP_PROXY", "up:2"}}), "http://a.org/", "DIRECT"}),
    [](const auto &info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    ProxyAddress, ProxySelection,
    ::testing::Values(
        ProxyCase{"scheme_port_and_slash_stripped", env({{"http_proxy", "http://proxy.lan:3128/"}}), "http://a.org/", "PROXY proxy.lan:3128"},
        ProxyCase{"path_after_host_stripped", env({{"http_proxy", "https://proxy.lan:3128/some/path?q=1"}}), "http://a.org/", "PROXY proxy.lan:3128"},
        ProxyCase{"default_port", env({{"http_proxy", "http://proxy.lan/"}}), "http://a.org/", "PROXY proxy.lan:1080"},
        ProxyCase{"bare_host_default_port", env({{"http_proxy", "proxy.lan"}}), "http://a.org/", "PROXY proxy.lan:1080"},
        ProxyCase{"surrounding_space_trimmed", env({{"http_proxy", "  http://proxy.lan:8080  "}}), "http://a.org/", "PROXY proxy.lan:8080"},
        ProxyCase{"ipv6_with_port", env({{"http_proxy", "http://[fd00::1]:3128/"}}), "http://a.org/", "PROXY [fd00::1]:3128"},
        ProxyCase{"ipv6_without_port", env({{"http_proxy", "http://[fd00::1]/"}}), "http://a.org/", "PROXY [fd00::1]:1080"},
        ProxyCase{"ipv4_address", env({{"http_proxy", "10.0.0.1"}}), "http://a.org/", "PROXY 10.0.0.1:1080"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

namespace {

TEST(ProxyProcessSnapshot, LaterEnvironmentChangesAreNotSeen)
{
    const QUrl url(QStringLiteral("https://updates.example/feed.json"));
    const QString before = orvexProxyForUri(url);
    const QByteArray saved = qgetenv("https_proxy");
    const bool wasSet = qEnvironmentVariableIsSet("https_proxy");

    qputenv("https_proxy", "http://changed-after-start.lan:9999/");
    const QString after = orvexProxyForUri(url);
    if (wasSet)
        qputenv("https_proxy", saved);
    else
        qunsetenv("https_proxy");

    EXPECT_EQ(after, before);
    EXPECT_FALSE(after.contains(QStringLiteral("changed-after-start")));
}

} // namespace
