# The import flow of the Code panel: the conflict question and the closing summary.
orvex_area_sources(code SOURCES
  code/views/import/code_import_messages.cpp code/views/import/code_import_messages.h
  code/views/import/code_import_flow_model.cpp code/views/import/code_import_flow_model.h
)
orvex_area_sources(code QML_FILES
  code/views/import/CodeImportFlow.qml
  code/views/import/CodeImportConflictDialog.qml
)
