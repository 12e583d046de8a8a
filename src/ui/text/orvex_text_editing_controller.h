#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QQuickTextDocument>
class QTextDocument;

// What the kit's text inputs edit: the text and the selection, owned by the screen
// that places the input. An input reads and writes both through the controller and,
// for multi-line inputs, hands the controller its text document so that a controller
// can style the shown text (syntax highlighting). This class is the interface every
// controller implements; its own styling hook leaves the text plain.
class OrvexTextEditingController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Create an OrvexPlainTextEditingController or a styling controller.")
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(int selectionStart READ selectionStart NOTIFY selectionChanged)
    Q_PROPERTY(int selectionEnd READ selectionEnd NOTIFY selectionChanged)
    // True while an input method composes text; stylers keep the text plain meanwhile.
    Q_PROPERTY(bool composing READ composing WRITE setComposing NOTIFY composingChanged)

public:
    explicit OrvexTextEditingController(QObject *parent = nullptr);
    ~OrvexTextEditingController() override;

    QString text() const { return text_; }
    void setText(const QString &text);
    int selectionStart() const { return selectionStart_; }
    int selectionEnd() const { return selectionEnd_; }
    bool composing() const { return composing_; }
    void setComposing(bool composing);

    // Clamped to the text; start may lie after end (a selection made backwards).
    Q_INVOKABLE void setSelection(int start, int end);
    Q_INVOKABLE void selectAll() { setSelection(0, int(text_.size())); }
    Q_INVOKABLE void clear() { setText(QString()); }

    // The document an input shows the text in; a controller may style it. The input
    // calls this once it has a document and again with null when it goes away.
    Q_INVOKABLE void attachDocument(QQuickTextDocument *document);

Q_SIGNALS:
    void textChanged();
    void selectionChanged();
    void composingChanged();

protected:
    // Styling hooks: called with the document shown (null when it goes) and after
    // every change of the text or the composing state. Plain controllers do nothing.
    virtual void documentAttached(QTextDocument *document);
    virtual void restyle();
    QTextDocument *document() const { return document_; }

private:
    QString text_;
    int selectionStart_ = 0;
    int selectionEnd_ = 0;
    bool composing_ = false;
    QTextDocument *document_ = nullptr;
};

// A controller that shows its text as it is.
class OrvexPlainTextEditingController : public OrvexTextEditingController {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit OrvexPlainTextEditingController(QObject *parent = nullptr) : OrvexTextEditingController(parent) {}
};
