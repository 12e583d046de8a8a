/*
 * Exercises the panel from start-up and layouts through tree, menus, search, replace and import to
 * the terminals. Most tests prepare files through rig_, show the panel, act by taps, keys, drags
 * or calls into the scene, and then check both what is shown and what lies on disk. Since work
 * finishes asynchronously, they wait for a condition such as an idle session before the next step.
 * A few text and rule checks use the panel state class directly, without a window.
 */
#include "code/panel/code_panel_test_support.h"

#include "code/code_workspace_exception.h"
#include "code/views/panel/code_workspace_panel_state.h"
#include "ui/controls/orvex_toast_tone.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

// The Code panel over a workspace in a local folder (fake SFTP, local shell) with its
// terminals on the private sshd, driven through its window like a person would.
namespace {

using namespace code_panel_test;

class CodeWorkspacePanelTest : public CodePanelSuite {
protected:
    // A listing of folder by the workspace (each tree listing reads its folder once).
    int listings(const QString &folder) const { return rig_.sftp->calls.count(QStringLiteral("list ") + folder); }
    // Rows are named by absolute path, so the same file name in two folders gives two keys.
    QString entryKey(const QString &relative) const { return QStringLiteral("code-entry-") + rig_.path(relative); }
    QVariant stateValue(const char *name) const { return panelState()->property(name); }
    // Counts the searches by the grep commands the fake shell recorded, so a test can tell one
    // search from several with the same results.
    int searchesRun() const
    {
        int count = 0;
        for (const QString &command : rig_.shell->commands)
            count += command.contains(QStringLiteral("grep -rn")) ? 1 : 0;
        return count;
    }
    // Sends the drag event straight to the window, aimed at the middle of the explorer.
    // sendEvent() delivers before it returns, which matters because mime and the event live on the
    // stack. A leave event carries neither position nor files, and a type not named here is sent
    // as a drop.
    void sendDrag(QEvent::Type type, const QList<QUrl> &urls)
    {
        QQuickItem *explorer = driver_->shown(QStringLiteral("code-explorer"));
        ASSERT_TRUE(explorer);
        const QPoint at = explorer->mapToScene(QPointF(explorer->width() / 2, explorer->height() / 2)).toPoint();
        QMimeData mime;
        mime.setUrls(urls);
        if (type == QEvent::DragEnter) {
            QDragEnterEvent event(at, Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&driver_->window(), &event);
        } else if (type == QEvent::DragMove) {
            QDragMoveEvent event(at, Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&driver_->window(), &event);
        } else if (type == QEvent::DragLeave) {
            QDragLeaveEvent event;
            QCoreApplication::sendEvent(&driver_->window(), &event);
        } else {
            QDropEvent event(at, Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&driver_->window(), &event);
        }
        QCoreApplication::processEvents();
    }
};

TEST_F(CodeWorkspacePanelTest, FailedStartOffersRetryAndTheBadgeFollowsTheStage)
{
    // Captured by reference below, so changing it between attempts changes the outcome of the next
    // one.
    bool failing = true;
    CodeWorkspaceSession::Options options;
    options.storePath = rig_.storePath;
    auto sftp = rig_.sftp;
    auto shell = rig_.shell;
    options.openConnection = [&failing, sftp, shell]() -> QCoro::Task<CodeWorkspaceSession::Connection> {
        // The lambda is a coroutine because of its co_return, so the exception travels through the
        // task and reaches whoever awaits it.
        if (failing)
            throw CodeWorkspaceException(QStringLiteral("设备拒绝了连接。"));
        // Both attempts share the rig's fake SFTP, which is reopened before being handed out as a
        // new connection.
        sftp->reopen();
        co_return CodeWorkspaceSession::Connection{shell, sftp, false};
    };
    rig_.session = std::make_unique<CodeWorkspaceSession>(WorkbenchDeviceLogin{}, QStringLiteral("dev"), options);
    ASSERT_TRUE(show(*rig_.session));

    ASSERT_TRUE(waitShown("code-stage-failed"));
    // Skips the first text of the view and compares the next two: the fixed title and the message
    // of the exception.
    EXPECT_EQ(texts("code-stage-failed").mid(1, 2),
              (QStringList{QStringLiteral("无法打开设备工作区"), QStringLiteral("设备拒绝了连接。")}));
    EXPECT_EQ(texts("code-connection-badge"), QStringList{QStringLiteral("连接失败")});

    failing = false;
    // Retry has to call openConnection again; with failing now false the same session reaches its
    // normal layout.
    driver_->tap(QStringLiteral("code-status-retry"));
    ASSERT_TRUE(waitShown("code-layout-classic"));
    EXPECT_EQ(texts("code-connection-badge"), QStringList{QStringLiteral("已连接 · ")});
}

TEST_F(CodeWorkspacePanelTest, PanelOverARunningSessionShowsItAtOnceAndListsTheTreeAgain)
{
    rig_.put(QStringLiteral("a.txt"), "a");
    CodeWorkspaceSession &session = rig_.started();
    // Starting the session has already listed the home folder, so the test compares against this
    // count and not against zero.
    const int before = listings(rig_.home);
    ASSERT_TRUE(show(session));
    EXPECT_TRUE(shownNow("code-layout-classic")) << "no connecting view over a ready session";
    ASSERT_TRUE(spinUntil([&] { return listings(rig_.home) == before + 1 && !session.busy(); }));
    // The condition is never true, so this simply runs the event loop for 300 ms, giving an
    // unwanted second listing time to show itself.
    spinUntil([] { return false; }, 300);
    EXPECT_EQ(listings(rig_.home), before + 1) << "listed again exactly once";
}

TEST_F(CodeWorkspacePanelTest, LayoutFollowsTheBodyWidthAndTheLayoutPreference)
{
    CodeWorkspaceSession &session = rig_.started();
    ASSERT_TRUE(show(session));
    ASSERT_TRUE(ready(session));
    // The body is the panel less 28 px on either side.
    const struct {
        // 816 - 56 leaves a body of 760, just enough for classic, while 815.9 leaves 759.9 and
        // turns narrow. The last row goes back to classic, so the switch is checked in both
        // directions.
        double panelWidth;
        const char *layout;
    } cases[] = {{816.0, "code-layout-classic"}, {815.9, "code-layout-narrow"}, {1100.0, "code-layout-classic"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.panelWidth);
        // Assigning panelWidth replaces its binding to the root's width, so the panel changes size
        // while the window stays as it is.
        driver_->root()->setProperty("panelWidth", c.panelWidth);
        EXPECT_TRUE(waitShown(c.layout));
    }

    // Classic: the terminal starts closed and unbuilt; the toggle opens it.
    EXPECT_FALSE(shownNow("code-terminal-view-terminal-1"));
    // The area is present with no height while closed, which is why its height is checked and not
    // its absence.
    EXPECT_EQ(driver_->shown(QStringLiteral("code-terminal-area"))->height(), 0);
    driver_->tap(QStringLiteral("code-terminal-toggle-button"));
    ASSERT_TRUE(waitShown("code-terminal-view-terminal-1"));
    // The height is polled because it need not reach 210 at the moment the view appears.
    EXPECT_TRUE(spinUntil([&] { return driver_->shown(QStringLiteral("code-terminal-area"))->height() == 210; }));

    // The preference switches to the vscode layout at once: terminal always shown, no toggle.
    driver_->tap(QStringLiteral("code-terminal-toggle-button"));
    // The toggle tapped just before has closed the terminal again, so the vscode layout must show
    // it regardless of the classic state.
    session.setLayoutMode(CodeWorkspaceLayoutMode::vscode);
    ASSERT_TRUE(waitShown("code-layout-vscode"));
    EXPECT_FALSE(shownNow("code-terminal-toggle"));
    EXPECT_TRUE(waitShown("code-terminal-view-terminal-1"));
    EXPECT_EQ(driver_->shown(QStringLiteral("code-terminal-area"))->height(), 210);
}

TEST_F(CodeWorkspacePanelTest, NarrowLayoutSwitchesSegmentsAndOpensFilesInTheEditor)
{
    rig_.put(QStringLiteral("main.py"), "print(1)\n");
    CodeWorkspaceSession &session = rig_.started();
    // A 700 px panel leaves a body of 644, below the 760 that classic needs.
    ASSERT_TRUE(show(session, QSize(700, 700)));
    ASSERT_TRUE(waitShown("code-layout-narrow"));
    EXPECT_TRUE(shownNow("code-explorer"));
    EXPECT_FALSE(shownNow("code-editor"));

    driver_->tap(entryKey(QStringLiteral("main.py")));
    // Opening a file moves the narrow layout to section 1, the editor, by itself; otherwise the
    // user would stay on the file list.
    ASSERT_TRUE(spinUntil([&] { return panel()->property("narrowSection").toInt() == 1; }));
    ASSERT_TRUE(waitShown("code-editor"));
    ASSERT_TRUE(spinUntil([&] { return session.activeDocument().has_value(); }));
    EXPECT_EQ(session.activeDocument()->path, rig_.path(QStringLiteral("main.py")));

    // Section 2 is the terminal, which is shown here without having been opened by a toggle.
    panel()->setProperty("narrowSection", 2);
    EXPECT_TRUE(waitShown("code-terminal-view-terminal-1"));
    EXPECT_FALSE(shownNow("code-terminal-toggle")) << "the narrow terminal has no toggle";
}

TEST_F(CodeWorkspacePanelTest, TreeRowsShowKindsExpandSelectAndOpen)
{
    rig_.put(QStringLiteral("src/main.py"), "x = 1\n");
    rig_.put(QStringLiteral("README"), "r");
    rig_.put(QStringLiteral("DOC.PDF"), "%PDF");
    rig_.put(QStringLiteral("App.TSX"), "x");
    rig_.put(QStringLiteral("conf.json"), "{}");
    rig_.put(QStringLiteral("photo.png"), "png");
    // Used at the end of the test as a root without entries.
    QDir().mkpath(rig_.path(QStringLiteral("empty")));
    CodeWorkspaceSession &session = rig_.started();
    ASSERT_TRUE(show(session));
    // waitShown() takes a plain char pointer; the temporary byte array behind it lives until the
    // whole call has finished.
    ASSERT_TRUE(waitShown(entryKey(QStringLiteral("README")).toUtf8().constData()));

    const struct {
        const char *name;
        int icon;
    } icons[] = {{"README", 0xE0CC}, {"DOC.PDF", 0xE0CC}, {"App.TSX", 0xE093},
                 {"conf.json", 0xE36A}, {"photo.png", 0xE0F6}, {"src", 0xE0D7}};
    // DOC.PDF and App.TSX have upper-case extensions on purpose. README, which has none, shares
    // its icon with the PDF.
    for (const auto &c : icons) {
        SCOPED_TRACE(c.name);
        QQuickItem *row = driver_->shown(entryKey(QString::fromUtf8(c.name)));
        ASSERT_TRUE(row);
        EXPECT_EQ(findItem(row, QStringLiteral("code-entry-icon"))->property("code").toInt(), c.icon);
    }

    // A folder expands under its row; a file is selected and opened.
    driver_->tap(entryKey(QStringLiteral("src")));
    ASSERT_TRUE(waitShown(entryKey(QStringLiteral("src/main.py")).toUtf8().constData()));
    // The same row changes its icon from 0xE0D7 to 0xE247 once the folder is expanded.
    EXPECT_EQ(findItem(driver_->shown(entryKey(QStringLiteral("src"))), QStringLiteral("code-entry-icon"))
                  ->property("code").toInt(), 0xE247) << "an open folder";
    driver_->tap(entryKey(QStringLiteral("src/main.py")));
    ASSERT_TRUE(spinUntil([&] { return session.activeDocument().has_value(); }));
    EXPECT_EQ(session.activeDocument()->path, rig_.path(QStringLiteral("src/main.py")));
    EXPECT_EQ(stateValue("selectedPath").toString(), rig_.path(QStringLiteral("src/main.py")));
    // With a file selected, new entries go into the folder that holds it.
    EXPECT_EQ(stateValue("creationParent").toString(), rig_.path(QStringLiteral("src")));

    // A right click opens the entry's menu and leaves the selection alone.
    rightClick(entryKey(QStringLiteral("README")));
    ASSERT_TRUE(spinUntil([] { return OrvexModalHost::instance()->count() == 1; }));
    EXPECT_TRUE(topDialogText().contains(QStringLiteral("打开")));
    EXPECT_EQ(stateValue("selectedPath").toString(), rig_.path(QStringLiteral("src/main.py")));
    // An invalid answer chooses nothing; it closes the menu so that no modal is left over the rest
    // of the test.
    ASSERT_TRUE(answerTop(QVariant()));

    // The root is changed through the session, and the panel has to follow with its empty view.
    awaitTask(session.openRoot(rig_.path(QStringLiteral("empty"))));
    EXPECT_TRUE(waitShown("code-tree-empty"));
    EXPECT_EQ(texts("code-tree-empty"), QStringList{QStringLiteral("当前目录没有文件")});
}

TEST_F(CodeWorkspacePanelTest, EntryMenuRunsItsDialogsAndReportsWithToasts)
{
    rig_.put(QStringLiteral("notes.txt"), "hello");
    rig_.put(QStringLiteral("src/old.py"), "x");
    QDir().mkpath(rig_.path(QStringLiteral("dest")));
    CodeWorkspaceSession &session = rig_.started();
    ASSERT_TRUE(show(session));
    ASSERT_TRUE(waitShown(entryKey(QStringLiteral("notes.txt")).toUtf8().constData()));
    // The object whose createEntry is called further down, in place of a toolbar button.
    QObject *actions = panel()->property("actions").value<QObject *>();

    // Copy path.
    rightClick(entryKey(QStringLiteral("notes.txt")));
    // Answers with the identifier of the menu entry instead of clicking it, so the test doesn't
    // depend on where the menu places its rows.
    ASSERT_TRUE(answerTop(QStringLiteral("copyPath")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), rig_.path(QStringLiteral("notes.txt")));
    EXPECT_EQ(toastText(), QStringLiteral("路径已复制。"));

    // Rename: the prompt starts with the name.
    rightClick(entryKey(QStringLiteral("notes.txt")));
    ASSERT_TRUE(answerTop(QStringLiteral("rename")));
    // answerTop() has waited for the menu to go, so the one route counted here is the rename
    // prompt.
    ASSERT_TRUE(spinUntil([] { return OrvexModalHost::instance()->count() == 1; }));
    EXPECT_TRUE(topDialogText().contains(QStringLiteral("重命名")));
    ASSERT_TRUE(answerTop(QStringLiteral("renamed.txt")));
    // Waits for the idle session as well as for the file, since the next step needs the tree to
    // have caught up.
    ASSERT_TRUE(spinUntil([&] { return QFile::exists(rig_.path(QStringLiteral("renamed.txt"))) && !session.busy(); }));
    EXPECT_FALSE(QFile::exists(rig_.path(QStringLiteral("notes.txt"))));

    // Copy into another folder through the folder chooser.
    ASSERT_TRUE(waitShown(entryKey(QStringLiteral("renamed.txt")).toUtf8().constData()));
    rightClick(entryKey(QStringLiteral("renamed.txt")));
    ASSERT_TRUE(answerTop(QStringLiteral("copy")));
    // Answers the folder chooser that the menu entry opens; the answer is the destination path.
    ASSERT_TRUE(answerTop(rig_.path(QStringLiteral("dest"))));
    ASSERT_TRUE(spinUntil([&] { return QFile::exists(rig_.path(QStringLiteral("dest/renamed.txt"))); }));
    EXPECT_TRUE(spinUntil([] { return toastText() == QStringLiteral("已完成复制。"); }));

    // Copy beside itself: a numbered copy, named in the toast.
    rightClick(entryKey(QStringLiteral("renamed.txt")));
    ASSERT_TRUE(answerTop(QStringLiteral("copy")));
    // The home folder already holds renamed.txt, so the copy gets the first free number and the
    // original stays.
    ASSERT_TRUE(answerTop(rig_.home));
    EXPECT_TRUE(spinUntil([] { return toastText() == QStringLiteral("目标存在同名项目，已复制为“renamed (1).txt”。"); }));

    // Delete asks first; cancelling keeps the file.
    rightClick(entryKey(QStringLiteral("renamed.txt")));
    ASSERT_TRUE(answerTop(QStringLiteral("delete")));
    ASSERT_TRUE(spinUntil([] { return OrvexModalHost::instance()->count() == 1; }));
    EXPECT_TRUE(topDialogText().contains(QStringLiteral("删除“renamed.txt”？")));
    EXPECT_TRUE(topDialogText().contains(QStringLiteral("文件会从设备上删除，此操作无法撤销。")));
    // Answering false must leave the file alone; the same menu path is then repeated with true to
    // delete it.
    ASSERT_TRUE(answerTop(false));
    EXPECT_TRUE(QFile::exists(rig_.path(QStringLiteral("renamed.txt"))));
    rightClick(entryKey(QStringLiteral("renamed.txt")));
    ASSERT_TRUE(answerTop(QStringLiteral("delete")));
    ASSERT_TRUE(answerTop(true));
    EXPECT_TRUE(spinUntil([&] { return !QFile::exists(rig_.path(QStringLiteral("renamed.txt"))); }));

    // New file in the selected folder.
    driver_->tap(entryKey(QStringLiteral("src")));
    // The tap selects src and expands it; the session must be idle again before a new action is
    // started.
    ASSERT_TRUE(spinUntil([&] { return !session.busy(); }));
    // False asks for a file, as the dialog's title confirms. No folder is passed: the target comes
    // from the selection, so the file lands in src.
    QMetaObject::invokeMethod(actions, "createEntry", Q_ARG(QVariant, false));
    ASSERT_TRUE(spinUntil([] { return OrvexModalHost::instance()->count() == 1; }));
    EXPECT_TRUE(topDialogText().contains(QStringLiteral("新建文件")));
    ASSERT_TRUE(answerTop(QStringLiteral("main.py")));
    EXPECT_TRUE(spinUntil([&] { return QFile::exists(rig_.path(QStringLiteral("src/main.py"))); }));

    // Downloads to this computer.
    QTemporaryDir local;
    ASSERT_TRUE(spinUntil([&] { return !session.busy(); }));
    // Called with the exact types QString and QUrl, because invokeMethod() matches a C++ method by
    // its argument types. The target is given here, so no file dialog is involved.
    panelState()->metaObject()->invokeMethod(panelState(), "downloadFile",
                                             Q_ARG(QString, rig_.path(QStringLiteral("src/old.py"))),
                                             Q_ARG(QUrl, QUrl::fromLocalFile(local.filePath(QStringLiteral("old.py")))));
    EXPECT_TRUE(spinUntil([] { return toastText() == QStringLiteral("文件已保存到本机。"); }));
    EXPECT_TRUE(QFile::exists(local.filePath(QStringLiteral("old.py"))));
    ASSERT_TRUE(spinUntil([&] { return !session.busy(); }));
    // The folder is created below the chosen target: choosing local gives local/src/old.py, beside
    // the old.py saved before.
    panelState()->metaObject()->invokeMethod(panelState(), "downloadDirectory",
                                             Q_ARG(QString, rig_.path(QStringLiteral("src"))),
                                             Q_ARG(QUrl, QUrl::fromLocalFile(local.path())));
    EXPECT_TRUE(spinUntil([] { return toastText() == QStringLiteral("文件夹已保存到本机。"); }));
    EXPECT_TRUE(QFile::exists(local.filePath(QStringLiteral("src/old.py"))));
}

TEST_F(CodeWorkspacePanelTest, CopyAndMoveDestinationsRefuseWhatCannotHold)
{
    rig_.put(QStringLiteral("pkg/inner/a.py"), "a");
    rig_.put(QStringLiteral("pkg/b.py"), "b");
    CodeWorkspaceSession &session = rig_.started();
    // Expands pkg, then inner, so that the entries compared below are all in the session's visible
    // list.
    awaitTask(session.toggleDirectory(session.visibleEntries().first()));
    awaitTask(session.toggleDirectory(*std::find_if(session.visibleEntries().begin(), session.visibleEntries().end(),
                                                    [](const auto &e) { return e.name == u"inner"; })));
    // No panel is shown; the state object needs nothing but the session for these questions.
    CodeWorkspacePanelState state;
    state.setSessionObject(&session);
    const QString pkg = rig_.path(QStringLiteral("pkg"));
    const QString file = rig_.path(QStringLiteral("pkg/b.py"));
    // The last row's "pkgs" is never created, so the answer can't depend on the destination
    // existing. It starts with the text of "pkg" but isn't inside it; a bare prefix comparison
    // would refuse it wrongly.
    const struct {
        QString entry;
        QString destination;
        bool move;
        bool allowed;
    } cases[] = {
        {file, pkg, true, false},            // a file's own folder, moving
        {file, pkg, false, true},            // … copying beside itself
        {file, rig_.home, true, true},
        {file, pkg + QStringLiteral("/inner"), true, true},
        {pkg, rig_.home, true, false},       // a folder's parent, moving
        {pkg, rig_.home, false, true},
        {pkg, pkg, false, false},            // itself
        {pkg, pkg + QStringLiteral("/inner"), false, false}, // inside itself
        {pkg, pkg + QStringLiteral("/inner"), true, false},
        {pkg, rig_.path(QStringLiteral("pkgs")), true, true}, // a sibling sharing the prefix
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.entry + QStringLiteral(" -> ") + c.destination + (c.move ? QStringLiteral(" move") : QStringLiteral(" copy"))).toStdString());
        EXPECT_EQ(state.canSelectDestination(c.entry, c.destination, c.move), c.allowed);
    }
    // The wording depends on the entry: a folder can also be refused because of its own inside, a
    // file just because of where it already is.
    EXPECT_EQ(state.refusalText(pkg), QStringLiteral("不能选择当前文件夹、原位置或它自身内部的文件夹。"));
    EXPECT_EQ(state.refusalText(file), QStringLiteral("该项目已经位于当前文件夹中，请选择其它位置。"));
}

