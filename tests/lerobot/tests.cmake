# Tests of the LeRobot engine, one folder per feature as in src/lerobot.

# Features that need nothing of App link only the lerobot area and what it stands on.
orvex_area_closure(lerobot lerobot_test_areas)
function(lerobot_add_area_gtest name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE orvex_gtest_main ${lerobot_test_areas} Qt6::Test GTest::gtest)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST)
endfunction()

foreach(feature profile ports paths workflow commands output runner devices runtime_tools storage guidance inspection)
  include(${CMAKE_CURRENT_LIST_DIR}/${feature}/tests.cmake)
endforeach()
