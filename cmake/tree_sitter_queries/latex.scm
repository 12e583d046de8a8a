; Highlighting of LaTeX in the code editor; the grammar package ships no queries.
; Commands are keywords, as other editors show them; section titles and environment
; names are titles; maths reads as a string; comments are comments.

(command_name) @keyword

; The grammar's own commands (\usepackage, \begin, \section, \label, ...) are the
; command field of their nodes.
(_ command: _ @keyword)

(begin name: (curly_group_text (text) @function))
(end name: (curly_group_text (text) @function))

(part text: (curly_group) @markup.heading)
(chapter text: (curly_group) @markup.heading)
(section text: (curly_group) @markup.heading)
(subsection text: (curly_group) @markup.heading)
(subsubsection text: (curly_group) @markup.heading)
(paragraph text: (curly_group) @markup.heading)
(subparagraph text: (curly_group) @markup.heading)
(title_declaration text: (curly_group) @markup.heading)

[
  (inline_formula)
  (displayed_equation)
  (math_environment)
] @string

(package_include paths: (curly_group_path_list) @string)
(class_include path: (curly_group_path) @string)

(key_value_pair key: (text) @attribute)

[
  (line_comment)
  (block_comment)
  (comment_environment)
] @comment
