/*
 * Runs the whole path from a private SSH server to pixels: a text file is written to the server's
 * home, the QML panel is shown on a real session, and less is started by typing into the terminal.
 * The emulator's cells are checked first, then the window is grabbed, saved as an image and tested
 * for drawn glyphs. Both passes share the server and the login, but each has its own session
 * owner, window and QML engine.
 */
#include "workbench/terminal/terminal_test_support.h"

#include "support/quick_item_search.h"
#include "support/screenshot_support.h"
#include "ui/theme/orvex_theme.h"
#include "ui/theme/orvex_theme_controller.h"
#include "workbench/session/workbench_session_owner.h"
#include "workbench/session/workbench_session_scope.h"
#include "workbench/terminal/ssh_terminal_session.h"

#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>
#include "support/sshd_rig_connector.h"

// The remote connection panel with its terminal running `less` on a Chinese text file
// against a private sshd, in a real window (under Xvfb), in light and dark.
namespace {

using terminal_test::allText;
using terminal_test::screenRow;

// The panel is a child of the scope, which receives its sessions from C++ in the middle of
// creation, so the scene itself names no session.
const char *const kPanelScene = R"(
import QtQuick
import OrvexDeck

WorkbenchSessionScope {
    RemoteConnectionPanel { anchors.fill: parent }
}
)";

} // namespace

TEST(TerminalScreenshot, LessOnAChineseFileInLightAndDark)
{
    SshdFixture sshd;
    ASSERT_TRUE(sshd.start()) << sshd.error().toStdString();
    // The command typed later uses the bare file name, so the file has to be in the directory the
    // shell starts in.
    QFile file(QDir(sshd.home()).filePath(QStringLiteral("诗.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QString poem;
    // The file needs at least as many lines as the screen has text rows, or the check near the
    // bottom of the screen would find no poem line. The number at each line's start tells which
    // one a row shows.
    for (int i = 1; i <= 60; ++i)
        poem += QStringLiteral("第%1行：床前明月光，疑是地上霜。mixed ascii %1\n").arg(i);
    file.write(poem.toUtf8());
    // Closing flushes the buffered text to disk before less reads it.
    file.close();
    terminal_test::SshdLogin login(sshd);

    for (const auto mode : {OrvexThemeController::Mode::Light, OrvexThemeController::Mode::Dark}) {
        const QString suffix = OrvexThemeController::modeName(mode);
        SCOPED_TRACE(suffix.toStdString());
        QCoro::waitFor(OrvexThemeController::instance()->set(mode));
        // A theme change is animated, so the scene waits for its end; a grab during it would show
        // mixed colours.
        ASSERT_TRUE(spinUntil([] { return !OrvexTheme::instance()->transitioning(); }));

        WorkbenchSessionOwner owner(login.login(), false);
        SshTerminalSession *session = owner.sessions().terminal;
        QQuickWindow window;
        window.resize(1100, 720);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData(kPanelScene, QUrl(QStringLiteral("qrc:/tests/TerminalScene.qml")));
        // Creation is split in two so that the scope has its sessions before completeCreate
        // finishes the panel.
        std::unique_ptr<QQuickItem> scene(qobject_cast<QQuickItem *>(component.beginCreate(engine.rootContext())));
        ASSERT_TRUE(scene) << component.errorString().toStdString();
        qobject_cast<WorkbenchSessionScope *>(scene.get())->setSessions(owner.sessions());
        component.completeCreate();
        scene->setParentItem(window.contentItem());
        scene->setSize(window.size());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

        // The test does not start the connection itself; it only waits for the session to get
        // there once the window is shown.
        ASSERT_TRUE(waitForSshdLogin([&] { return session->stage() == SshTerminalStage::Connected; }))
            << session->errorMessage().toStdString();
        QQuickItem *view = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (view = findItem(scene.get(), QStringLiteral("ssh-terminal-emulator-view"))); }));
        TerminalEmulator &terminal = *session->terminal();
        // The emulator must have the view's width before less starts, because less lays out its
        // screen by the terminal size.
        ASSERT_TRUE(spinUntil([&] { return terminal.columns() == view->property("columns").toInt(); }));
        EXPECT_GT(terminal.columns(), 80) << "the view's size reached the emulator";

        terminal.sendText(QStringLiteral("LANG=C.UTF-8 LESSCHARSET=utf-8 less -R 诗.txt\r"));
        ASSERT_TRUE(spinUntil([&] { return terminal.altScreen() && screenRow(terminal, 0).startsWith(QStringLiteral("第1行")); }, 20000))
            << allText(terminal).toStdString();
        const int rows = terminal.rows();
        // less fills the screen to its real height and ends with its prompt line.
        EXPECT_TRUE(screenRow(terminal, rows - 2).startsWith(QStringLiteral("第%1行").arg(rows - 1)))
            << screenRow(terminal, rows - 2).toStdString();
        EXPECT_EQ(terminal.lineAt(terminal.historySize()).cells[0].width, 2) << "CJK characters take two cells";
        QTest::qWait(400); // the panel's fades settle
        const QImage image = window.grabWindow();
        ASSERT_FALSE(image.isNull());
        image.save(screenshotPath(QStringLiteral("terminal-less-") + suffix));

        // The grabbed image covers the whole window, so the box's top left 400 by 200 area is
        // mapped to scene coordinates before it is cut out. A box without text would be nearly one
        // colour.
        const QRect box = findItem(scene.get(), QStringLiteral("ssh-terminal-box"))->mapRectToScene(QRectF(0, 0, 400, 200)).toRect();
        EXPECT_GT(distinctColours(image.copy(box), 2), 8) << "glyphs are drawn (anti-aliased) on the dark box";

        // Quitting less also proves that typed input still arrives and that the shell's screen
        // comes back before the owner is disposed.
        terminal.sendText(QStringLiteral("q"));
        ASSERT_TRUE(spinUntil([&] { return !terminal.altScreen(); }, 20000)) << "less leaves the alternate screen";
        owner.dispose();
    }
    // The theme controller is shared by the whole process, so the dark mode of the last pass would
    // otherwise carry over into later tests.
    QCoro::waitFor(OrvexThemeController::instance()->set(OrvexThemeController::Mode::System));
}
