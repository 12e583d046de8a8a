/*
 * Drives the action editor through a live controller whose commands land at a fake gateway: a pose
 * set in the editor passes the controller's debounce and ends as a /command request, which the
 * tests read back. Playback cases compare those requests with the frames, so they first let the
 * last debounced pose arrive before they start counting. The group cases build on the same fixture
 * and add an SSH server and a login, planting groups through the store before the editor lists,
 * opens, plays or erases them. Signal spies take the place of dialogs, and a test gives the user's
 * answer itself through pickedNow, saveAsNow or confirmedNow.
 */
#include "brevian_gateway_peer.h"
#include "brevian_robot_computer.h"
#include "brevian_robot_home.h"

#include "support/await_task.h"
#include "support/task_outcome.h"

#include "brevian/brevian_action_editor.h"
#include "brevian/brevian_action_group_exception.h"
#include "brevian/brevian_action_group_store.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

// The arm's "上位机" state: frames posed from the arm's controller, their playback as
// commands at the scripted gateway, and the groups on a private sshd's robot user.
namespace {

using brevian_peer::controllerFor;

// The edit cases give each row a different time, so the times alone show which rows moved, left or
// were added.
QList<int> editorTimes(const BrevianActionEditor &editor)
{
    QList<int> times;
    for (const BrevianActionRow &frame : editor.frames())
        times << frame.time;
    return times;
}

// Keeps the order of emission, so one comparison checks both the texts and their sequence. The
// text is the signal's first argument.
QStringList noticesOf(const QSignalSpy &spy)
{
    QStringList notices;
    for (const QList<QVariant> &arguments : spy)
        notices << arguments.at(0).toString();
    return notices;
}

// The command bodies the gateway received, as objects.
QList<QJsonObject> gatewayCommands(const FakeBrevianGateway &peer)
{
    // Each recorded request holds its body as raw text, hence the second parse. A body that is no
    // JSON object yields an empty one, whose joint1 then reads as 0.
    QList<QJsonObject> commands;
    for (const QJsonObject &request : peer.requests(QStringLiteral("/command")))
        commands << QJsonDocument::fromJson(request.value("body").toString().toUtf8()).object();
    return commands;
}

// Base of the playback and group fixtures as well; it owns the controller and lends the editor a
// plain pointer to it.
class BrevianActionEditorFrames : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(peer.start());
        controller = controllerFor(peer);
        editor.setController(controller.get());
    }
    // Disposal ends the polling and drops a command still waiting in the debounce, while the
    // gateway is still there.
    void TearDown() override { controller->dispose(); }

    // Waits until the posing's debounced command (joint1 at `pulse`) has reached the gateway.
    bool poseSent(int pulse)
    {
        // Looks at the newest command only: poses set in quick succession are merged by the
        // debounce, so the earlier pulses may never be sent. After four added frames the pulses
        // 100 to 103 were set, but just 103 is sure to arrive.
        return spinUntil([&] {
            const QList<QJsonObject> commands = gatewayCommands(peer);
            return !commands.isEmpty() && commands.last().value("arm").toObject().value("joint1").toInt() == pulse;
        }, 10000);
    }

    // Frames with the given times, each posed with joint1 at its own pulse.
    void addFrames(const QList<int> &times)
    {
        // Time and pulse are set before addFrame because it records both as they stand at that
        // moment. Row i gets joint1 at 100 + i, so the times {50, 50} still give two frames that
        // can be told apart, by 100 and 101.
        for (int i = 0; i < times.size(); ++i) {
            editor.setTimeText(QString::number(times[i]));
            editor.setPulse(1, 100 + i);
            editor.addFrame();
        }
    }

    // Members are destroyed in reverse order: the editor goes first, while the controller it
    // points to still exists, and the gateway goes last.
    FakeBrevianGateway peer;
    std::unique_ptr<BrevianController> controller;
    BrevianActionEditor editor;
};

