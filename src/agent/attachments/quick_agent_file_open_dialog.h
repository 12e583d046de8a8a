#pragma once

#include "agent/attachments/agent_file_open_dialog.h"

#include <QObject>
#include <QPointer>

class QQmlEngine;
class QWindow;

// The file-open dialog of Qt Quick Dialogs (the platform's native dialog where there is
// one), created over the application's QML engine for one window.
class QuickAgentFileOpenDialog : public QObject, public AgentFileOpenDialog {
public:
    QuickAgentFileOpenDialog(QQmlEngine *engine, QWindow *parentWindow, QObject *parent = nullptr);

    QCoro::Task<QList<AgentPickedFile>> open(QStringList extensions) override;

private:
    QPointer<QQmlEngine> engine_;
    QPointer<QWindow> parentWindow_;
};
