/*
 * Checks which catalog source the process environment selects. A table of cases sets or clears the
 * test runner marker and the firmware root, source root and catalog address variables, then asks
 * defaultEmbeddedCatalogSource() for a source. If the result is a local-source wrapper, it is
 * peeled off first, so the wrapper and the source inside are judged separately. The environment is
 * shared by the whole process, so the test puts the marker back and clears the other variables
 * when it is done.
 */
#include "embedded/catalog/default_embedded_catalog_source.h"
#include "embedded/catalog/directory_embedded_catalog_source.h"
#include "embedded/catalog/local_source_embedded_catalog_source.h"
#include "embedded/catalog/oss_embedded_catalog_source.h"

#include "common/environment.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// An absent value removes the variable, which is a different state from setting it to blank text;
// the table has cases for both.
void setOrUnset(const char *name, const std::optional<QByteArray> &value)
{
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

} // namespace

TEST(DefaultEmbeddedCatalogSource, PicksTheSourceFromTheEnvironment)
{
    QTemporaryDir localRoot;
    // Keeps the runner's own value, since the cases without a test runner take the marker away and
    // the end of the test has to restore it.
    const QByteArray marker = qgetenv(OrvexEnvironment::kTestRunnerMarker);
    enum class Kind { directory, online };
    struct Case {
        const char *name;
        bool testRunner;
        std::optional<QByteArray> firmwareRoot;
        std::optional<QByteArray> sourceRoot;
        Kind inner;
        // True when a local-source wrapper is expected around the inner source. This depends on
        // the source root existing and not on which inner source was picked.
        bool wrapped;
        // The defaults let rows that do not involve a catalog address leave out the last two
        // fields.
        std::optional<QByteArray> catalogUrl = std::nullopt;
        QString catalogUri = {};
    };
    const QByteArray existing = localRoot.path().toUtf8();
    // The rows also fix the precedence: a firmware root that is not blank beats a catalog address,
    // and a usable address beats the test runner marker. An address without a host, such as
    // "catalog", is passed over, so the marker decides again.
    const Case cases[] = {
        {"test runner", true, std::nullopt, QByteArray("/nonexistent/sources"), Kind::directory, false},
        {"firmware root", false, QByteArray(" /srv/firmware "), QByteArray("/nonexistent/sources"), Kind::directory, false},
        {"blank firmware root", false, QByteArray("   "), QByteArray("/nonexistent/sources"), Kind::online, false},
        {"nothing set", false, std::nullopt, QByteArray("/nonexistent/sources"), Kind::online, false},
        {"local sources exist", false, std::nullopt, existing, Kind::online, true},
        {"local sources under the test runner", true, std::nullopt, existing, Kind::directory, true},
        {"online catalog address", false, std::nullopt, QByteArray("/nonexistent/sources"), Kind::online, false,
         QByteArray(" http://127.0.0.1:4100/embedded/ "), QStringLiteral("http://127.0.0.1:4100/embedded/catalog.json")},
        {"online catalog address under the test runner", true, std::nullopt, QByteArray("/nonexistent/sources"),
         Kind::online, false, QByteArray("https://boards.example/c"), QStringLiteral("https://boards.example/c/catalog.json")},
        {"an address without a host", true, std::nullopt, QByteArray("/nonexistent/sources"), Kind::directory, false,
         QByteArray("catalog")},
        {"the firmware folder wins", false, QByteArray("/srv/firmware"), QByteArray("/nonexistent/sources"),
         Kind::directory, false, QByteArray("https://boards.example/c")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All four variables are written for each case, so nothing carries over from the row
        // before.
        setOrUnset(OrvexEnvironment::kTestRunnerMarker, c.testRunner ? std::optional<QByteArray>(marker) : std::nullopt);
        setOrUnset("ORVEXDECK_EMBEDDED_FIRMWARE_ROOT", c.firmwareRoot);
        setOrUnset("ORVEXDECK_EMBEDDED_SOURCE_ROOT", c.sourceRoot);
        setOrUnset("ORVEXDECK_EMBEDDED_CATALOG_URL", c.catalogUrl);
        std::shared_ptr<EmbeddedCatalogSource> source = defaultEmbeddedCatalogSource();
        if (auto *local = dynamic_cast<LocalSourceEmbeddedCatalogSource *>(source.get())) {
            EXPECT_TRUE(c.wrapped);
            EXPECT_EQ(local->localSourceRoot(), localRoot.path());
            // From here on source is the wrapped one, so the checks below apply to wrapped and
            // plain cases alike.
            source = local->wrapped();
        } else {
            EXPECT_FALSE(c.wrapped);
        }
        if (c.inner == Kind::directory)
            EXPECT_NE(dynamic_cast<DirectoryEmbeddedCatalogSource *>(source.get()), nullptr);
        else
            EXPECT_NE(dynamic_cast<OssEmbeddedCatalogSource *>(source.get()), nullptr);
        if (auto *online = dynamic_cast<OssEmbeddedCatalogSource *>(source.get()); online && !c.catalogUri.isEmpty())
            EXPECT_EQ(online->catalogUri().toString(), c.catalogUri);
    }
    qputenv(OrvexEnvironment::kTestRunnerMarker, marker);
    qunsetenv("ORVEXDECK_EMBEDDED_FIRMWARE_ROOT");
    qunsetenv("ORVEXDECK_EMBEDDED_SOURCE_ROOT");
    qunsetenv("ORVEXDECK_EMBEDDED_CATALOG_URL");
}