TEST_F(BrevianActionEditorFrames, RecordsTheControllersPoseWithTheFieldsTime)
{
    // An empty or non-numeric field falls back to 1000 ms, while "0" is a time like any other. The
    // "abc" case follows 250, so its 1000 cannot be left over from the frame before.
    const struct {
        QString text;
        int time;
    } cases[] = {{"", 1000}, {"0", 0}, {"250", 250}, {"abc", 1000}, {"1000", 1000}};
    for (const auto &c : cases) {
        editor.setTimeText(c.text);
        editor.addFrame();
        EXPECT_EQ(editor.frames().last().time, c.time) << c.text.toStdString();
    }
    editor.setPulse(1, 11);
    editor.setPulse(2, 22);
    editor.setPulse(3, 33);
    editor.setPulse(4, 44);
    editor.setPulse(5, 55);
    // 1500 lies above the range of 0 to 1000. The frame recorded below holds the controller's
    // clamped 1000 and not the number handed to the editor.
    editor.setPulse(BrevianActionEditor::kGripperServo, 1500);
    EXPECT_EQ(controller->pulseOf(BrevianJoint::joint3), 33) << "servo 3 is the third joint";
    EXPECT_EQ(controller->gripper(), 1000) << "the controller clamps";
    editor.addFrame();
    EXPECT_EQ(editor.frames().last().servos, (QList<int>{11, 22, 33, 44, 55, 1000}));
    EXPECT_EQ(editor.selectedIndex(), editor.frameCount() - 1);
    // The first row was recorded before any pulse was set, with joint1 at its resting 500. If
    // selecting a row posed the arm, the 11 would be replaced by that 500.
    editor.select(0);
    EXPECT_EQ(controller->pulseOf(BrevianJoint::joint1), 11) << "selecting a row moves nothing";
}

