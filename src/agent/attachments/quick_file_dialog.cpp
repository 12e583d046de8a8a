/*
 * Builds a QML FileDialog at run time and turns its accepted and rejected signals into one
 * awaitable answer. The constructor creates and wires the dialog; exec opens it and suspends until
 * one of the two slots emits closed, then returns the flag that slot stored.
 */
#include "agent/attachments/quick_file_dialog.h"

#include "common/app_paths.h"
#include "common/signal_await.h"

#include <QMetaMethod>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QUrl>
#include <QWindow>

namespace {

// The dialog's type is only known at run time: its signals are connected by signature.
void connectDialogSignal(QObject *dialog, const char *signature, QObject *receiver, const char *slot)
{
    // Both signatures must match the meta-object's normalized form: an unknown one gives index -1
    // and an invalid method, and nothing is connected.
    const QMetaObject *meta = dialog->metaObject();
    const QMetaMethod signal = meta->method(meta->indexOfSignal(signature));
    const QMetaMethod handler = receiver->metaObject()->method(receiver->metaObject()->indexOfSlot(slot));
    QObject::connect(dialog, signal, receiver, handler);
}

} // namespace

QuickFileDialog::QuickFileDialog(QQmlEngine *engine, QWindow *parentWindow, const char *fileMode)
{
    if (!engine)
        return;
    QQmlComponent component(engine);
    // The mode is pasted into the QML source, so it must be a plain enum name.
    component.setData("import QtQuick\nimport QtQuick.Dialogs\nFileDialog { fileMode: FileDialog."
                          + QByteArray(fileMode) + " }\n",
                      QUrl());
    dialog_.reset(component.create());
    if (!dialog_)
        return;
    if (parentWindow)
        dialog_->setProperty("parentWindow", QVariant::fromValue(parentWindow));
    // Open in the home folder, not the process's working folder (a caller may choose another).
    if (const QString home = OrvexPaths::homeDir(); !home.isEmpty())
        dialog_->setProperty("currentFolder", QUrl::fromLocalFile(home));
    connectDialogSignal(dialog_.get(), "accepted()", this, "onAccepted()");
    connectDialogSignal(dialog_.get(), "rejected()", this, "onRejected()");
}

QuickFileDialog::~QuickFileDialog() = default;

void QuickFileDialog::onAccepted()
{
    // Set before closed is emitted, because the emission may resume exec, which reads it.
    accepted_ = true;
    Q_EMIT closed();
}

void QuickFileDialog::onRejected()
{
    accepted_ = false;
    Q_EMIT closed();
}

QCoro::Task<bool> QuickFileDialog::exec()
{
    if (!dialog_)
        co_return false;
    // Clears the answer of an earlier showing.
    accepted_ = false;
    QPointer<QuickFileDialog> self(this);
    QMetaObject::invokeMethod(dialog_.get(), "open");
    co_await nextSignal(this, &QuickFileDialog::closed);
    // self is tested first, so accepted_ is not read once this object is gone.
    co_return self && accepted_;
}
