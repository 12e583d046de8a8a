#pragma once

#include "code/editor/code_editor_state.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Keeps the phone's plain text input (a TextEdit) and the editor state's text in step,
// in C++: a document of megabytes crosses no script engine on a keystroke (the text is
// read once from the input and handed on as one shared string). The state's own changes
// (a document shown, a reload, an accepted completion, a selected match) go into the input.
class MobileCodeEditorSync : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *input READ input WRITE setInput NOTIFY changed)
    Q_PROPERTY(CodeEditorState *editorState READ editorState WRITE setEditorState NOTIFY changed)

public:
    explicit MobileCodeEditorSync(QObject *parent = nullptr);

    QQuickItem *input() const { return input_; }
    void setInput(QQuickItem *input);
    CodeEditorState *editorState() const { return state_; }
    void setEditorState(CodeEditorState *state);

    // Shows the state's text and selection in the input.
    Q_INVOKABLE void pull();

Q_SIGNALS:
    void changed();

private Q_SLOTS:
    void inputEdited();
    void selectionMoved();

private:
    void reconnect();
    // The state's own change of text or selection, shown in the input.
    void stateMoved();

    QPointer<QQuickItem> input_;
    QPointer<CodeEditorState> state_;
    QList<QMetaObject::Connection> connections_;
    QString last_;
    bool applying_ = false;
};
