# The workflow profile, its reading rules and its file store.
orvex_add_gtest(lerobot_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/lerobot_profile_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_lerobot_profile_store_test.cpp
)
