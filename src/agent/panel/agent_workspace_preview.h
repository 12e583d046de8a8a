#pragma once

#include "agent/panel/agent_keyed_list_model.h"
#include "agent/panel/agent_row_pacing.h"
#include "agent/panel/agent_workspace_rail_controller.h"
#include "code/syntax/code_highlighted_spans.h"

#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// One styled piece of a preview line: its text and the token style it was highlighted
// with (none: the base style).
struct AgentPreviewPiece {
    QString text;
    std::optional<CodeTokenStyle> style;

    bool operator==(const AgentPreviewPiece &) const = default;
};

// The highlighted text cut into lines: a text ending in "\n" ends with an empty line.
// Without spans the whole text is one unstyled run.
QList<QList<AgentPreviewPiece>> agentPreviewLines(const std::optional<std::vector<CodeStyledSpan>> &spans,
                                                  const QString &text);

// The workspace card's file preview: the file shown (its path, name and size text), its
// text once read (or why it could not be), and that text as numbered, highlighted lines
// for a lazily built list. The lines are highlighted and built on a worker (a large file
// would stall the UI thread), and enter the list a few a frame. A read or a styling that
// ends after another file was opened, after the brightness changed again, or after the
// preview was cleared, is dropped.
class AgentWorkspacePreview : public AgentKeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AgentWorkspaceRailController *source READ source WRITE setSource NOTIFY stateChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY stateChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY stateChanged)
    Q_PROPERTY(QString path READ path NOTIFY stateChanged)
    Q_PROPERTY(QString name READ name NOTIFY stateChanged)
    Q_PROPERTY(QString sizeText READ sizeText NOTIFY stateChanged)
    Q_PROPERTY(bool hasText READ hasText NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    // The decimal count of lines, whose laid-out width is the gutter's.
    Q_PROPERTY(QString lineCountText READ lineCountText NOTIFY stateChanged)

public:
    enum Role { NumberRole = Qt::UserRole + 1, TextRole };

    explicit AgentWorkspacePreview(QObject *parent = nullptr);

    AgentWorkspaceRailController *source() const { return source_; }
    void setSource(AgentWorkspaceRailController *source);
    bool dark() const { return dark_; }
    void setDark(bool dark);

    bool shown() const { return !path_.isEmpty(); }
    QString path() const { return path_; }
    QString name() const { return path_.section(QLatin1Char('/'), -1); }
    QString sizeText() const { return sizeText_; }
    bool hasText() const { return text_.has_value(); }
    QString error() const { return error_.value_or(QString()); }
    QString lineCountText() const { return QString::number(lines_.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QCoro::Task<> open(QString path, QString sizeText);
    Q_INVOKABLE void requestOpen(const QString &path, const QString &sizeText) { open(path, sizeText); }
    // The preview has slid out: forget the file.
    Q_INVOKABLE void clear();

Q_SIGNALS:
    void stateChanged();

private:
    // One line as the list shows it: its number and rich text of styled runs, a blank
    // line as one space.
    struct Line {
        int number = 0;
        QString text;
        bool operator==(const Line &) const = default;
    };

    void setLines(QStringList lines);
    QCoro::Task<> restyle();

    QPointer<AgentWorkspaceRailController> source_;
    bool dark_ = false;
    QString path_;
    QString sizeText_;
    std::optional<QString> text_;
    std::optional<QString> error_;
    QList<Line> lines_;
    QList<Line> shown_;
    AgentRowPacing pacing_;
    int generation_ = 0;
    int styleGeneration_ = 0;
};
