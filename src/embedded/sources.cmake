# The boards area: the boards catalog and its sources (catalog/), the flash flow's
# controller (controller/); the engines are the sub-area flash/ below it.
orvex_add_area(embedded USES common network device_tools/serial embedded/flash)
include(${CMAKE_CURRENT_LIST_DIR}/catalog/sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/controller/sources.cmake)
