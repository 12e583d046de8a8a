/*
 * Checks how tool sessions reach the views below a scope and how their owner ends them. The owner
 * makes the terminal sessions itself from a login, adopts other objects together with a dispose
 * callback, and offers them all as one bundle of pointers. A scope is given that bundle, and a
 * lookup climbs from a view to the closest scope, either through static functions or through
 * attached properties in QML bindings. The adopted objects are plain QObjects on the test's stack,
 * so the owner may call their callbacks but must not delete them.
 */
#include "workbench/session/workbench_session_owner.h"
#include "workbench/session/workbench_session_scope.h"
#include "workbench/terminal/ssh_terminal_session.h"
#include "workbench/terminal/ssh_terminal_workspace.h"

#include "support/unreachable_workbench_login.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

// The scope that hands a device's tool sessions to the views of its workbench, and the
// owner that creates and disposes them.
namespace {

// A view inside a scope, reading the sessions the way QML views do.
const char *const kScopedProbe = R"(
import QtQuick
import OrvexDeck

WorkbenchSessionScope {
    property alias probe: probe
    Item {
        Item {
            id: probe
            property var terminal: WorkbenchSessionScope.terminal
            property var codeTerminals: WorkbenchSessionScope.codeTerminals
            property var fileTransfer: WorkbenchSessionScope.fileTransfer
            property var codeWorkspace: WorkbenchSessionScope.codeWorkspace
            property var agent: WorkbenchSessionScope.agent
            property int reads: 0
            onTerminalChanged: reads++
            onFileTransferChanged: reads++
        }
    }
}
)";

} // namespace

TEST(WorkbenchSessionScope, LookupsFindTheNearestScopeAndOptionalSessionsMayBeNone)
{
    // The second argument decides whether the code terminals exist: with false the lookup below
    // gives null, with true, as for the inner owner, it gives an object.
    WorkbenchSessionOwner owner(unusedLogin(), false);
    // Lookups are compared by pointer only, so bare QObjects can stand for the real sessions.
    QObject fileTransfer, remoteDesktop;
    owner.adoptFileTransfer(&fileTransfer, [] {});
    owner.adoptRemoteDesktop(&remoteDesktop, [] {});

    WorkbenchSessionScope scope;
    scope.setSessions(owner.sessions());
    // An item between scope and view makes the lookup climb more than one parent. The children are
    // declared after their parents, so they are destroyed first and no parent deletes a stack
    // object.
    QQuickItem middle(&scope);
    QQuickItem view(&middle);
    EXPECT_EQ(WorkbenchSessionScope::terminalOf(&view), owner.sessions().terminal);
    EXPECT_EQ(WorkbenchSessionScope::remoteDesktopOf(&view), &remoteDesktop);
    EXPECT_EQ(WorkbenchSessionScope::fileTransferOf(&view), &fileTransfer);
    EXPECT_EQ(WorkbenchSessionScope::codeTerminalsOf(&view), nullptr) << "outside the Jetson/Raspberry-Pi family";
    // Sessions that were not adopted give null; a lookup aborts only when there is no scope at
    // all.
    EXPECT_EQ(WorkbenchSessionScope::codeWorkspaceOf(&view), nullptr);
    EXPECT_EQ(WorkbenchSessionScope::agentOf(&view), nullptr);
    EXPECT_EQ(WorkbenchSessionScope::codeCompletionOf(&view), nullptr);
    EXPECT_FALSE(owner.sessions().terminal->isConnecting()) << "looking up starts nothing";

    // An inner scope hides the outer one.
    WorkbenchSessionOwner other(unusedLogin(), true);
    // Both scopes are ancestors of the view made below; the inner one is met first on the way up.
    WorkbenchSessionScope inner(&middle);
    inner.setSessions(other.sessions());
    QQuickItem innerView(&inner);
    EXPECT_EQ(WorkbenchSessionScope::terminalOf(&innerView), other.sessions().terminal);
    EXPECT_NE(WorkbenchSessionScope::codeTerminalsOf(&innerView), nullptr);
}

