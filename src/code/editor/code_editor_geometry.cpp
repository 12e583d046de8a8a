/*
 * Pure arithmetic over the editor's text, with no state between calls: how wide its lines are,
 * where the caret sits, how far to scroll, what a search matches and how a file size reads. Width
 * and scrolling share one count of visual columns, which the fixed column width turns into pixels.
 * Offsets are UTF-16 units into the text, and a range excludes its end.
 */
#include "code/editor/code_editor_geometry.h"

#include <QList>

#include <algorithm>
#include <optional>

namespace {

// A tab adds a flat 4 wherever it stands, with no rounding to a tab stop, so "a\tb" is 6 columns.
// A lone low surrogate still counts as 1.
int columnsOf(QStringView line)
{
    int columns = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == u'\t')
            columns += 4;
        else if (c.isLowSurrogate() && i > 0 && line.at(i - 1).isHighSurrogate())
            continue;
        else
            ++columns;
    }
    return columns;
}

} // namespace

double codeEditorContentWidth(const QString &text, double available)
{
    int widest = 0;
    qsizetype start = 0;
    const qsizetype n = text.size();
    // Running on to i == n lets the end of the text close the last line.
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && text.at(i) != u'\n' && text.at(i) != u'\r')
            continue;
        widest = std::max(widest, columnsOf(QStringView(text).mid(start, i - start)));
        if (i < n && text.at(i) == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // Ten columns give 10 * 7.85 + 42 = 120.5. The cap limits the text's own width; a larger
    // available width still wins.
    const double width = std::min(widest * kCodeEditorColumnWidth + 42, kCodeEditorMaxContentWidth);
    return std::max(width, available);
}

int codeEditorColumnAt(const QString &text, int offset)
{
    const int caret = std::clamp(offset, 0, int(text.size()));
    // Offset 0 is split off because lastIndexOf takes -1 as the last character.
    const int lineStart = caret == 0 ? 0 : int(text.lastIndexOf(u'\n', caret - 1)) + 1;
    return columnsOf(QStringView(text).mid(lineStart, caret - lineStart));
}

double codeEditorRevealOffset(int column, double offset, double viewport, double maxOffset)
{
    // Column 100 lies at 799. With offset 0 and a viewport of 400 that is past 372, so the target
    // is 427, or maxOffset if that is smaller.
    const double x = column * kCodeEditorColumnWidth + 14;
    double target = offset;
    if (x < offset + 16)
        target = x - 16;
    else if (x > offset + viewport - 28)
        target = x - viewport + 28;
    else
        return offset;
    return std::clamp(target, 0.0, std::max(0.0, maxOffset));
}

QList<CodeEditorRange> codeEditorFindMatches(const QString &query, const QString &text)
{
    QList<CodeEditorRange> matches;
    if (query.isEmpty() || text.isEmpty())
        return matches;
    const QString needle = query.toLower();
    const QString haystack = text.toLower();
    qsizetype from = 0;
    while (true) {
        const qsizetype at = haystack.indexOf(needle, from);
        if (at < 0)
            break;
        matches.append({int(at), int(at + query.size())});
        from = at + std::max<qsizetype>(query.size(), 1);
    }
    return matches;
}

std::optional<CodeEditorRange> codeEditorLineSelection(const QString &text, int line, const QString &query)
{
    if (line < 1)
        return std::nullopt;
    int start = 0;
    for (int current = 1; current < line; ++current) {
        const qsizetype lineBreak = text.indexOf(u'\n', start);
        if (lineBreak < 0)
            return std::nullopt;
        start = int(lineBreak) + 1;
    }
    const qsizetype lineBreak = text.indexOf(u'\n', start);
    const int end = lineBreak < 0 ? int(text.size()) : int(lineBreak);
    if (!query.isEmpty()) {
        const qsizetype at = text.mid(start, end - start).toLower().indexOf(query.toLower());
        if (at >= 0)
            return CodeEditorRange{start + int(at), std::min(end, start + int(at + query.size()))};
    }
    return CodeEditorRange{start, start};
}

std::optional<int> codeEditorCompletionCursor(int selectionStart, int selectionEnd, int textLength)
{
    if (selectionStart < 0 || selectionEnd < 0)
        return textLength;
    if (selectionStart == selectionEnd && selectionEnd <= textLength)
        return selectionEnd;
    return std::nullopt;
}

CodeEditorCaretPosition codeEditorCaretPosition(const QString &text, int caret)
{
    const int at = std::clamp(caret, 0, int(text.size()));
    const QStringView before = QStringView(text).left(at);
    const int lastBreak = int(before.lastIndexOf(u'\n'));
    return {int(before.count(u'\n')) + 1, at - lastBreak, int(text.count(u'\n')) + 1};
}

QString formatCodeFileSize(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    const double kb = bytes / 1024.0;
    if (kb < 1024)
        return QString::number(kb, 'f', kb < 10 ? 1 : 0) + QStringLiteral(" KB");
    const double mb = kb / 1024.0;
    return QString::number(mb, 'f', mb < 10 ? 1 : 0) + QStringLiteral(" MB");
}
