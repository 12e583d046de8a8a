/*
 * Hosts a RemoteConnectionPanel inside a WorkbenchSessionScope and checks which segment views
 * exist as segments are chosen. The fixture creates the sessions, hands them to the scope before
 * the scene is completed, and then calls the panel's QML function select(). Views come and go with
 * a fade, so the tests wait on the number of items with a given name, while the sessions stay the
 * same objects throughout.
 */
#include "support/coro_test_support.h"
#include "support/quick_item_search.h"

#include "fixtures/sshd/sshd_fixture.h"
#include "workbench/remote_desktop/remote_desktop_session.h"
#include "workbench/session/workbench_session_owner.h"
#include "workbench/session/workbench_session_scope.h"
#include "workbench/terminal/ssh_terminal_session.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include <memory>

// The remote connection panel builds a segment's view only once it is chosen, and
// switching builds views over the workbench's sessions without starting them again.
namespace {

// The scope is the root item, and the alias lets C++ reach the panel inside it through the root's
// "panel" property.
const char *const kPanelScene = R"(
import QtQuick
import OrvexDeck

WorkbenchSessionScope {
    width: 900
    height: 600
    property alias panel: panel
    RemoteConnectionPanel {
        id: panel
        anchors.fill: parent
    }
}
)";

// Members are destroyed in reverse order: the scene goes first, then the engine and window, then
// the owner, and last the two adopted sessions. Nothing that refers to a session therefore
// outlives it, so keep this order when adding members.
class RemoteConnectionPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Nothing listens at the device's port: the terminal fails at once.
        WorkbenchDeviceLogin login{QStringLiteral("127.0.0.1"), QStringLiteral("pi"), QStringLiteral("secret")};
        // The port is set before the login is passed to the owner and to the desktop session, so
        // both get the unreachable device.
        login.port = SshdFixture::freeLoopbackPort();
        owner_ = std::make_unique<WorkbenchSessionOwner>(login, false);
        // A plain QObject is enough here, because the tests compare just the pointer that the view
        // receives. It is a member of the fixture, so the owner must not delete it.
        owner_->adoptFileTransfer(&fileTransfer_, [] {});
        // The desktop's view takes only a remote desktop session; this one fails at once too.
        remoteDesktop_ = std::make_unique<RemoteDesktopSession>(login);
        owner_->adoptRemoteDesktop(remoteDesktop_.get(), [] {});

        engine_.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine_);
        component.setData(kPanelScene, QUrl(QStringLiteral("qrc:/tests/PanelScene.qml")));
        scene_.reset(qobject_cast<QQuickItem *>(component.beginCreate(engine_.rootContext())));
        ASSERT_TRUE(scene_) << component.errorString().toStdString();
        // The sessions must be set between beginCreate() and completeCreate(), so that the panel
        // already finds them when its completion handlers run.
        qobject_cast<WorkbenchSessionScope *>(scene_.get())->setSessions(owner_->sessions());
        component.completeCreate();
        scene_->setParentItem(window_.contentItem());
        panel_ = scene_->property("panel").value<QQuickItem *>();
        ASSERT_TRUE(panel_);
    }

    // QML functions take their arguments as QVariant, hence the wrapped index. In these tests 0 is
    // the terminal, 1 the desktop and 2 the file transfer.
    void select(int index) { QMetaObject::invokeMethod(panel_, "select", Q_ARG(QVariant, index)); }
    int count(const char *name) { return int(itemsNamed(scene_.get(), QString::fromLatin1(name)).size()); }
    // Gives null for no match and also for several, so call it after a wait has settled the count
    // at one.
    QQuickItem *only(const char *name)
    {
        const auto items = itemsNamed(scene_.get(), QString::fromLatin1(name));
        return items.size() == 1 ? items.first() : nullptr;
    }
    QVariantList visited() { return panel_->property("visited").toList(); }

    QObject fileTransfer_;
    std::unique_ptr<RemoteDesktopSession> remoteDesktop_;
    std::unique_ptr<WorkbenchSessionOwner> owner_;
    QQuickWindow window_;
    QQmlEngine engine_;
    std::unique_ptr<QQuickItem> scene_;
    QQuickItem *panel_ = nullptr;
};

} // namespace

