# Attaching files to a message: the reader's limits, the picker over a fake dialog and
# the clipboard on the offscreen platform.
orvex_add_gtest(agent_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/agent_attachment_reader_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/agent_attachment_picker_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/agent_clipboard_reader_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/office_package_writer.h
  ${PROJECT_SOURCE_DIR}/tests/support/pdf_test_writer.h)
target_link_libraries(agent_tests PRIVATE ZLIB::ZLIB)
