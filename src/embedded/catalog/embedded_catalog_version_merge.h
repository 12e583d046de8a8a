#pragma once

#include <QByteArray>
#include <nlohmann/json.hpp>

// Keeps a stale online catalog from hiding firmware the application already carries:
// when the downloaded document is older than the built-in one, its targets without
// firmware are filled, and its missing products added, from built-in products whose
// firmware is made of built-in assets only.
namespace EmbeddedCatalogVersionMerge {

using Json = nlohmann::ordered_json;

// The merged document text; the downloaded text unchanged when the merge does not
// apply. Both texts must be JSON (a decoding failure is raised as nlohmann's error).
QByteArray mergeEmptyFirmwareTargets(const QByteArray &downloaded, const QByteArray &bundled);

// A non-empty array of firmware objects whose segments all name built-in assets.
bool isAuditedBundledFirmwares(const Json &value);
// A non-empty array of target objects whose firmwares are all audited.
bool areAllBundledTargetsAudited(const Json &targets);
// An empty array, or one whose entries are all objects with "firmwares": [].
bool areAllTargetsEmpty(const Json &targets);

} // namespace EmbeddedCatalogVersionMerge