// Each case lays out its rows, selects one, applies a single edit and checks the order of the rows
// as well as where the selection lands. Indexes count from 0 and -1 means no selection. Deleting
// index 2 of {1, 2, 3} moves the selection back to 1, the new last row; deleting index 1 leaves it
// at 1, now on the row that moved up.
TEST_F(BrevianActionEditorFrames, EditsFollowTheSelection)
{
    // Rows are only ever without a selection while the list is empty.
    const struct {
        const char *name;
        QList<int> rows;
        int selected;
        // A std::function lets lambdas of different types share one table; their auto parameter
        // becomes the editor reference.
        std::function<void(BrevianActionEditor &)> edit;
        QList<int> times;
        int selectedAfter;
    } cases[] = {
        {"insert into an empty list appends", {}, -1, [](auto &e) { e.setTimeText("9"); e.insertFrame(); }, {9}, 0},
        {"insert at row 2", {1, 2, 3}, 2, [](auto &e) { e.setTimeText("9"); e.insertFrame(); }, {1, 2, 9, 3}, 2},
        {"update the selected row", {1, 2, 3}, 1, [](auto &e) { e.setTimeText("9"); e.updateFrame(); }, {1, 9, 3}, 1},
        {"update with no rows", {}, -1, [](auto &e) { e.updateFrame(); }, {}, -1},
        {"delete the last selected row", {1, 2, 3}, 2, [](auto &e) { e.deleteFrame(); }, {1, 2}, 1},
        {"delete a middle row", {1, 2, 3}, 1, [](auto &e) { e.deleteFrame(); }, {1, 3}, 1},
        {"delete the only row", {1}, 0, [](auto &e) { e.deleteFrame(); }, {}, -1},
        {"delete with no rows", {}, -1, [](auto &e) { e.deleteFrame(); }, {}, -1},
        {"delete all", {1, 2, 3}, 1, [](auto &e) { e.deleteAll(); }, {}, -1},
        {"move the first row up", {1, 2, 3}, 0, [](auto &e) { e.move(-1); }, {1, 2, 3}, 0},
        {"move the last row down", {1, 2, 3}, 2, [](auto &e) { e.move(1); }, {1, 2, 3}, 2},
        {"move a row down", {1, 2, 3}, 0, [](auto &e) { e.move(1); }, {2, 1, 3}, 1},
        {"move a row up", {1, 2, 3}, 2, [](auto &e) { e.move(-1); }, {1, 3, 2}, 1},
        {"append after the selection", {1, 2, 3}, 0, [](auto &e) { e.setTimeText("9"); e.addFrame(); }, {1, 2, 3, 9}, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one editor, so the rows of the case before have to go first.
        editor.deleteAll();
        addFrames(c.rows);
        // Must follow addFrames, which leaves the last added row selected. The assertion after it
        // makes sure the edit starts from the selection the case asks for, including -1 for an
        // empty list.
        editor.select(c.selected);
        ASSERT_EQ(editor.selectedIndex(), c.selected);
        c.edit(editor);
        EXPECT_EQ(editorTimes(editor), c.times);
        EXPECT_EQ(editor.selectedIndex(), c.selectedAfter);
    }
}

TEST_F(BrevianActionEditorFrames, TotalIsTheShortestDecimalOfTheSeconds)
{
    // Times add up in milliseconds and show as seconds with at least one decimal and no further
    // trailing zeros: 1000 + 1500 + 833 = 3333 gives "3.333". The pair 100 and 200 has to give
    // "0.3", whereas adding 0.1 and 0.2 as doubles gives 0.30000000000000004.
    const struct {
        QList<int> times;
        const char *total;
    } cases[] = {{{}, "0.0"}, {{1000}, "1.0"}, {{1500}, "1.5"}, {{1000, 1500, 833}, "3.333"}, {{1}, "0.001"},
                 {{100, 200}, "0.3"}};
    for (const auto &c : cases) {
        editor.deleteAll();
        addFrames(c.times);
        EXPECT_EQ(editor.totalText(), QString::fromLatin1(c.total));
    }
}

TEST_F(BrevianActionEditorFrames, ButtonsThatOnlyAnswerWithANote)
{
    QSignalSpy notices(&editor, &BrevianActionEditor::notice);
    QSignalSpy prompts(&editor, &BrevianActionEditor::saveNameRequested);
    QSignalSpy confirms(&editor, &BrevianActionEditor::confirmRequested);
    // With no frames and no listed groups, each of these six calls leaves exactly one notice, so
    // the expected texts stand in the order of the calls.
    editor.toggleRun();
    editor.saveGroup();
    editor.deleteAllGroups();
    editor.deviationNote();
    editor.powerOffNote();
    editor.exitNote();
    EXPECT_EQ(noticesOf(notices), (QStringList{"请先添加动作。", "动作列表为空，无法保存", "没有可删除的动作组",
                                               "舵机偏差校准仅真机可用", "模拟环境已忽略掉电指令",
                                               "请用侧栏左上角的返回按钮离开工作台"}));
    EXPECT_TRUE(prompts.isEmpty()) << "an empty list opens no prompt";
    EXPECT_TRUE(confirms.isEmpty()) << "nothing to erase asks nothing";
    EXPECT_FALSE(editor.running());

    // Servo 3 sits at index 2 of the frame and rests at 500; a deviation that took part in the
    // recording would have turned it into 460.
    editor.setDeviation(3, -40);
    EXPECT_EQ(editor.deviationOf(3), -40);
    editor.addFrame();
    EXPECT_EQ(editor.frames().last().servos.at(2), 500) << "a deviation is shown only, never used";
}

// Adds no state of its own; the separate name lets a gtest filter pick the playback cases alone.
class BrevianActionEditorPlayback : public BrevianActionEditorFrames {};

TEST_F(BrevianActionEditorPlayback, PlaysFromTheSelectedRowWithEachFramesTimeAndStopsAtTheEnd)
{
    // The four rows carry joint1 at 100 to 103. Starting from index 1 should play the times 0, 200
    // and 100 ms, which the commands give in seconds as 0.0, 0.2 and 0.1.
    addFrames({300, 0, 200, 100});
    editor.select(1);
    // The last pose set by addFrames is still in the debounce. Were the count taken before it
    // arrived, it would be taken for a played frame.
    ASSERT_TRUE(poseSent(103));
    const int before = int(gatewayCommands(peer).size());
    editor.toggleRun();
    EXPECT_TRUE(editor.running());
    ASSERT_TRUE(spinUntil([&] { return !editor.running(); }, 10000));
    const QList<QJsonObject> commands = gatewayCommands(peer).mid(before);
    ASSERT_EQ(commands.size(), 3) << "rows 2, 3 and 4, then the run stops";
    QList<double> durations;
    QList<int> joint1;
    for (const QJsonObject &command : commands) {
        durations << command.value("duration").toDouble();
        joint1 << command.value("arm").toObject().value("joint1").toInt();
    }
    EXPECT_EQ(durations, (QList<double>{0.0, 0.2, 0.1}));
    EXPECT_EQ(joint1, (QList<int>{101, 102, 103}));
    EXPECT_EQ(editor.selectedIndex(), 3) << "the last played row stays selected";
    EXPECT_EQ(controller->moveDuration(), std::chrono::milliseconds(100)) << "the last frame's time stays";
}

TEST_F(BrevianActionEditorPlayback, LoopsBackToTheFirstRowUntilStopped)
{
    addFrames({50, 50});
    // Starting on the second row tells the two possible wraps apart: the run must go back to index
    // 0, not to the row it started from, which gives 101, 100, 101, 100, 101.
    editor.select(1);
    editor.setLoop(true);
    ASSERT_TRUE(poseSent(101));
    const int before = int(gatewayCommands(peer).size());
    editor.toggleRun();
    // Five commands from the second of two rows pass the end of the list twice, so the loop is
    // seen to repeat and not just to wrap once.
    ASSERT_TRUE(spinUntil([&] { return gatewayCommands(peer).size() >= before + 5; }, 10000));
    editor.toggleRun();
    EXPECT_FALSE(editor.running());
    QList<int> joint1;
    // More than five commands may have arrived before the stop, so the comparison takes only the
    // first five.
    for (const QJsonObject &command : gatewayCommands(peer).mid(before, 5))
        joint1 << command.value("arm").toObject().value("joint1").toInt();
    EXPECT_EQ(joint1, (QList<int>{101, 100, 101, 100, 101}));
    const qsizetype stoppedAt = gatewayCommands(peer).size();
    // A run that went on would play about six more frames of 50 ms in this time, well above the
    // single command allowed.
    QTest::qWait(300);
    EXPECT_LE(gatewayCommands(peer).size(), stoppedAt + 1) << "at most a command already under way follows a stop";
}

// Groups on a private sshd, arm commands to the scripted gateway.
class BrevianActionEditorGroups : public BrevianActionEditorFrames {
protected:
    // One server is started for the whole suite and shared by its cases; what must be fresh for
    // each case is renewed in SetUp.
    static void SetUpTestSuite()
    {
        sshd_ = new SshdFixture();
        ASSERT_TRUE(sshd_->start()) << sshd_->error().toStdString();
    }
    static void TearDownTestSuite()
    {
        delete sshd_;
        sshd_ = nullptr;
    }
    void SetUp() override
    {
        // A port of 0 counts as a server that did not come up, so the case ends here and not at
        // its first login.
        ASSERT_TRUE(sshd_ && sshd_->port() != 0);
        BrevianActionEditorFrames::SetUp();
        // The home outlives a case, so it is reset before the folder is planted; groups left by
        // one case would otherwise appear in the listing of the next.
        brevian_home::reset(*sshd_);
        brevian_home::plantFolder(*sshd_, QStringLiteral("ActionGroups"));
        login = std::make_unique<brevian_robot::Login>(*sshd_);
        logInto(editor);
    }

    // Takes the editor as a parameter because the failure case logs in a second one and then
    // changes its port.
    void logInto(BrevianActionEditor &target)
    {
        target.setHost(sshd_->host());
        target.setUsername(sshd_->user());
        target.setPassword(sshd_->password());
        target.setPortAndConnector(sshd_->port(), login->connector);
    }

    // A group of `count` frames of 100 ms saved on the robot beforehand.
    void plantGroup(const QString &name, int count)
    {
        // Saves through a store of its own, so the editor under test learns of the group only at
        // its next refresh. Frame i holds pulse i on all five joints and 200 on the gripper, which
        // makes the order of played rows readable as 0, 1, 2.
        BrevianActionGroupStore store(login->login);
        QList<BrevianActionRow> rows;
        for (int i = 0; i < count; ++i)
            rows << BrevianActionRow{100, {i, i, i, i, i, 200}};
        awaitTask(store.save(name, rows));
    }

    inline static SshdFixture *sshd_ = nullptr;
    std::unique_ptr<brevian_robot::Login> login;
};

TEST_F(BrevianActionEditorGroups, OpensAndChainsGroupsWithTheirCounts)
{
    // Planted in the opposite order to the one expected below, so the listing has to sort the
    // names and cannot just follow their creation.
    plantGroup(QStringLiteral("twelve"), 12);
    plantGroup(QStringLiteral("five"), 5);
    QSignalSpy notices(&editor, &BrevianActionEditor::notice);
    awaitTask(editor.refreshGroupsNow(true));
    EXPECT_EQ(editor.groupNames(), (QStringList{"five", "twelve"}));
    EXPECT_EQ(editor.currentGroup(), QStringLiteral("five")) << "the first listed becomes current";

    QSignalSpy picks(&editor, &BrevianActionEditor::pickRequested);
    editor.openGroup();
    ASSERT_EQ(picks.size(), 1) << "opening always asks";
    awaitTask(editor.pickedNow(BrevianActionEditor::Open, QStringLiteral("twelve")));
    EXPECT_EQ(editor.frameCount(), 12);
    EXPECT_EQ(editor.selectedIndex(), 0);
    EXPECT_EQ(editor.currentGroup(), QStringLiteral("twelve"));

    // Index 4 is neither the first row, nor the last, nor row 12 where the chained frames begin,
    // so a selection that was reset would show. The count becomes 12 + 5 = 17.
    editor.select(4);
    awaitTask(editor.pickedNow(BrevianActionEditor::Concat, QStringLiteral("five")));
    EXPECT_EQ(editor.frameCount(), 17);
    EXPECT_EQ(editor.selectedIndex(), 4) << "chaining keeps the selection";
    EXPECT_EQ(editor.currentGroup(), QStringLiteral("five"));
    EXPECT_EQ(noticesOf(notices), (QStringList{"已载入“twelve”（12 个动作）", "已串联“five”（+5 个动作）"}));

    awaitTask(editor.pickedNow(BrevianActionEditor::Open, QString())); // cancelled
    EXPECT_EQ(editor.frameCount(), 17);
    EXPECT_EQ(notices.size(), 2);
}

TEST_F(BrevianActionEditorGroups, SavesUnderTheTrimmedNameAndDropsARefreshMeanwhile)
{
    addFrames({100, 200});
    QSignalSpy prompts(&editor, &BrevianActionEditor::saveNameRequested);
    QSignalSpy notices(&editor, &BrevianActionEditor::notice);
    editor.saveGroup();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts.first().at(0).toString(), QString()) << "no current group: an empty prefill";

    // Trimming leaves nothing of this name, and saving it anyway would produce a file called
    // ".d6a"; the next check looks for exactly that file.
    awaitTask(editor.saveAsNow(QStringLiteral("   ")));
    EXPECT_FALSE(QFile::exists(sshd_->home() + QStringLiteral("/ActionGroups/.d6a")));
    EXPECT_TRUE(notices.isEmpty()) << "a blank answer saves nothing";

    // Started without waiting, because busy() and the refresh have to be tried while the save is
    // still under way.
    auto saving = startTask(editor.saveAsNow(QStringLiteral("  pick up  ")));
    EXPECT_TRUE(editor.busy());
    editor.refreshGroups(); // dropped: a save runs
    ASSERT_TRUE(spinUntil([&] { return saving->finished; }, 30000));
    EXPECT_FALSE(saving->failed) << saving->message.toStdString();
    EXPECT_EQ(noticesOf(notices), QStringList{"已保存“pick up”"});
    // No refresh is asked for after the save, so the save itself has to bring the list and the
    // current group up to date.
    EXPECT_EQ(editor.groupNames(), QStringList{"pick up"});
    EXPECT_EQ(editor.currentGroup(), QStringLiteral("pick up"));
    // Each line reads time|Servo1: 100 ms at pulse 100 and 200 ms at pulse 101, just as addFrames
    // posed them.
    EXPECT_EQ(brevian_home::sqliteLines(sshd_->home() + QStringLiteral("/ActionGroups/pick up.d6a"),
                                        QStringLiteral("SELECT Time,Servo1 FROM ActionGroup ORDER BY [Index]")),
              (QStringList{"100|100", "200|101"}));
    editor.saveGroup();
    EXPECT_EQ(prompts.last().at(0).toString(), QStringLiteral("pick up")) << "prefilled with the current group";
}

