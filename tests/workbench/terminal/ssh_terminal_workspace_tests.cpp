/*
 * Checks how a terminal workspace creates, selects, closes and disposes of its tabs, using only
 * its public calls and its changed signal. Each test builds its own workspace, opens the first tab
 * with ensureStarted or a working directory, and then reads back the tab ids, the active tab or
 * the sessions. Ids are compared in tab order, so the tests fix positions as well as membership.
 */
#include "workbench/terminal/ssh_terminal_workspace.h"

#include "support/unreachable_workbench_login.h"

#include <QPointer>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <stdexcept>

// The tabs of a terminal workspace. Sessions are never connected here: a tab's session
// connects only when a view shows it.
namespace {

QStringList idsOf(const SshTerminalWorkspace &workspace)
{
    QStringList ids;
    for (const SshTerminalTab &tab : workspace.tabs())
        ids << tab.id;
    return ids;
}

} // namespace

TEST(SshTerminalWorkspace, ClosingTabsActivatesTheNeighbourAndNeverReusesNumbers)
{
    SshTerminalWorkspace workspace(unusedLogin());
    workspace.ensureStarted();
    workspace.createTerminal();
    workspace.createTerminal();
    ASSERT_EQ(idsOf(workspace), (QStringList{"terminal-1", "terminal-2", "terminal-3"}));
    EXPECT_EQ(workspace.activeTab()->title, QStringLiteral("终端 3"));
    EXPECT_FALSE(workspace.tabs()[0].session->isConnecting()) << "new tabs are not connected";

    // Each step: the tab closed, then the tabs and the active one after it.
    struct Step {
        const char *select;
        const char *close;
        QStringList tabs;
        const char *active;
    };
    const Step steps[] = {
        {"terminal-2", "terminal-2", {"terminal-1", "terminal-3"}, "terminal-3"},
        {nullptr, "terminal-3", {"terminal-1"}, "terminal-1"},
        {nullptr, "terminal-1", {"terminal-4"}, "terminal-4"},
        {nullptr, "terminal-9", {"terminal-4"}, "terminal-4"},
    };
    // The steps share one workspace and must run in this order. Closing the selected terminal-2
    // activates terminal-3 on its right; closing terminal-3, now last, falls back to terminal-1.
    // Closing the only tab makes a fresh terminal-4, so the workspace is not left empty, and the
    // unknown terminal-9 is ignored.
    for (const Step &step : steps) {
        SCOPED_TRACE(step.close);
        if (step.select)
            workspace.select(QString::fromLatin1(step.select));
        workspace.close(QString::fromLatin1(step.close));
        EXPECT_EQ(idsOf(workspace), step.tabs);
        EXPECT_EQ(workspace.activeId(), QString::fromLatin1(step.active));
    }
    // Only terminal-4 is open here, so numbering by tab count would give terminal-2; the counter
    // goes on from the highest number used.
    EXPECT_EQ(workspace.createTerminal().id, QStringLiteral("terminal-5"));
}

TEST(SshTerminalWorkspace, ClosingAnInactiveTabKeepsTheActiveOne)
{
    SshTerminalWorkspace workspace(unusedLogin());
    workspace.ensureStarted();
    workspace.createTerminal();
    workspace.createTerminal();
    // terminal-3 is active as the newest tab, so removing the first one shifts its position but
    // must not change the active id.
    workspace.close(QStringLiteral("terminal-1"));
    EXPECT_EQ(workspace.activeId(), QStringLiteral("terminal-3"));
    workspace.closeActive();
    EXPECT_EQ(workspace.activeId(), QStringLiteral("terminal-2")) << "the last tab closed: the new last one";
}

TEST(SshTerminalWorkspace, SelectOfAnUnknownOrTheActiveIdChangesNothing)
{
    SshTerminalWorkspace workspace(unusedLogin());
    workspace.ensureStarted();
    workspace.createTerminal();
    // The spy starts after the setup, so the signals of opening tabs are not counted.
    QSignalSpy changes(&workspace, &SshTerminalWorkspace::changed);
    workspace.select(QStringLiteral("terminal-2"));
    workspace.select(QStringLiteral("terminal-7"));
    EXPECT_EQ(changes.count(), 0);
    workspace.select(QStringLiteral("terminal-1"));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(workspace.activeSession(), workspace.tabs()[0].session);
}

TEST(SshTerminalWorkspace, WorkingDirectoryReachesEveryTabAndCreatesTheFirst)
{
    SshTerminalWorkspace workspace(unusedLogin());
    QSignalSpy changes(&workspace, &SshTerminalWorkspace::changed);
    // No ensureStarted comes first, and the path has blanks around it; the second tab's directory
    // below shows that they are trimmed.
    workspace.setWorkingDirectory(QStringLiteral("  /home/pi/project "));
    ASSERT_EQ(workspace.tabs().size(), 1u) << "the first directory opens the first tab";
    EXPECT_EQ(changes.count(), 1);
    workspace.createTerminal();
    EXPECT_EQ(workspace.tabs()[1].session->workingDirectory(), QStringLiteral("/home/pi/project"))
        << "a new tab starts in the workspace's folder";

    workspace.setWorkingDirectory(QStringLiteral("/srv"));
    for (const SshTerminalTab &tab : workspace.tabs())
        EXPECT_EQ(tab.session->workingDirectory(), QStringLiteral("/srv")) << tab.id.toStdString();

    // Only the difference from here on matters, so the test does not depend on how many signals
    // the earlier calls sent.
    const int before = int(changes.count());
    workspace.setWorkingDirectory(QStringLiteral(" /srv "));
    workspace.setWorkingDirectory(QString());
    EXPECT_EQ(changes.count(), before) << "the same or an empty folder with tabs present changes nothing";
    EXPECT_EQ(workspace.tabs().size(), 2u);
}

TEST(SshTerminalWorkspace, DisposeEndsEveryTabAndLaterCreationIsAProgrammingError)
{
    SshTerminalWorkspace workspace(unusedLogin());
    workspace.ensureStarted();
    // The tab list is empty after dispose, so the session has to be taken beforehand. QPointer
    // turns null if the object is deleted, which makes the check before isDisposed meaningful.
    QPointer<SshTerminalSession> session = workspace.tabs()[0].session;
    workspace.dispose();
    EXPECT_TRUE(workspace.tabs().empty());
    ASSERT_TRUE(session);
    EXPECT_TRUE(session->isDisposed());
    EXPECT_THROW(workspace.createTerminal(), std::logic_error);
    // Unlike createTerminal, which throws, these two calls must return quietly and must not bring
    // a tab back.
    workspace.ensureStarted();
    workspace.close(QStringLiteral("terminal-1"));
    EXPECT_TRUE(workspace.tabs().empty()) << "nothing happens after dispose";
}
