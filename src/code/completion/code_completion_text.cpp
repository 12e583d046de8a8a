/*
 * Does the text work around a completion, without any state between calls: it decides whether
 * asking is worthwhile, builds the prompt, reads the model's answer and applies the suggestion.
 * Offsets and limits count UTF-16 code units, while the JSON itself is handled as UTF-8.
 * Replacement lengths are bounded twice, to a fixed maximum when the answer is parsed and to the
 * real text when it is applied.
 */
#include "code/completion/code_completion_text.h"

#include <nlohmann/json.hpp>

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMaxCompletableText = 1048576;
constexpr int kBeforeLimit = 7000;
constexpr int kAfterLimit = 3000;
constexpr int kSnippetLimit = 1800;
constexpr int kSnippetHalf = 900;
constexpr int kMaxInsertText = 8000;
constexpr int kMaxReplaceLength = 500;

// U+FEFF is a format character that isSpace() does not count, so it is named separately.
bool isTrimmedSpace(QChar c) { return c.isSpace() || c == QChar(0xFEFF) || c == QChar(0x85); }

// Trims the Unicode White_Space characters and U+FEFF at both ends.
QString trimmed(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isTrimmedSpace(text.at(from)))
        ++from;
    while (to > from && isTrimmedSpace(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

// A missing, non-numeric or non-finite value counts as 0. Others are rounded down and clamped
// while still a double, so the cast to int cannot overflow: 2.9 gives 2, -3 gives 0 and 900 gives
// 500.
int replaceLength(const nlohmann::json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number())
        return 0;
    const double value = found->get<double>();
    if (!std::isfinite(value))
        return 0;
    return int(std::clamp(std::floor(value), 0.0, double(kMaxReplaceLength)));
}

std::string utf8(const QString &text) { return text.toStdString(); }

} // namespace

bool shouldRequestCodeCompletion(const QString &text, int cursorOffset)
{
    // Rejects a bad offset before the code below uses it to split the text.
    if (text.size() > kMaxCompletableText || cursorOffset < 0 || cursorOffset > text.size())
        return false;
    if (trimmed(text.left(cursorOffset)).isEmpty() && trimmed(text.mid(cursorOffset)).isEmpty())
        return false;
    // Offset 0 is handled apart because lastIndexOf would take -1 as the last character. For
    // "ab\nx" with the cursor at 4 the break is found at 2, so the line starts at 3.
    const qsizetype lineStart = cursorOffset == 0 ? 0 : text.lastIndexOf(u'\n', cursorOffset - 1) + 1;
    const QString line = trimmed(text.mid(lineStart, cursorOffset - lineStart));
    // One such character is enough, so "(" alone passes. The line is trimmed, so "a = " also
    // counts as ending in "=".
    if (!line.isEmpty() && QStringLiteral("[({,.:=+-*/%<>!").contains(line.back()))
        return true;
    return line.size() >= 2;
}

QString codeCompletionCursorBefore(const QString &text)
{
    // Keeps the end of the text, the part nearest the cursor; codeCompletionCursorAfter() keeps
    // the start for the same reason.
    return text.size() <= kBeforeLimit ? text : text.right(kBeforeLimit);
}

QString codeCompletionCursorAfter(const QString &text)
{
    return text.size() <= kAfterLimit ? text : text.left(kAfterLimit);
}

QString codeCompletionFileSnippet(const QString &text)
{
    if (text.size() <= kSnippetLimit)
        return text;
    // Drops the middle: 900 + 5 + 900 gives 1805 characters, however long the file is.
    return text.left(kSnippetHalf) + QStringLiteral("\n...\n") + text.right(kSnippetHalf);
}

