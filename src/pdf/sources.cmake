# The PDF engine's start, shared by every PDF reader.
orvex_add_area(pdf USES common)
orvex_area_sources(pdf SOURCES
  pdf/pdf_runtime.h pdf/pdf_runtime.cpp
  pdf/pdf_runtime_start.h pdf/pdf_runtime_start.cpp
  pdf/pdf_document_bytes.h pdf/pdf_document_bytes.cpp
  pdf/pdf_engine_error_text.h pdf/pdf_engine_error_text.cpp
)
