/*
 * Shows a file as numbered rich-text rows. open() reads the text through the rail controller,
 * restyle() has it highlighted on a worker thread, and setLines() stores the full result in
 * lines_, from which the pacing fills shown_, the rows the view sees. Reads and stylings carry
 * separate counters, so a change of brightness repeats the styling without reading the file again.
 * After each wait the counter is compared, and an outdated result is dropped.
 */
#include "agent/panel/agent_workspace_preview.h"

#include "agent/panel/agent_composer_rules.h"
#include "code/syntax/code_language.h"

#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <stdexcept>

namespace {

// Rich text would collapse runs of blanks, so each space becomes a non-breaking one and each tab
// four, whatever its column. "a < b" becomes "a&nbsp;&lt;&nbsp;b". Carriage returns are dropped,
// so CRLF files show like LF files.
QString escapedPreviewText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case ' ': out += QStringLiteral("&nbsp;"); break;
        case '\t': out += QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;"); break;
        case '\r': break;
        default: out += c;
        }
    }
    return out;
}

QString styledPreviewLine(const QList<AgentPreviewPiece> &pieces)
{
    if (pieces.isEmpty())
        return QStringLiteral("&nbsp;");
    QString line;
    for (const AgentPreviewPiece &piece : pieces) {
        // Escaping has to come before the tags are added, or the tags would be escaped too.
        QString text = escapedPreviewText(piece.text);
        if (piece.style) {
            if (piece.style->italic)
                text = QStringLiteral("<i>") + text + QStringLiteral("</i>");
            if (piece.style->bold)
                text = QStringLiteral("<b>") + text + QStringLiteral("</b>");
            if (piece.style->color)
                text = QStringLiteral("<font color=\"") + piece.style->color->name() + QStringLiteral("\">") + text
                       + QStringLiteral("</font>");
        }
        line += text;
    }
    return line;
}

// The text's lines as the list shows them, highlighted for the file's language.
QStringList styledPreviewLines(const QString &path, bool dark, const QString &text)
{
    // Runs on a worker thread and so works from its arguments alone, never from the model. Without
    // a known language the spans stay unset and the text is shown unstyled.
    std::optional<std::vector<CodeStyledSpan>> spans;
    if (const std::optional<CodeLanguageDescriptor> language = codeLanguageForPath(path))
        spans = highlightedCodeSpans(dark ? CodeSyntaxBrightness::dark : CodeSyntaxBrightness::light, language->id, text);
    QStringList lines;
    for (const QList<AgentPreviewPiece> &pieces : agentPreviewLines(spans, text))
        lines.append(styledPreviewLine(pieces));
    return lines;
}

} // namespace

QList<QList<AgentPreviewPiece>> agentPreviewLines(const std::optional<std::vector<CodeStyledSpan>> &spans,
                                                  const QString &text)
{
    // Starts with one line, so an empty text still gives one empty line.
    QList<QList<AgentPreviewPiece>> lines(1);
    const auto emitPiece = [&lines](const QString &piece, const std::optional<CodeTokenStyle> &style) {
        const QStringList parts = piece.split(QLatin1Char('\n'));
        // Each newline opens a line, and a span that crosses lines keeps its style on all of them:
        // "a\nb" followed by "c" gives the lines [a] and [b, c].
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (i > 0)
                lines.append(QList<AgentPreviewPiece>());
            if (!parts[i].isEmpty())
                lines.last().append(AgentPreviewPiece{parts[i], style});
        }
    };
    if (!spans) {
        emitPiece(text, std::nullopt);
        return lines;
    }
    for (const CodeStyledSpan &span : *spans)
        if (!span.text.isEmpty())
            emitPiece(span.text, span.style);
    return lines;
}

// Rows are keyed by line number, so a restyled line is the same row with a new text.
AgentWorkspacePreview::AgentWorkspacePreview(QObject *parent)
    : AgentKeyedListModel(parent),
      pacing_([this](qsizetype limit) { return stepRows(shown_, lines_, [](const Line &line) { return line.number; }, limit); })
{
}

