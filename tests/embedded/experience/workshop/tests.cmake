# Tests of the workbench's workshop screens: the gallery, flash flow, detail window,
# upload form and author card against the loopback account service (and, end to end,
# the workbench's own flash flow into a simulated ESP32).
orvex_add_gtest(embedded_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/workshop_screens_test_support.h
  ${CMAKE_CURRENT_LIST_DIR}/workshop_gallery_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/workshop_flash_flow_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/workshop_detail_window_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/workshop_upload_form_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/workshop_user_card_test.cpp)
target_link_libraries(embedded_tests PRIVATE fake_account_service)

orvex_add_qml_test(workshop_screens_qml_tests ${CMAKE_CURRENT_LIST_DIR}/qml)