TEST_F(CodeWorkspacePanelTest, SearchIsDebouncedSubmittedAtOnceAndClearedWithTheText)
{
    rig_.put(QStringLiteral("a.py"), "make = 1\n");
    CodeWorkspaceSession &session = rig_.started();
    ASSERT_TRUE(show(session));
    ASSERT_TRUE(waitShown("code-search-input"));
    driver_->tap(QStringLiteral("code-search-input"));
    EXPECT_FALSE(shownNow("code-replace")) << "no replace row without a search text";

    // The second key comes 200 ms after the first, before the delay has run out, and has to start
    // it again. A search for "m" alone would make the later count two.
    QTest::keyClick(&driver_->window(), Qt::Key_M);
    QTest::qWait(200);
    QTest::keyClick(&driver_->window(), Qt::Key_A);
    EXPECT_TRUE(shownNow("code-replace"));
    EXPECT_EQ(searchesRun(), 0) << "nothing searched while typing";
    ASSERT_TRUE(spinUntil([&] { return searchesRun() == 1 && !session.searching(); }, 5000));
    EXPECT_TRUE(rig_.shell->commands.last().contains(QStringLiteral("ma")));
    // Leaves time for a surplus search to run before the count is checked again.
    QTest::qWait(500);
    EXPECT_EQ(searchesRun(), 1) << "one search for both letters";
    ASSERT_TRUE(waitShown("code-search-hit-0"));
    EXPECT_TRUE(texts("code-search-hit-0").contains(QStringLiteral("a.py:1")));

    // Enter searches at once, and the pending debounce still fires once more: three
    // searches in all (the debounce alone would make two), so no bound on "at once" that
    // a busy machine could miss.
    QTest::keyClick(&driver_->window(), Qt::Key_K);
    QTest::keyClick(&driver_->window(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return searchesRun() == 3; }, 5000));

    // Opening a content hit selects the text on its line.
    ASSERT_TRUE(spinUntil([&] { return !session.searching() && !session.searchResults().isEmpty(); }));
    driver_->tap(QStringLiteral("code-search-hit-0"));
    // "mak" stands at the start of "make = 1", so the selection runs from 0 to 3. The editor, its
    // model and its controller may not exist until the file has opened, hence the null checks on
    // the way.
    ASSERT_TRUE(spinUntil([&] {
        QObject *editor = panel()->property("editor").value<QObject *>();
        auto *model = editor ? editor->property("editorModel").value<QObject *>() : nullptr;
        auto *controller = model ? model->property("editorController").value<QObject *>() : nullptr;
        return controller && controller->property("selectionStart").toInt() == 0 &&
               controller->property("selectionEnd").toInt() == 3;
    }));

    // Blank text clears the results at once.
    driver_->tap(QStringLiteral("code-search-input"));
    // One backspace for each letter of "mak".
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&driver_->window(), Qt::Key_Backspace);
    // Checked without waiting: clearing isn't subject to the typing delay.
    EXPECT_TRUE(session.searchResults().isEmpty());
    EXPECT_TRUE(waitShown("code-file-tree"));
}

