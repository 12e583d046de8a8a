#pragma once

#include <QString>

// Text rules shared by the agent's records: lengths count Unicode code points, so a
// cut never splits a character.
namespace AgentText {

// Every run of whitespace replaced by one space, then trimmed.
QString collapseInline(const QString &text);

qsizetype codePointCount(const QString &text);

// The first count code points (all of the text when it is shorter).
QString firstCodePoints(const QString &text, qsizetype count);

// At most limit code points: a longer text becomes its first limit - 1 followed by "…".
QString truncate(const QString &text, qsizetype limit);

} // namespace AgentText
