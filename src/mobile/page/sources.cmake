# The frame of the phone pages (large-title and compact headers, header buttons) and
# their navigation (navigators, page routes, the nearest navigator of a page).
orvex_area_sources(mobile
  SOURCES
    mobile/page/mobile_header_date.h mobile/page/mobile_header_date.cpp
    mobile/page/mobile_navigation.h mobile/page/mobile_navigation.cpp
  QML_FILES
    mobile/page/MobileHeaderAction.qml
    mobile/page/MobileLargeTitleHeader.qml
    mobile/page/MobileCompactHeader.qml
    mobile/page/MobileAdaptivePage.qml
    mobile/page/MobileIosPageRoute.qml
    mobile/page/MobileMaterialPageRoute.qml
    mobile/page/MobileNavigator.qml
)