TEST_F(CodeWorkspacePanelTest, ReplaceAllConfirmsReplacesAndReports)
{
    rig_.put(QStringLiteral("a.py"), "foo = 1\nfoo()\n");
    rig_.put(QStringLiteral("b.py"), "foo\n");
    CodeWorkspaceSession &session = rig_.started();
    ASSERT_TRUE(show(session));
    QObject *search = panel()->property("searchController").value<QObject *>();
    QObject *replace = panel()->property("replaceController").value<QObject *>();

    // An empty replacement is named as such and removes the matches.
    search->setProperty("text", QStringLiteral(" foo "));
    ASSERT_TRUE(waitShown("code-replace-all"));
    driver_->tap(QStringLiteral("code-replace-all"));
    ASSERT_TRUE(spinUntil([] { return OrvexModalHost::instance()->count() == 1; }));
    EXPECT_TRUE(topDialogText().contains(QStringLiteral("当前项目中的“foo”将替换为“”。有未保存修改的文件会自动跳过。")));
    // Nothing may be written before the question is answered with yes.
    ASSERT_TRUE(answerTop(false));
    EXPECT_EQ(rig_.read(QStringLiteral("b.py")), "foo\n") << "cancelled";

    replace->setProperty("text", QStringLiteral("bar"));
    driver_->tap(QStringLiteral("code-replace-all"));
    ASSERT_TRUE(answerTop(true));
    // Waits for the beginning of the message and compares the whole afterwards, so a wrong count
    // is reported with the text that was really shown.
    ASSERT_TRUE(spinUntil([] { return toastText().startsWith(QStringLiteral("已替换")); }));
    // Two places in a.py and one in b.py make three places in two files.
    EXPECT_EQ(toastText(), QStringLiteral("已替换 3 处，涉及 2 个文件。"));
    EXPECT_EQ(rig_.read(QStringLiteral("a.py")), "bar = 1\nbar()\n");
    // The next replacement must not start while the work after this one, including a renewed
    // search, is still going on.
    ASSERT_TRUE(spinUntil([&] { return !session.busy() && !session.searching(); }));

    // The search text is still foo, but no file contains it any longer, so the same steps end in
    // the message for nothing replaced.
    driver_->tap(QStringLiteral("code-replace-all"));
    ASSERT_TRUE(answerTop(true));
    EXPECT_TRUE(spinUntil([] { return toastText() == QStringLiteral("没有可替换的内容。"); }));
}

