/*
 * Picks the catalog source from the environment: a firmware root selects the folder source even
 * when an online address is configured, and the local packages are then laid over whichever source
 * was picked.
 */
#include "embedded/catalog/default_embedded_catalog_source.h"

#include "common/environment.h"
#include "embedded/catalog/directory_embedded_catalog_source.h"
#include "embedded/catalog/local_source_embedded_catalog_source.h"
#include "embedded/catalog/oss_embedded_catalog_source.h"

#include <QUrl>

std::optional<QString> configuredOnlineCatalogAddress()
{
    const std::optional<QString> configured = OrvexEnvironment::nonBlank("ORVEXDECK_EMBEDDED_CATALOG_URL");
    if (!configured)
        return std::nullopt;
    const QUrl url(*configured);
    // A text without a scheme, such as a bare host name, parses as a path with no host and counts
    // as not configured.
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return *configured;
}

std::shared_ptr<EmbeddedCatalogSource> defaultEmbeddedCatalogSource()
{
    std::shared_ptr<EmbeddedCatalogSource> inner;
    const std::optional<QString> online = configuredOnlineCatalogAddress();
    if (OrvexEnvironment::nonBlank("ORVEXDECK_EMBEDDED_FIRMWARE_ROOT") || (!online && OrvexEnvironment::underTestRunner())) {
        inner = std::make_shared<DirectoryEmbeddedCatalogSource>();
    } else {
        OssEmbeddedCatalogSource::Options options;
        if (online)
            options.baseUrl = *online;
        inner = std::make_shared<OssEmbeddedCatalogSource>(std::move(options));
    }
    auto local = std::make_shared<LocalSourceEmbeddedCatalogSource>(inner, defaultLocalSourceRoot());
    // Asked once, here: a package folder created later has no effect on the source already
    // returned.
    if (local->isActive())
        return local;
    return inner;
}
