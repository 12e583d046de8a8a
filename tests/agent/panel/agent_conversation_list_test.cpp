// The side rail's conversation card and the working-folder picker: the rows' dates and
// detail lines, a board host's own list through a recording directory, and a robot's
// stored conversations and folders over the private sshd with a real chat session.
#include "agent/session/session_test_support.h"

#include "agent/panel/agent_composer_controller.h"
#include "agent/panel/agent_conversation_dates.h"
#include "agent/panel/agent_conversation_list_controller.h"
#include "agent/panel/agent_panel_controller.h"
#include "agent/panel/agent_workspace_picker_model.h"
#include "device_tools/ssh/client_ssh_connector.h"
#include "device_tools/ssh/ssh_test_support.h"
#include "fixtures/sshd/sshd_test_suite.h"
#include "ui/feedback/orvex_toasts.h"
#include "ui/text/orvex_text_editing_controller.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>
#include "support/sshd_rig_connector.h"

namespace {

using namespace ModelAnswers;

// Builds times in the machine's own zone. The row's time and the current time both come from here,
// so the expected texts hold wherever the test runs.
QDateTime localAt(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime);
}

AgentDateTime agentTime(const QDateTime &time)
{
    // Qt counts milliseconds and the agent's time counts microseconds, so 1 second arrives as 1000
    // and leaves as 1000000.
    return AgentDateTime::fromMicrosecondsSinceEpoch(time.toMSecsSinceEpoch() * 1000);
}

