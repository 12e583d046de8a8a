# Tests of the workshop engine: records, the client against the account-service fake,
# the picture cache and the cover crop (pictures drawn by ImageMagick in the tests).
orvex_add_gtest(workshop_records_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/workshop_records_test.cpp)
