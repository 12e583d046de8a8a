# The product workbench of a connected device: the connection record and the product
# plug-ins with their panel list (here), the workbench itself (workbench/), the overview
# building blocks of the robot families (overview/) and the fallback plug-in
# (unadapted/). A feature folder is one word in the list.
# The course catalogue is read with gumbo (global: the sanitized products tests link it too).
find_package(PkgConfig REQUIRED)
pkg_check_modules(GUMBO REQUIRED IMPORTED_TARGET GLOBAL gumbo)
orvex_add_area(products
  USES common network ui device_tools/ssh device_setup auth agent workbench code
  LIBRARIES PkgConfig::GUMBO)
orvex_area_sources(products SOURCES
  products/products_exception.h products/products_exception.cpp
  products/product_connection.h products/product_connection.cpp
  products/product_connection_script.h products/product_connection_script.cpp
  products/product_controller.h
  products/product_panel.h products/product_panel.cpp
  products/product_navigator.h products/product_navigator.cpp
  products/product_experience.h products/product_experience.cpp
  products/product_registry.h products/product_registry.cpp
)
foreach(feature unadapted overview workbench portals)
  include(${CMAKE_CURRENT_LIST_DIR}/${feature}/sources.cmake)
endforeach()