// Calendar days decide, not elapsed hours: 23:59 seen at 00:01 is two minutes old and already
// yesterday. The year appears as soon as it differs, even three days back across New Year. A
// future date gets no word of its own and is written like an older one.
TEST(AgentConversationListDates, RowsSayTodayYesterdayThisYearOrTheYear)
{
    struct Case {
        const char *name;
        QDateTime time;
        QDateTime now;
        const char *text;
    };
    // Hours and minutes are padded to two digits, as in 00:30, while months and days are not, as
    // in 2027/1/1.
    const Case cases[] = {
        {"half past midnight today", localAt(2026, 5, 12, 0, 30), localAt(2026, 5, 12, 18, 0), "00:30"},
        {"one minute before midnight yesterday", localAt(2026, 5, 11, 23, 59), localAt(2026, 5, 12, 0, 1), "昨天"},
        {"two days ago this year", localAt(2026, 5, 10, 9, 5), localAt(2026, 5, 12, 9, 0), "5月10日"},
        {"last December, seen in January", localAt(2025, 12, 30, 10, 0), localAt(2026, 1, 2, 8, 0), "2025/12/30"},
        {"a future date (a clock set back)", localAt(2026, 5, 13, 10, 0), localAt(2026, 5, 12, 10, 0), "5月13日"},
        {"a future year", localAt(2027, 1, 1, 0, 0), localAt(2026, 5, 12, 10, 0), "2027/1/1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(agentConversationDateText(agentTime(c.time), c.now), QString::fromUtf8(c.text)) << c.name;
}

// The folder is cut to its last part, with trailing slashes ignored, and a path made of slashes
// alone becomes "/". The preview is trimmed, and a part left empty drops out along with its
// separator, so the line never starts with a dot.
TEST(AgentConversationListDates, TheDetailLineJoinsFolderPreviewAndDate)
{
    const QDateTime now = localAt(2026, 5, 12, 18, 0);
    struct Case {
        const char *name;
        const char *folder;
        const char *preview;
        const char *detail;
    };
    const Case cases[] = {
        {"folder, preview and date", "/home/orvex/ros2_ws/", "  看看话题  ", "ros2_ws · 看看话题 · 09:05"},
        {"the root", "///", "", "/ · 09:05"},
        {"only the date", "", "   ", "09:05"},
    };
    for (const Case &c : cases) {
        AgentConversationSummary summary;
        summary.workingDirectory = QString::fromUtf8(c.folder);
        summary.preview = QString::fromUtf8(c.preview);
        // The same day as now, so the date part is the time alone.
        summary.updatedAt = agentTime(localAt(2026, 5, 12, 9, 5));
        EXPECT_EQ(agentConversationDetailLine(summary, now), QString::fromUtf8(c.detail)) << c.name;
    }
}

// A board host's list: what the card asked of it, in order.
struct RecordingDirectory {
    // Served to the card as the host's list; a delete takes its row out, so the next reading is
    // shorter.
    QList<AgentConversationSummary> rows;
    QStringList calls;

    // The callbacks hold a pointer to this object, so it has to stay alive for as long as they may
    // be called. Each one notes its call before doing anything else.
    AgentConversationDirectory directory()
    {
        AgentConversationDirectory made;
        made.currentId = QStringLiteral("s2");
        made.listSummaries = [this]() -> QCoro::Task<QList<AgentConversationSummary>> {
            calls << QStringLiteral("list");
            co_return QList<AgentConversationSummary>(rows);
        };
        made.openById = [this](QString id) -> QCoro::Task<> {
            calls << QStringLiteral("open ") + id;
            co_return;
        };
        // The id is taken by value because a coroutine keeps its own copy of such a parameter,
        // which the filter below refers to.
        made.deleteById = [this](QString id) -> QCoro::Task<> {
            calls << QStringLiteral("delete ") + id;
            rows.removeIf([&](const AgentConversationSummary &row) { return row.id == id; });
            co_return;
        };
        return made;
    }
};

// Leaves folder and preview unset, so the detail line comes down to the time.
AgentConversationSummary boardRow(const char *id, const char *title)
{
    AgentConversationSummary row;
    row.id = QString::fromUtf8(id);
    row.title = QString::fromUtf8(title);
    row.updatedAt = agentTime(localAt(2026, 5, 12, 9, 5));
    return row;
}

// Follows a board host's list from opening to deletion. The same delete is asked for twice, first
// with the question refused and then accepted, and the host's recorded calls show what each step
// really did.
TEST(AgentConversationListBoard, TheHostsListIsReadOpenedAndDeletedAfterItsWarning)
{
    AgentPanelController panel;
    AgentConversationListController *list = panel.conversations();
    RecordingDirectory host;
    host.rows = {boardRow("s2", "点亮 LED"), boardRow("s1", "读取温度")};
    QList<QVariantMap> asked;
    // Captured by reference below, so changing it later changes what the next question gets.
    bool answer = false;
    list->confirm = [&](QVariantMap options) -> QCoro::Task<bool> {
        asked << options;
        co_return answer;
    };
    // A fixed clock on the rows' own day keeps the detail at "09:05" whatever day the test runs.
    list->clock = [] { return localAt(2026, 5, 12, 18, 0); };
    list->setDirectory(host.directory());

    EXPECT_FALSE(list->canChangeWorkspace()) << "a board's sessions have no working folder to choose";
    // Opening the panel is what reads the list, and the reading is asynchronous, so the rows are
    // waited for.
    panel.toggleConversationPanel();
    ASSERT_TRUE(spinUntil([&] { return list->items().size() == 2; }, 5000));
    EXPECT_EQ(list->currentId(), QStringLiteral("s2")) << "the host's current session is the current row";
    const QVariantMap first = list->items().first().toMap();
    EXPECT_EQ(first.value(QStringLiteral("title")).toString(), QStringLiteral("点亮 LED"));
    EXPECT_EQ(first.value(QStringLiteral("detail")).toString(), QStringLiteral("09:05")) << "no folder, no preview";
    EXPECT_TRUE(first.value(QStringLiteral("current")).toBool());

    awaitTask(list->openFromRail(QStringLiteral("s1")));
    awaitTask(list->deleteFromRail(QStringLiteral("s1")));
    ASSERT_EQ(asked.size(), 1);
    // The title quotes the row's own title, and the message names what goes with a board's
    // session, firmware included. A robot's conversation gets a different text.
    EXPECT_EQ(asked[0].value(QStringLiteral("title")).toString(), QStringLiteral("删除会话「读取温度」？"));
    EXPECT_EQ(asked[0].value(QStringLiteral("message")).toString(),
              QStringLiteral("这个会话的源码工程、编译产物，以及它保留的全部固件都会一并删除，无法恢复。"));
    EXPECT_EQ(asked[0].value(QStringLiteral("confirmLabel")).toString(), QStringLiteral("删除"));
    EXPECT_EQ(list->items().size(), 2) << "dismissed: nothing deleted";

    answer = true;
    awaitTask(list->deleteFromRail(QStringLiteral("s1")));
    // Exactly two readings: one from opening the panel and one after the accepted delete. Opening
    // a session does not read the list again.
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("list"), QStringLiteral("open s1"), QStringLiteral("delete s1"),
                                       QStringLiteral("list")}))
        << "a dismissed question reads nothing; a delete reads the rows again";
    EXPECT_EQ(list->items().size(), 1) << "the rows are read again after a delete";
}

