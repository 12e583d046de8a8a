/*
 * Patches an older downloaded catalog from a newer built-in one, working on raw JSON so that
 * unknown fields and key order survive. mergeEmptyFirmwareTargets() first checks that the merge
 * applies, then indexes the built-in products, fills downloaded targets that have no firmware, and
 * finally appends missing products. The three predicates decide what may be copied: the built-in
 * side has to be audited and the downloaded side empty. Malformed entries are passed over and stay
 * in the output as they were.
 */
#include "embedded/catalog/embedded_catalog_version_merge.h"

#include "embedded/catalog/embedded_assets.h"

#include <QString>

#include <map>
#include <set>
#include <string>

namespace EmbeddedCatalogVersionMerge {

namespace {

Json decode(const QByteArray &text)
{
    return Json::parse(text.constBegin(), text.constEnd());
}

// find() on a value that is not an object gives end(), so the answer is then false. These checks
// must come before a read with []: on a const value a missing key is undefined behaviour, and
// get() throws on a wrong type.
bool hasString(const Json &object, const char *key)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_string();
}

bool hasArray(const Json &object, const char *key)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_array();
}

bool hasInteger(const Json &object, const char *key)
{
    // True for signed and unsigned integers. A version written as "3" or 3.0 does not count, and
    // the merge is then skipped.
    const auto found = object.find(key);
    return found != object.end() && found->is_number_integer();
}

bool isBundledSegment(const Json &segment)
{
    if (!segment.is_object() || !hasString(segment, "path"))
        return false;
    return EmbeddedAssets::isBundledFirmwarePath(QString::fromStdString(segment["path"].get<std::string>()));
}

} // namespace

bool isAuditedBundledFirmwares(const Json &value)
{
    // Empty counts as not audited, here and for the segments below; otherwise the loops would pass
    // without having checked anything, and an empty list could be copied as if it were firmware.
    if (!value.is_array() || value.empty())
        return false;
    for (const Json &firmware : value) {
        if (!firmware.is_object() || !hasArray(firmware, "segments") || firmware["segments"].empty())
            return false;
        for (const Json &segment : firmware["segments"]) {
            if (!isBundledSegment(segment))
                return false;
        }
    }
    return true;
}

bool areAllBundledTargetsAudited(const Json &targets)
{
    // One unaudited target rejects the whole list, because callers copy the list or its product as
    // a unit.
    if (!targets.is_array() || targets.empty())
        return false;
    for (const Json &target : targets) {
        if (!target.is_object())
            return false;
        const auto firmwares = target.find("firmwares");
        if (firmwares == target.end() || !isAuditedBundledFirmwares(*firmwares))
            return false;
    }
    return true;
}

bool areAllTargetsEmpty(const Json &targets)
{
    if (!targets.is_array())
        return false;
    // With "targets": [] the loop does not run and the result is true, so a product that lists no
    // targets can receive the built-in list. A target lacking the "firmwares" key is not empty in
    // this sense and gives false.
    for (const Json &target : targets) {
        if (!target.is_object() || !hasArray(target, "firmwares") || !target["firmwares"].empty())
            return false;
    }
    return true;
}

