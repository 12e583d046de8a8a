# Tests of the media area: the MJPEG reader against ffmpeg and python's http.server.
include(${PROJECT_SOURCE_DIR}/tests/fixtures/mjpeg/fixture.cmake)
orvex_add_gtest(media_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/jpeg_frames_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mjpeg_stream_reader_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/newest_jpeg_decoder_test.cpp
  LIBRARIES orvex_mjpeg_peers)