// Walks the segments in the order 0, 2, 0, 0, 1 and checks after the steps which views exist,
// which session they hold and what the panel counts as visited.
TEST_F(RemoteConnectionPanelTest, BuildsSegmentsOnFirstVisitAndKeepsOnlyTheSelectedOne)
{
    SshTerminalSession *terminal = owner_->sessions().terminal;
    EXPECT_EQ(panel_->property("title").toString(), QStringLiteral("远程连接"));
    ASSERT_TRUE(spinUntil([&] { return count("ssh-terminal-view") == 1; }));
    EXPECT_EQ(only("ssh-terminal-view")->property("session").value<QObject *>(), terminal);
    EXPECT_EQ(count("remote-connection-transfer"), 0);
    EXPECT_EQ(count("remote-connection-desktop"), 0);
    ASSERT_TRUE(spinUntil([&] { return terminal->stage() == SshTerminalStage::Failed; }))
        << "the terminal connects as soon as the panel shows";

    select(2);
    // The visit is recorded at once, before the fade ends, so this check needs no wait.
    EXPECT_EQ(visited(), (QVariantList{0, 2}));
    ASSERT_TRUE(spinUntil([&] { return count("remote-connection-transfer") == 1 && count("ssh-terminal-view") == 0; }))
        << "after the fade only the file transfer's view exists";
    EXPECT_EQ(only("remote-connection-transfer")->property("session").value<QObject *>(), &fileTransfer_);
    EXPECT_EQ(count("remote-connection-desktop"), 0) << "the desktop was never chosen";

    // Going back to a segment adds nothing to the visited list, which still reads 0, 2 below.
    select(0);
    ASSERT_TRUE(spinUntil([&] { return count("ssh-terminal-view") == 1 && count("remote-connection-transfer") == 0; }));
    EXPECT_EQ(only("ssh-terminal-view")->property("session").value<QObject *>(), terminal)
        << "a new view over the same session";

    select(0);
    EXPECT_EQ(panel_->property("selectedIndex").toInt(), 0);
    EXPECT_EQ(visited(), (QVariantList{0, 2})) << "choosing the chosen segment does nothing";
    select(1);
    // The list follows the order of first visits, not the index order: 1 comes after 2.
    EXPECT_EQ(visited(), (QVariantList{0, 2, 1}));
    ASSERT_TRUE(spinUntil([&] { return count("remote-connection-desktop") == 1; }));
    EXPECT_EQ(only("remote-connection-desktop")->property("session").value<QObject *>(), remoteDesktop_.get());
}

// Leaves the failed terminal for the file transfer and comes back, which has to start a second
// connect on the same session.
TEST_F(RemoteConnectionPanelTest, ShowingTheTerminalAgainRetriesAFailedConnect)
{
    SshTerminalSession *terminal = owner_->sessions().terminal;
    ASSERT_TRUE(spinUntil([&] { return terminal->stage() == SshTerminalStage::Failed; }));
    // Counting starts after the first failure, so only the retry adds to it. The count is needed
    // because isConnecting() is already false before the retry begins, and waiting for that alone
    // could end too early.
    int changes = 0;
    QObject::connect(terminal, &SshTerminalSession::changed, [&] { ++changes; });
    select(2);
    // The old view has to be gone first, or the later wait for one terminal view could be met by
    // the view that is still fading out.
    ASSERT_TRUE(spinUntil([&] { return count("ssh-terminal-view") == 0; }));
    select(0);
    ASSERT_TRUE(spinUntil([&] { return count("ssh-terminal-view") == 1; }));
    // A terminal whose connect failed tries again when shown; it fails again here.
    ASSERT_TRUE(spinUntil([&] { return !terminal->isConnecting() && changes >= 2; }));
    EXPECT_EQ(terminal->stage(), SshTerminalStage::Failed);
}
