/*
 * Drives the workbench state directly, without a window, against a recording factory and a
 * recording plug-in that write into one event list, so comparing that list proves the order of
 * making and releasing. The tests open a state for one product type and then look at its session
 * bundle, its panel selection or the tasks it hands out for completion and for the agent. Deferred
 * deletes have to be flushed by hand before checking that an object is gone.
 */
#include "products/recording_product_sessions.h"
#include "support/await_task.h"

#include "device_setup/login/device_ssh_session.h"
#include "products/product_navigator.h"
#include "products/products_exception.h"
#include "products/workbench/product_workbench_state.h"
#include "workbench/session/workbench_session_scope.h"
#include "workbench/terminal/ssh_terminal_session.h"
#include "workbench/terminal/ssh_terminal_workspace.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

// The device workbench's state: which sessions it makes and in which order, how panel
// choices reach the host, and how everything is disposed when it goes.
namespace {

ProductConnection connectionFor(const QString &productType)
{
    ProductConnection connection;
    connection.host = QStringLiteral("192.0.2.40");
    connection.username = QStringLiteral("pi");
    connection.password = QStringLiteral("secret");
    connection.productType = productType;
    connection.serial = QStringLiteral("SN-77");
    connection.presentation.displayName = QStringLiteral("Robot");
    return connection;
}

// With no event loop running, objects released with deleteLater() live on until this call, and a
// QPointer to them stays set.
void releaseDeferred()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A workbench opened over recording sessions; the controller and the sessions write
// into one list.
struct Opened {
    // The order of these members matters: the event list must exist before the plug-in stores its
    // address, and destruction runs backwards, so the state goes first while the recorder and the
    // plug-in it uses are still alive.
    std::shared_ptr<RecordingProductSessions> sessions = std::make_shared<RecordingProductSessions>();
    QStringList &events = sessions->events;
    RecordingExperience experience{&sessions->events};
    std::unique_ptr<ProductWorkbenchState> state = std::make_unique<ProductWorkbenchState>();

    // Passes the recording plug-in explicitly, so its controller is the one created, while the
    // product type in the connection still decides which sessions are made.
    explicit Opened(const ProductConnection &connection) { state->open(connection, sessions, &experience); }
};

} // namespace

TEST(ProductWorkbenchState, FamilyProductGetsEverySessionInOrderOverTheSharedLogin)
{
    ProductConnection connection = connectionFor(QStringLiteral("DOVREL_H1"));
    auto shared = std::make_shared<HubLoginConnection>();
    connection.sshSession = std::make_shared<DeviceSshSession>(DiscoveredDevice{}, DeviceSshCredentials{}, shared);
    Opened opened(connection);

    // The agent's initialisation comes before completion because a QCoro task starts running as
    // soon as it is called, and the recorder's has nothing to wait for.
    EXPECT_EQ(opened.events, (QStringList{"controller", "remote desktop", "file transfer", "code workspace", "agent",
                                          "agent initialize", "completion"}))
        << "the two terminals come from the session owner before the adopted ones";
    const WorkbenchSessions &sessions = opened.state->sessions();
    ASSERT_TRUE(sessions.terminal && sessions.codeTerminals);
    EXPECT_FALSE(sessions.terminal->isConnecting()) << "making a session never connects it";
    EXPECT_EQ(sessions.remoteDesktop, opened.sessions->objects.value("remote desktop"));
    EXPECT_EQ(sessions.agent, opened.sessions->objects.value("agent"));
    EXPECT_EQ(sessions.codeCompletion, opened.sessions->objects.value("completion"));
    // Completion is left out because the recorder stores an empty login for it; it receives a
    // settings loader and no login.
    for (const QString &name : {"remote desktop", "file transfer", "code workspace", "agent"}) {
        const auto &made = opened.sessions->made[name];
        EXPECT_EQ(made.login.host, connection.host) << name.toStdString();
        EXPECT_EQ(made.login.username, connection.username);
        EXPECT_EQ(made.login.password, connection.password);
        EXPECT_EQ(made.login.sharedConnection, shared) << "the hub's login is shared, never replaced";
    }
    // Built from product type, user name and serial: DOVREL_H1, pi and SN-77. The host is not part
    // of it.
    EXPECT_EQ(opened.sessions->made["code workspace"].key, QStringLiteral("DOVREL_H1:pi@SN-77"));
    EXPECT_EQ(opened.sessions->made["agent"].key, QStringLiteral("DOVREL_H1:pi@SN-77"));

    // Lives longer than the state here, so the reset below runs with a scope still attached.
    WorkbenchSessionScope scope;
    opened.state->setScope(&scope);
    EXPECT_FALSE(scope.sessions().differsFrom(sessions)) << "the scope holds the workbench's sessions";

    opened.state.reset();
    releaseDeferred();
    // This test still holds the login itself, so letting go of references cannot raise the count.
    EXPECT_EQ(shared->closes, 0) << "the hub's login belongs to the hub";
}

