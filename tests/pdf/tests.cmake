# Tests of the pdf area.
orvex_add_gtest(pdf_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/pdf_runtime_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/coro_test_support.h
)
