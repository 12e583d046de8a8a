/*
 * Puts a FileTransferView, created from inline QML, into a real window and reads its state through
 * object names and properties. Each test makes a session, passes it to show() and then drives the
 * session directly, so the view has to follow changes made behind it. One test uses a port where
 * nothing listens, the other a remote folder of 5000 files.
 */
#include "workbench/file_transfer/file_transfer_test_support.h"

#include "support/quick_item_search.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

// The file transfer view over real sessions: what it offers while the device is not
// reachable, and that a folder of thousands of entries builds only the rows in sight.
namespace {

using file_transfer_test::FileTransferSuite;
using file_transfer_test::writeFile;

// The view is declared last and so destroyed first, while the engine and the window it belongs to
// still exist.
class FileTransferViewTest : public FileTransferSuite {
protected:
    QQuickItem *show(FileTransferSession &session)
    {
        // The path has to be known before setData() compiles the scene, which imports OrvexDeck.
        engine_.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine_);
        component.setData("import QtQuick\nimport OrvexDeck\nFileTransferView { width: 1100; height: 720 }",
                          QUrl(QStringLiteral("qrc:/tests/FileTransferScene.qml")));
        // beginCreate() leaves the item unfinished, so the session is in place before
        // completeCreate() runs the completion handlers.
        view_.reset(qobject_cast<QQuickItem *>(component.beginCreate(engine_.rootContext())));
        EXPECT_TRUE(view_) << component.errorString().toStdString();
        // EXPECT_TRUE does not stop the function, and ASSERT_TRUE cannot be used where a value is
        // returned. Callers assert on the returned pointer instead.
        if (!view_)
            return nullptr;
        view_->setProperty("session", QVariant::fromValue<QObject *>(&session));
        component.completeCreate();
        view_->setParentItem(window_.contentItem());
        window_.resize(1100, 720);
        window_.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window_));
        return view_.get();
    }
    // The named item must exist, as the search result is used without a check.
    bool available(const char *name) { return findItem(view_.get(), QString::fromLatin1(name))->property("available").toBool(); }

    QQuickWindow window_;
    QQmlEngine engine_;
    std::unique_ptr<QQuickItem> view_;
};

TEST_F(FileTransferViewTest, UnreachableDeviceDisablesSendingButKeepsTheLocalPane)
{
    writeFile(local(QStringLiteral("a.txt")), "a");
    WorkbenchDeviceLogin unreachable = login_->login();
    unreachable.port = SshdFixture::freeLoopbackPort();
    FileTransferSession session(unreachable);
    session.setLocalFolder(local_.path());
    ASSERT_TRUE(show(session));
    EXPECT_FALSE(available("file-transfer-upload")) << "connecting";
    ASSERT_TRUE(spinUntil([&] { return session.remoteStage() == RemoteStage::Failed && !session.localLoading(); }, 30000));
    // The wait above includes the local listing, so a.txt is already an entry when it is selected.
    session.toggleLocal(QStringLiteral("a.txt"));
    EXPECT_FALSE(available("file-transfer-upload")) << "a local selection does not enable sending to a failed device";
    EXPECT_FALSE(available("file-transfer-download"));
    QQuickItem *message = findItem(view_.get(), QStringLiteral("pane-status-message"));
    EXPECT_EQ(message->property("text").toString(), session.remoteError());
    EXPECT_TRUE(findItem(view_.get(), QStringLiteral("pane-status-retry"))->isVisible());
    EXPECT_EQ(itemsNamed(view_.get(), QStringLiteral("file-row")).size(), 1) << "the local pane lists its folder";
    EXPECT_FALSE(available("file-transfer-start-all")) << "an empty queue offers no queue actions";
}

TEST_F(FileTransferViewTest, LargeFoldersBuildOnlyTheRowsInSight)
{
    makeRemoteFolder(QStringLiteral("many"));
    // The remote home is on this machine, so the files are written straight to disk instead of
    // through the session.
    for (int i = 0; i < 5000; ++i)
        writeFile(remote(QStringLiteral("many/f%1.txt").arg(i)), "x");
    FileTransferSession session(login_->login());
    ASSERT_TRUE(show(session));
    open(session);
    session.enterRemote(QStringLiteral("many"));
    settle(session);
    ASSERT_EQ(session.remoteEntries().size(), 5000);
    QCoreApplication::processEvents();
    const auto lists = itemsNamed(view_.get(), QStringLiteral("file-list"));
    ASSERT_EQ(lists.size(), 2);
    EXPECT_EQ(lists[1]->property("count").toInt(), 5000);
    // In a view 720 pixels high, 60 rows would fit only at 12 pixels each or less, so the limit
    // leaves room for rows built slightly out of sight.
    EXPECT_LT(itemsNamed(lists[1], QStringLiteral("file-row")).size(), 60);

    session.toggleRemote(QStringLiteral("f1.txt"));
    EXPECT_TRUE(available("file-transfer-download"));
    EXPECT_FALSE(available("file-transfer-upload"));
}

} // namespace
