# Tests of the media area.
orvex_add_gtest(media_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/jpeg_frames_test.cpp
)
