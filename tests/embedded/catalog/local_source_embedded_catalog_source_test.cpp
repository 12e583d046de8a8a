/*
 * Checks how source packages described in local folders are laid over the catalog of another
 * source. The fixture parses one catalog, wraps it in a fixed source and gives each test its own
 * temporary root, where packages.json files and package folders are written before anything is
 * loaded. Some tests load through LocalSourceEmbeddedCatalogSource, others call
 * localSourcePackages for one product to see which entries survive. The last test sets environment
 * variables and checks the default root they lead to.
 */
#include "embedded/catalog/local_source_embedded_catalog_source.h"

#include "common/orvex_exception.h"
#include "support/await_task.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A catalog source that hands out one fixed catalog and records segment requests.
class FixedCatalogSource : public EmbeddedCatalogSource {
public:
    explicit FixedCatalogSource(EmbeddedCatalogPtr catalog) : catalog_(std::move(catalog)) {}
    // Hands out a copy of the pointer and not of the catalog, so tests can compare addresses to
    // prove that a catalog or product was passed on untouched.
    QCoro::Task<EmbeddedCatalogPtr> loadCatalog() override { co_return EmbeddedCatalogPtr(catalog_); }
    QCoro::Task<QByteArray> loadFirmwareSegment(EmbeddedFirmwareSegment segment) override
    {
        // Answering with the path itself lets a test see which segment reached the wrapped source,
        // without any firmware data.
        co_return segment.path.toUtf8();
    }

private:
    EmbeddedCatalogPtr catalog_;
};

// p1 comes with two downloadable packages, a and b, so a local one can replace b between existing
// entries; p2 has no sourcePackages, so what is found for it comes from the local folder.
const char *kCatalog = R"({"series": [{"id": "s", "title": "S", "products": [
  {"id": "p1", "title": "P1", "targets": [{"id": "t", "title": "T", "chip": "esp32", "firmwares": []}],
   "sourcePackages": [
     {"id": "a", "url": "https://packages.orvexdeck.example/a.zip", "sha256": "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef", "size": 1, "toolchain": "arduino", "board": "b"},
     {"id": "b", "url": "https://packages.orvexdeck.example/b.zip", "sha256": "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef", "size": 1, "toolchain": "arduino", "board": "b"}]},
  {"id": "p2", "title": "P2", "targets": [{"id": "t", "title": "T", "chip": "esp32", "firmwares": []}]}]}]})";

