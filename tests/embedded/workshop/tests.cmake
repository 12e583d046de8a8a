# Tests of the workshop engine: records, the client against the account-service fake,
# the picture cache and the cover crop (pictures drawn by ImageMagick in the tests).
orvex_add_gtest(embedded_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/workshop_records_test.cpp)

orvex_add_gtest(embedded_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/workshop_test_support.h
  ${CMAKE_CURRENT_LIST_DIR}/workshop_http_client_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/workshop_media_cache_test.cpp)
target_link_libraries(embedded_tests PRIVATE fake_account_service)

orvex_add_gtest(embedded_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/workshop_cover_crop_test.cpp)
