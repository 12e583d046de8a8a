/*
 * Wraps another catalog source and overlays source packages found in a local folder. loadCatalog()
 * awaits the wrapped catalog and, if the root is a directory, builds a new catalog in which
 * merge() combines a product's packages with those that localSourcePackages() reads from
 * "<root>/<product id>/packages.json". Firmware segments come from the wrapped source unchanged.
 */
#include "embedded/catalog/local_source_embedded_catalog_source.h"

#include "common/environment.h"
#include "common/file_system_exception.h"
#include "embedded/catalog/embedded_catalog_format_exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <string>

namespace {

using Json = EmbeddedCatalogJson;

// A non-empty string, not trimmed.
std::optional<QString> nonEmptyString(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string() || found->get_ref<const std::string &>().empty())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

// The folder name an entry gives: its "dir" as text (any JSON value), else its id.
QString folderNameOf(const Json &entry, const QString &id)
{
    // A missing or null "dir" falls back to the id. Other non-string values become their JSON
    // text, so the number 12 names the folder "12"; the caller still has to check the result as a
    // path component.
    const auto dir = entry.find("dir");
    if (dir == entry.end() || dir->is_null())
        return id;
    if (dir->is_string())
        return QString::fromStdString(dir->get<std::string>());
    return QString::fromStdString(dir->dump());
}

} // namespace

LocalSourceEmbeddedCatalogSource::LocalSourceEmbeddedCatalogSource(std::shared_ptr<EmbeddedCatalogSource> wrapped,
                                                                   QString localSourceRoot)
    : wrapped_(std::move(wrapped)), root_(std::move(localSourceRoot))
{
}

bool LocalSourceEmbeddedCatalogSource::isActive() const
{
    // Evaluated on each catalog load, so a folder created later takes effect at the next load.
    return !root_.isEmpty() && QFileInfo(root_).isDir();
}

QCoro::Task<EmbeddedCatalogPtr> LocalSourceEmbeddedCatalogSource::loadCatalog()
{
    // The local copy keeps the wrapped source alive while the coroutine is suspended. This object
    // must also outlive the wait, since isActive() and merge() read root_ afterwards.
    const std::shared_ptr<EmbeddedCatalogSource> wrapped = wrapped_;
    EmbeddedCatalogPtr catalog = co_await wrapped->loadCatalog();
    if (!isActive())
        co_return catalog;
    // Shared records are immutable, so the catalog and its groups are built anew. A field added to
    // either struct must be copied here too, or it is lost while a local root is active.
    auto merged = std::make_shared<EmbeddedCatalog>();
    for (const EmbeddedSeriesGroupPtr &series : catalog->series) {
        auto group = std::make_shared<EmbeddedSeriesGroup>();
        group->id = series->id;
        group->title = series->title;
        for (const EmbeddedProductPtr &product : series->products)
            group->products.append(merge(product));
        merged->series.append(group);
    }
    co_return merged;
}

QCoro::Task<QByteArray> LocalSourceEmbeddedCatalogSource::loadFirmwareSegment(EmbeddedFirmwareSegment segment)
{
    const std::shared_ptr<EmbeddedCatalogSource> wrapped = wrapped_;
    QByteArray bytes = co_await wrapped->loadFirmwareSegment(segment);
    co_return bytes;
}

EmbeddedProductPtr LocalSourceEmbeddedCatalogSource::merge(const EmbeddedProductPtr &product) const
{
    const QList<EmbeddedSourcePackage> local = localSourcePackages(root_, product->id);
    // Returning the same pointer preserves the product's identity, which the flash flow compares.
    if (local.isEmpty())
        return product;
    QList<EmbeddedSourcePackage> packages = product->sourcePackages;
    // A local package replaces the one with the same id in place, and others go to the end:
    // catalog [a, b] with local [b, c] gives [a, local b, c]. Position matters because
    // sourcePackageForTarget() can fall back to the first entry. If the local list repeats an id,
    // the later entry wins.
    for (const EmbeddedSourcePackage &package : local) {
        const auto same = std::find_if(packages.begin(), packages.end(),
                                       [&](const EmbeddedSourcePackage &existing) { return existing.id == package.id; });
        if (same != packages.end())
            *same = package;
        else
            packages.append(package);
    }
    return product->withSourcePackages(std::move(packages));
}

QString defaultLocalSourceRoot()
{
    if (const std::optional<QString> root = OrvexEnvironment::nonBlank("ORVEXDECK_EMBEDDED_SOURCE_ROOT"))
        return *root;
    std::optional<QString> home = OrvexEnvironment::raw("HOME");
    // USERPROFILE is consulted when HOME is unset, not when it is empty. An empty result leaves
    // the local overlay inactive.
    if (!home)
        home = OrvexEnvironment::raw("USERPROFILE");
    if (!home || home->isEmpty())
        return {};
    return QDir(*home).filePath(QStringLiteral(".orvexdeck/embedded/sources"));
}

QList<EmbeddedSourcePackage> localSourcePackages(const QString &root, const QString &productId)
{
    // The product id and every package folder must stay single names inside the root.
    if (root.isEmpty() || !isSingleEmbeddedPathComponent(productId))
        return {};
    const QDir productDir(QDir(root).filePath(productId));
    const QString path = productDir.filePath(QStringLiteral("packages.json"));
    // A product without a list file is the normal case and has no local packages.
    if (!QFileInfo(path).isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileSystemException(QStringLiteral("读取本地源码包列表失败：%1（%2）。").arg(path, file.errorString()), path,
                                  file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileSystemException(QStringLiteral("读取本地源码包列表失败：%1（%2）。").arg(path, file.errorString()), path,
                                  file.errorString());
    // Invalid sequences decode to replacement characters, so they do not survive the round trip.
    if (QString::fromUtf8(bytes).toUtf8() != bytes)
        throw EmbeddedCatalogFormatException(QStringLiteral("本地源码包列表不是有效的 UTF-8 文本：%1。").arg(path));

    // Parsing runs with exceptions off, so broken JSON gives a discarded value and an empty list.
    // Unreadable files and invalid UTF-8, by contrast, raise an exception above.
    const Json document = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (document.is_discarded() || !document.is_array())
        return {};
    QList<EmbeddedSourcePackage> packages;
    for (const Json &entry : document) {
        if (!entry.is_object())
            continue;
        const std::optional<QString> id = nonEmptyString(entry, "id");
        const std::optional<QString> toolchain = nonEmptyString(entry, "toolchain");
        const std::optional<QString> board = nonEmptyString(entry, "board");
        // An incomplete entry is skipped by itself; the remaining entries still load.
        if (!id || !toolchain || !board)
            continue;
        const QString folder = folderNameOf(entry, *id);
        // The name is checked before it is joined to the path, so a "dir" of ".." cannot lead out
        // of the product folder. The folder must also exist already.
        if (!isSingleEmbeddedPathComponent(folder) || !QFileInfo(productDir.filePath(folder)).isDir())
            continue;
        // url and sha256 stay empty, which marks a local folder package. Without a target it
        // serves every target.
        EmbeddedSourcePackage package;
        package.id = *id;
        package.name = nonEmptyString(entry, "name").value_or(*id);
        package.toolchain = *toolchain;
        package.board = *board;
        package.target = nonEmptyString(entry, "target");
        packages.append(package);
    }
    return packages;
}
