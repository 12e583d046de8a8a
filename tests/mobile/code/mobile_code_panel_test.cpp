// The phone's Code section around its content: the faces of the workspace's stages, the
// toolbar (titles, save, busy), the status line's error, notice and message, and the
// open-in-Agent action, over a project on the private sshd.
#include "mobile/code/mobile_code_rig.h"

#include "code/code_workspace_exception.h"

#include <QTest>

#include <sys/stat.h>

namespace {

using namespace mobile_code_test;

// Adds nothing to the rig's suite. A tap is followed by a wait on the session, the controller or
// the scene wherever its effect arrives later, since the sshd and the scripted coroutines answer
// through the event loop. The project folder is named after the case alone, without the suite's
// name.
class MobileCodePanel : public MobileCodeSuite {};

// No project is opened here: a scripted connection stands in for the sshd one, `release` is the
// gate that holds an attempt open and `opens` counts the attempts.
TEST_F(MobileCodePanel, FacesFollowTheWorkspaceStageAndReconnectRetries)
{
    int opens = 0;
    bool release = false;
    CodeWorkspaceSession::Options options;
    options.storePath = store.filePath(QStringLiteral("prefs.json"));
    // The lambda holds `opens` and `release` by reference and the session outlives both, as
    // TearDown disposes it. The case therefore ends with the gate open and the failed face shown,
    // when no attempt still polls them.
    options.openConnection = [&]() -> QCoro::Task<CodeWorkspaceSession::Connection> {
        ++opens;
        // Sleeping in short steps hands control back to the event loop, so the connecting face can
        // be drawn while the attempt is pending.
        while (!release)
            co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        // The exception's text is what the failed face must repeat below its own title.
        throw CodeWorkspaceException(QStringLiteral("设备拒绝了 SSH 登录。"));
    };
    session = std::make_unique<CodeWorkspaceSession>(login->login(), QStringLiteral("phone:pi@serial"), options);
    ASSERT_TRUE(showSection());

    // The section starts the workspace itself.
    ASSERT_TRUE(scene.waitShown(QStringLiteral("mobile-code-connecting")));
    EXPECT_TRUE(scene.texts(QStringLiteral("mobile-code-connecting")).contains(QStringLiteral("正在连接 Code 工作区")));
    // The button belongs to the failed face; an attempt under way offers nothing to retry.
    EXPECT_EQ(scene.shown(QStringLiteral("mobile-code-message-button")), nullptr);
    EXPECT_EQ(opens, 1);

    release = true;
    ASSERT_TRUE(scene.waitShown(QStringLiteral("mobile-code-failed")));
    const QStringList failed = scene.texts(QStringLiteral("mobile-code-failed"));
    EXPECT_TRUE(failed.contains(QStringLiteral("Code 工作区暂不可用")));
    EXPECT_TRUE(failed.contains(QStringLiteral("设备拒绝了 SSH 登录。")));
    EXPECT_TRUE(failed.contains(QStringLiteral("重新连接")));

    // The gate is closed before the tap. Left open, the second attempt would throw at once and the
    // connecting face might never be seen.
    release = false;
    scene.tap(QStringLiteral("mobile-code-message-button"));
    ASSERT_TRUE(spinUntil([&] { return opens == 2; }));
    EXPECT_TRUE(scene.waitShown(QStringLiteral("mobile-code-connecting")));
    release = true;
    EXPECT_TRUE(scene.waitShown(QStringLiteral("mobile-code-failed")));
}

// One edit to src/main.py runs through the whole case: showProject turns automatic saving off, so
// the typed x stays unsaved while the tree and the picture are visited, until the save at the end.
TEST_F(MobileCodePanel, ToolbarTitleSaveAndBusyFollowTheDocumentAndTheOperations)
{
    showProject();
    EXPECT_EQ(scene.texts(QStringLiteral("mobile-code-title")), QStringList{QStringLiteral("远端文件")});
    EXPECT_EQ(scene.shown(QStringLiteral("mobile-code-back")), nullptr);
    EXPECT_NE(scene.shown(QStringLiteral("mobile-code-create")), nullptr);

    expand(QStringLiteral("src"));
    openFromTree(QStringLiteral("src/main.py"));
    EXPECT_EQ(scene.texts(QStringLiteral("mobile-code-title")), QStringList{QStringLiteral("main.py")});
    EXPECT_FALSE(scene.isEnabled(QStringLiteral("mobile-code-save")));
    EXPECT_TRUE(scene.isEnabled(QStringLiteral("mobile-code-request-completion")));
    EXPECT_EQ(scene.shown(QStringLiteral("mobile-code-create")), nullptr);

    // The caret stands at the end of the 12 characters of `print('hi')` and its newline, so the x
    // becomes a second line.
    typeIntoEditor(QStringLiteral("x"));
    EXPECT_EQ(scene.texts(QStringLiteral("mobile-code-title")), QStringList{QStringLiteral("main.py · 未保存")});
    EXPECT_TRUE(scene.isEnabled(QStringLiteral("mobile-code-save")));

    scene.tap(QStringLiteral("mobile-code-back"));
    ASSERT_TRUE(scene.waitShown(QStringLiteral("mobile-code-explorer")));
    // Going back leaves the document open with its edit, and the tree's title carries the unsaved
    // mark for it.
    EXPECT_EQ(scene.texts(QStringLiteral("mobile-code-title")), QStringList{QStringLiteral("远端文件 · 未保存")});

    // A picture's save to the phone holds the panel busy: everything but back is off.
    picker->holdSave = true;
    openFromTree(QStringLiteral("logo.png"));
    // The picker is already held, so saveDownload keeps looping and busy() stays true until the
    // hold is lifted. Without the hold the busy state could pass unseen.
    scene.tap(QStringLiteral("mobile-code-save-preview"));
    ASSERT_TRUE(spinUntil([&] { return controller()->busy(); }));
    for (const char *key : {"mobile-code-open-agent", "mobile-code-refresh"})
        EXPECT_FALSE(scene.isEnabled(QString::fromLatin1(key))) << key;
    EXPECT_TRUE(scene.isEnabled(QStringLiteral("mobile-code-back")));
    picker->holdSave = false;
    ASSERT_TRUE(spinUntil([&] { return !controller()->busy(); }));
    EXPECT_EQ(status(), QStringLiteral("已保存到本机。"));
    EXPECT_TRUE(scene.isEnabled(QStringLiteral("mobile-code-refresh")));

    // A completion on its way keeps its button off and shows the spinner in its place.
    scene.tap(QStringLiteral("mobile-code-back"));
    openFromTree(QStringLiteral("src/main.py"));
    // Held before the tap, so the answer cannot arrive before the loading state is observed.
    provider.held = true;
    // An empty selection at 11 puts the caret right after the closing bracket of `print('hi')`,
    // before the newline.
    controller()->editorState()->editorController()->setSelection(11, 11);
    scene.tap(QStringLiteral("mobile-code-request-completion"));
    ASSERT_TRUE(spinUntil([&] { return controller()->completionLoading(); }));
    EXPECT_FALSE(scene.isEnabled(QStringLiteral("mobile-code-request-completion")));
    EXPECT_TRUE(scene.texts(QStringLiteral("mobile-code-completion-bar")).contains(QStringLiteral("正在生成补全…")));
    provider.held = false;
    EXPECT_TRUE(spinUntil([&] { return !controller()->completionLoading(); }));

    // Save writes the edited text to the device.
    tapWhenEnabled(QStringLiteral("mobile-code-save"));
    EXPECT_TRUE(spinUntil([&] { return !controller()->dirty(); }, 20000));
    // The file ends in the typed x and has no trace of the provider's "return 42": a suggestion
    // that arrived but was not accepted is not part of the saved text.
    EXPECT_EQ(read(QStringLiteral("src/main.py")), QByteArray("print('hi')\nx"));
}

// Notice and error are set one after the other so that both stand at once; only then does the
// status line have to choose between them.
TEST_F(MobileCodePanel, StatusLineShowsTheErrorOverTheNoticeAndItsCrossClosesOnlyTheNotice)
{
    putProject();
    // Made before the session opens the root, which is why the steps of showProject are written
    // out here.
    folder(QStringLiteral("locked"));
    startSession().setAutoSave(false);
    ASSERT_TRUE(showSection());
    ASSERT_TRUE(scene.waitShown(QStringLiteral("mobile-code-panel")));

    // Unsaved edits, then the device's copy changes: saving is refused with a notice.
    expand(QStringLiteral("src"));
    openFromTree(QStringLiteral("src/main.py"));
    typeIntoEditor(QStringLiteral("y"));
    // Written straight to the disk, past the session, which learns of the change through the
    // refresh below.
    put(QStringLiteral("src/main.py"), "print('from the terminal')\n");
    tapWhenEnabled(QStringLiteral("mobile-code-refresh"));
    ASSERT_TRUE(scene.waitShown(QStringLiteral("mobile-code-conflict")));
    tapWhenEnabled(QStringLiteral("mobile-code-save"));
    ASSERT_TRUE(spinUntil([&] { return session->notice().has_value(); }));
    EXPECT_EQ(status(), *session->notice());
    EXPECT_FALSE(controller()->statusIsError());
    EXPECT_NE(scene.shown(QStringLiteral("mobile-code-status-close")), nullptr);

    // A folder that cannot be listed sets the workspace's error.
    ::chmod(QFile::encodeName(path(QStringLiteral("locked"))), 0);
    scene.tap(QStringLiteral("mobile-code-back"));
    // With mode 0 the login user cannot list the folder, so the tap that would expand it fails and
    // the row stays collapsed.
    scene.tap(QStringLiteral("mobile-code-entry-") + path(QStringLiteral("locked")));
    ASSERT_TRUE(spinUntil([&] { return session->errorMessage().has_value(); }, 20000));
    EXPECT_EQ(status(), *session->errorMessage());
    EXPECT_TRUE(controller()->statusIsError());
    EXPECT_FALSE(session->isExpanded(path(QStringLiteral("locked"))));

    scene.tap(QStringLiteral("mobile-code-status-close"));
    EXPECT_FALSE(session->notice().has_value());
    EXPECT_TRUE(session->errorMessage().has_value());
    EXPECT_EQ(status(), *session->errorMessage());
    // The cross goes with the notice, although the error keeps the line itself on screen.
    EXPECT_TRUE(scene.waitGone(QStringLiteral("mobile-code-status-close")));

    // A success of the panel shown while the error stands is drawn as an error.
    openFromTree(QStringLiteral("logo.png"));
    scene.tap(QStringLiteral("mobile-code-back"));
    // The locked folder is tapped again so that an error stands when the panel's own message
    // arrives.
    scene.tap(QStringLiteral("mobile-code-entry-") + path(QStringLiteral("locked")));
    ASSERT_TRUE(spinUntil([&] { return session->errorMessage().has_value(); }, 20000));
    // Called on the controller because the view is back at the tree, where the preview's save
    // button is not at hand.
    awaitTask(controller()->downloadPreviewNow());
    EXPECT_EQ(status(), QStringLiteral("已保存到本机。"));
    // The text comes from the panel's message while the error flag still follows the session's
    // error, so the two can disagree.
    EXPECT_TRUE(controller()->statusIsError());
    ::chmod(QFile::encodeName(path(QStringLiteral("locked"))), 0755);
}

// The panel only raises openAgent; the scene's handler counts it in agentOpened, so 1 means that
// one tap raised it once. No agent is involved.
TEST_F(MobileCodePanel, OpenInAgentIsTheWorkspacesAction)
{
    putProject();
    startSession();
    ASSERT_TRUE(showSection(true));
    ASSERT_TRUE(scene.waitShown(QStringLiteral("mobile-code-panel")));
    scene.tap(QStringLiteral("mobile-code-open-agent"));
    EXPECT_EQ(scene.root()->property("agentOpened").toInt(), 1);
}

} // namespace