TEST(WorkbenchSessionScopeDeathTest, LookupWithoutAScopeIsAProgrammingError)
{
    // This style runs the death test in a freshly started process instead of continuing in a fork,
    // which matters when Qt may already have threads running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QQuickItem orphan;
    // The second argument is a pattern that must match what the dying process writes to stderr.
    EXPECT_DEATH(WorkbenchSessionScope::terminalOf(&orphan), "without a WorkbenchSessionScope");
}

TEST(WorkbenchSessionScope, DependantsRebuildOnlyWhenASessionIsAnotherObject)
{
    WorkbenchSessionOwner owner(unusedLogin(), true);
    QObject fileTransfer, otherTransfer;
    owner.adoptFileTransfer(&fileTransfer, [] {});

    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(kScopedProbe, QUrl(QStringLiteral("qrc:/tests/ScopedProbe.qml")));
    // The probe is created before the scope has any sessions, so its bindings must cope with an
    // empty scope and then follow the first setSessions().
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    auto *scope = qobject_cast<WorkbenchSessionScope *>(root.get());
    QObject *probe = root->property("probe").value<QObject *>();
    ASSERT_TRUE(scope && probe);
    QSignalSpy changes(scope, &WorkbenchSessionScope::sessionsChanged);

    scope->setSessions(owner.sessions());
    EXPECT_EQ(probe->property("terminal").value<QObject *>(), owner.sessions().terminal);
    EXPECT_EQ(probe->property("codeTerminals").value<QObject *>(), owner.sessions().codeTerminals);
    EXPECT_EQ(probe->property("fileTransfer").value<QObject *>(), &fileTransfer);
    EXPECT_EQ(probe->property("agent").value<QObject *>(), nullptr);
    // The number of changes up to here is not the point: it is the baseline against which the next
    // call must add nothing.
    const int reads = probe->property("reads").toInt();

    // A new scope build over the same seven objects.
    scope->setSessions(WorkbenchSessions(owner.sessions()));
    // The copied bundle holds the same pointers and so counts as equal. The one signal is the one
    // from the first setSessions().
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(probe->property("reads").toInt(), reads) << "the same objects: dependants are left alone";

    // Changing a single pointer in the bundle is enough for a second signal, and the binding then
    // follows to the new object.
    WorkbenchSessions replaced = owner.sessions();
    replaced.fileTransfer = &otherTransfer;
    scope->setSessions(replaced);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(probe->property("fileTransfer").value<QObject *>(), &otherTransfer);
}

TEST(WorkbenchSessionOwner, DisposesEverySessionOnceInTheWorkbenchOrder)
{
    // Declared before the owner because the callbacks append to it by reference, so it has to
    // outlive the owner.
    QStringList order;
    auto owner = std::make_unique<WorkbenchSessionOwner>(unusedLogin(), true);
    QPointer<SshTerminalSession> terminal = owner->sessions().terminal;
    QPointer<SshTerminalWorkspace> codeTerminals = owner->sessions().codeTerminals;
    // These are declared after the owner and would be destroyed before it. The explicit reset()
    // below ends the owner while they still exist.
    QObject desktop, transfer, code, completion, agent;
    // The two terminal sessions are disposed before any adopted one.
    owner->adoptRemoteDesktop(&desktop, [&] {
        order << QStringLiteral("remote desktop");
        EXPECT_TRUE(terminal->isDisposed() && codeTerminals->isDisposed());
    });
    owner->adoptFileTransfer(&transfer, [&] { order << QStringLiteral("file transfer"); });
    owner->adoptCodeWorkspace(&code, [&] { order << QStringLiteral("code workspace"); });
    owner->adoptCodeCompletion(&completion, [&] { order << QStringLiteral("completion"); });
    owner->adoptAgent(&agent, [&] { order << QStringLiteral("agent"); });

    // Neither the second dispose() nor the destructor may run the callbacks again; otherwise the
    // list would hold more than five entries.
    owner->dispose();
    owner->dispose();
    owner.reset();
    EXPECT_EQ(order, (QStringList{"remote desktop", "file transfer", "code workspace", "completion", "agent"}));
}
