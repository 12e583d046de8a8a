; INI files read with the properties grammar: a line starting with ';' is a comment and
; a [section] line a heading (the grammar takes both for keys).
((property (key) @markup.heading)
  (#match? @markup.heading "^\\["))
((property (key) @comment)
  (#match? @comment "^;"))
((property (key) @_comment_key (value) @comment)
  (#match? @_comment_key "^;"))
