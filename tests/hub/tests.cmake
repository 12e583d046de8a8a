# The device hub: saved devices, reachability of saved robots.
orvex_add_gtest(hub_data_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/fake_hub_clock.h
  ${CMAKE_CURRENT_LIST_DIR}/reachability_test_support.h
  ${PROJECT_SOURCE_DIR}/tests/support/coro_test_support.h
  ${CMAKE_CURRENT_LIST_DIR}/saved_device_store_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/saved_device_reachability_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/relative_time_and_presentation_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scripted_account.h
  ${CMAKE_CURRENT_LIST_DIR}/device_hub_state_test.cpp
)

# The reachability of saved robots against three fake robots on loopback addresses.
include(${PROJECT_SOURCE_DIR}/tests/fixtures/robot_fleet/fixture.cmake)
orvex_add_gtest(hub_fleet_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/robot_fleet_rig.h
  ${PROJECT_SOURCE_DIR}/tests/support/coro_test_support.h
  ${CMAKE_CURRENT_LIST_DIR}/saved_device_reachability_fleet_test.cpp
)
target_link_libraries(hub_fleet_tests PRIVATE orvex_fake_robot_fleet)
