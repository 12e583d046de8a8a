# Tests of the pdf area.
orvex_add_gtest(pdf_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/pdf_runtime_test.cpp
)
