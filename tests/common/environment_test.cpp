#include "common/environment.h"

#include <QtGlobal>
#include <gtest/gtest.h>

namespace {

struct EnvironmentCase {
    const char *name;
    std::optional<QByteArray> value; // nullopt: unset
    std::optional<QString> raw;
    std::optional<QString> nonBlank;
};

void PrintTo(const EnvironmentCase &c, std::ostream *os) { *os << c.name; }

class EnvironmentLookup : public ::testing::TestWithParam<EnvironmentCase> {
protected:
    // A name no other test uses, so cases cannot see each other's values.
    std::string variable() const { return std::string("ORVEXDECK_ENVIRONMENT_TEST_") + GetParam().name; }
    void TearDown() override { qunsetenv(variable().c_str()); }
};

TEST_P(EnvironmentLookup, RawAndNonBlankSeeTheVariable)
{
    const EnvironmentCase &c = GetParam();
    if (c.value)
        qputenv(variable().c_str(), *c.value);
    else
        qunsetenv(variable().c_str());

    EXPECT_EQ(OrvexEnvironment::raw(variable().c_str()), c.raw);
    EXPECT_EQ(OrvexEnvironment::nonBlank(variable().c_str()), c.nonBlank);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EnvironmentLookup,
    ::testing::Values(
        EnvironmentCase{"unset", std::nullopt, std::nullopt, std::nullopt},
        EnvironmentCase{"empty", QByteArray(""), QString(""), std::nullopt},
        EnvironmentCase{"blank", QByteArray(" \t "), QString(" \t "), std::nullopt},
        EnvironmentCase{"padded", QByteArray("  http://a.example/ \n"), QString("  http://a.example/ \n"), QString("http://a.example/")},
        EnvironmentCase{"plain", QByteArray("9027"), QString("9027"), QString("9027")},
        EnvironmentCase{"utf8", QByteArray("/家/文件"), QString::fromUtf8("/家/文件"), QString::fromUtf8("/家/文件")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(EnvironmentTestRunner, PresenceOfTheMarkerCounts)
{
    const QByteArray saved = qgetenv(OrvexEnvironment::kTestRunnerMarker);
    const bool wasSet = qEnvironmentVariableIsSet(OrvexEnvironment::kTestRunnerMarker);

    qputenv(OrvexEnvironment::kTestRunnerMarker, "");
    EXPECT_TRUE(OrvexEnvironment::underTestRunner());
    qunsetenv(OrvexEnvironment::kTestRunnerMarker);
    EXPECT_FALSE(OrvexEnvironment::underTestRunner());

    if (wasSet)
        qputenv(OrvexEnvironment::kTestRunnerMarker, saved);
}

} // namespace
