# The remote code workspace: its session (connection, tree, documents, file operations,
# search and replace), preferences store, file kinds, the importer, and the editor's
# line commands, syntax highlighting and completion.
include(${PROJECT_SOURCE_DIR}/cmake/tree_sitter_grammars.cmake)
orvex_add_area(code USES common network ui pdf device_tools/ssh agent workbench LIBRARIES orvex_tree_sitter_grammars Qt6::Svg)
target_sources(orvex_code PRIVATE ${ORVEX_TREE_SITTER_GRAMMAR_TABLE})
set(CODE_DIR code)
orvex_area_sources(code SOURCES
  ${CODE_DIR}/code_atomic_upload.cpp ${CODE_DIR}/code_atomic_upload.h
  ${CODE_DIR}/code_file_kind.cpp ${CODE_DIR}/code_file_kind.h
  ${CODE_DIR}/code_local_download.cpp ${CODE_DIR}/code_local_download.h
  ${CODE_DIR}/code_remote_paths.cpp ${CODE_DIR}/code_remote_paths.h
  ${CODE_DIR}/code_time_stamp.cpp ${CODE_DIR}/code_time_stamp.h
  ${CODE_DIR}/code_transfer_budget.cpp ${CODE_DIR}/code_transfer_budget.h
  ${CODE_DIR}/code_workspace_document.h
  ${CODE_DIR}/code_workspace_entry.h
  ${CODE_DIR}/code_workspace_exception.cpp ${CODE_DIR}/code_workspace_exception.h
  ${CODE_DIR}/code_workspace_file_operations.cpp
  ${CODE_DIR}/code_workspace_import_summary.cpp ${CODE_DIR}/code_workspace_import_summary.h
  ${CODE_DIR}/code_workspace_importer.cpp ${CODE_DIR}/code_workspace_importer.h
  ${CODE_DIR}/code_workspace_preferences.cpp ${CODE_DIR}/code_workspace_preferences.h
  ${CODE_DIR}/code_workspace_search.cpp
  ${CODE_DIR}/code_workspace_session.cpp ${CODE_DIR}/code_workspace_session.h
  ${CODE_DIR}/code_session_link.h
  ${CODE_DIR}/code_workspace_session_gone.h
  ${CODE_DIR}/code_workspace_store.cpp ${CODE_DIR}/code_workspace_store.h
  ${CODE_DIR}/code_workspace_types.h
)
include(${CMAKE_CURRENT_LIST_DIR}/editor/sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/views/panel/sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/preview/sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/views/picker/sources.cmake)
