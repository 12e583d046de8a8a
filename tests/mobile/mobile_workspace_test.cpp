/*
 * Opens the device workspace over a real login to a private sshd, with the code, desktop, agent
 * and completion tools replaced by recording fakes while the terminal and the file transfer do
 * real work. The fixture logs in once per test, and open() builds and starts a workspace with the
 * fake factory and a counting disconnect callback. Copies of the connected device share one
 * session pointer, so phone_ shows whether a workspace closed the session. Outcomes are read from
 * the factory's lists, the `left` signal, and counts of remote shells and TCP connections.
 */
#include "mobile_workspace_rig.h"

#include "fixtures/sshd/sshd_test_suite.h"
#include "mobile/workspace/mobile_device_workspace.h"
#include "mobile/workspace/mobile_workspace_sections.h"
#include "support/sshd_rig_connector.h"
#include "support/tcp_connection_count.h"

#include <QSignalSpy>

// The phone's device workspace over the device's one session to a private sshd: which
// tools it makes and in which order, that they share the one connection, its sections,
// and a disconnect that always finishes.
namespace {

using mobile_workspace_test::PhoneDeviceOnSshd;
using mobile_workspace_test::remoteLoginShells;
using mobile_workspace_test::ScriptedFilePicker;
using ssh_test::await;

// A factory whose tools note when they are made and disposed.
class RecordingFactory : public ProductSessionFactory {
public:
    QStringList made;
    // Held by shared pointer because the dispose callbacks copy it: a tool disposed after the
    // factory is gone still has a list to write to.
    std::shared_ptr<QStringList> disposed = std::make_shared<QStringList>();
    QString preferenceKey;
    QString conversationKey;
    QStringList agentDirectories;
    QString root;

    // Puts the name in `made` at once and in `disposed` only when the returned callback runs. That
    // callback also deletes the object, so it must run no more than once.
    ProductToolSession tool(const QString &name)
    {
        made << name;
        auto *object = new QObject();
        return {object, [object, name, disposed = disposed] {
                    disposed->append(name);
                    delete object;
                }};
    }
    ProductToolSession remoteDesktop(const WorkbenchDeviceLogin &) override { return tool(QStringLiteral("remoteDesktop")); }
    ProductCodeWorkspaceSession codeWorkspace(const WorkbenchDeviceLogin &, const QString &key) override
    {
        preferenceKey = key;
        ProductCodeWorkspaceSession session;
        // Assigns only the base part, the object and its dispose callback; the members particular
        // to this kind of session are set separately.
        static_cast<ProductToolSession &>(session) = tool(QStringLiteral("codeWorkspace"));
        // Reads `root` at the time of the call, so a test can change the folder after the
        // workspace is open.
        session.rootPath = [this] { return root; };
        return session;
    }
    ProductAgentSession agent(const WorkbenchDeviceLogin &, const QString &key) override
    {
        conversationKey = key;
        ProductAgentSession session;
        static_cast<ProductToolSession &>(session) = tool(QStringLiteral("agent"));
        session.initialize = [this]() -> QCoro::Task<> {
            // Goes into the same list as the tool names, so one comparison shows both the making
            // order and when the agent is initialised.
            made << QStringLiteral("agent initialised");
            co_return;
        };
        session.changeWorkingDirectory = [this](QString path) -> QCoro::Task<bool> {
            agentDirectories << path;
            co_return true;
        };
        return session;
    }
    ProductToolSession codeCompletion(ProductSettingsLoader) override { return tool(QStringLiteral("codeCompletion")); }
};

// A connection whose close fails.
class FailingCloseConnection : public UnusableSshConnection {
public:
    // With no co_ keyword this is a plain function, so the exception leaves the close() call
    // itself instead of waiting in the task for a co_await.
    QCoro::Task<> close() override { throw SshConnectionException(QStringLiteral("关闭失败")); }
};

class MobileWorkspace : public SshdTestSuite {
protected:
    void SetUp() override
    {
        // The base class goes first: the login dereferences sshd_.
        SshdTestSuite::SetUp();
        ASSERT_TRUE(phone_.open(*sshd_));
    }

    // Takes the device by value, but the copy still points to the caller's session. Tests read the
    // tools straight after this returns, so start() has to make them without waiting for the event
    // loop.
    std::unique_ptr<MobileDeviceWorkspace> open(MobileConnectedDevice device)
    {
        MobileWorkspaceServices services;
        services.factory = factory_;
        services.filePicker = std::make_shared<ScriptedFilePicker>();
        services.onDisconnected = [this]() -> QCoro::Task<> {
            ++disconnected_;
            co_return;
        };
        auto workspace = std::make_unique<MobileDeviceWorkspace>(std::move(device), services);
        workspace->start();
        return workspace;
    }