// A robot's conversations and folders over the private sshd.
class AgentConversationListDevice : public SshdTestSuite, public AgentSessionTestBase {
protected:
    // The base class comes first because the server it starts is used by the helpers below. The
    // known hosts go to a scratch file, which keeps the user's own list out of the test.
    void SetUp() override
    {
        SshdTestSuite::SetUp();
        connector = std::make_shared<SshdRigConnector>(
            std::make_shared<SshKnownHosts>(scratch.filePath(QStringLiteral("known_hosts.json"))));
        // Toasts need an item to appear in. This one is never put in a window; the tests read only
        // the message property of the current toast.
        overlay.reset(qobject_cast<QQuickItem *>(overlayComponent()->create()));
        OrvexToasts::instance()->setOverlay(overlay.get());
    }
    // The panel points to the session, so it is released before the session is disposed. Both
    // guards matter: a failed connection may leave no session, and a test that ran no shell
    // command has no second connection to close.
    void TearDown() override
    {
        OrvexToasts::instance()->setOverlay(nullptr);
        panel.reset();
        if (session)
            session->dispose();
        if (shell_)
            awaitTask(shell_->close());
    }

    QQmlComponent *overlayComponent()
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        // The engine is also the component's parent and deletes it. The item made from it belongs
        // to the overlay pointer, which is declared after the engine and so destroyed before it.
        auto *component = new QQmlComponent(&engine, &engine);
        component->setData("import QtQuick\nItem { width: 400; height: 300 }", QUrl());
        return component;
    }

    // Starts a real chat session against the private server, hands it to a new panel and returns
    // once connected. Its assertions can leave only this function, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE; otherwise they would go on with a null list.
    void connect()
    {
        AgentChatSession::Options opts = options();
        opts.connector = connector;
        opts.sshPort = sshd_->port();
        session = std::make_unique<AgentChatSession>(QStringLiteral("device:rail"), sshd_->host(), sshd_->password(),
                                                     sshd_->user(), nullptr, nullptr, opts);
        panel = std::make_unique<AgentPanelController>();
        // Empty services, given before the session: these tests need the composer's text and plan
        // mode, not attachments or speech.
        panel->composerServices = [] { return AgentComposerServices{}; };
        panel->setSession(session.get());
        ASSERT_TRUE(spinUntil([&] { return session->connectionStage() == AgentConnectionStage::connected; }, 60000))
            << session->connectionError().value_or(QString()).toStdString();
        list = panel->conversations();
        // Answers yes to each question and keeps its options, so a test can check both the wording
        // and that nothing was asked.
        list->confirm = [this](QVariantMap options) -> QCoro::Task<bool> {
            asked << options;
            co_return true;
        };
        // Read right after connecting, when the working folder is still the user's home. The tests
        // build their expected paths on it.
        home = session->workingDirectory();
    }

    // Returns when the turn is over, so the next step meets an idle session.
    void send(const QString &text) { awaitTask(session->send(text), 60000); }

    // Runs a command over a connection separate from the session's, opened on first use and then
    // kept. Commands start in the home folder, so relative paths such as "picker" land under home.
    SshCommandResult shell(const QString &command)
    {
        if (!shell_)
            shell_ = awaitTask(connector->connect(ssh_test::profileFor(*sshd_)));
        return awaitTask(shell_->runCommand(command), 60000);
    }

    QStringList rowTitles() const
    {
        QStringList titles;
        for (const QVariant &row : list->items())
            titles << row.toMap().value(QStringLiteral("title")).toString();
        return titles;
    }

    // Gives an empty text when no toast is up, so a missing toast fails the comparison instead of
    // the test crashing.
    QString toast() const
    {
        QQuickItem *shown = OrvexToasts::instance()->current();
        return shown ? shown->property("message").toString() : QString();
    }

    std::shared_ptr<ClientSshConnector> connector;
    std::shared_ptr<SshConnection> shell_;
    std::unique_ptr<AgentChatSession> session;
    std::unique_ptr<AgentPanelController> panel;
    // Null until connect() has run.
    AgentConversationListController *list = nullptr;
    QList<QVariantMap> asked;
    QString home;
    QQmlEngine engine;
    std::unique_ptr<QQuickItem> overlay;
};

