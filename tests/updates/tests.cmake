# Tests of the self-update area.

# The loopback update server (feed and archives, ranges, drops, stalls) on its own
# thread; the update benchmark links it too.
add_library(update_feed_server STATIC
  ${PROJECT_SOURCE_DIR}/tests/fixtures/update_server/update_feed_server.h
  ${PROJECT_SOURCE_DIR}/tests/fixtures/update_server/update_feed_server.cpp)
target_link_libraries(update_feed_server PUBLIC Qt6::Network)
target_include_directories(update_feed_server PUBLIC ${PROJECT_SOURCE_DIR}/tests/fixtures/update_server)
target_compile_definitions(update_feed_server PRIVATE
  UPDATE_SERVER_CERT_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures/account_service")
# The same server as a process of its own, driven over standard input (the benchmark).
add_executable(update_feed_server_process
  ${PROJECT_SOURCE_DIR}/tests/fixtures/update_server/update_feed_server_main.cpp)
target_link_libraries(update_feed_server_process PRIVATE update_feed_server)

orvex_add_gtest(updates_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/update_check_test.cpp)
target_link_libraries(updates_tests PRIVATE update_feed_server)

orvex_add_gtest(updates_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/update_stage_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/update_test_support.h)
target_link_libraries(updates_tests PRIVATE update_feed_server)

orvex_add_gtest(updates_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/app_updater_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/relaunch_helper_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/update_test_support.h)
target_link_libraries(updates_tests PRIVATE update_feed_server)

orvex_add_qml_test(updates_banner_qml_tests ${CMAKE_CURRENT_LIST_DIR}/qml)
