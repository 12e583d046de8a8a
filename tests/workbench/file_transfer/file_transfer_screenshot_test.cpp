/*
 * Drives a FileTransferSession against a private sshd while the QML panel renders it, then saves
 * an image of the window for each theme mode. Files are prepared once on both sides; each pass
 * builds its own session, owner, window and scene. A pass completes one upload, queues two
 * downloads, freezes the server during the first and grabs the window. It then thaws the server
 * and disposes the owner, and the session must stop pumping before the pass ends.
 */
#include "workbench/file_transfer/file_transfer_test_support.h"

#include "support/quick_item_search.h"
#include "support/screenshot_support.h"
#include "ui/theme/orvex_theme.h"
#include "ui/theme/orvex_theme_controller.h"
#include "workbench/session/workbench_session_owner.h"
#include "workbench/session/workbench_session_scope.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

// The remote connection panel's file transfer in a real window (under Xvfb), light and
// dark, caught mid-transfer: the device is frozen while a download runs, so the queue
// shows a finished, a running and a waiting task.
namespace {

using file_transfer_test::pattern;
using file_transfer_test::writeFile;

// The alias exposes the inner panel as a property of the root, which is how the test reaches it
// from C++.
const char *const kPanelScene = R"(
import QtQuick
import OrvexDeck

WorkbenchSessionScope {
    property alias panel: panel
    RemoteConnectionPanel { id: panel; anchors.fill: parent }
}
)";

} // namespace

TEST(FileTransferScreenshot, MidTransferInLightAndDark)
{
    SshdFixture sshd;
    ASSERT_TRUE(sshd.start()) << sshd.error().toStdString();
    terminal_test::SshdLogin login(sshd);
    QFileInfo home(sshd.home());
    // The test process writes the files itself, so they are handed to the owner of the home
    // folder, as if the login user had made them.
    const auto putRemote = [&](const QString &name, const QByteArray &bytes) {
        writeFile(sshd.home() + u'/' + name, bytes);
        [[maybe_unused]] int rc = ::chown(QFile::encodeName(sshd.home() + u'/' + name).constData(), home.ownerId(),
                                          home.groupId());
    };
    // At 180 MiB the download is long enough to be caught running; 35 per cent of it is 63 MiB.
    putRemote(QStringLiteral("传感器日志.csv"), pattern(180 * 1024 * 1024));
    putRemote(QStringLiteral("config.yaml"), "a: 1\n");
    putRemote(QStringLiteral("README.md"), "# robot\n");
    QDir().mkpath(sshd.home() + QStringLiteral("/catkin_ws"));
    QTemporaryDir local;
    QDir(local.path()).mkdir(QStringLiteral("固件"));
    writeFile(local.filePath(QStringLiteral("main.py")), "print('hi')\n");
    writeFile(local.filePath(QStringLiteral("model.onnx")), pattern(3 * 1024 * 1024));

    for (const auto mode : {OrvexThemeController::Mode::Light, OrvexThemeController::Mode::Dark}) {
        const QString suffix = OrvexThemeController::modeName(mode);
        SCOPED_TRACE(suffix.toStdString());
        QCoro::waitFor(OrvexThemeController::instance()->set(mode));
        // Theme colours change gradually, so a window grabbed during the transition would show a
        // blend of two modes.
        ASSERT_TRUE(spinUntil([] { return !OrvexTheme::instance()->transitioning(); }));

        // The owner goes first, while the session it disposes still exists.
        FileTransferSession session(login.login());
        session.setLocalFolder(local.path());
        WorkbenchSessionOwner owner(login.login(), false);
        owner.adoptFileTransfer(&session, [&session] { session.dispose(); });
        QQuickWindow window;
        window.resize(1200, 780);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData(kPanelScene, QUrl(QStringLiteral("qrc:/tests/TransferScene.qml")));
        std::unique_ptr<QQuickItem> scene(qobject_cast<QQuickItem *>(component.beginCreate(engine.rootContext())));
        ASSERT_TRUE(scene) << component.errorString().toStdString();
        // Sessions are set between beginCreate and completeCreate, so they are in place by the
        // time the QML completion handlers run.
        qobject_cast<WorkbenchSessionScope *>(scene.get())->setSessions(owner.sessions());
        component.completeCreate();
        scene->setParentItem(window.contentItem());
        scene->setSize(window.size());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QQuickItem *panel = scene->property("panel").value<QQuickItem *>();
        QMetaObject::invokeMethod(panel, "select", Q_ARG(QVariant, 2));

        ASSERT_TRUE(spinUntil([&] { return session.remoteStage() == RemoteStage::Ready && !session.localLoading(); }, 30000))
            << session.remoteError().toStdString();
        // This upload runs to its end before anything else is queued, which makes it the finished
        // row at index 0.
        session.toggleLocal(QStringLiteral("main.py"));
        session.sendToRemote();
        ASSERT_TRUE(spinUntil([&] { return session.doneCount() == 1 && !session.isPumping(); }, 30000));
        // Selection order becomes queue order: the large log is tasks[1] and runs, while
        // config.yaml waits behind it as tasks[2].
        session.toggleRemote(QStringLiteral("传感器日志.csv"));
        session.toggleRemote(QStringLiteral("config.yaml"));
        session.sendToLocal();
        // Selected but not sent, so the image also shows a selected row in the local pane.
        session.toggleLocal(QStringLiteral("model.onnx"));
        // The device stops answering part-way through the large download.
        ASSERT_TRUE(spinUntil([&] {
            const auto tasks = session.tasks();
            return tasks.size() == 3 && tasks[1].status == TransferStatus::Running && tasks[1].progress() > 0.35;
        }, 60000));
        sshd.freeze();
        QTest::qWait(500); // the last progress notification and the fades settle
        const auto tasks = session.tasks();
        EXPECT_EQ(tasks[2].status, TransferStatus::Queued);
        EXPECT_EQ(itemsNamed(scene.get(), QStringLiteral("task-row")).size(), 3);
        EXPECT_EQ(itemsNamed(scene.get(), QStringLiteral("task-cancel")).size(), 1) << "a running task offers cancel only";
        const QImage image = window.grabWindow();
        ASSERT_FALSE(image.isNull());
        image.save(screenshotPath(QStringLiteral("file-transfer-") + suffix));
        // A blank or barely drawn window would have few colours; this catches a grab that
        // succeeded but shows nothing useful.
        EXPECT_GT(distinctColours(image, 5), 40);
        // The server has to answer again before the session is disposed, so the interrupted
        // download can wind down. Waiting for the pump to stop keeps the session from being
        // destroyed under a running transfer.
        sshd.thaw();
        owner.dispose();
        ASSERT_TRUE(spinUntil([&] { return !session.isPumping(); }, 60000));
    }
    // The theme controller is shared by the whole process, so the mode is set back to System for
    // whatever runs next.
    QCoro::waitFor(OrvexThemeController::instance()->set(OrvexThemeController::Mode::System));
}