TEST_F(BrevianActionEditorGroups, ErasesAfterConfirmationAndRefreshes)
{
    plantGroup(QStringLiteral("a"), 1);
    plantGroup(QStringLiteral("b"), 1);
    awaitTask(editor.refreshGroupsNow(true));
    QSignalSpy confirms(&editor, &BrevianActionEditor::confirmRequested);
    editor.deleteGroup();
    ASSERT_EQ(confirms.size(), 1);
    // After its first argument the signal carries what a dialog needs: the group's name, the
    // question, a warning and the button's label. The name is then handed back through
    // confirmedNow.
    EXPECT_EQ(confirms.first().at(1).toString(), QStringLiteral("a"));
    EXPECT_EQ(confirms.first().at(2).toString(), QStringLiteral("删除动作组“a”？"));
    EXPECT_EQ(confirms.first().at(3).toString(), QStringLiteral("删除后无法恢复。"));
    EXPECT_EQ(confirms.first().at(4).toString(), QStringLiteral("删除"));
    awaitTask(editor.confirmedNow(BrevianActionEditor::Delete, QStringLiteral("a")));
    EXPECT_EQ(editor.groupNames(), QStringList{"b"});
    EXPECT_EQ(editor.currentGroup(), QStringLiteral("b")) << "the erased group is no longer current";

    editor.deleteAllGroups();
    ASSERT_EQ(confirms.size(), 2);
    EXPECT_EQ(confirms.last().at(2).toString(), QStringLiteral("删除全部动作组？"));
    EXPECT_EQ(confirms.last().at(4).toString(), QStringLiteral("全部删除"));
    awaitTask(editor.confirmedNow(BrevianActionEditor::DeleteAll, QString()));
    EXPECT_EQ(editor.groupNames(), QStringList());
    EXPECT_FALSE(editor.currentGroup().has_value());
}

