/*
 * Turns the catalog's JSON text into an immutable tree of series, products, flash targets,
 * firmwares and segments. EmbeddedCatalog::parse() starts the descent and each fromJson() checks
 * its own object before it builds its children. A broken required field throws through reject()
 * and discards the whole catalog, so callers never see half a tree. Some fields are read leniently
 * instead: they fall back to a default or to none, and an unusable source package is skipped. Ids
 * are read before the other fields because later messages quote them.
 */
#include "embedded/catalog/embedded_catalog.h"

#include "embedded/catalog/embedded_catalog_format_exception.h"
#include "embedded/catalog/embedded_firmware_blob_cache.h"

#include <algorithm>
#include <limits>
#include <string>

namespace {

using Json = EmbeddedCatalogJson;

// Never returns, which is why the callers may dereference an optional or a pointer right after the
// check that rejects its absence.
[[noreturn]] void reject(const QString &message)
{
    throw EmbeddedCatalogFormatException(message);
}

// The value must already be known to be a string, since get_ref() throws the JSON library's own
// exception for other types. Passing the size keeps text after an embedded NUL.
QString textOf(const Json &value)
{
    const std::string &text = value.get_ref<const std::string &>();
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

const Json *member(const Json &object, const char *key)
{
    // On a value that isn't an object find() gives end(), so the result is null there as well. The
    // pointer leads into the parsed document and is valid only as long as that lives.
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

// A required text: a string that is not blank after trimming, kept as written.
std::optional<QString> requiredText(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    if (!value || !value->is_string())
        return std::nullopt;
    QString text = textOf(*value);
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return text;
}

// A 64-bit signed integer; floats (4096.0) and values beyond the range are not.
std::optional<qint64> integerOf(const Json *value)
{
    if (!value || !value->is_number_integer())
        return std::nullopt;
    // The parser stores non-negative integers as unsigned, so the upper bound has to be tested
    // before the conversion: 9223372036854775807 passes, while 9223372036854775808 would turn
    // negative and gives none.
    if (value->is_number_unsigned()) {
        const auto unsignedValue = value->get<std::uint64_t>();
        if (unsignedValue > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(unsignedValue);
    }
    return value->get<qint64>();
}

// An optional text: absent or null gives none; any other non-string breaks the document.
std::optional<QString> optionalText(const Json &object, const char *key, const QString &invalidMessage)
{
    const Json *value = member(object, key);
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_string())
        reject(invalidMessage);
    // An empty or blank string is kept as a value here, unlike in requiredText().
    return textOf(*value);
}

QString fieldInvalid(const QString &owner, const char *key)
{
    // For the owner "固件 a1" and the key "notes" this reads "固件 a1 的 notes 无效。".
    return owner + QStringLiteral(" 的 ") + QLatin1String(key) + QStringLiteral(" 无效。");
}

} // namespace

EmbeddedProductSpec EmbeddedProductSpec::fromJson(const Json &json)
{
    const std::optional<QString> label = json.is_object() ? requiredText(json, "label") : std::nullopt;
    const std::optional<QString> value = json.is_object() ? requiredText(json, "value") : std::nullopt;
    if (!label || !value)
        reject(QStringLiteral("规格条目缺少 label/value。"));
    return {*label, *value};
}

EmbeddedProductOverview EmbeddedProductOverview::fromJson(const Json &json)
{
    EmbeddedProductOverview overview;
    const Json *summary = member(json, "summary");
    // A summary that isn't a string counts as empty and specs that aren't an array are ignored,
    // but a malformed entry within the array still rejects the catalog.
    overview.summary = summary && summary->is_string() ? textOf(*summary).trimmed() : QString();
    const Json *specs = member(json, "specs");
    if (specs && specs->is_array()) {
        for (const Json &spec : *specs)
            overview.specs.append(EmbeddedProductSpec::fromJson(spec));
    }
    if (overview.isEmpty())
        reject(QStringLiteral("设备概览既没有简介也没有参数。"));
    return overview;
}

EmbeddedFirmwareSegment EmbeddedFirmwareSegment::fromJson(const Json &json)
{
    const QString invalidOffset = QStringLiteral("固件段缺少有效的 offset。");
    if (!json.is_object())
        reject(invalidOffset);
    EmbeddedFirmwareSegment segment;
    const std::optional<qint64> offset = integerOf(member(json, "offset"));
    if (!offset || *offset < 0)
        reject(invalidOffset);
    segment.offset = *offset;

    const std::optional<QString> path = requiredText(json, "path");
    if (!path)
        reject(QStringLiteral("固件段缺少 path。"));
    segment.path = *path;

    // A blank or non-string url counts as absent, which makes the segment a local one and its
    // digest optional. The url is trimmed; the path above stays as written.
    if (const std::optional<QString> url = requiredText(json, "url"))
        segment.url = url->trimmed();

    // A digest is only ever taken as 64 lower-case hexadecimal digits: it names the
    // blob file of the download cache and is compared with computed digests.
    const Json *sha256 = member(json, "sha256");
    // Absent, null and blank all mean "no digest", which only a segment without a url may have.
    // Any other type, such as a number, goes to the else branch, where it becomes an empty text
    // and is refused.
    const bool blank = !sha256 || sha256->is_null() || (sha256->is_string() && textOf(*sha256).trimmed().isEmpty());
    if (blank) {
        if (segment.url)
            reject(QStringLiteral("云端固件段缺少有效的 sha256。"));
    } else {
        // Trimmed and lower-cased before the test, so a digest written in upper case is accepted
        // and stored in the form that computed digests are compared with.
        const QString digest = sha256->is_string() ? textOf(*sha256).trimmed().toLower() : QString();
        if (!EmbeddedFirmwareBlobCache::isValidDigest(digest)) {
            reject(segment.url ? QStringLiteral("云端固件段缺少有效的 sha256。")
                               : QStringLiteral("固件段的 sha256 无效。"));
        }
        segment.sha256 = digest;
    }

    // A size that is missing, a string or a float such as 4096.0 becomes none and doesn't break
    // the document.
    segment.size = integerOf(member(json, "size"));
    return segment;
}

Json EmbeddedFirmwareSegment::toJson() const
{
    // Absent optionals are left out rather than written as null; fromJson() reads either as none.
    Json json = Json::object();
    json["offset"] = offset;
    json["path"] = path.toStdString();
    if (url)
        json["url"] = url->toStdString();
    if (sha256)
        json["sha256"] = sha256->toStdString();
    if (size)
        json["size"] = *size;
    return json;
}

std::shared_ptr<const EmbeddedFirmware> EmbeddedFirmware::fromJson(const Json &json)
{
    if (!json.is_object())
        reject(QStringLiteral("固件条目缺少 id。"));
    auto firmware = std::make_shared<EmbeddedFirmware>();
    const std::optional<QString> id = requiredText(json, "id");
    if (!id)
        reject(QStringLiteral("固件条目缺少 id。"));
    firmware->id = *id;
    const std::optional<QString> name = requiredText(json, "name");
    if (!name)
        reject(QStringLiteral("固件条目缺少 name。"));
    firmware->name = *name;
    const Json *segments = member(json, "segments");
    // At least one segment is required, whereas a target's list of firmwares may be empty.
    if (!segments || !segments->is_array() || segments->empty())
        reject(QStringLiteral("固件 %1 缺少 segments。").arg(*id));

    const QString owner = QStringLiteral("固件 ") + *id;
    firmware->version = optionalText(json, "version", fieldInvalid(owner, "version"));
    firmware->notes = optionalText(json, "notes", fieldInvalid(owner, "notes"));
    const Json *displayOrder = member(json, "displayOrder");
    if (displayOrder && !displayOrder->is_null()) {
        firmware->displayOrder = integerOf(displayOrder);
        // integerOf() can't tell a wrong type from a missing value, so null and absence are sorted
        // out first; what is left, such as "3" or 2.5, is an error.
        if (!firmware->displayOrder)
            reject(fieldInvalid(owner, "displayOrder"));
    }
    const Json *erase = member(json, "erase");
    // Erasing needs a literal true: 1, "true" or a missing field all give false.
    firmware->erase = erase && erase->is_boolean() && erase->get<bool>();

    firmware->segments.reserve(qsizetype(segments->size()));
    for (const Json &segment : *segments)
        firmware->segments.append(EmbeddedFirmwareSegment::fromJson(segment));
    return firmware;
}

std::shared_ptr<const EmbeddedFlashTarget> EmbeddedFlashTarget::fromJson(const Json &json)
{
    if (!json.is_object())
        reject(QStringLiteral("烧录目标缺少 id。"));
    auto target = std::make_shared<EmbeddedFlashTarget>();
    const std::optional<QString> id = requiredText(json, "id");
    if (!id)
        reject(QStringLiteral("烧录目标缺少 id。"));
    target->id = *id;
    const std::optional<QString> title = requiredText(json, "title");
    if (!title)
        reject(QStringLiteral("烧录目标 %1 缺少 title。").arg(*id));
    target->title = *title;
    const std::optional<QString> chip = requiredText(json, "chip");
    if (!chip)
        reject(QStringLiteral("烧录目标 %1 缺少 chip。").arg(*id));
    target->chip = *chip;
    const Json *firmwares = member(json, "firmwares");
    if (!firmwares || !firmwares->is_array())
        reject(QStringLiteral("烧录目标 %1 的 firmwares 无效。").arg(*id));
    const std::optional<qint64> baud = integerOf(member(json, "baud"));
    // The range is tested before the narrowing to int. 921600 is kept, while 0, 3000000000 (above
    // the int limit of 2147483647) and the string "115200" give the default.
    target->baud = baud && *baud > 0 && *baud <= std::numeric_limits<int>::max() ? int(*baud) : kDefaultBaud;

    target->firmwares.reserve(qsizetype(firmwares->size()));
    for (const Json &firmware : *firmwares)
        target->firmwares.append(EmbeddedFirmware::fromJson(firmware));
    return target;
}

// Returns none instead of throwing, so that one bad package costs only itself and the product can
// still be flashed or shown.
std::optional<EmbeddedSourcePackage> EmbeddedSourcePackage::tryParse(const Json &json)
{
    if (!json.is_object())
        return std::nullopt;
    const std::optional<QString> id = requiredText(json, "id");
    const std::optional<QString> url = requiredText(json, "url");
    const std::optional<QString> toolchain = requiredText(json, "toolchain");
    const std::optional<QString> board = requiredText(json, "board");
    const Json *sha256 = member(json, "sha256");
    const std::optional<qint64> size = integerOf(member(json, "size"));
    if (!id || !url || !toolchain || !board || !sha256 || !sha256->is_string() || !size || *size <= 0)
        return std::nullopt;
    // Not trimmed, unlike a segment's digest: 64 characters with a trailing space make 65 and drop
    // the package.
    const QString digest = textOf(*sha256);
    if (digest.size() != 64)
        return std::nullopt;

    // A missing or blank name falls back to the id. A missing or blank target stays none, which
    // sourcePackageForTarget() takes as a package for no target in particular.
    EmbeddedSourcePackage package;
    package.id = *id;
    package.name = requiredText(json, "name").value_or(*id);
    package.url = *url;
    package.sha256 = digest.toLower();
    package.toolchain = *toolchain;
    package.board = *board;
    package.target = requiredText(json, "target");
    return package;
}

bool EmbeddedProduct::flashSupported() const
{
    for (const EmbeddedFlashTargetPtr &target : targets) {
        if (target->flashSupported())
            return true;
    }
    return false;
}

bool EmbeddedProduct::offersFlashing() const
{
    // One target with a chip family is enough; a product without targets gives false.
    return std::any_of(targets.begin(), targets.end(),
                       [](const EmbeddedFlashTargetPtr &target) { return target->chipFamily().has_value(); });
}

std::shared_ptr<const EmbeddedProduct> EmbeddedProduct::withSourcePackages(QList<EmbeddedSourcePackage> packages) const
{
    // The copy shares the target objects with the original through their pointers, while the
    // package list is replaced and not extended. The original stays as it was for whoever holds
    // it.
    auto copy = std::make_shared<EmbeddedProduct>(*this);
    copy->sourcePackages = std::move(packages);
    return copy;
}

std::shared_ptr<const EmbeddedProduct> EmbeddedProduct::fromJson(const Json &json, const QString &seriesTitle)
{
    if (!json.is_object())
        reject(QStringLiteral("产品缺少 id。"));
    auto product = std::make_shared<EmbeddedProduct>();
    const std::optional<QString> id = requiredText(json, "id");
    if (!id)
        reject(QStringLiteral("产品缺少 id。"));
    // Product ids name folders (local source packages, agent workspaces).
    if (!isSingleEmbeddedPathComponent(*id))
        reject(QStringLiteral("产品 id 不能用作文件夹名称：%1。").arg(*id));
    product->id = *id;
    const std::optional<QString> title = requiredText(json, "title");
    if (!title)
        reject(QStringLiteral("产品 %1 缺少 title。").arg(*id));
    product->title = *title;
    const Json *targets = member(json, "targets");
    if (!targets || !targets->is_array() || targets->empty())
        reject(QStringLiteral("产品 %1 缺少 targets。").arg(*id));

    const QString owner = QStringLiteral("产品 ") + *id;
    product->subtitle = optionalText(json, "subtitle", fieldInvalid(owner, "subtitle"));
    product->image = optionalText(json, "image", fieldInvalid(owner, "image"));
    product->generation = optionalText(json, "generation", fieldInvalid(owner, "generation"));
    product->category = optionalText(json, "category", fieldInvalid(owner, "category"));
    // Carried on the product so that it is still known once allProducts() has flattened the
    // series.
    product->seriesTitle = seriesTitle;

    const Json *overview = member(json, "overview");
    // An overview of another type is ignored, but an object has to pass the overview's own checks
    // or the catalog is rejected.
    if (overview && overview->is_object())
        product->overview = EmbeddedProductOverview::fromJson(*overview);

    product->targets.reserve(qsizetype(targets->size()));
    for (const Json &target : *targets)
        product->targets.append(EmbeddedFlashTarget::fromJson(target));

    const Json *packages = member(json, "sourcePackages");
    if (packages && !packages->is_null()) {
        // The list itself is held to its type, its entries are not: a non-array rejects the
        // catalog, while an unusable entry is left out.
        if (!packages->is_array())
            reject(fieldInvalid(owner, "sourcePackages"));
        for (const Json &entry : *packages) {
            if (std::optional<EmbeddedSourcePackage> package = EmbeddedSourcePackage::tryParse(entry))
                product->sourcePackages.append(std::move(*package));
        }
    }
    return product;
}

std::shared_ptr<const EmbeddedSeriesGroup> EmbeddedSeriesGroup::fromJson(const Json &json)
{
    if (!json.is_object())
        reject(QStringLiteral("系列缺少 id。"));
    auto series = std::make_shared<EmbeddedSeriesGroup>();
    const std::optional<QString> id = requiredText(json, "id");
    if (!id)
        reject(QStringLiteral("系列缺少 id。"));
    series->id = *id;
    const std::optional<QString> title = requiredText(json, "title");
    if (!title)
        reject(QStringLiteral("系列 %1 缺少 title。").arg(*id));
    series->title = *title;
    const Json *products = member(json, "products");
    if (!products || !products->is_array())
        reject(QStringLiteral("系列 %1 缺少 products。").arg(*id));
    series->products.reserve(qsizetype(products->size()));
    // The series title must be set by now, as each product takes a copy of it.
    for (const Json &product : *products)
        series->products.append(EmbeddedProduct::fromJson(product, series->title));
    return series;
}

QList<EmbeddedProductPtr> EmbeddedCatalog::allProducts() const
{
    // Products come in document order, series by series; one listed under two series appears
    // twice.
    QList<EmbeddedProductPtr> products;
    for (const EmbeddedSeriesGroupPtr &group : series)
        products.append(group->products);
    return products;
}

std::shared_ptr<const EmbeddedCatalog> EmbeddedCatalog::parse(const QByteArray &text)
{
    Json document;
    try {
        // Empty text and invalid UTF-8 end up in the handler below too, so callers meet the
        // catalog's own exception type for them.
        document = Json::parse(text.constBegin(), text.constEnd());
    } catch (const Json::parse_error &error) {
        // The position, in words, rather than the parser's English text.
        reject(QStringLiteral("产品目录不是有效的 JSON：第 %1 个字节处有语法错误。").arg(error.byte));
    }
    if (!document.is_object())
        reject(QStringLiteral("产品目录必须是 JSON 对象。"));
    const Json *series = member(document, "series");
    if (!series || !series->is_array())
        reject(QStringLiteral("产品目录缺少 series。"));
    auto catalog = std::make_shared<EmbeddedCatalog>();
    catalog->series.reserve(qsizetype(series->size()));
    for (const Json &group : *series)
        catalog->series.append(EmbeddedSeriesGroup::fromJson(group));
    return catalog;
}

std::optional<EmbeddedSourcePackage> sourcePackageForTarget(const QList<EmbeddedSourcePackage> &packages,
                                                            const std::optional<QString> &targetId)
{
    if (packages.isEmpty())
        return std::nullopt;
    // A sole package is taken even when its target names a different one.
    if (packages.size() == 1)
        return packages.first();
    if (targetId) {
        for (const EmbeddedSourcePackage &package : packages) {
            // A package without a target holds none and so never equals an id.
            if (package.target == *targetId)
                return package;
        }
    }
    // Given A for "main" and B without a target, asking for "head" yields B; had B been for "arm",
    // no step would match and A, the first, would be returned.
    for (const EmbeddedSourcePackage &package : packages) {
        if (!package.target)
            return package;
    }
    return packages.first();
}

bool isSingleEmbeddedPathComponent(const QString &text)
{
    if (text.isEmpty() || text == QLatin1String(".") || text == QLatin1String(".."))
        return false;
    // Both separators are refused on every platform, so an id means the same folder everywhere.
    // Dots inside a name are fine: "a.b" and "..x" pass, and only "." and ".." are barred.
    return !text.contains(QLatin1Char('/')) && !text.contains(QLatin1Char('\\')) && !text.contains(QChar(0));
}