TEST_F(CodeWorkspacePanelTest, PickedAndDroppedFilesAreImportedWithConflictQuestionAndSummary)
{
    QDir().mkpath(rig_.path(QStringLiteral("inbox")));
    QTemporaryDir local;
    // Two folders are needed to have two local files with the same name, same.txt.
    QDir(local.path()).mkpath(QStringLiteral("one"));
    QDir(local.path()).mkpath(QStringLiteral("two"));
    // Writes a local file and returns its URL, the form in which both the file picker and a drag
    // hand files over.
    const auto write = [&](const QString &relative, const QByteArray &bytes) {
        QFile file(local.filePath(relative));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return QUrl::fromLocalFile(local.filePath(relative));
    };
    const QUrl a = write(QStringLiteral("a.txt"), "a");
    const QUrl b = write(QStringLiteral("b.txt"), "b");
    const QUrl sameOne = write(QStringLiteral("one/same.txt"), "1");
    const QUrl sameTwo = write(QStringLiteral("two/same.txt"), "2");
    CodeWorkspaceSession &session = rig_.started();
    ASSERT_TRUE(show(session));
    ASSERT_TRUE(waitShown(entryKey(QStringLiteral("inbox")).toUtf8().constData()));
    // Selecting inbox makes it the destination of all the uploads below.
    driver_->tap(entryKey(QStringLiteral("inbox")));
    ASSERT_TRUE(spinUntil([&] { return !session.busy(); }));

    // Picked files with new names go at once into the selected folder.
    QMetaObject::invokeMethod(panel(), "uploadPicked", Q_ARG(QVariant, QVariant::fromValue(QList<QUrl>{a, b})));
    ASSERT_TRUE(spinUntil([] { return toastText() == QStringLiteral("已上传 2 个文件。"); }));
    EXPECT_EQ(rig_.read(QStringLiteral("inbox/b.txt")), "b");
    EXPECT_FALSE(stateValue("importing").toBool());

    // A drag shows where the files go; leaving hides it.
    sendDrag(QEvent::DragEnter, {sameOne, sameTwo});
    ASSERT_TRUE(waitShown("code-drop-overlay"));
    EXPECT_EQ(texts("code-drop-destination"), QStringList{QStringLiteral("上传到 inbox")});
    sendDrag(QEvent::DragLeave, {});
    EXPECT_TRUE(driver_->waitGone(QStringLiteral("code-drop-overlay")));

    // Two dropped files of one name ask about one conflict; while asked, the import holds
    // the toolbar and refuses another drag.
    sendDrag(QEvent::DragEnter, {sameOne, sameTwo});
    sendDrag(QEvent::Drop, {sameOne, sameTwo});
    ASSERT_TRUE(spinUntil([] { return OrvexModalHost::instance()->count() == 1; }));
    // inbox holds no same.txt yet: the conflict is between the two dropped files, and it is asked
    // about once.
    EXPECT_TRUE(topDialogText().contains(QStringLiteral("“same.txt”已存在。替换会更新同名文件，并合并同名文件夹。")));
    EXPECT_TRUE(stateValue("importing").toBool());
    EXPECT_FALSE(driver_->shown(QStringLiteral("code-upload-files"))->property("interactive").toBool());
    // The import is still waiting for its answer, so this drag must not bring the overlay back.
    sendDrag(QEvent::DragEnter, {a});
    QCoreApplication::processEvents();
    EXPECT_FALSE(shownNow("code-drop-overlay"));
    sendDrag(QEvent::DragLeave, {});
    ASSERT_TRUE(answerTop(1)); // keep both
    // The first upload's toast may still be up: wait for this import's own summary.
    EXPECT_TRUE(spinUntil([] { return toastText() == QStringLiteral("已上传 2 个文件，自动重命名 1 项。"); }))
        << toastText().toStdString();
    // The first file keeps its name and the second gets the number; the contents show which is
    // which.
    EXPECT_EQ(rig_.read(QStringLiteral("inbox/same.txt")), "1");
    EXPECT_EQ(rig_.read(QStringLiteral("inbox/same (1).txt")), "2");
    EXPECT_TRUE(driver_->shown(QStringLiteral("code-upload-files"))->property("interactive").toBool());

    // Cancelling the question uploads nothing.
    QMetaObject::invokeMethod(panel(), "handleDropped", Q_ARG(QVariant, QVariant::fromValue(QList<QUrl>{a})));
    ASSERT_TRUE(spinUntil([] { return OrvexModalHost::instance()->count() == 1; }));
    ASSERT_TRUE(answerTop(0));
    // Waits until the import has ended, because checking for the file earlier would prove nothing.
    EXPECT_TRUE(spinUntil([&] { return !stateValue("importing").toBool(); }));
    EXPECT_FALSE(QFile::exists(rig_.path(QStringLiteral("inbox/a (1).txt"))));
}

