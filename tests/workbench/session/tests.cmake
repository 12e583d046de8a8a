# The session scope and the owner of a device's tool sessions.
orvex_add_gtest(workbench_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/workbench_session_tests.cpp)