// Walks two stored conversations through listing, reopening, deleting and starting afresh. The
// steps build on each other: which one is open when a delete comes decides what the session shows
// next.
TEST_F(AgentConversationListDevice, StoredConversationsAreListedOpenedStartedAndDeleted)
{
    // One answer for each of the two messages sent below, used in that order.
    model.script(kChatPath, {text("第一段回答"), text("第二段回答")});
    ASSERT_NO_FATAL_FAILURE(connect());
    send(QStringLiteral("第一段"));
    const QString firstId = session->activeConversationId();
    // Without this the second message would go into the first conversation and there would be one
    // row to list.
    awaitTask(list->newConversation());
    send(QStringLiteral("第二段"));
    const QString secondId = session->activeConversationId();
    ASSERT_NE(firstId, secondId);

    panel->toggleConversationPanel();
    ASSERT_TRUE(spinUntil([&] { return list->items().size() == 2; }, 5000));
    EXPECT_EQ(list->currentId(), secondId);
    EXPECT_EQ(list->summaries().first().id, secondId) << "newest first";

    // Another conversation keeps the composer's text but not plan mode.
    AgentComposerController *composer = panel->composer();
    composer->textController()->setText(QStringLiteral("还没发出的话"));
    composer->setPlanMode(true);
    // Switching treats the two settings differently: plan mode goes off, but the unsent words
    // stay. Starting a new conversation, further down, clears both.
    awaitTask(list->openFromRail(firstId));
    EXPECT_EQ(session->activeConversationId(), firstId);
    EXPECT_EQ(list->currentId(), firstId);
    EXPECT_FALSE(composer->planMode());
    EXPECT_EQ(composer->textController()->text(), QStringLiteral("还没发出的话"));
    EXPECT_TRUE(panel->followBottom());

    // Deleting the open conversation (confirmed) shows the newest remaining one.
    const QString firstTitle = list->summaries().last().title;
    awaitTask(list->deleteFromRail(firstId));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].value(QStringLiteral("title")).toString(), QStringLiteral("删除这段对话？"));
    EXPECT_EQ(asked[0].value(QStringLiteral("message")).toString(),
              QStringLiteral("“") + firstTitle + QStringLiteral("”的本机记录将被删除，设备文件不会受到影响。"));
    EXPECT_EQ(asked[0].value(QStringLiteral("confirmLabel")).toString(), QStringLiteral("删除"));
    // Deleting the open conversation must not leave the session on a missing one, so it moves to
    // the one that remains.
    EXPECT_EQ(session->activeConversationId(), secondId);
    EXPECT_EQ(list->currentId(), secondId);
    ASSERT_EQ(list->summaries().size(), 1) << "the rows are read again";

    // A new conversation starts with an empty composer.
    composer->setPlanMode(true);
    awaitTask(list->newConversation());
    EXPECT_NE(session->activeConversationId(), secondId);
    EXPECT_TRUE(session->messages().isEmpty());
    EXPECT_EQ(composer->textController()->text(), QString());
    EXPECT_FALSE(composer->planMode());

    // The last stored one deleted from the empty one: an empty conversation remains.
    awaitTask(list->openFromRail(secondId));
    awaitTask(list->deleteFromRail(secondId));
    EXPECT_NE(session->activeConversationId(), secondId);
    EXPECT_TRUE(session->messages().isEmpty());
    EXPECT_FALSE(session->activeConversationId().isEmpty());
}

// Tries a new conversation, a delete and a folder change during a turn. Each call has to finish
// without effect: the id stays, no question appears and the picker is not opened.
TEST_F(AgentConversationListDevice, NothingStartsWhileATurnRuns)
{
    // The answer is held back for 15 seconds, long enough for the checks to run while the turn is
    // still going.
    model.script(kChatPath, {text("慢慢回答", std::chrono::milliseconds(15000))});
    ASSERT_NO_FATAL_FAILURE(connect());
    panel->toggleConversationPanel();
    // The rows are read before the turn starts, so the delete below is not held back merely by an
    // empty list.
    awaitTask(list->load());
    const QString current = session->activeConversationId();
    // Not awaited on purpose: waiting would last until the turn ended, and there would be no
    // running turn to test.
    session->send(QStringLiteral("开始"));
    ASSERT_TRUE(spinUntil([&] { return session->isRunning(); }, 10000));
    EXPECT_TRUE(list->busy());
    EXPECT_FALSE(list->canChangeWorkspace());

    bool picked = false;
    list->pickDirectory = [&](AgentChatSession *, QString) -> QCoro::Task<std::optional<QString>> {
        picked = true;
        co_return std::nullopt;
    };
    awaitTask(list->newConversation());
    awaitTask(list->deleteFromRail(current));
    awaitTask(list->openWorkspace());
    EXPECT_EQ(session->activeConversationId(), current);
    EXPECT_TRUE(asked.isEmpty()) << "no confirmation is even asked";
    EXPECT_FALSE(picked);
    session->stop();
    // Stopping takes effect a little later, so the running flag is waited for before checking that
    // the list is free again.
    ASSERT_TRUE(spinUntil([&] { return !session->isRunning(); }, 20000));
    EXPECT_FALSE(list->busy());
}

