# The community and resources tabs: the forum in the embedded browser under its shortcut
# chips, and the course catalogue (category chips, groups of course cards) with each
# course page in the embedded browser.
orvex_area_sources(mobile
  QML_FILES
    mobile/portals/MobilePortalCategoryChip.qml
    mobile/portals/MobilePortalChipStrip.qml
    mobile/portals/MobileCommunityPortalPage.qml
    mobile/portals/MobilePortalUnavailable.qml
    mobile/portals/MobileResourceProductCard.qml
    mobile/portals/MobileResourceCatalogList.qml
    mobile/portals/MobileResourceCoursePage.qml
    mobile/portals/MobileResourcePortalPage.qml
)