TEST_F(BrevianActionEditorGroups, RunsTheCurrentGroupFromItsFirstRow)
{
    plantGroup(QStringLiteral("wave"), 3);
    awaitTask(editor.refreshGroupsNow(true));
    // No pose was set in this case, so no debounced command can slip in after the count.
    const int before = int(gatewayCommands(peer).size());
    editor.runGroup();
    // The group is fetched over SSH before it plays. Without this first wait the second one would
    // be satisfied at once, before the run has begun.
    ASSERT_TRUE(spinUntil([&] { return editor.running(); }, 30000));
    ASSERT_TRUE(spinUntil([&] { return !editor.running(); }, 10000));
    QList<int> joint1;
    for (const QJsonObject &command : gatewayCommands(peer).mid(before))
        joint1 << command.value("arm").toObject().value("joint1").toInt();
    EXPECT_EQ(joint1, (QList<int>{0, 1, 2}));
}

TEST_F(BrevianActionEditorGroups, FailuresEndInTheirToastAndChangeNoFrame)
{
    addFrames({100});
    QSignalSpy notices(&editor, &BrevianActionEditor::notice);
    awaitTask(editor.pickedNow(BrevianActionEditor::Open, QStringLiteral("missing")));
    EXPECT_EQ(editor.frameCount(), 1);
    // The slash makes the name illegal; the store's own message, with the name in it, becomes the
    // notice.
    awaitTask(editor.saveAsNow(QStringLiteral("a/b")));

    BrevianActionEditor unreachable;
    unreachable.setController(controller.get());
    logInto(unreachable);
    // Replaces the port set by logInto with one nobody listens on, so just the SSH side fails
    // while the controller keeps working.
    unreachable.setPortAndConnector(SshdFixture::freeLoopbackPort(), login->connector);
    QSignalSpy unreachableNotices(&unreachable, &BrevianActionEditor::notice);
    // The argument tells whether this is the first listing: the same failure stays silent with
    // true and ends in a notice with false.
    awaitTask(unreachable.refreshGroupsNow(true));
    EXPECT_TRUE(unreachableNotices.isEmpty()) << "the first listing is silent";
    awaitTask(unreachable.refreshGroupsNow(false));
    EXPECT_EQ(noticesOf(notices), (QStringList{"读取动作组失败，请检查设备连接后重试。", "动作组名称非法：a/b"}));
    EXPECT_EQ(noticesOf(unreachableNotices), QStringList{"操作失败，请重试。"});
    EXPECT_FALSE(unreachable.busy());

    // The picker's texts: the store's own message, or the SSH failure's text form.
    SshShellLogin nowhere = login->login;
    nowhere.port = SshdFixture::freeLoopbackPort();
    BrevianActionGroupStore store(nowhere);
    // pickerFailureText takes an exception_ptr, so the failure is kept whole here, whatever its
    // type.
    std::exception_ptr sshFailure;
    try {
        awaitTask(store.list());
    } catch (...) {
        sshFailure = std::current_exception();
    }
    ASSERT_TRUE(sshFailure);
    // Only the beginning is compared, since what follows the bracket is worded by the SSH layer.
    EXPECT_TRUE(BrevianActionEditor::pickerFailureText(sshFailure)
                    .startsWith(QStringLiteral("读取动作组失败：SshConnectionException(")))
        << BrevianActionEditor::pickerFailureText(sshFailure).toStdString();
    // A store exception shows as its message alone, without the prefix that an SSH failure gets.
    EXPECT_EQ(BrevianActionEditor::pickerFailureText(
                  std::make_exception_ptr(BrevianActionGroupException(QStringLiteral("动作组名称非法：a/b")))),
              QStringLiteral("动作组名称非法：a/b"));
}

} // namespace
