# The code editor: line commands, syntax highlighting (tree-sitter grammars, see
# cmake/tree_sitter_grammars.cmake) and inline completion.
orvex_area_sources(code SOURCES
  code/editor/code_editor_commands.cpp code/editor/code_editor_commands.h
  code/editor/code_editor_geometry.cpp code/editor/code_editor_geometry.h
  code/editor/code_editor_state.cpp code/editor/code_editor_state.h
  code/syntax/code_language.cpp code/syntax/code_language.h
  code/syntax/code_syntax_theme.cpp code/syntax/code_syntax_theme.h
  code/syntax/code_syntax_grammars.h
  code/syntax/code_syntax_grammar_query.cpp code/syntax/code_syntax_grammar_query.h
  code/syntax/code_syntax_highlighter.cpp code/syntax/code_syntax_highlighter.h
  code/syntax/code_highlighted_spans.cpp code/syntax/code_highlighted_spans.h
  code/syntax/code_syntax_editing_controller.cpp code/syntax/code_syntax_editing_controller.h
  code/completion/code_completion_records.h
  code/completion/code_completion_text.cpp code/completion/code_completion_text.h
  code/completion/code_completion_provider.h
  code/completion/agent_model_code_completion_provider.cpp code/completion/agent_model_code_completion_provider.h
  code/completion/code_completion_controller.cpp code/completion/code_completion_controller.h
)
orvex_area_sources(code QML_FILES
  code/views/CodeWorkspaceEditor.qml
  code/views/CodeEditorTab.qml
  code/views/CodeExternalChangeBanner.qml
  code/views/CodeEditorSurface.qml
  code/views/CodeCompletionCard.qml
  code/views/CodeEditorStatusBar.qml
)
