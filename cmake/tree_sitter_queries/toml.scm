; Keys of key/value pairs read as attributes, as in other INI-like files (the package's
; queries give every bare key the type's colour).
(pair (bare_key) @property)
(pair (dotted_key (bare_key) @property))
