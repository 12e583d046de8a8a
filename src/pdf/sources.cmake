list(APPEND APP_SOURCES
  pdf/pdf_runtime.h pdf/pdf_runtime.cpp
  pdf/pdf_runtime_start.h pdf/pdf_runtime_start.cpp
)
