#include "embedded/catalog/default_embedded_catalog_source.h"

#include "common/environment.h"
#include "embedded/catalog/directory_embedded_catalog_source.h"
#include "embedded/catalog/local_source_embedded_catalog_source.h"
#include "embedded/catalog/oss_embedded_catalog_source.h"

std::shared_ptr<EmbeddedCatalogSource> defaultEmbeddedCatalogSource()
{
    std::shared_ptr<EmbeddedCatalogSource> inner;
    if (OrvexEnvironment::underTestRunner() || OrvexEnvironment::nonBlank("ORVEXDECK_EMBEDDED_FIRMWARE_ROOT"))
        inner = std::make_shared<DirectoryEmbeddedCatalogSource>();
    else
        inner = std::make_shared<OssEmbeddedCatalogSource>();
    auto local = std::make_shared<LocalSourceEmbeddedCatalogSource>(inner, defaultLocalSourceRoot());
    if (local->isActive())
        return local;
    return inner;
}