class LocalSourcePackagesTest : public ::testing::Test {
protected:
    // The catalog has to be parsed first, because the wrapped source takes its pointer here; both
    // then refer to the same catalog.
    void SetUp() override
    {
        catalog = EmbeddedCatalog::parse(kCatalog);
        wrapped = std::make_shared<FixedCatalogSource>(catalog);
    }
    // Creates the product folder if needed and overwrites an earlier packages.json. The file is
    // closed when the function returns, so the code under test reads it complete. A failed ASSERT
    // leaves this helper, not the calling test.
    void writePackages(const QString &productId, const QByteArray &json)
    {
        QDir().mkpath(QDir(root.path()).filePath(productId));
        QFile file(QDir(root.path()).filePath(productId + QStringLiteral("/packages.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
    }
    void makeFolder(const QString &relative) { QDir().mkpath(QDir(root.path()).filePath(relative)); }
    QStringList idsOf(const QList<EmbeddedSourcePackage> &packages)
    {
        QStringList ids;
        for (const EmbeddedSourcePackage &package : packages)
            ids << package.id;
        return ids;
    }

    QTemporaryDir root;
    EmbeddedCatalogPtr catalog;
    std::shared_ptr<FixedCatalogSource> wrapped;
};

} // namespace

TEST_F(LocalSourcePackagesTest, LocalPackagesReplaceInPlaceAndAppendNewOnes)
{
    // Entry b names no dir, so its folder is the one named after its id; c points to new-dir
    // instead. Without these folders both entries would be dropped.
    makeFolder(QStringLiteral("p1/b"));
    makeFolder(QStringLiteral("p1/new-dir"));
    writePackages(QStringLiteral("p1"), R"([
      {"id": "b", "toolchain": "platformio", "board": "esp32dev", "name": "本地 B", "target": "t"},
      {"id": "c", "toolchain": "arduino", "board": "uno", "dir": "new-dir"}
    ])");
    LocalSourceEmbeddedCatalogSource source(wrapped, root.path());
    ASSERT_TRUE(source.isActive());
    const EmbeddedCatalogPtr merged = awaitTask(source.loadCatalog());
    const EmbeddedProductPtr p1 = merged->allProducts()[0];
    EXPECT_EQ(idsOf(p1->sourcePackages), (QStringList{"a", "b", "c"}));
    const EmbeddedSourcePackage &b = p1->sourcePackages[1];
    EXPECT_EQ(b.name, QStringLiteral("本地 B"));
    // The local entry replaces the catalog's b as a whole: the old url and sha256 do not shine
    // through, although the entry itself has neither.
    EXPECT_TRUE(b.url.isEmpty());
    EXPECT_TRUE(b.sha256.isEmpty());
    EXPECT_EQ(b.toolchain, "platformio");
    EXPECT_EQ(b.target, QStringLiteral("t"));
    // Without a name the id is shown, and without a target the field stays unset.
    EXPECT_EQ(p1->sourcePackages[2].name, "c");
    EXPECT_FALSE(p1->sourcePackages[2].target.has_value());

    EXPECT_EQ(merged->allProducts()[1].get(), catalog->allProducts()[1].get()) << "a product without a folder is itself";
    EXPECT_EQ(merged->series[0]->title, "S");
    EmbeddedFirmwareSegment segment;
    segment.path = QStringLiteral("x.bin");
    EXPECT_EQ(awaitTask(source.loadFirmwareSegment(segment)), QByteArray("x.bin")) << "segments pass through";
}

TEST_F(LocalSourcePackagesTest, EntriesAreFilteredByTheirRules)
{
    makeFolder(QStringLiteral("p2/ok"));
    // Folders named with a single space and with 3 exist so that the entries with id " " and dir 3
    // are not dropped merely for lack of a folder.
    makeFolder(QStringLiteral("p2/ "));
    makeFolder(QStringLiteral("p2/3"));
    // This folder lies beside p2 and does exist, so the escape entry is refused for leaving the
    // product folder and not for a missing one.
    makeFolder(QStringLiteral("outside"));
    writePackages(QStringLiteral("p2"), R"([
      "not an object",
      {"id": "ok", "toolchain": "arduino", "board": "uno"},
      {"id": "missing-folder", "toolchain": "arduino", "board": "uno"},
      {"id": "no-board", "toolchain": "arduino", "dir": "ok"},
      {"id": " ", "toolchain": "arduino", "board": "uno"},
      {"id": "number-dir", "toolchain": "arduino", "board": "uno", "dir": 3, "name": 5, "target": ""},
      {"id": "escape", "toolchain": "arduino", "board": "uno", "dir": "../outside"},
      {"id": "", "toolchain": "arduino", "board": "uno", "dir": "ok"}
    ])");
    const QList<EmbeddedSourcePackage> packages = localSourcePackages(root.path(), QStringLiteral("p2"));
    // The blank id " " is kept untrimmed while the empty id is dropped. number-dir has no folder
    // of its own name, so its dir of 3 is not replaced by the id.
    EXPECT_EQ(idsOf(packages), (QStringList{"ok", " ", "number-dir"}));
    // The name 5 is not a string, so the id takes its place; the empty target counts as none.
    EXPECT_EQ(packages.value(2).name, "number-dir");
    EXPECT_FALSE(packages.value(2).target.has_value());
}