TEST(ProductWorkbenchState, OtherProductsGetOnlyTheRemoteToolsAndNoSharedLoginWithoutSsh)
{
    Opened opened(connectionFor(QStringLiteral("ESP32_CAM")));
    // No code, agent or completion entries, and so no agent initialisation either.
    EXPECT_EQ(opened.events, (QStringList{"controller", "remote desktop", "file transfer"}));
    const WorkbenchSessions &sessions = opened.state->sessions();
    EXPECT_TRUE(sessions.terminal);
    EXPECT_FALSE(sessions.codeTerminals);
    EXPECT_FALSE(sessions.codeWorkspace || sessions.agent || sessions.codeCompletion);
    // Only the factory's completion method sets the loader, so an empty one means that method was
    // never called.
    EXPECT_FALSE(opened.sessions->loader) << "no completion provider outside the family";
    EXPECT_EQ(opened.sessions->made["file transfer"].login.sharedConnection, nullptr)
        << "without the hub's login each tool opens its own";
}

TEST(ProductWorkbenchState, DisposesTheControllerFirstAndTheAgentLastExactlyOnce)
{
    Opened opened(connectionFor(QStringLiteral("HALVEK")));
    // QPointers turn null when their object is deleted, which lets the test ask about the
    // terminals after the state is gone; plain pointers would dangle.
    QPointer<SshTerminalSession> terminal = opened.state->sessions().terminal;
    QPointer<SshTerminalWorkspace> codeTerminals = opened.state->sessions().codeTerminals;
    // A moving robot must get its stop command while the device's sessions are open.
    opened.experience.probe = [&] {
        return terminal->isDisposed() || codeTerminals->isDisposed() ? QStringLiteral(" after terminals")
                                                                     : QString();
    };
    // Drops the creation entries, so the list below starts at the first disposal. It is a
    // reference, so the recorder's own list is emptied.
    opened.events.clear();

    // Two explicit calls and then the destructor: three chances to release the same sessions. The
    // recorder's callback deletes its object, so a repeat would be a double delete as well as an
    // extra entry.
    opened.state->dispose();
    opened.state->dispose();
    opened.state.reset();
    releaseDeferred();

    // Completion goes before the agent, whose settings its loader reads.
    EXPECT_EQ(opened.events, (QStringList{"dispose controller", "dispose remote desktop", "dispose file transfer",
                                          "dispose code workspace", "dispose completion", "dispose agent"}));
    EXPECT_FALSE(terminal) << "the terminal sessions are released with the workbench";
    EXPECT_FALSE(codeTerminals);
    for (const QString &name : {"remote desktop", "file transfer", "code workspace", "completion", "agent"})
        EXPECT_EQ(opened.sessions->disposals.value(name), 1) << name.toStdString();
}

