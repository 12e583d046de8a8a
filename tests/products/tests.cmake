# The product workbench: connection records, plug-ins and panel lists, the workbench's
# state and view, and the overview building blocks.
set(products_test_dir ${CMAKE_CURRENT_LIST_DIR})
orvex_add_gtest(products_tests SOURCES
  ${products_test_dir}/recording_product_sessions.h
  ${products_test_dir}/product_connection_tests.cpp
  ${products_test_dir}/product_panels_tests.cpp
  ${products_test_dir}/product_workbench_state_tests.cpp
  ${products_test_dir}/product_workbench_cycles_tests.cpp
  ${products_test_dir}/product_workbench_view_tests.cpp
  ${products_test_dir}/product_overview_grid_tests.cpp
)

# The workbench over a robot (the private sshd) in a real window under its own Xvfb
# server, light and dark; the screenshots go to build/screenshots.
include(${PROJECT_SOURCE_DIR}/tests/fixtures/sshd/fixture.cmake)
add_executable(products_screenshot_tests ${products_test_dir}/product_workbench_screenshot_test.cpp
  ${products_test_dir}/robot_workbench_window.h ${products_test_dir}/product_code_panel_test.cpp
  ${products_test_dir}/product_agent_panel_test.cpp)
target_link_libraries(products_screenshot_tests PRIVATE orvex_gtest_main App orvex_sshd_fixture Qt6::Test GTest::gtest)
target_include_directories(products_screenshot_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(products_screenshot_tests PRIVATE
  ORVEXDECK_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
set_target_properties(products_screenshot_tests PROPERTIES BUILD_RPATH "${CMAKE_BINARY_DIR}/lib")
orvex_add_window_program_suites(products_screenshot_tests PREFIX products_)

# The workbench's C++ side again with the address and leak sanitizers: the products
# sources and these tests are built instrumented and linked with the areas below
# (App and its views are not needed), so the open-and-leave cycles show every leak and
# use after free of the workbench's own code.
file(GLOB products_sanitized_sources CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/src/products/*.h ${PROJECT_SOURCE_DIR}/src/products/*.cpp
  ${PROJECT_SOURCE_DIR}/src/products/*/*.h ${PROJECT_SOURCE_DIR}/src/products/*/*.cpp)
add_executable(products_sanitized_tests
  ${products_test_dir}/recording_product_sessions.h
  ${products_test_dir}/product_connection_tests.cpp
  ${products_test_dir}/product_panels_tests.cpp
  ${products_test_dir}/product_workbench_state_tests.cpp
  ${products_test_dir}/product_workbench_cycles_tests.cpp
  ${products_sanitized_sources})
set_target_properties(products_sanitized_tests PROPERTIES AUTOMOC ON)
orvex_area_closure(products products_areas)
list(REMOVE_ITEM products_areas orvex_products)
target_link_libraries(products_sanitized_tests PRIVATE orvex_gtest_main ${products_areas} PkgConfig::GUMBO Qt6::Test GTest::gtest)
target_include_directories(products_sanitized_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
target_compile_options(products_sanitized_tests PRIVATE -fsanitize=address -fno-omit-frame-pointer)
target_link_options(products_sanitized_tests PRIVATE -fsanitize=address)
add_test(NAME products_sanitized COMMAND ${ORVEX_ISOLATED_RUN} $<TARGET_FILE:products_sanitized_tests>)
set_tests_properties(products_sanitized PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORVEXDECK_TEST_RUNNER=true;ASAN_OPTIONS=detect_leaks=1")

include(${products_test_dir}/portals/tests.cmake)
