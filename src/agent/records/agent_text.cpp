/*
 * Measures and cuts text by stepping from one code point to the next, so an index never lands
 * inside a surrogate pair. Counting and cutting share that step and therefore agree on lengths.
 */
#include "agent/records/agent_text.h"

#include <algorithm>

namespace AgentText {

QString collapseInline(const QString &text) { return text.simplified(); }

namespace {
// Where the code point starting at index ends; a surrogate pair is one code point.
qsizetype codePointEnd(const QString &text, qsizetype index)
{
    // A surrogate without its partner counts as a code point of its own, so the walk still
    // advances.
    if (index + 1 < text.size() && text[index].isHighSurrogate() && text[index + 1].isLowSurrogate())
        return index + 2;
    return index + 1;
}
} // namespace

qsizetype codePointCount(const QString &text)
{
    qsizetype count = 0;
    for (qsizetype index = 0; index < text.size(); index = codePointEnd(text, index))
        ++count;
    return count;
}

QString firstCodePoints(const QString &text, qsizetype count)
{
    qsizetype index = 0;
    for (qsizetype taken = 0; taken < count && index < text.size(); ++taken)
        index = codePointEnd(text, index);
    return text.left(index);
}

QString truncate(const QString &text, qsizetype limit)
{
    if (codePointCount(text) <= limit)
        return text;
    // One place is reserved for the ellipsis: "abcdefg" with limit 5 becomes "abcd…".
    return firstCodePoints(text, std::max<qsizetype>(limit - 1, 0)) + QStringLiteral("…");
}

} // namespace AgentText