TEST(ProductWorkbenchState, PanelChoicesReachTheHostAndOpenFindsExactTitlesOnly)
{
    Opened opened(connectionFor(QStringLiteral("BREVIAN")));
    ProductWorkbenchState &state = *opened.state;
    QSignalSpy changed(&state, &ProductWorkbenchState::panelChanged);
    // The first signal reports each choice, the second only a change of index. Panel 0 is already
    // selected at the start, so choosing it raises the first alone.
    QSignalSpy selected(&state, &ProductWorkbenchState::selectedChanged);

    state.selectPanel(0);
    EXPECT_EQ(changed.count(), 1) << "choosing the shown panel still tells the host";
    EXPECT_EQ(changed.at(0).at(0).toInt(), 0);
    EXPECT_EQ(selected.count(), 0);

    struct Case {
        const char *title;
        int expected; // -1: nothing happens
    };
    // The expected numbers are positions in BREVIAN's panel list. "code" fails on case, " Code" on
    // the leading space, and the last title is not in the list at all.
    for (const Case &c : {Case{"code", -1}, Case{" Code", -1}, Case{"Code", 2}, Case{"OrvexCode AI", 3},
                          Case{"远程连接", 1}, Case{"上位机", -1}}) {
        SCOPED_TRACE(c.title);
        changed.clear();
        // The last row starts with panel 1 selected, so a miss that fell back to panel 0 would
        // show up.
        const int before = state.selected();
        state.navigator()->open(QString::fromUtf8(c.title));
        if (c.expected < 0) {
            EXPECT_EQ(changed.count(), 0);
            EXPECT_EQ(state.selected(), before);
        } else {
            ASSERT_EQ(changed.count(), 1);
            EXPECT_EQ(changed.at(0).at(0).toInt(), c.expected);
            EXPECT_EQ(state.selected(), c.expected);
        }
    }

    // The stored index is never clamped; only what is shown is.
    state.selectPanel(9);
    EXPECT_EQ(state.selected(), 9);
    // With four panels, index 9 is displayed as 3 while selected() keeps 9.
    EXPECT_EQ(state.displayedIndex(), int(state.panels().size()) - 1);
}

TEST(ProductWorkbenchState, CompletionSettingsWaitForTheAgentAndFailWithoutOne)
{
    Opened opened(connectionFor(QStringLiteral("JETSON_NANO")));
    // Set after the workbench is open; it still counts because the recorder's settings callback
    // reads this field when it is called.
    opened.sessions->settings.model = QStringLiteral("vx-7.1-ember");
    ASSERT_TRUE(opened.sessions->loader);
    const AgentSettings loaded = awaitTask(opened.sessions->loader());
    EXPECT_EQ(loaded.model, QStringLiteral("vx-7.1-ember"));
    // One run comes from opening the workbench and one from the loader.
    EXPECT_EQ(opened.sessions->initializations, 2) << "the loader joins the session's own initialisation";

    // A provider outliving its workbench finds no agent.
    const ProductSettingsLoader loader = opened.sessions->loader;
    opened.state.reset();
    try {
        // The task carries the exception out to whoever awaits it. FAIL() only records and
        // returns, so the handler below cannot mistake it for the expected error.
        awaitTask(loader());
        FAIL() << "settings without an agent session";
    } catch (const ProductsException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Agent settings are unavailable for this product."));
    }
}

TEST(ProductWorkbenchState, CodePanelOpensTheAgentInTheWorkspaceFolder)
{
    struct Case {
        const char *name;
        QString root;
        bool failFolderChange;
        QStringList expectedFolders;
    };
    // In the second row the recorder notes the folder and then throws, so the folder is still
    // expected; in the third an empty root means no folder change is asked for.
    for (const Case &c : {Case{"workspace started", QStringLiteral("/home/pi/project"), false, {"/home/pi/project"}},
                          Case{"change fails", QStringLiteral("/home/pi/project"), true, {"/home/pi/project"}},
                          Case{"workspace not started", QString(), false, {}}}) {
        SCOPED_TRACE(c.name);
        Opened opened(connectionFor(QStringLiteral("DOVREL")));
        opened.sessions->codeRoot = c.root;
        opened.sessions->failFolderChange = c.failFolderChange;
        // Would rethrow an error left in the task, so the failing row also proves that a refused
        // folder change does not escape.
        awaitTask(opened.state->openCodeInAgent());
        EXPECT_EQ(opened.sessions->agentFolders, c.expectedFolders);
        EXPECT_EQ(opened.state->selected(), 3) << "the agent panel opens in every case";
    }
}
