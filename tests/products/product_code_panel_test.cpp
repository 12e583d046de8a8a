/*
 * Writes a small file into the home folder of a test sshd, then drives the workbench over that
 * login: select the panel, wait for the workspace, click the file in the tree, change its text and
 * click save. The workspace session tells when each step is finished, and the clicks go through
 * the window. The result is read back from disk, so the check does not rely on what the session
 * reports.
 */
#include "workbench/terminal/terminal_test_support.h"

#include "robot_workbench_window.h"

#include "support/quick_item_search.h"
#include "support/screenshot_support.h"

#include "code/code_workspace_session.h"
#include "device_setup/login/device_ssh_session.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

// A robot's "Code" with the sessions the workbench makes itself (no stand-ins): over the
// hub's login to a private sshd, the panel lists the device's home folder, opens a file
// from the tree, and the edit is saved onto the device.
namespace {

// Gives the position of the first entry with this label, or -1, which callers must rule out before
// selecting.
int panelIndex(const ProductWorkbenchState &state, const QString &title)
{
    const QVariantList entries = state.panelEntries();
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).toMap().value(QStringLiteral("label")).toString() == title)
            return i;
    }
    return -1;
}

// Clicks the middle of the item, computed once from its current geometry: a 100 by 40 item at (10,
// 20) is clicked at (60, 40). An item that moves afterwards would be missed, so callers let the
// scene settle first.
void click(QQuickWindow &window, QQuickItem *item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
}

} // namespace

TEST(ProductCodePanel, ListsTheHomeFolderOpensAFileAndSavesTheEditOnTheDevice)
{
    SshdFixture sshd;
    ASSERT_TRUE(sshd.start()) << sshd.error().toStdString();
    const QString onDevice = QDir(sshd.home()).filePath(QStringLiteral("hello.py"));
    {
        // The inner scope closes the file, which flushes the text before the workbench can read
        // it.
        QFile file(onDevice);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("print('hi')\n");
    }
    HubRobotLogin hub(sshd);
    ASSERT_TRUE(hub.device);
    const auto &device = hub.device;

    RobotWorkbenchWindow robot(sshd, device);
    const QString failure = robot.show(robotWorkbenchScene(QStringLiteral("JETSON_NANO"), QStringLiteral("JN-CODE-1")));
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    QQuickWindow &window = robot.window;
    QQuickItem *scene = robot.scene();
    ProductWorkbenchState *state = robot.state();
    ASSERT_TRUE(state);
    auto *workspace = qobject_cast<CodeWorkspaceSession *>(state->sessions().codeWorkspace.data());
    ASSERT_NE(workspace, nullptr) << "the workbench makes the code workspace itself";
    const int code = panelIndex(*state, QStringLiteral("Code"));
    ASSERT_GE(code, 0);
    state->selectPanel(code);

    ASSERT_TRUE(spinUntil([&] { return workspace->stage() == CodeWorkspaceStage::ready
                                       || workspace->stage() == CodeWorkspaceStage::failed; }, 30000));
    ASSERT_EQ(workspace->stage(), CodeWorkspaceStage::ready) << workspace->errorMessage().value_or(QString()).toStdString();
    EXPECT_EQ(QDir::cleanPath(workspace->rootPath()), QDir::cleanPath(sshd.home())) << "the project starts at home";
    // The item name ends in the file's path. A root with a trailing slash would give a double
    // slash, so the search below tries the cleaned name as well as the raw one.
    const QString entryName = QStringLiteral("code-entry-") + workspace->rootPath() + QStringLiteral("/hello.py");
    QQuickItem *entry = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (entry = findItem(scene, QDir::cleanPath(entryName))) != nullptr
                                       || (entry = findItem(scene, entryName)) != nullptr; }, 15000))
        << "the tree lists the home folder";
    QTest::qWait(400);
    click(window, entry);
    ASSERT_TRUE(spinUntil([&] { return workspace->activeDocument().has_value(); }, 15000)) << "a click opens the file";
    const QString path = workspace->activeDocument()->path;
    EXPECT_EQ(workspace->activeDocument()->content, QStringLiteral("print('hi')\n"));

    // The edit goes straight into the session, not through key presses. Its non-ASCII text also
    // puts the UTF-8 encoding of the saved file to the test.
    workspace->updateDocument(path, QStringLiteral("print('你好')\n"));
    ASSERT_TRUE(spinUntil([&] { return findItem(scene, QStringLiteral("code-save-file")) != nullptr; }));
    QTest::qWait(300);
    click(window, findItem(scene, QStringLiteral("code-save-file")));
    // The document must exist before its dirty flag is read; the flag clearing is the sign that
    // the save is done and the file can be compared.
    ASSERT_TRUE(spinUntil([&] { return workspace->document(path) && !workspace->document(path)->dirty(); }, 20000))
        << workspace->errorMessage().value_or(QString()).toStdString();
    QFile saved(onDevice);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(saved.readAll()), QStringLiteral("print('你好')\n"));
    QTest::qWait(500);
    window.grabWindow().save(screenshotPath(QStringLiteral("product-code-panel")));
}
