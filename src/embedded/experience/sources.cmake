# The boards experience: the product picker (picker/), the board workbench with its
# flash engines (workbench/), the overview (overview/), the firmware gallery (gallery/),
# the flash wizard and status card (flash/), the code agent section (agent/) and the
# community firmware workshop (workshop/).
orvex_add_area(embedded/experience USES common network ui device_tools/serial device_setup auth embedded/flash
  embedded embedded/workshop agent code agent/panel)
orvex_area_sources(embedded/experience SOURCES
  embedded/experience/embedded_product_value.h embedded/experience/embedded_product_value.cpp
  embedded/experience/embedded_catalog_source_handle.h embedded/experience/embedded_catalog_source_handle.cpp
  embedded/experience/embedded_boards_format.h embedded/experience/embedded_boards_format.cpp
)
foreach(feature gallery flash picker overview workbench workshop agent)
  include(${CMAKE_CURRENT_LIST_DIR}/${feature}/sources.cmake)
endforeach()
