/*
 * Presents a message's Markdown as a list model in which each parsed block is a row and QML reads
 * its parts through roles. The text and the four colours are writable properties; the colours all
 * name styleChanged as their notify signal, so bindings on any one of them are evaluated again
 * whenever it is emitted.
 */
#pragma once

#include "agent/panel/agent_markdown_blocks.h"

#include "agent/panel/agent_keyed_list_model.h"

#include <QAbstractListModel>
#include <QColor>
#include <QtQml/qqmlregistration.h>

// A message's Markdown as the list of blocks its view draws. A new text (a streamed
// reply grows by small pieces) is parsed again, but only blocks whose content changed
// are reported, so the view rebuilds nothing else.
class AgentMarkdownDocument : public AgentKeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QColor linkColor READ linkColor WRITE setLinkColor NOTIFY styleChanged)
    Q_PROPERTY(QColor inlineCodeColor READ inlineCodeColor WRITE setInlineCodeColor NOTIFY styleChanged)
    Q_PROPERTY(QColor inlineCodeBackground READ inlineCodeBackground WRITE setInlineCodeBackground NOTIFY styleChanged)
    Q_PROPERTY(QColor mutedColor READ mutedColor WRITE setMutedColor NOTIFY styleChanged)

public:
    // Numbered from just above Qt::UserRole (256) to stay clear of Qt's built-in roles: KindRole
    // is 257, HtmlRole 258, and so on to ColumnCountRole at 267.
    enum Role {
        KindRole = Qt::UserRole + 1,
        HtmlRole,
        CodeRole,
        LanguageRole,
        LabelRole,
        IndentRole,
        QuoteDepthRole,
        HeadingLevelRole,
        RowsRole,
        AlignmentsRole,
        ColumnCountRole,
    };

    explicit AgentMarkdownDocument(QObject *parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString &text);
    QColor linkColor() const { return linkColor_; }
    void setLinkColor(const QColor &color);
    QColor inlineCodeColor() const { return inlineCodeColor_; }
    void setInlineCodeColor(const QColor &color);
    QColor inlineCodeBackground() const { return inlineCodeBackground_; }
    void setInlineCodeBackground(const QColor &color);
    QColor mutedColor() const { return mutedColor_; }
    void setMutedColor(const QColor &color);

    // A reference to the live list, not a snapshot: copy it to compare blocks across a change of
    // text.
    const QList<AgentMarkdownBlock> &blocks() const { return blocks_; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void textChanged();
    void styleChanged();

private:
    // Compares two versions of a block and uses no other state. Qt reads an empty role list in
    // dataChanged as every role changed, so an empty result must not be passed on as "nothing
    // changed".
    static QList<int> changedRoles(const AgentMarkdownBlock &was, const AgentMarkdownBlock &is);
    void rerender();
    void setColour(QColor &target, const QColor &value);

    QString text_;
    QColor linkColor_{QStringLiteral("#2f6fed")};
    QColor inlineCodeColor_{QStringLiteral("#c2410c")};
    QColor inlineCodeBackground_{QStringLiteral("#f3f3f3")};
    QColor mutedColor_{QStringLiteral("#8a8a8a")};
    QList<AgentMarkdownBlock> blocks_;
};
