# Tests of the system appearance settings.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  orvex_add_gtest(ui_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/orvex_platform_settings_linux_test.cpp)
endif()
