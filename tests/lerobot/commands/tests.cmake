# The exact command lines of every workflow task and the folders they resolve.
orvex_add_gtest(lerobot_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/lerobot_command_builder_test.cpp
)
