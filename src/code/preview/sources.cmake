# Previews of open documents that are not text: images and drawings (Qt SVG), PDF pages
# rendered on workers (Qt PDF), Office text through the agent's document parser.
orvex_area_sources(code SOURCES
  code/preview/code_preview_texts.cpp code/preview/code_preview_texts.h
  code/preview/code_pdf_page_geometry.cpp code/preview/code_pdf_page_geometry.h
  code/preview/code_preview_exception.cpp code/preview/code_preview_exception.h
  code/preview/code_pdf_document.cpp code/preview/code_pdf_document.h
  code/preview/code_preview_source.cpp code/preview/code_preview_source.h
  code/preview/code_file_preview_model.cpp code/preview/code_file_preview_model.h
  code/preview/code_pdf_preview_model.cpp code/preview/code_pdf_preview_model.h
  code/preview/code_office_preview_model.cpp code/preview/code_office_preview_model.h
  code/preview/code_image_preview_model.cpp code/preview/code_image_preview_model.h
  code/preview/code_preview_image.cpp code/preview/code_preview_image.h
)
orvex_area_sources(code QML_FILES
  code/views/preview/CodeFilePreview.qml
  code/views/preview/CodePanZoomFrame.qml
  code/views/preview/CodeImagePreview.qml
  code/views/preview/CodePdfPreview.qml
  code/views/preview/CodeOfficePreview.qml
  code/views/preview/CodeUnsupportedPreview.qml
  code/views/preview/CodePreviewError.qml
  code/views/preview/CodePreviewFileIcon.qml
)