    PhoneDeviceOnSshd phone_;
    std::shared_ptr<RecordingFactory> factory_ = std::make_shared<RecordingFactory>();
    int disconnected_ = 0;
};

} // namespace

TEST(MobileWorkspaceSections, EverySectionHasItsPlaceAndLabelInSelectorOrder)
{
    QStringList keys;
    QStringList labels;
    for (const MobileWorkspaceSection &section : mobileWorkspaceSections()) {
        keys << section.key;
        labels << section.label;
    }
    EXPECT_EQ(keys, (QStringList{QStringLiteral("overview"), QStringLiteral("controls"), QStringLiteral("terminal"),
                                 QStringLiteral("files"), QStringLiteral("code"), QStringLiteral("remoteDesktop"),
                                 QStringLiteral("agent")}));
    EXPECT_EQ(labels, (QStringList{QStringLiteral("概览"), QStringLiteral("控制"), QStringLiteral("终端"),
                                   QStringLiteral("文件"), QStringLiteral("Code"), QStringLiteral("桌面"),
                                   QStringLiteral("OrvexCode AI")}));
}

TEST_F(MobileWorkspace, ToolsAreMadeInOrderOnTheOneConnectionAndDisposedInOrderLeavingTheSessionOpen)
{
    auto workspace = open(phone_.device);
    // The agent is initialised only after all four tools exist, not as soon as it is made.
    EXPECT_EQ(factory_->made, (QStringList{QStringLiteral("codeWorkspace"), QStringLiteral("remoteDesktop"),
                                           QStringLiteral("agent"), QStringLiteral("codeCompletion"),
                                           QStringLiteral("agent initialised")}));
    // Product type, then user@serial. The code preferences and the agent's conversations share
    // this key, and the address has no part in it.
    const QString key = QStringLiteral("JETSON_ORIN_NANO:") + sshd_->user() + QStringLiteral("@JN-2041");
    EXPECT_EQ(factory_->conversationKey, key);
    EXPECT_EQ(factory_->preferenceKey, key);
    ASSERT_NE(workspace->terminal(), nullptr);
    ASSERT_NE(workspace->fileTransfer(), nullptr);
    EXPECT_EQ(workspace->section(), QStringLiteral("overview"));
    // Without an arm or a humanoid there are no controls; the sections whose views have
    // not come yet are not offered.
    EXPECT_FALSE(workspace->sectionKeys().contains(QStringLiteral("controls")));
    // Only the first three are compared, so sections that follow them do not break this check.
    EXPECT_EQ(workspace->sectionKeys().mid(0, 3),
              (QStringList{QStringLiteral("overview"), QStringLiteral("terminal"), QStringLiteral("files")}));

    // The shell and the SFTP channel both run on the device's one TCP connection.
    workspace->terminal()->startConnect();
    await(workspace->fileTransfer()->startTask());
    ASSERT_TRUE(waitForSshdLogin([&] { return workspace->terminal()->stage() == SshTerminalStage::Connected; }));
    EXPECT_EQ(workspace->fileTransfer()->stage(), QStringLiteral("ready"));
    // Counted while the shell and the file channel are both up; a tool that dialled for itself
    // would make it 2.
    EXPECT_EQ(establishedConnectionsTo(sshd_->port()), 1);

    // A section shows its state again when chosen again: the tools live with the page.
    workspace->setSection(QStringLiteral("terminal"));
    workspace->setSection(QStringLiteral("files"));
    EXPECT_EQ(workspace->section(), QStringLiteral("files"));
    workspace->setSection(QStringLiteral("controls"));
    EXPECT_EQ(workspace->section(), QStringLiteral("files")) << "a section not offered is not shown";
    workspace->setSection(QStringLiteral("terminal"));
    EXPECT_EQ(workspace->terminal()->stage(), SshTerminalStage::Connected);

    // Both are read again after dispose(), so the objects must outlive that call in a disposed
    // state; the guarded pointers would turn null if it deleted them.
    QPointer<MobileFileTransferController> files = workspace->fileTransfer();
    QPointer<SshTerminalSession> terminal = workspace->terminal();
    workspace->dispose();
    EXPECT_TRUE(files->disposed());
    EXPECT_TRUE(terminal->isDisposed());
    // Not the making order: the completion goes before the agent, although the agent was made
    // first.
    EXPECT_EQ(*factory_->disposed, (QStringList{QStringLiteral("codeWorkspace"), QStringLiteral("remoteDesktop"),
                                                QStringLiteral("codeCompletion"), QStringLiteral("agent")}));
    // The remote shell ends some time after its channel does, hence polling instead of a single
    // count.
    EXPECT_TRUE(pollUntil([&] { return remoteLoginShells(*sshd_) == 0; }, 20000));
    EXPECT_FALSE(phone_.device.session->isClosed());
    // Disposing is not disconnecting: the session stays open and the home's callback does not run.
    EXPECT_EQ(disconnected_, 0);

    // Opened again on the same session: new tools, the same connection.
    auto again = open(phone_.device);
    await(again->fileTransfer()->startTask());
    EXPECT_EQ(again->fileTransfer()->stage(), QStringLiteral("ready"));
    EXPECT_EQ(establishedConnectionsTo(sshd_->port()), 1);
}

