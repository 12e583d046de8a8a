# The building blocks of the robot families' overview panels.
orvex_area_sources(products
  SOURCES
    products/overview/product_overview_grid.h products/overview/product_overview_grid.cpp
    products/overview/product_overview_login.h products/overview/product_overview_login.cpp
    products/overview/overview_fetch_or_none.h
  QML_FILES
    products/overview/ProductOverviewLayout.qml
    products/overview/ProductOverviewCard.qml
    products/overview/ProductOverviewIdentityCard.qml
    products/overview/ProductOverviewFeatureGrid.qml
    products/overview/ProductOverviewFeatureCell.qml
)
