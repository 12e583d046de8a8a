# Device catalog, product pictures, device cards and pinned devices.
orvex_add_gtest(device_setup_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/device_catalog_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pinned_devices_store_test.cpp
)
orvex_add_qml_test(device_card_qml_tests ${CMAKE_CURRENT_LIST_DIR}/qml)
