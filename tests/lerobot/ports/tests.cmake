# Arm port filtering, the port finder's answer and binding by USB identity.
orvex_add_gtest(lerobot_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/lerobot_port_binding_test.cpp
)
