/*
 * Passes a device's tool sessions down the QML item tree. A scope holds the set and signals when a
 * member is replaced. C++ views walk up to the nearest scope at each lookup, while QML views read
 * an attached object that remembers its scope. That object searches again when an item on the path
 * gets another parent, and it signals its bindings only when the sessions themselves differ.
 */
#include "workbench/session/workbench_session_scope.h"

#include <QJSEngine>
#include <QQmlEngine>
#include <QtGlobal>

WorkbenchSessionScope::WorkbenchSessionScope(QQuickItem *parent) : QQuickItem(parent) {}

void WorkbenchSessionScope::setSessions(const WorkbenchSessions &sessions)
{
    if (!sessions.differsFrom(sessions_))
        return;
    sessions_ = sessions;
    Q_EMIT sessionsChanged();
}

namespace {
// Stores the value and tells whether it was another object, so that a setter signals only real
// changes. A field whose session was deleted already reads as null, so setting null then gives no
// signal.
template<typename Field, typename Value>
bool replaced(Field &field, Value *value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}
} // namespace

void WorkbenchSessionScope::setTerminal(SshTerminalSession *session)
{
    if (replaced(sessions_.terminal, session))
        Q_EMIT sessionsChanged();
}

void WorkbenchSessionScope::setCodeTerminals(SshTerminalWorkspace *workspace)
{
    if (replaced(sessions_.codeTerminals, workspace))
        Q_EMIT sessionsChanged();
}

void WorkbenchSessionScope::setRemoteDesktop(QObject *session)
{
    if (replaced(sessions_.remoteDesktop, session))
        Q_EMIT sessionsChanged();
}

void WorkbenchSessionScope::setFileTransfer(QObject *session)
{
    if (replaced(sessions_.fileTransfer, session))
        Q_EMIT sessionsChanged();
}

void WorkbenchSessionScope::setCodeWorkspace(QObject *session)
{
    if (replaced(sessions_.codeWorkspace, session))
        Q_EMIT sessionsChanged();
}

void WorkbenchSessionScope::setAgent(QObject *session)
{
    if (replaced(sessions_.agent, session))
        Q_EMIT sessionsChanged();
}

void WorkbenchSessionScope::setCodeCompletion(QObject *provider)
{
    if (replaced(sessions_.codeCompletion, provider))
        Q_EMIT sessionsChanged();
}

WorkbenchSessionScope *WorkbenchSessionScope::nearest(const QQuickItem *view)
{
    // The search starts at the parent, so a scope that looks itself up finds the one around it. A
    // null view gives null.
    for (QQuickItem *item = view ? view->parentItem() : nullptr; item; item = item->parentItem()) {
        if (auto *scope = qobject_cast<WorkbenchSessionScope *>(item))
            return scope;
    }
    return nullptr;
}

const WorkbenchSessions &WorkbenchSessionScope::of(const QQuickItem *view)
{
    WorkbenchSessionScope *scope = nearest(view);
    // qFatal ends the program, so the scope is not null below it. A null session inside an
    // existing scope is allowed and is returned as null.
    if (!scope)
        qFatal("A workbench view looked up its sessions without a WorkbenchSessionScope above it.");
    return scope->sessions_;
}

SshTerminalSession *WorkbenchSessionScope::terminalOf(const QQuickItem *view) { return of(view).terminal; }
SshTerminalWorkspace *WorkbenchSessionScope::codeTerminalsOf(const QQuickItem *view) { return of(view).codeTerminals; }
QObject *WorkbenchSessionScope::remoteDesktopOf(const QQuickItem *view) { return of(view).remoteDesktop; }
QObject *WorkbenchSessionScope::fileTransferOf(const QQuickItem *view) { return of(view).fileTransfer; }
QObject *WorkbenchSessionScope::codeWorkspaceOf(const QQuickItem *view) { return of(view).codeWorkspace; }
QObject *WorkbenchSessionScope::agentOf(const QQuickItem *view) { return of(view).agent; }
QObject *WorkbenchSessionScope::codeCompletionOf(const QQuickItem *view) { return of(view).codeCompletion; }

WorkbenchSessionScopeAttached *WorkbenchSessionScope::qmlAttachedProperties(QObject *object)
{
    // The attachee becomes the parent, so the attached object is deleted with it.
    return new WorkbenchSessionScopeAttached(object);
}

WorkbenchSessionScopeAttached::WorkbenchSessionScopeAttached(QObject *attachee)
    : QObject(attachee), item_(qobject_cast<QQuickItem *>(attachee))
{
    // An attachee that is not a QQuickItem leaves item_ null: no scope is found, and reading a
    // session raises the error in scope().
    resolve();
}

void WorkbenchSessionScopeAttached::resolve()
{
    // The old path is dropped first. Otherwise each move would add a second set of connections,
    // and items no longer above the view would still trigger a search.
    for (const auto &connection : std::as_const(watched_))
        disconnect(connection);
    watched_.clear();
    WorkbenchSessionScope *found = nullptr;
    // Every item on the way up can be moved elsewhere: each one is watched.
    for (QQuickItem *item = item_; item; item = item->parentItem()) {
        // The view itself is skipped as a candidate, as in nearest(), but its parent is still
        // watched. For a view in item A in scope S, three connections result: parentChanged of the
        // view and of A, and sessionsChanged of S.
        if (item != item_) {
            if (auto *scope = qobject_cast<WorkbenchSessionScope *>(item)) {
                found = scope;
                watched_.append(connect(scope, &WorkbenchSessionScope::sessionsChanged, this,
                                        &WorkbenchSessionScopeAttached::refresh));
                break;
            }
        }
        watched_.append(connect(item, &QQuickItem::parentChanged, this, &WorkbenchSessionScopeAttached::resolve));
    }
    scope_ = found;
    refresh();
}

void WorkbenchSessionScopeAttached::refresh()
{
    // Only other session objects matter to dependants, not another scope object
    // holding the same ones.
    const WorkbenchSessions current = scope_ ? scope_->sessions() : WorkbenchSessions{};
    if (!current.differsFrom(seen_))
        return;
    // Stored before the signal, because bindings may read or move the view while it is being
    // emitted.
    seen_ = current;
    Q_EMIT changed();
}

WorkbenchSessionScope *WorkbenchSessionScopeAttached::scope() const
{
    if (!scope_) {
        if (QQmlEngine *engine = qmlEngine(parent()))
            engine->throwError(QStringLiteral(
                "WorkbenchSessionScope: a workbench view looked up its sessions without a scope above it."));
    }
    return scope_;
}
