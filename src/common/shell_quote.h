#pragma once

#include <QString>

// The one quoting of text for a POSIX shell on a device: the text between single
// quotes, each single quote inside written as '\'' (it's -> 'it'\''s'). The shell
// reads the result back as exactly the text, whatever it holds.
QString shellQuote(const QString &text);
