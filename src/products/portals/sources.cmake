# The community and resource portals of the workbench shell: the sites they show, the
# embedded browser's navigation policy, the course catalogue and its loader, the two
# portal controllers and their views.
orvex_area_sources(products
  SOURCES
    products/portals/portal_sites.h products/portals/portal_sites.cpp
    products/portals/portal_navigation_policy.h products/portals/portal_navigation_policy.cpp
    products/portals/html_selector.h products/portals/html_selector.cpp
    products/portals/resource_catalog_exception.h products/portals/resource_catalog_exception.cpp
    products/portals/resource_catalog.h products/portals/resource_catalog.cpp
    products/portals/resource_catalog_loader.h products/portals/resource_catalog_loader.cpp
    products/portals/portal_external_opener.h products/portals/portal_external_opener.cpp
    products/portals/portal_navigator.h products/portals/portal_navigator.cpp
    products/portals/resource_portal_controller.h products/portals/resource_portal_controller.cpp
    products/portals/community_portal_controller.h products/portals/community_portal_controller.cpp
  QML_FILES
    products/portals/PortalUnavailable.qml
    products/portals/EmbeddedPortalWebView.qml
    products/portals/ResourceProductCard.qml
    products/portals/ResourceCatalogView.qml
    products/portals/ResourcePortalSidebar.qml
    products/portals/ResourcePortalContent.qml
    products/portals/CommunityPortalSidebar.qml
    products/portals/CommunityPortalContent.qml
    products/portals/OrvexDeckPortals.qml
  # Loaded by address on a portal's first visit, so the browser engine's QML module is
  # neither compiled into the application nor loaded at start-up.
  RESOURCES
    products/portals/EmbeddedPortalWebEngine.qml
)