TEST_F(MobileWorkspace, DisconnectRunsOnceEndsTheShellClosesTheSessionAndTellsTheHome)
{
    auto workspace = open(phone_.device);
    workspace->terminal()->startConnect();
    ASSERT_TRUE(waitForSshdLogin([&] { return workspace->terminal()->stage() == SshTerminalStage::Connected; }));
    QSignalSpy left(workspace.get(), &MobileDeviceWorkspace::left);
    // The second call comes while the first is still under way and must not start another
    // disconnect.
    workspace->disconnectDevice();
    workspace->disconnectDevice();
    EXPECT_TRUE(workspace->disconnecting());
    ASSERT_TRUE(spinUntil([&] { return !left.isEmpty(); }, 20000));
    // Leaves time for a second `left` signal to arrive, which the count of one would then expose.
    QTest::qWait(200);
    EXPECT_EQ(left.size(), 1);
    EXPECT_EQ(disconnected_, 1);
    EXPECT_EQ(workspace->terminal()->stage(), SshTerminalStage::Disconnected);
    EXPECT_TRUE(phone_.device.session->isClosed());
    EXPECT_TRUE(pollUntil([&] { return establishedConnectionsTo(sshd_->port()) == 0; }, 20000));
}

TEST_F(MobileWorkspace, ADisconnectWhoseSessionCloseFailsStillTellsTheHomeAndLeaves)
{
    MobileConnectedDevice device = phone_.device;
    // Only the local copy gets the failing session, so the fixture's own login stays as it was.
    device.session = std::make_shared<DeviceSshSession>(device.device, device.credentials,
                                                        std::make_shared<FailingCloseConnection>());
    auto workspace = open(device);
    QSignalSpy left(workspace.get(), &MobileDeviceWorkspace::left);
    await(workspace->disconnectTask());
    EXPECT_EQ(left.size(), 1);
    EXPECT_EQ(disconnected_, 1);
}

TEST_F(MobileWorkspace, TheOverviewShowsTheRecordsAddressWhenThereIsOne)
{
    auto handedOver = open(phone_.device);
    EXPECT_EQ(handedOver->overview().value(QStringLiteral("address")).toString(), sshd_->host());
    EXPECT_EQ(handedOver->overview().value(QStringLiteral("serial")).toString(), QStringLiteral("JN-2041"));
    EXPECT_EQ(handedOver->overview().value(QStringLiteral("username")).toString(), sshd_->user());

    // Both addresses are now present, the record's own and the one in the discovered device, and
    // the record's wins.
    MobileConnectedDevice saved = phone_.device;
    saved.address = QHostAddress(QStringLiteral("192.168.31.77"));
    auto fromSaved = open(saved);
    EXPECT_EQ(fromSaved->overview().value(QStringLiteral("address")).toString(), QStringLiteral("192.168.31.77"));
}

TEST_F(MobileWorkspace, OpeningTheAgentFromCodeMovesItToTheCodeFolderOnlyWhenThereIsOne)
{
    auto workspace = open(phone_.device);
    await(workspace->openAgentFromCodeTask());
    EXPECT_TRUE(factory_->agentDirectories.isEmpty());
    // The spaces around the path show that it is trimmed before the agent gets it. The earlier
    // call, with an empty root, left the list empty, so exactly one entry is expected.
    factory_->root = QStringLiteral("  /home/pi/project  ");
    await(workspace->openAgentFromCodeTask());
    EXPECT_EQ(factory_->agentDirectories, QStringList{QStringLiteral("/home/pi/project")});
}