// Runs one picker through its listing, typed paths and navigation on real folders. Later steps
// depend on the folder the earlier ones left showing.
TEST_F(AgentConversationListDevice, ThePickerBrowsesTheHomeFolderOnlyAndRefusesWhatItCannotUse)
{
    ASSERT_NO_FATAL_FAILURE(connect());
    // Sets up a case for each rule: a hidden folder, a plain file, a link to a place outside home
    // and 230 folders to exceed the limit of 200. The options used let the command run again over
    // what is already there.
    const SshCommandResult made = shell(QStringLiteral(
        "mkdir -p picker/x/inner picker/.hidden picker/机器人 picker/many && touch picker/plain.txt && "
        "ln -sfn /tmp picker/outside && cd picker/many && for i in $(seq 1 230); do mkdir -p d$i; done"));
    ASSERT_EQ(made.exitCode, std::optional<int>(0)) << made.stderrText.toStdString();
    const QString root = home + QStringLiteral("/picker");
    AgentChatSession *chat = session.get();
    AgentWorkspacePickerModel picker(root, [chat](QString path) { return chat->listWorkingDirectories(path); });

    awaitTask(picker.load(root));
    ASSERT_TRUE(picker.hasListing()) << picker.error().toStdString();
    QStringList names;
    for (const QVariant &row : picker.directories())
        names << row.toMap().value(QStringLiteral("name")).toString();
    EXPECT_EQ(names, (QStringList{QStringLiteral(".hidden"), QStringLiteral("many"), QStringLiteral("x"),
                                  QStringLiteral("机器人")}))
        << "hidden folders listed; the link out of home and the plain file are not";
    // The listed folder lies below home, so there is a parent that may be shown.
    EXPECT_TRUE(picker.canGoUp());

    awaitTask(picker.load(root + QStringLiteral("/many")));
    EXPECT_EQ(picker.directories().size(), 200) << "at most 200 folders";

    struct Case {
        const char *name;
        QString path;
        QString shown; // the resolved folder, or none when refused
        const char *error;
    };
    // The rows run in sequence on the same picker. The relative path is typed while picker/x is
    // showing but resolves to home/picker/机器人, so it counts from the working folder and not from
    // the folder on screen. The link is refused with the same text as /tmp: its target is what
    // counts, not where the link lies.
    const Case cases[] = {
        {"the home folder", QStringLiteral("~"), home, ""},
        {"inside home by ~/", QStringLiteral("~/picker/x"), root + QStringLiteral("/x"), ""},
        {"a relative path from the working folder", QStringLiteral("picker/机器人"), root + QStringLiteral("/机器人"), ""},
        {"outside home", QStringLiteral("/tmp"), QString(), "只能选择设备用户目录中的文件夹。"},
        {"a file", QStringLiteral("~/picker/plain.txt"), QString(), "所选路径不是文件夹。"},
        {"a missing path", QStringLiteral("~/picker/missing"), QString(), "目录不存在或无法解析。"},
        {"the link out of home", QStringLiteral("~/picker/outside"), QString(), "只能选择设备用户目录中的文件夹。"},
    };
    for (const Case &c : cases) {
        // Taken before the load, because a refused path must leave the picker where it was, with
        // that folder still usable.
        const QString before = picker.chosenPath();
        picker.pathField()->setText(c.path);
        picker.openTyped();
        // Opening a typed path only starts the load, and the result can be read once loading ends.
        ASSERT_TRUE(spinUntil([&] { return !picker.loading(); }, 30000)) << c.name;
        if (c.shown.isEmpty()) {
            EXPECT_EQ(picker.error(), QString::fromUtf8(c.error)) << c.name;
            EXPECT_EQ(picker.chosenPath(), before) << c.name << ": a failed load keeps the listing";
            EXPECT_TRUE(picker.canUse()) << c.name;
        } else {
            EXPECT_EQ(picker.error(), QString()) << c.name;
            EXPECT_EQ(picker.chosenPath(), c.shown) << c.name;
            EXPECT_EQ(picker.pathField()->text(), c.shown) << c.name << ": the field shows the resolved folder";
        }
    }

    // At home there is no way up; below it, up leads back to it.
    picker.goHome();
    // Checked before the event loop runs, so the request is still open and its answer cannot have
    // arrived.
    EXPECT_TRUE(picker.loading());
    EXPECT_FALSE(picker.canGoHome()) << "everything waits while a folder is read";
    EXPECT_FALSE(picker.canGoUp());
    EXPECT_FALSE(picker.canUse());
    ASSERT_TRUE(spinUntil([&] { return !picker.loading(); }, 30000));
    EXPECT_EQ(picker.chosenPath(), home);
    EXPECT_FALSE(picker.canGoUp());
    awaitTask(picker.load(root));
    picker.goUp();
    ASSERT_TRUE(spinUntil([&] { return !picker.loading(); }, 30000));
    EXPECT_EQ(picker.chosenPath(), home);

    // The last navigation wins: an earlier request answering late is dropped.
    picker.open(root + QStringLiteral("/many"));
    picker.open(root + QStringLiteral("/x"));
    ASSERT_TRUE(spinUntil([&] { return !picker.loading(); }, 30000));
    // Loading ends with the newer answer. The extra wait gives a late one for the large folder
    // time to arrive and do harm if it were not dropped.
    QTest::qWait(300);
    EXPECT_EQ(picker.chosenPath(), root + QStringLiteral("/x"));
}

