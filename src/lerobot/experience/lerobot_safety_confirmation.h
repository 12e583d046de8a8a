#pragma once

#include "lerobot/experience/lerobot_safety_dialogs.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

// Asks the screen for a safety confirmation and waits for the answer. The screen shows
// the dialog for every request and answers with what the user chose; with no screen
// listening nothing is confirmed.
class LeRobotSafetyConfirmation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the LeRobot experience state")

public:
    using QObject::QObject;

    // True only when the user confirmed; false when another confirmation is open or
    // nobody shows it.
    QCoro::Task<bool> ask(LeRobotSafetyDialog dialog);
    // The dialog's result; a dialog closed any other way answers false.
    Q_INVOKABLE void answer(bool confirmed);
    bool pending() const { return pending_; }

Q_SIGNALS:
    // dialog: LeRobotSafetyDialog::toMap.
    void requested(const QVariantMap &dialog);
    void answered();

private:
    bool pending_ = false;
    bool confirmed_ = false;
};
