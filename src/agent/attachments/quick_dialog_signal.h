#pragma once

#include <QMetaMethod>
#include <QObject>

// Connects a Qt Quick Dialogs signal ("accepted()") of a dialog made from QML to a slot
// ("onAccepted()") of the receiver; the dialog's type is only known at run time.
inline void connectQuickDialogSignal(QObject *dialog, const char *signature, QObject *receiver, const char *slot)
{
    const QMetaObject *meta = dialog->metaObject();
    const QMetaMethod signal = meta->method(meta->indexOfSignal(signature));
    const QMetaMethod handler = receiver->metaObject()->method(receiver->metaObject()->indexOfSlot(slot));
    QObject::connect(dialog, signal, receiver, handler);
}
