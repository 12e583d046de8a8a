# Text of attached documents: Office packages made by zip(1) or forged byte by byte,
# PDF files written here and passed through qpdf.
orvex_add_gtest(agent_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/agent_document_parser_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/agent_pdf_parser_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/office_package_writer.h
  ${PROJECT_SOURCE_DIR}/tests/support/pdf_test_writer.h)
find_package(ZLIB REQUIRED)
target_link_libraries(agent_tests PRIVATE ZLIB::ZLIB)