// Applies three folders in turn through a replaced picker: the current one, a new one after a
// message has been sent, and one outside home. The toast tells the outcomes apart.
TEST_F(AgentConversationListDevice, AChosenFolderIsAppliedAndSaidAndANewOneStartsAConversation)
{
    model.script(kChatPath, {text("好")});
    ASSERT_NO_FATAL_FAILURE(connect());
    ASSERT_EQ(shell(QStringLiteral("mkdir -p chosen")).exitCode, std::optional<int>(0));
    QString offered;
    // Captured by reference, so each later assignment decides what the next opening of the picker
    // returns.
    std::optional<QString> choice = home;
    list->pickDirectory = [&](AgentChatSession *, QString from) -> QCoro::Task<std::optional<QString>> {
        offered = from;
        co_return choice;
    };
    AgentComposerController *composer = panel->composer();
    composer->textController()->setText(QStringLiteral("草稿"));
    composer->setPlanMode(true);

    // Home is already the working folder and nothing has been sent yet. The toast speaks of a
    // switch but not of a new conversation; the draft and plan mode are cleared all the same.
    awaitTask(list->openWorkspace());
    EXPECT_EQ(offered, home) << "the picker starts at the working folder";
    EXPECT_EQ(toast(), QStringLiteral("已切换工作目录。"));
    EXPECT_EQ(composer->textController()->text(), QString()) << "the composer is emptied";
    EXPECT_FALSE(composer->planMode());

    // Puts a message into the conversation, so the next change of folder meets one with content.
    send(QStringLiteral("看看"));
    const QString before = session->activeConversationId();
    choice = home + QStringLiteral("/chosen");
    awaitTask(list->openWorkspace());
    EXPECT_EQ(toast(), QStringLiteral("已切换工作目录并新建对话。"));
    EXPECT_NE(session->activeConversationId(), before);
    // The new conversation works in the chosen folder, so the change has reached the session and
    // not just the toast.
    EXPECT_EQ(session->workingDirectory(), home + QStringLiteral("/chosen"));

    // The replaced picker passes /tmp on without checking it, so the refusal has to come from
    // applying the folder, in the same words the real picker uses.
    choice = QStringLiteral("/tmp");
    awaitTask(list->openWorkspace());
    EXPECT_EQ(toast(), QStringLiteral("只能选择设备用户目录中的文件夹。")) << "the refusal, as an error notice";
}

} // namespace
