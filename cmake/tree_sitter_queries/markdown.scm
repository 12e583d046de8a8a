; Block quotes read as quotes (the package's queries colour only their markers).
(block_quote) @markup.quote
