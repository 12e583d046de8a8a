# Tests of the common area.
orvex_add_gtest(common_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/atomic_json_file_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/atomic_json_file_kill_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/environment_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/save_chain_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/background_hasher_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_sha256_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/product_qml_messages_test.cpp
)
target_compile_definitions(common_tests PRIVATE ORVEXDECK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
