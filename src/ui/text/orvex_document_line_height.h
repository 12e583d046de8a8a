#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QtQml/qqmlregistration.h>

class QTextDocument;

// Keeps every block of a text input's document at one fixed line height: Qt's text
// edit has none of its own. A block split off another inherits its format, so only
// text set or pasted whole needs it again; that is applied within the same undo step,
// or outside the history while the document has none yet (text just set).
class OrvexDocumentLineHeight : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument *document READ document WRITE setDocument NOTIFY documentChanged)
    // In pixels; 0 leaves the font's own line spacing.
    Q_PROPERTY(qreal lineHeight READ lineHeight WRITE setLineHeight NOTIFY lineHeightChanged)

public:
    explicit OrvexDocumentLineHeight(QObject *parent = nullptr);

    QQuickTextDocument *document() const { return document_; }
    void setDocument(QQuickTextDocument *document);
    qreal lineHeight() const { return lineHeight_; }
    void setLineHeight(qreal lineHeight);

Q_SIGNALS:
    void documentChanged();
    void lineHeightChanged();

private:
    void apply(int from, int to);
    bool holds(const QTextDocument &text, int from, int to) const;

    QPointer<QQuickTextDocument> document_;
    QMetaObject::Connection changes_;
    qreal lineHeight_ = 0;
    bool applying_ = false;
};
