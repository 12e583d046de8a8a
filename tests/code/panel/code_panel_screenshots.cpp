/*
 * Walks one panel through its layouts and saves a picture at each stop, failing on an empty or
 * nearly single-coloured one. The fixture lays out a small project in the sshd user's home through
 * the local file system, and the test opens it in a session made from the real login instead of
 * the rig's. Each step waits for the state it wants to show before capture() grabs the window.
 */
#include "code/panel/code_panel_test_support.h"

#include "support/screenshot_support.h"

#include <QDirIterator>


// The Code panel against the private sshd in a real window (under Xvfb): the classic
// layout with the terminal open, the vscode layout and the narrow layout, each with a
// file open in the editor. The pictures go to build/screenshots/code/.
namespace {

using namespace code_panel_test;

class CodePanelScreenshots : public CodePanelSuite {
protected:
    void SetUp() override
    {
        CodePanelSuite::SetUp();
        // A fatal failure in the base SetUp returns from that function only, so it has to be
        // checked here before sshd_ is used.
        if (HasFatalFailure())
            return;
        root_ = sshd_->home() + QStringLiteral("/robot_ws");
        // Files left by an interrupted run would otherwise show up in the tree.
        QDir(root_).removeRecursively();
        put(QStringLiteral("src/teleop.py"),
            "import rospy\n\n\ndef main():\n    rospy.init_node(\"teleop\")\n    rate = rospy.Rate(10)\n"
            "    while not rospy.is_shutdown():\n        rate.sleep()\n\n\nif __name__ == \"__main__\":\n    main()\n");
        put(QStringLiteral("src/drive.cpp"), "#include <cstdio>\nint main() { std::puts(\"drive\"); }\n");
        put(QStringLiteral("config/robot.yaml"), "wheel_base: 0.32\nmax_speed: 1.2\n");
        put(QStringLiteral("README.md"), "# robot_ws\n");
        put(QStringLiteral("launch.sh"), "#!/bin/sh\npython3 src/teleop.py\n");
    }
    void TearDown() override
    {
        // The session is disposed while the scene still exists, but destroyed only after the base
        // has unloaded the scene, whose panel holds a plain pointer to it.
        if (session_)
            session_->dispose();
        CodePanelSuite::TearDown();
        session_.reset();
        QDir(root_).removeRecursively();
    }
    void put(const QString &relative, const QByteArray &bytes)
    {
        const QString path = root_ + u'/' + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        file.close();
        // Hands over the file and then each folder up to root_, since the test process created
        // them and the session works as the sshd user. For src/teleop.py that is the file, src and
        // robot_ws; the home folder no longer starts with root_ and ends the loop.
        for (QString p = path; p.startsWith(root_); p = QFileInfo(p).absolutePath())
            sshd_->giveToUser(p);
    }
    // The pause lets the scene come to rest before the grab. A failed ASSERT leaves only this
    // helper, so the test goes on to the next picture.
    void capture(const QString &name)
    {
        driver_->settle(700);
        const QImage image = driver_->window().grabWindow();
        ASSERT_FALSE(image.isNull());
        EXPECT_GT(distinctColours(image), 24) << name.toStdString() << ": a blank picture";
        EXPECT_TRUE(image.save(screenshotPath(name)));
    }

    QString root_;
    // Declared before session_, so the folder holding its store file outlives the session.
    QTemporaryDir store_;
    std::unique_ptr<CodeWorkspaceSession> session_;
};

TEST_F(CodePanelScreenshots, EachLayoutOverTheDevice)
{
    CodeWorkspaceSession::Options options;
    options.storePath = store_.filePath(QStringLiteral("prefs.json"));
    session_ = std::make_unique<CodeWorkspaceSession>(login_->login(), QStringLiteral("dev"), options);
    ASSERT_TRUE(show(*session_, QSize(1360, 860)));
    ASSERT_TRUE(ready(*session_));
    awaitTask(session_->openRoot(root_), 60000);
    ASSERT_TRUE(ready(*session_));
    // Row keys carry the absolute device path. The row of teleop.py exists only once src is
    // expanded, hence the wait before the second tap.
    driver_->tap(QStringLiteral("code-entry-") + root_ + QStringLiteral("/src"));
    ASSERT_TRUE(driver_->waitShown(QStringLiteral("code-entry-") + root_ + QStringLiteral("/src/teleop.py")));
    driver_->tap(QStringLiteral("code-entry-") + root_ + QStringLiteral("/src/teleop.py"));
    ASSERT_TRUE(spinUntil([&] { return session_->activeDocument().has_value() && !session_->busy(); }, 30000));

    driver_->tap(QStringLiteral("code-terminal-toggle-button"));
    ASSERT_TRUE(driver_->waitShown(QStringLiteral("code-terminal-view-terminal-1")));
    // The view appears before its connection is up; waiting for Connected keeps a half-started
    // terminal out of the picture.
    ASSERT_TRUE(spinUntil([&] {
        return terminals_->activeSession() && terminals_->activeSession()->stage() == SshTerminalStage::Connected;
    }, 30000));
    capture(QStringLiteral("code-panel-classic"));

    session_->setLayoutMode(CodeWorkspaceLayoutMode::vscode);
    ASSERT_TRUE(driver_->waitShown(QStringLiteral("code-layout-vscode")));
    capture(QStringLiteral("code-panel-vscode"));

    driver_->window().resize(720, 860);
    // The panel takes its width from the scene's root item, so resizing the window alone is not
    // relied on to switch the layout.
    driver_->root()->setSize(QSizeF(720, 860));
    ASSERT_TRUE(driver_->waitShown(QStringLiteral("code-layout-narrow")));
    capture(QStringLiteral("code-panel-narrow-files"));
    // Section 1 is the editor; the narrow layout shows one section at a time.
    panel()->setProperty("narrowSection", 1);
    ASSERT_TRUE(driver_->waitShown(QStringLiteral("code-editor")));
    capture(QStringLiteral("code-panel-narrow-editor"));
}

} // namespace
