#pragma once

#include "workbench/session/workbench_device_login.h"
#include "workbench/terminal/ssh_terminal_session.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

// One tab of a terminal workspace. Tab numbers are never reused.
struct SshTerminalTab {
    QString id;    // "terminal-" and the number
    QString title; // "终端 " and the number
    SshTerminalSession *session = nullptr;
};

// A numbered set of terminal sessions shown as tabs (the code panel's terminal area).
// New tabs are not connected: a session connects when a view shows it. Closing the last
// tab opens a new one at once.
class SshTerminalWorkspace : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Terminal workspaces are created by the device workbench.")
    Q_PROPERTY(QVariantList tabs READ tabList NOTIFY changed)
    Q_PROPERTY(QString activeId READ activeId NOTIFY changed)
    Q_PROPERTY(SshTerminalSession *activeSession READ activeSession NOTIFY changed)

public:
    explicit SshTerminalWorkspace(WorkbenchDeviceLogin login, QObject *parent = nullptr);
    ~SshTerminalWorkspace() override;

    Q_INVOKABLE void ensureStarted(const QString &directory = QString());
    Q_INVOKABLE void setWorkingDirectory(const QString &directory);
    // Throws std::logic_error after dispose (a programming error).
    SshTerminalTab createTerminal();
    Q_INVOKABLE void createTab() { createTerminal(); }
    Q_INVOKABLE void select(const QString &id);
    Q_INVOKABLE void close(const QString &id);
    Q_INVOKABLE void closeActive();
    Q_INVOKABLE void restartActive();
    void dispose();

    // The active tab; the first tab when the active id matches none; none without tabs.
    std::optional<SshTerminalTab> activeTab() const;
    std::vector<SshTerminalTab> tabs() const { return tabs_; }
    QString activeId() const { return activeId_; }
    SshTerminalSession *activeSession() const;
    QString workingDirectory() const { return workingDirectory_; }
    bool isDisposed() const { return disposed_; }

    // For views: {id, title, session} per tab.
    QVariantList tabList() const;

Q_SIGNALS:
    void changed();

private:
    void applyWorkingDirectory(const QString &directory);
    SshTerminalTab addTerminal(bool notify);

    WorkbenchDeviceLogin login_;
    std::vector<SshTerminalTab> tabs_;
    QString workingDirectory_;
    QString activeId_;
    int nextNumber_ = 1;
    bool disposed_ = false;
};