void AgentWorkspacePreview::setSource(AgentWorkspaceRailController *source)
{
    if (source == source_.data())
        return;
    // Only later reads use the new source; the file already shown stays.
    source_ = source;
    Q_EMIT stateChanged();
}

void AgentWorkspacePreview::setDark(bool dark)
{
    if (dark == dark_)
        return;
    dark_ = dark;
    // A QCoro task starts at once and runs on when its handle is dropped, so nothing has to await
    // it here.
    restyle();
    Q_EMIT stateChanged();
}

QCoro::Task<> AgentWorkspacePreview::open(QString path, QString sizeText)
{
    QPointer<AgentWorkspacePreview> self(this);
    const int generation = ++generation_;
    path_ = path;
    sizeText_ = sizeText;
    text_.reset();
    error_.reset();
    // Outdates a styling still running for the previous file; otherwise its lines would appear
    // under the new path.
    ++styleGeneration_;
    setLines({});
    Q_EMIT stateChanged();
    const QPointer<AgentWorkspaceRailController> source = source_;
    std::optional<QString> text;
    std::optional<QString> failure;
    try {
        // Thrown inside the try so that a missing source ends up in error_ like a failed read.
        if (!source)
            throw std::runtime_error("a workspace tree exists only for embedded sessions");
        QCoro::Task<QString> reading = source->readFile(path);
        text = co_await std::move(reading);
    } catch (...) {
        failure = agentFailureText(std::current_exception());
    }
    if (!self || generation != generation_ || path_ != path)
        co_return;
    text_ = text;
    error_ = failure;
    Q_EMIT stateChanged();
    // After a failed read text_ is unset and this only clears the lines. Awaiting it means that
    // open() ends after the styling, not just after the read.
    auto styling = restyle();
    co_await std::move(styling);
}

void AgentWorkspacePreview::clear()
{
    // Both counters move on, so neither a pending read nor a pending styling can bring the file
    // back.
    ++generation_;
    path_.clear();
    sizeText_.clear();
    text_.reset();
    error_.reset();
    ++styleGeneration_;
    setLines({});
    Q_EMIT stateChanged();
}

// Highlighting runs once per text and brightness; the list shows only what is visible.
QCoro::Task<> AgentWorkspacePreview::restyle()
{
    QPointer<AgentWorkspacePreview> self(this);
    // Counted before the check for text, so even a call without text outdates an earlier styling.
    const int generation = ++styleGeneration_;
    if (!text_) {
        setLines({});
        co_return;
    }
    // QtConcurrent copies the arguments, so later changes to the path, the text or the brightness
    // do not reach the worker.
    QFuture<QStringList> styling = QtConcurrent::run(styledPreviewLines, path_, dark_, *text_);
    QStringList lines = co_await styling;
    if (!self || generation != styleGeneration_)
        co_return;
    setLines(std::move(lines));
    // lineCountText follows lines_, which has just changed, so the state is announced again after
    // the styling.
    Q_EMIT stateChanged();
}

// A restyled text keeps the lines shown (their texts change); another file's lines
// enter anew.
void AgentWorkspacePreview::setLines(QStringList lines)
{
    QList<Line> next;
    next.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        next.append(Line{int(i + 1), std::move(lines[i])});
    // The visible rows in shown_ are not touched here; they follow through the pacing.
    lines_ = std::move(next);
    pacing_.restart();
}

int AgentWorkspacePreview::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(shown_.size());
}

QVariant AgentWorkspacePreview::data(const QModelIndex &index, int role) const
{
    // Checked against shown_, which can be shorter than lines_ while rows are still entering.
    if (!index.isValid() || index.row() >= shown_.size())
        return {};
    if (role == NumberRole)
        return shown_[index.row()].number;
    if (role == TextRole)
        return shown_[index.row()].text;
    return {};
}

QHash<int, QByteArray> AgentWorkspacePreview::roleNames() const
{
    return {{NumberRole, "number"}, {TextRole, "text"}};
}
