#pragma once

#include "workbench/session/workbench_sessions.h"
#include "workbench/terminal/ssh_terminal_session.h"
#include "workbench/terminal/ssh_terminal_workspace.h"

#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class WorkbenchSessionScopeAttached;

// Wraps a device's workbench content and makes its tool sessions available to every
// view inside it. It owns none of them: the workbench creates them once, passes the
// same objects to every scope it builds and disposes them when it goes.
//
// QML views read WorkbenchSessionScope.terminal (and the six others) as attached
// properties, which follow the nearest scope above them; C++ views use terminalOf(view)
// and the other lookups. Looking up from a view without a scope above it is a
// programming error and fails at once.
class WorkbenchSessionScope : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    QML_ATTACHED(WorkbenchSessionScopeAttached)
    Q_PROPERTY(SshTerminalSession *terminal READ terminal WRITE setTerminal NOTIFY sessionsChanged)
    Q_PROPERTY(SshTerminalWorkspace *codeTerminals READ codeTerminals WRITE setCodeTerminals NOTIFY sessionsChanged)
    Q_PROPERTY(QObject *remoteDesktop READ remoteDesktop WRITE setRemoteDesktop NOTIFY sessionsChanged)
    Q_PROPERTY(QObject *fileTransfer READ fileTransfer WRITE setFileTransfer NOTIFY sessionsChanged)
    Q_PROPERTY(QObject *codeWorkspace READ codeWorkspace WRITE setCodeWorkspace NOTIFY sessionsChanged)
    Q_PROPERTY(QObject *agent READ agent WRITE setAgent NOTIFY sessionsChanged)
    Q_PROPERTY(QObject *codeCompletion READ codeCompletion WRITE setCodeCompletion NOTIFY sessionsChanged)

public:
    explicit WorkbenchSessionScope(QQuickItem *parent = nullptr);

    const WorkbenchSessions &sessions() const { return sessions_; }
    // Takes all seven at once; dependants hear of it only when one of them changed.
    void setSessions(const WorkbenchSessions &sessions);

    SshTerminalSession *terminal() const { return sessions_.terminal; }
    SshTerminalWorkspace *codeTerminals() const { return sessions_.codeTerminals; }
    QObject *remoteDesktop() const { return sessions_.remoteDesktop; }
    QObject *fileTransfer() const { return sessions_.fileTransfer; }
    QObject *codeWorkspace() const { return sessions_.codeWorkspace; }
    QObject *agent() const { return sessions_.agent; }
    QObject *codeCompletion() const { return sessions_.codeCompletion; }
    void setTerminal(SshTerminalSession *session);
    void setCodeTerminals(SshTerminalWorkspace *workspace);
    void setRemoteDesktop(QObject *session);
    void setFileTransfer(QObject *session);
    void setCodeWorkspace(QObject *session);
    void setAgent(QObject *session);
    void setCodeCompletion(QObject *provider);

    // The nearest scope above view, or none.
    static WorkbenchSessionScope *nearest(const QQuickItem *view);
    static SshTerminalSession *terminalOf(const QQuickItem *view);
    static SshTerminalWorkspace *codeTerminalsOf(const QQuickItem *view);
    static QObject *remoteDesktopOf(const QQuickItem *view);
    static QObject *fileTransferOf(const QQuickItem *view);
    static QObject *codeWorkspaceOf(const QQuickItem *view);
    static QObject *agentOf(const QQuickItem *view);
    static QObject *codeCompletionOf(const QQuickItem *view);

    static WorkbenchSessionScopeAttached *qmlAttachedProperties(QObject *object);

Q_SIGNALS:
    void sessionsChanged();

private:
    static const WorkbenchSessions &of(const QQuickItem *view);

    WorkbenchSessions sessions_;
};

// WorkbenchSessionScope.<session> inside a view: the sessions of the nearest scope
// above it, followed when the view moves or the scope's sessions change.
class WorkbenchSessionScopeAttached : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(SshTerminalSession *terminal READ terminal NOTIFY changed)
    Q_PROPERTY(SshTerminalWorkspace *codeTerminals READ codeTerminals NOTIFY changed)
    Q_PROPERTY(QObject *remoteDesktop READ remoteDesktop NOTIFY changed)
    Q_PROPERTY(QObject *fileTransfer READ fileTransfer NOTIFY changed)
    Q_PROPERTY(QObject *codeWorkspace READ codeWorkspace NOTIFY changed)
    Q_PROPERTY(QObject *agent READ agent NOTIFY changed)
    Q_PROPERTY(QObject *codeCompletion READ codeCompletion NOTIFY changed)

public:
    explicit WorkbenchSessionScopeAttached(QObject *attachee);

    SshTerminalSession *terminal() const { return scope() ? scope_->terminal() : nullptr; }
    SshTerminalWorkspace *codeTerminals() const { return scope() ? scope_->codeTerminals() : nullptr; }
    QObject *remoteDesktop() const { return scope() ? scope_->remoteDesktop() : nullptr; }
    QObject *fileTransfer() const { return scope() ? scope_->fileTransfer() : nullptr; }
    QObject *codeWorkspace() const { return scope() ? scope_->codeWorkspace() : nullptr; }
    QObject *agent() const { return scope() ? scope_->agent() : nullptr; }
    QObject *codeCompletion() const { return scope() ? scope_->codeCompletion() : nullptr; }

Q_SIGNALS:
    void changed();

private:
    // The scope; without one, the lookup fails as a JavaScript error in the reading
    // binding.
    WorkbenchSessionScope *scope() const;
    void resolve();
    void refresh();

    QPointer<QQuickItem> item_;
    QPointer<WorkbenchSessionScope> scope_;
    WorkbenchSessions seen_;
    QList<QMetaObject::Connection> watched_;
};
