/*
 * Mirrors text and selection between a QML text input and the editor state's controller, in both
 * directions. Edits in the input are pushed to the controller and then reported to the state;
 * changes of the controller are pulled back into the input. One flag, raised while either side is
 * being written, stops the resulting signals from echoing. Nothing is synchronised until both the
 * input and the state are set.
 */
#include "mobile/code/mobile_code_editor_sync.h"

#include <algorithm>

MobileCodeEditorSync::MobileCodeEditorSync(QObject *parent) : QObject(parent) {}

void MobileCodeEditorSync::setInput(QQuickItem *input)
{
    if (input_ == input)
        return;
    input_ = input;
    reconnect();
    Q_EMIT changed();
}

void MobileCodeEditorSync::setEditorState(CodeEditorState *state)
{
    if (state_ == state)
        return;
    state_ = state;
    reconnect();
    Q_EMIT changed();
}

void MobileCodeEditorSync::reconnect()
{
    // The old pair must be cut first, or a replaced input would go on writing into the state.
    for (const QMetaObject::Connection &connection : std::as_const(connections_))
        disconnect(connection);
    connections_.clear();
    if (!input_ || !state_)
        return;
    OrvexTextEditingController *controller = state_->editorController();
    // The input is known here only as a QQuickItem, which declares none of these signals, so they
    // are connected by name at run time.
    connections_.append(connect(input_, SIGNAL(textChanged()), this, SLOT(inputEdited())));
    connections_.append(connect(input_, SIGNAL(selectionStartChanged()), this, SLOT(selectionMoved())));
    connections_.append(connect(input_, SIGNAL(selectionEndChanged()), this, SLOT(selectionMoved())));
    connections_.append(connect(input_, SIGNAL(cursorPositionChanged()), this, SLOT(selectionMoved())));
    connections_.append(
        connect(controller, &OrvexTextEditingController::textChanged, this, &MobileCodeEditorSync::stateMoved));
    connections_.append(
        connect(controller, &OrvexTextEditingController::selectionChanged, this, &MobileCodeEditorSync::stateMoved));
    // The state wins at the start: its text replaces whatever the new input held.
    pull();
}

void MobileCodeEditorSync::pull()
{
    if (!input_ || !state_)
        return;
    OrvexTextEditingController *controller = state_->editorController();
    applying_ = true;
    const QString text = controller->text();
    if (input_->property("text").toString() != text)
        input_->setProperty("text", text);
    // Remembered so that a later textChanged with the same text isn't taken for typing.
    last_ = text;
    // A selection made backwards, from 9 to 4, is passed on as 4 to 9.
    const int start = std::min(controller->selectionStart(), controller->selectionEnd());
    const int end = std::max(controller->selectionStart(), controller->selectionEnd());
    if (input_->property("selectionStart").toInt() != start || input_->property("selectionEnd").toInt() != end)
        QMetaObject::invokeMethod(input_, "select", Q_ARG(int, start), Q_ARG(int, end));
    applying_ = false;
}

void MobileCodeEditorSync::stateMoved()
{
    if (!applying_)
        pull();
}

void MobileCodeEditorSync::inputEdited()
{
    if (applying_ || !input_ || !state_)
        return;
    const QString text = input_->property("text").toString();
    // A signal without a new text must not reach the state as an edit.
    if (text == last_)
        return;
    last_ = text;
    OrvexTextEditingController *controller = state_->editorController();
    applying_ = true;
    controller->setText(text);
    controller->setSelection(input_->property("selectionStart").toInt(), input_->property("selectionEnd").toInt());
    applying_ = false;
    // Called after the flag is lowered, so changes the state makes to the controller in response
    // still reach the input.
    state_->handleEditorChanged(text);
}

void MobileCodeEditorSync::selectionMoved()
{
    if (applying_ || !input_ || !state_)
        return;
    applying_ = true;
    state_->editorController()->setSelection(input_->property("selectionStart").toInt(),
                                             input_->property("selectionEnd").toInt());
    applying_ = false;
}
