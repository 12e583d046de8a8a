#pragma once

#include <QString>
#include <QStringList>

// Short titles of a reasoning text for the work-process card: its bold spans, else its
// first plain line. The patterns are the ECMAScript ones the titles were defined with;
// where PCRE2 would read them otherwise (lengths in UTF-16 units, what trimming
// removes) the code follows ECMAScript.
namespace AgentReasoningTitles {

// The text without HTML comments, a trailing unterminated one included, trimmed.
QString stripComments(const QString &text);

// Bold spans ("**...**", 1 to 120 UTF-16 units, no line break or asterisk inside),
// trimmed, empty ones dropped; without any, the first line that is not a code fence
// and not empty once heading markers and surrounding emphasis are removed.
QStringList titles(const QString &text);

// String.prototype.trim: ECMAScript white space and line terminators at both ends.
QString ecmaTrimmed(const QString &text);

} // namespace AgentReasoningTitles
