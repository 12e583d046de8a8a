/*
 * Reduces a reasoning text to titles in two passes over the text without its comments. The first
 * collects bold spans from left to right; the second runs only if that found nothing, and returns
 * a single line once heading and emphasis marks are off. Both trim with the same ECMAScript
 * white-space set, so a piece made only of such characters counts as empty.
 */
#include "agent/panel/agent_reasoning_titles.h"

#include <QRegularExpression>

namespace AgentReasoningTitles {

namespace {

bool isEcmaSpace(char16_t c)
{
    switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000: case 0xFEFF:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

constexpr qsizetype kMaxTitleUnits = 120;

} // namespace

QString ecmaTrimmed(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isEcmaSpace(text.at(start).unicode()))
        ++start;
    while (end > start && isEcmaSpace(text.at(end - 1).unicode()))
        --end;
    return text.mid(start, end - start);
}

QString stripComments(const QString &text)
{
    static const QRegularExpression complete(QStringLiteral("<!--[\\s\\S]*?-->"));
    // The lookahead accepts an opener only when no closer follows, so this takes what the first
    // pattern leaves: "a<!--b-->c<!--d" becomes "ac".
    static const QRegularExpression unterminated(QStringLiteral("<!--(?![\\s\\S]*-->)[\\s\\S]*$"));
    QString stripped = text;
    stripped.remove(complete);
    stripped.remove(unterminated);
    return ecmaTrimmed(stripped);
}

QStringList titles(const QString &text)
{
    static const QRegularExpression bold(QStringLiteral("\\*\\*([^*\\n]{1,120}?)\\*\\*"));
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n]+"));
    // ECMAScript's \s is Unicode white space.
    static const QRegularExpression heading(QStringLiteral("^#{1,6}\\s*"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression emphasis(QStringLiteral("^[*_`]+|[*_`]+$"));

    const QString source = stripComments(text);
    QStringList found;
    qsizetype from = 0;
    while (from < source.size()) {
        const QRegularExpressionMatch match = bold.match(source, from);
        if (!match.hasMatch())
            break;
        // PCRE2 counts code points, ECMAScript UTF-16 units: a span of astral characters
        // can pass here and fail there, which then tries the next starting position.
        if (match.capturedLength(1) > kMaxTitleUnits) {
            // Only one unit is skipped, not the whole span, so a shorter span that starts inside
            // the rejected one can still be found.
            from = match.capturedStart(0) + 1;
            continue;
        }
        const QString title = ecmaTrimmed(match.captured(1));
        if (!title.isEmpty())
            found << title;
        // Going on after the closing asterisks keeps them from opening the next span.
        from = match.capturedEnd(0);
    }
    if (!found.isEmpty())
        return found;

    for (const QString &rawLine : source.split(lineBreaks)) {
        QString line = ecmaTrimmed(rawLine);
        const QRegularExpressionMatch marker = heading.match(line);
        if (marker.hasMatch())
            line.remove(marker.capturedStart(), marker.capturedLength());
        // This must come before the emphasis is removed, which would strip the backticks and turn
        // "```cpp" into the title "cpp". Only the fence line itself is passed over; a line between
        // two fences can still become the title.
        if (line.startsWith(QStringLiteral("```")))
            continue;
        line = ecmaTrimmed(line.remove(emphasis));
        if (!line.isEmpty())
            return {line};
    }
    return {};
}

} // namespace AgentReasoningTitles