TEST_F(LocalSourcePackagesTest, UnusableDocumentsGiveNoPackages)
{
    // The folder for entry a exists, so the empty results below come from the documents: an object
    // where an array is needed, and cut-off JSON.
    makeFolder(QStringLiteral("p1/a"));
    for (const QByteArray &document : {QByteArray(R"({"id": "a", "toolchain": "x", "board": "y"})"), QByteArray("[")}) {
        writePackages(QStringLiteral("p1"), document);
        EXPECT_TRUE(localSourcePackages(root.path(), QStringLiteral("p1")).isEmpty()) << document.toStdString();
    }
    EXPECT_TRUE(localSourcePackages(root.path(), QStringLiteral("../p1")).isEmpty()) << "product ids stay single names";
    EXPECT_TRUE(localSourcePackages(QString(), QStringLiteral("p1")).isEmpty());

    // The byte 0xff cannot occur in UTF-8. Unlike malformed JSON, which gives an empty list, a
    // wrong encoding is reported as an exception.
    writePackages(QStringLiteral("p1"), QByteArray("[\"\xff\"]"));
    EXPECT_THROW(localSourcePackages(root.path(), QStringLiteral("p1")), OrvexException) << "not UTF-8";
}

TEST_F(LocalSourcePackagesTest, InactiveRootGivesTheWrappedCatalogUnchanged)
{
    LocalSourceEmbeddedCatalogSource source(wrapped, QDir(root.path()).filePath(QStringLiteral("absent")));
    EXPECT_FALSE(source.isActive());
    // With a root that does not exist, the very same catalog object comes back, not an equal copy.
    EXPECT_EQ(awaitTask(source.loadCatalog()).get(), catalog.get());
    EXPECT_FALSE(LocalSourceEmbeddedCatalogSource(wrapped, QString()).isActive());
}

TEST(DefaultLocalSourceRoot, FollowsTheEnvironment)
{
    // The environment belongs to the whole process, so HOME is saved here and put back after the
    // loop for the tests that follow.
    const QByteArray home = qgetenv("HOME");
    struct Case {
        const char *name;
        std::optional<QByteArray> sourceRoot, homeValue, userProfile;
        QString expected;
    };
    // An unset HOME and an empty one differ: unset moves on to USERPROFILE, while empty ends the
    // search with no root, even though USERPROFILE has a value. A root of blanks is trimmed to
    // nothing and treated as not given.
    const Case cases[] = {
        {"explicit root, trimmed", QByteArray(" /srv/src "), QByteArray("/home/ada"), std::nullopt, QStringLiteral("/srv/src")},
        {"blank root: home", QByteArray("  "), QByteArray("/home/ada"), std::nullopt,
         QStringLiteral("/home/ada/.orvexdeck/embedded/sources")},
        {"no HOME: USERPROFILE", std::nullopt, std::nullopt, QByteArray("/users/ada"),
         QStringLiteral("/users/ada/.orvexdeck/embedded/sources")},
        {"empty HOME: none", std::nullopt, QByteArray(""), QByteArray("/users/ada"), QString()},
        {"neither: none", std::nullopt, std::nullopt, std::nullopt, QString()},
    };
    // std::nullopt removes the variable, while an empty value sets it to empty; the cases depend
    // on that difference.
    const auto set = [](const char *name, const std::optional<QByteArray> &value) {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        set("ORVEXDECK_EMBEDDED_SOURCE_ROOT", c.sourceRoot);
        set("HOME", c.homeValue);
        set("USERPROFILE", c.userProfile);
        // EXPECT rather than ASSERT lets a failed case run on to the lines that restore the
        // environment.
        EXPECT_EQ(defaultLocalSourceRoot(), c.expected);
    }
    qunsetenv("ORVEXDECK_EMBEDDED_SOURCE_ROOT");
    qunsetenv("USERPROFILE");
    qputenv("HOME", home);
}
