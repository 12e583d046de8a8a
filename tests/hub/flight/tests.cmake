# The hero flights: the spring, the flight's progress and the return-card search.
orvex_add_gtest(hub_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/still_motion.h
  ${CMAKE_CURRENT_LIST_DIR}/hero_flight_test.cpp
)