TEST_F(CodeWorkspacePanelTest, ImportSummaryTextsAndTones)
{
    // Builds a summary with just the counts the texts use; the other fields keep their defaults.
    const auto summary = [](int files, int directories, int skipped, int failed, QStringList details) {
        CodeWorkspaceImportSummary s;
        s.files = files;
        s.directories = directories;
        s.skipped = skipped;
        s.failed = failed;
        s.details = details;
        return s;
    };
    // Of three details the first row shows two, and skipping alone stays neutral. The second row
    // has one failure, which is enough for the warning tone even though a file was uploaded. With
    // all counts at zero a fixed sentence replaces the list.
    const struct {
        CodeWorkspaceImportSummary summary;
        QString text;
        int tone;
    } cases[] = {
        {summary(0, 0, 2, 0, {QStringLiteral("a：链接"), QStringLiteral("b：过大"), QStringLiteral("c：过大")}),
         QStringLiteral("跳过 2 项。\na：链接；b：过大"), OrvexToastTone::Neutral},
        {summary(1, 1, 0, 1, {QStringLiteral("x：失败")}), QStringLiteral("已上传 1 个文件，处理 1 个文件夹，失败 1 项。\nx：失败"),
         OrvexToastTone::Warning},
        {summary(0, 0, 0, 0, {}), QStringLiteral("没有可上传的内容"), OrvexToastTone::Neutral},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(CodeWorkspacePanelState::importSummaryText(c.summary), c.text);
        EXPECT_EQ(CodeWorkspacePanelState::importSummaryTone(c.summary), c.tone);
    }
    // Two files and five places; the two separate counts of 1 are added up to “跳过 2 个文件”. The
    // final true adds the hint that there are more results than were handled.
    CodeReplaceSummary replaced{2, 5, 1, 1, true};
    EXPECT_EQ(CodeWorkspacePanelState::replaceSummaryText(replaced),
              QStringLiteral("已替换 5 处，涉及 2 个文件，跳过 2 个文件，结果较多，请继续缩小搜索范围。"));
}

TEST_F(CodeWorkspacePanelTest, TerminalsMoveToEachNewRootOnce)
{
    QDir().mkpath(rig_.path(QStringLiteral("project")));
    CodeWorkspaceSession &session = rig_.started();
    ASSERT_TRUE(show(session));
    // The first terminal directory comes from the session's root; waiting for it here keeps that
    // first move out of the count below.
    ASSERT_TRUE(spinUntil([&] { return terminals_->workingDirectory() == rig_.home; }));
    EXPECT_EQ(terminals_->tabs().size(), 1u) << "the first tab opens with the root";

    int moves = 0;
    // Counts the workspace's change signals, so a needless move to the same folder would be
    // noticed.
    QObject::connect(terminals_.get(), &SshTerminalWorkspace::changed, [&] { ++moves; });
    session.clearNotice(); // a notification with the same root
    EXPECT_EQ(moves, 0);
    awaitTask(session.openRoot(rig_.path(QStringLiteral("project"))));
    EXPECT_EQ(terminals_->workingDirectory(), rig_.path(QStringLiteral("project")));
    // Still one tab: changing the root moves the terminals' folder without opening another tab.
    EXPECT_EQ(terminals_->tabs().size(), 1u);
}

} // namespace