QString buildCodeCompletionPrompt(const CodeCompletionRequest &request)
{
    const int cursor = std::clamp(request.cursorOffset, 0, int(request.text.size()));
    // ordered_json writes the members in the order they are added here; plain json would sort them
    // by key.
    nlohmann::ordered_json prompt;
    prompt["language"] = utf8(request.language);
    prompt["currentFile"] = utf8(request.path);
    prompt["cursorBefore"] = utf8(codeCompletionCursorBefore(request.text.left(cursor)));
    prompt["cursorAfter"] = utf8(codeCompletionCursorAfter(request.text.mid(cursor)));
    nlohmann::ordered_json files = nlohmann::ordered_json::array();
    for (const CodeCompletionContextFile &file : request.contextFiles.mid(0, kCodeCompletionMaxContextFiles)) {
        nlohmann::ordered_json entry;
        entry["path"] = utf8(file.path);
        entry["language"] = utf8(file.language);
        entry["snippet"] = utf8(codeCompletionFileSnippet(file.content));
        files.push_back(std::move(entry));
    }
    prompt["openFiles"] = std::move(files);
    // Cuts may split a surrogate pair; replace rather than fail on it.
    return QString::fromStdString(prompt.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

std::optional<CodeCompletionSuggestion> parseCodeCompletionSuggestion(const QString &answer)
{
    static const QRegularExpression leadingFence(QStringLiteral("^```(?:json)?\\s*"),
                                                 QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression trailingFence(QStringLiteral("\\s*```$"));
    // Trimmed before the fences are removed, since both patterns are anchored to the ends of the
    // text.
    QString text = trimmed(answer);
    text.remove(leadingFence);
    text.remove(trailingFence);
    text = trimmed(text);

    QString candidate;
    if (text.startsWith(u'{') && text.endsWith(u'}')) {
        candidate = text;
    } else {
        // Cuts from the first "{" to the last "}", so 'Sure: {"insertText":"x"} ok' still yields
        // its object. A missing "}" gives -1 and fails the check below.
        const qsizetype open = text.indexOf(u'{');
        const qsizetype close = text.lastIndexOf(u'}');
        if (open < 0 || close < open)
            return std::nullopt;
        candidate = text.mid(open, close - open + 1);
    }
    // With exceptions switched off, invalid JSON comes back as a discarded value instead of being
    // thrown.
    const nlohmann::json decoded = nlohmann::json::parse(candidate.toStdString(), nullptr, false);
    if (decoded.is_discarded() || !decoded.is_object())
        return std::nullopt;

    CodeCompletionSuggestion suggestion;
    const auto insert = decoded.find("insertText");
    if (insert != decoded.end() && insert->is_string())
        suggestion.insertText = QString::fromStdString(insert->get<std::string>());
    suggestion.replacePrefixLength = replaceLength(decoded, "replacePrefixLength");
    suggestion.replaceSuffixLength = replaceLength(decoded, "replaceSuffixLength");
    // An overlong insertion is refused whole, because cutting it could leave broken code.
    if (suggestion.insertText.size() > kMaxInsertText)
        return std::nullopt;
    // Inserting nothing and removing nothing would be no change. An empty insertText with a
    // replacement length stays valid, as a deletion.
    if (suggestion.insertText.isEmpty() && suggestion.replacePrefixLength == 0 &&
        suggestion.replaceSuffixLength == 0)
        return std::nullopt;
    return suggestion;
}

CodeCompletionApplication applyCodeCompletion(int cursorOffset, const QString &text,
                                              const CodeCompletionSuggestion &suggestion)
{
    const int n = int(text.size());
    const int c = std::clamp(cursorOffset, 0, n);
    const int p = std::clamp(suggestion.replacePrefixLength, 0, c);
    const int s = std::clamp(suggestion.replaceSuffixLength, 0, n - c);
    // With "foobar", cursor 3, prefix 1, suffix 2 and insertion "XY" this gives "fo" + "XY" + "r",
    // with the caret at 3 - 1 + 2 = 4, right after the insertion.
    return {text.left(c - p) + suggestion.insertText + text.mid(c + s), c - p + int(suggestion.insertText.size())};
}