QByteArray mergeEmptyFirmwareTargets(const QByteArray &downloaded, const QByteArray &bundled)
{
    Json remote = decode(downloaded);
    const Json builtIn = decode(bundled);
    // The type checks stand before the reads they protect and rely on short-circuiting. The
    // comparison is strict: downloaded 4 against built-in 5 merges, while 5 against 5 does not.
    const bool applies = remote.is_object() && builtIn.is_object() && hasInteger(remote, "version")
        && hasInteger(builtIn, "version") && remote["version"].get<std::int64_t>() < builtIn["version"].get<std::int64_t>()
        && hasArray(remote, "series") && hasArray(builtIn, "series");
    // Hands back the original bytes, not a re-serialised copy.
    if (!applies)
        return downloaded;

    // 1. The built-in products by "<series id>::<product id>"; a later one wins.
    std::map<std::string, const Json *> bundledProducts;
    // The map points into builtIn, which is const and outlives it, so the pointers stay valid. The
    // series id is part of the key because two series may use the same product id: "s1::p" and
    // "s2::p" remain separate entries.
    for (const Json &series : builtIn["series"]) {
        if (!series.is_object() || !hasString(series, "id") || !hasArray(series, "products"))
            continue;
        const std::string seriesId = series["id"].get<std::string>();
        for (const Json &product : series["products"]) {
            if (product.is_object() && hasString(product, "id"))
                bundledProducts[seriesId + "::" + product["id"].get<std::string>()] = &product;
        }
    }

    // 2. Fill targets without firmware.
    for (Json &series : remote["series"]) {
        if (!series.is_object() || !hasString(series, "id") || !hasArray(series, "products"))
            continue;
        const std::string seriesId = series["id"].get<std::string>();
        for (Json &product : series["products"]) {
            if (!product.is_object() || !hasString(product, "id"))
                continue;
            const auto twin = bundledProducts.find(seriesId + "::" + product["id"].get<std::string>());
            if (twin == bundledProducts.end())
                continue;
            const Json &bundledProduct = *twin->second;
            if (!hasArray(product, "targets") || !hasArray(bundledProduct, "targets"))
                continue;
            const Json &bundledTargets = bundledProduct["targets"];
            // When no downloaded target has firmware and the built-in list is fully audited, the
            // list is replaced as a whole, including ids, chips and targets the download lacks.
            // Otherwise the targets are matched one by one below, so that firmware the download
            // does provide is kept.
            if (areAllTargetsEmpty(product["targets"]) && areAllBundledTargetsAudited(bundledTargets)) {
                product["targets"] = bundledTargets;
                continue;
            }
            std::map<std::string, const Json *> bundledById;
            for (const Json &target : bundledTargets) {
                if (target.is_object() && hasString(target, "id"))
                    bundledById[target["id"].get<std::string>()] = &target;
            }
            for (Json &target : product["targets"]) {
                if (!target.is_object() || !hasString(target, "id"))
                    continue;
                // Targets pair up by id within the product; one without a built-in counterpart is
                // left alone.
                const auto same = bundledById.find(target["id"].get<std::string>());
                if (same == bundledById.end())
                    continue;
                const Json &bundledTarget = *same->second;
                const auto chip = target.find("chip");
                const auto bundledChip = bundledTarget.find("chip");
                // Firmware must not move to a target with another chip. The JSON values are
                // compared exactly, so a difference in letter case blocks the copy, and so does a
                // chip missing on either side.
                const bool sameChip = chip != target.end() && bundledChip != bundledTarget.end() && *chip == *bundledChip;
                const bool empty = hasArray(target, "firmwares") && target["firmwares"].empty();
                const auto bundledFirmwares = bundledTarget.find("firmwares");
                if (sameChip && empty && bundledFirmwares != bundledTarget.end()
                    && isAuditedBundledFirmwares(*bundledFirmwares)) {
                    // Just the firmware list is taken over; the title, baud and other fields stay
                    // as downloaded.
                    target["firmwares"] = *bundledFirmwares;
                }
            }
        }
    }

    // 3. Add built-in products missing from a series both documents have.
    std::map<std::string, Json *> remoteSeries;
    // These pointers refer to elements of the downloaded series array. They stay valid because the
    // loop below grows the products arrays inside those elements, never the series array itself.
    for (Json &series : remote["series"]) {
        if (series.is_object() && hasString(series, "id"))
            remoteSeries[series["id"].get<std::string>()] = &series;
    }
    for (const Json &series : builtIn["series"]) {
        if (!series.is_object() || !hasString(series, "id") || !hasArray(series, "products"))
            continue;
        const auto twin = remoteSeries.find(series["id"].get<std::string>());
        // A series that exists just in the built-in catalog is not added.
        if (twin == remoteSeries.end() || !hasArray(*twin->second, "products"))
            continue;
        Json &products = (*twin->second)["products"];
        // Ids the downloaded series already has. Such products were handled in step 2 and must not
        // be appended a second time.
        std::set<std::string> present;
        for (const Json &product : products) {
            if (product.is_object() && hasString(product, "id"))
                present.insert(product["id"].get<std::string>());
        }
        for (const Json &product : series["products"]) {
            if (!product.is_object() || !hasString(product, "id") || present.count(product["id"].get<std::string>()))
                continue;
            const auto targets = product.find("targets");
            // A product with even one unaudited target is left out entirely. Added products go
            // after the downloaded ones, whose order does not change.
            if (targets != product.end() && areAllBundledTargetsAudited(*targets))
                products.push_back(product);
        }
    }

    // The version field still holds the downloaded number, so the merged text continues to compare
    // as older than the built-in catalog.
    const std::string merged = remote.dump();
    return QByteArray::fromStdString(merged);
}

} // namespace EmbeddedCatalogVersionMerge
