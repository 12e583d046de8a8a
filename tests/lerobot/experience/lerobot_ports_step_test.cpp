// The ports step: what it shows for each binding state, the identification of both arms
// with the runtime's port finder against boards that are unplugged, replugged under
// another name, swapped or duplicated, and the pre-flight check of the arm tasks.
#include "lerobot/experience/lerobot_ports_step_view.h"

#include "lerobot_runtime_experience_test.h"
#include "support/usb_serial_port.h"

#include <gtest/gtest.h>

namespace {

// Checks the ports step in two layers. The view tests turn a profile made by bound() and a port
// listing into the map the page shows, with nothing running. The fixture tests drive a live state
// against scripted boards: plug() sets what the listing reports and remembers it in listed_, and
// identify() takes one board out of that set and puts it back, so plug() has to come before
// identify(). Both layers judge a binding by the board's serial number as well as by its path,
// which is why most boards carry one.
LeRobotProfile bound(const QString &leader, const QString &leaderSerial, const QString &follower,
                     const QString &followerSerial)
{
    LeRobotProfileChanges changes;
    changes.leaderPort = leader;
    changes.followerPort = follower;
    // An empty serial number leaves the identity unset, so the binding rests on the path alone.
    // The path is set even when it is empty: bound(a, "LEAD0001", QString(), QString()) is a bound
    // leader beside a blank follower.
    if (!leaderSerial.isEmpty())
        changes.leaderPortIdentity = LeRobotPortIdentity{leaderSerial, 0x1a86, 0x55d3};
    if (!followerSerial.isEmpty())
        changes.followerPortIdentity = LeRobotPortIdentity{followerSerial, 0x1a86, 0x55d3};
    return LeRobotProfile().copyWith(changes);
}

// The guidance for an empty listing is fixed to the Linux text, so the result depends on the
// arguments and not on the machine running the test.
QVariantMap viewOf(const LeRobotProfile &profile, const QList<SerialPortInfo> &ports, bool busy = false)
{
    LeRobotPortsStepInputs inputs;
    inputs.profile = profile;
    inputs.ports = ports;
    inputs.noPortsGuidance = serialDiscoveryGuidance(LeRobotHostPlatform::linux);
    inputs.busy = busy;
    return leRobotPortsStepView(inputs);
}

// Flattens the guided steps to their state numbers, so that a table row can compare the whole
// sequence as one string such as "2 1 0".
QStringList sequenceStates(const QVariantMap &view)
{
    QStringList states;
    for (const QVariant &step : view["sequence"].toList())
        states.append(QString::number(step.toMap()["state"].toInt()));
    return states;
}

} // namespace

// A row gives the saved binding and the boards present, then what the status block, the three
// steps and the two identify buttons must say about them together.
TEST(LeRobotPortsStepView, OneStatusBlockTheGuidedStepsAndTheIdentifyButtonsForEachBindingState)
{
    const QString a = QStringLiteral("/dev/ttyACM0");
    const QString b = QStringLiteral("/dev/ttyACM1");
    const QList<SerialPortInfo> both{usbArmBoardPort(a, "LEAD0001"), usbArmBoardPort(b, "FOLL0002")};
    struct Case {
        const char *name;
        LeRobotProfile profile;
        QList<SerialPortInfo> ports;
        const char *statusKey;
        const char *statusTitle;
        const char *tone;
        const char *states; // pending 0, active 1, complete 2
        bool leaderEnabled;
        bool followerEnabled;
    };
    // Rows are told apart by which problem wins. With both arms saved on b and only a plugged in,
    // the duplicate is reported and not the missing device. After swapped cables both serial
    // numbers are still found, so the steps stay "2 2 2". A missing or foreign leader board sends
    // the sequence back to "1 0 0" and locks the follower button, which makes the user identify
    // the leader first again.
    const Case cases[] = {
        {"nothing plugged", LeRobotProfile(), {}, "lerobot-no-ports", "尚未发现机械臂控制板", "neutral", "1 0 0",
         false, false},
        {"ports, no binding", LeRobotProfile(), both, "lerobot-ports-selected", "请选择两个串口", "neutral", "1 0 0",
         true, false},
        {"leader bound", bound(a, "LEAD0001", QString(), QString()), both, "lerobot-ports-selected", "请选择两个串口",
         "neutral", "2 1 0", true, true},
        {"both bound", bound(a, "LEAD0001", b, "FOLL0002"), both, "lerobot-ports-selected", "端口已选择", "success",
         "2 2 2", true, true},
        {"the same port twice, also offline", bound(b, QString(), b, QString()), {usbArmBoardPort(a, "X")},
         "lerobot-port-duplicate", "端口重复", "error", "1 0 0", true, false},
        {"another board where the leader was", bound(a, "LEAD0001", b, "FOLL0002"),
         {usbArmBoardPort(a, "NEW00003"), usbArmBoardPort(b, "FOLL0002")}, "lerobot-port-identity-mismatch", "设备身份需要重新确认",
         "error", "1 0 0", true, false},
        {"cables swapped: both boards followed", bound(a, "LEAD0001", b, "FOLL0002"),
         {usbArmBoardPort(a, "FOLL0002"), usbArmBoardPort(b, "LEAD0001")}, "lerobot-ports-selected", "端口已选择", "success", "2 2 2",
         true, true},
        {"leader offline", bound(a, "LEAD0001", b, "FOLL0002"), {usbArmBoardPort(b, "FOLL0002")}, "lerobot-saved-port-offline",
         "主臂设备未连接", "warning", "1 0 0", true, false},
        {"both offline", bound(a, "LEAD0001", b, "FOLL0002"), {}, "lerobot-saved-port-offline", "主臂和从臂设备未连接",
         "warning", "1 0 0", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QVariantMap view = viewOf(c.profile, c.ports);
        const QVariantMap status = view["status"].toMap();
        EXPECT_EQ(status["key"], c.statusKey);
        EXPECT_EQ(status["title"], QString::fromUtf8(c.statusTitle));
        EXPECT_EQ(status["tone"], c.tone);
        EXPECT_EQ(sequenceStates(view).join(' '), c.states);
        EXPECT_EQ(view["identify"].toMap()["leaderEnabled"].toBool(), c.leaderEnabled);
        EXPECT_EQ(view["identify"].toMap()["followerEnabled"].toBool(), c.followerEnabled);
    }

    // The identity block and the offline block name the arms in the order leader, follower.
    EXPECT_EQ(viewOf(bound(a, "LEAD0001", b, "FOLL0002"), {usbArmBoardPort(a, "NEW00003"), usbArmBoardPort(b, "NEW00004")})["status"]
                  .toMap()["text"],
              "当前端口上的 USB 设备与已保存的主臂和从臂绑定不一致。为避免主臂和从臂认反，请按下方顺序重新识别。");
    // With both boards gone the text must promise that the saved ports are kept, because an empty
    // listing does not clear a binding.
    EXPECT_EQ(viewOf(bound(a, "LEAD0001", b, "FOLL0002"), {})["status"].toMap()["text"],
              "已保存的端口配置仍然保留。请重新连接 主臂和从臂 USB 线，然后刷新端口。");
    // The same profile and ports enable the leader button in the table above, so here the busy
    // flag alone turns it off.
    const QVariantMap busy = viewOf(LeRobotProfile(), both, true);
    EXPECT_FALSE(busy["identify"].toMap()["leaderEnabled"].toBool());
    EXPECT_EQ(busy["identify"].toMap()["tone"], "neutral");
}

TEST(LeRobotPortsStepView, ASavedPortThatIsNotPresentIsOfferedAsNotConnected)
{
    // Two entries share /dev/ttyACM0, and the choices list a path once: three listed ports give
    // two choices, and the saved but absent /dev/ttyACM3 is added at the end as the third, already
    // selected.
    const QList<SerialPortInfo> ports{usbArmBoardPort("/dev/ttyACM0", "A"), usbArmBoardPort("/dev/ttyACM0", "B"),
                                      usbArmBoardPort("/dev/ttyUSB0", "C")};
    EXPECT_EQ(leRobotPortChoices(ports, "/dev/ttyACM3"),
              (QList<LeRobotPortChoice>{{"/dev/ttyACM0", "/dev/ttyACM0 · USB Single Serial", false},
                                        {"/dev/ttyUSB0", "/dev/ttyUSB0 · USB Single Serial", false},
                                        {"/dev/ttyACM3", "/dev/ttyACM3（未连接）", true}}));
    EXPECT_EQ(leRobotPortChoices(ports, "/dev/ttyUSB0").value(1).selected, true);
    // A saved port made of spaces counts as no port, so no "not connected" entry is added and the
    // two real choices remain.
    EXPECT_EQ(leRobotPortChoices(ports, "  ").size(), 2);
    const QVariantMap view = viewOf(bound("/dev/ttyACM3", QString(), QString(), QString()), ports);
    // The absent port stays the value of the leader's field, so opening the page does not silently
    // drop the saved choice.
    EXPECT_EQ(view["leader"].toMap()["value"], "/dev/ttyACM3");
    EXPECT_FALSE(view["follower"].toMap()["value"].isValid()) << "a blank port shows the placeholder";
}

// The identification and the pre-flight check against boards on pseudo-terminals.
class LeRobotPortsStepTest : public LeRobotRuntimeExperienceTest {
protected:
    // Identifies one arm: the finder asks to unplug it, the board leaves the listing, the
    // finder names the port that went, and the board is plugged back in.
    void identify(LeRobotExperienceState &state, bool leader, const QString &port, const QString &serial)
    {
        // Starting the finder gives back nothing to wait for here, so progress is read from the
        // task: the prompt can be answered once the finder has asked for the unplugging.
        state.identifyPort(leader);
        ASSERT_TRUE(spinUntil([&] { return state.task()->canAnswerPrompt(); }, 30000))
            << state.logLines().join('\n').toStdString();
        // A copy of the full set is kept for the moment the arm is plugged back in, while the
        // reduced set goes to the listing.
        const QList<ScriptedUsbSerialPort> plugged = listed_;
        QList<ScriptedUsbSerialPort> without;
        for (const ScriptedUsbSerialPort &board : plugged) {
            if (board.path != port.toLocal8Bit())
                without.append(board);
        }
        // The board is taken away and the finder's answer is scripted before the prompt is
        // answered. The other way round the finder could go on while the arm was still listed and
        // with no port to name.
        boards_.set(without);
        runtime_->setScenario({{"foundPort", port.toStdString()}});
        state.task()->answerPrompt();
        ASSERT_TRUE(spinUntil([&] { return !state.taskActive(); }, 30000));
        // The step's own listing after the finder (the arm still unplugged) ends first: the
        // serial service hands a listing in flight to every caller.
        awaitTask(state.loadPorts());
        boards_.set(plugged);
        awaitTask(state.loadPorts()); // the arm is plugged back in
        // The message is checked after both listings, so it also shows that reloading the ports
        // does not overwrite the result of the identification.
        ASSERT_EQ(state.statusMessage(),
                  (leader ? QStringLiteral("已写入主臂串口：%1。") : QStringLiteral("已写入从臂串口：%1。")).arg(port));
        EXPECT_FALSE(state.statusIsError());
        // The serial number is compared too, since a binding with the right path but no identity
        // could not follow the board to another name later.
        const LeRobotPortIdentity identity{serial, 0x1a86, 0x55d3};
        EXPECT_EQ(leader ? state.profile().leaderPort() : state.profile().followerPort(), port);
        EXPECT_EQ(leader ? state.profile().leaderPortIdentity() : state.profile().followerPortIdentity(), identity);
    }
    // Use this for a lasting change of the boards. identify() calls boards_.set() directly for its
    // short unplugging, so that listed_ still holds the full set to restore. The copy into listed_
    // comes first because the argument is moved from afterwards.
    void plug(QList<ScriptedUsbSerialPort> boards)
    {
        listed_ = boards;
        boards_.set(std::move(boards));
    }

    // The boards a test regards as plugged in, which differs from the listing while identify() has
    // one arm out.
    QList<ScriptedUsbSerialPort> listed_;
};

TEST_F(LeRobotPortsStepTest, BothArmsAreIdentifiedInTurnAndFollowedWhenReplugged)
{
    plug({ScriptedUsbBoards::board(leader(), "LEAD0001"), ScriptedUsbBoards::board(follower(), "FOLL0002")});
    // The confirmed pairing and the saved step id make the state open on the ports step with
    // neither arm bound, which the next two checks rely on.
    auto state = start(LeRobotProfile().copyWith({.devicePairingConfirmed = true, .lastStepId = QStringLiteral("ports")}));
    ASSERT_EQ(state->activeStepId(), "ports");
    EXPECT_EQ(state->portsStep()["identify"].toMap()["followerEnabled"], false);

    identify(*state, true, leader(), "LEAD0001");
    // The follower's button opens once the leader is bound, and the leader's own button then
    // offers a repeat instead of a first identification.
    ASSERT_TRUE(spinUntil([&] { return state->portsStep()["identify"].toMap()["followerEnabled"].toBool(); }));
    EXPECT_EQ(state->portsStep()["identify"].toMap()["leaderLabel"], "重新识别主臂串口");
    identify(*state, false, follower(), "FOLL0002");
    ASSERT_TRUE(spinUntil([&] { return state->selectedPortsAvailable(); }));
    EXPECT_EQ(state->portsStep()["status"].toMap()["title"], "端口已选择");
    EXPECT_EQ(state->continueLabel(), "下一步：绑定摄像机");
    EXPECT_TRUE(state->logLines().contains(QStringLiteral("已写入从臂串口：%1。").arg(follower())));
    // The saved profile is polled, because it may be written later than the profile in memory
    // changes.
    ASSERT_TRUE(spinUntil([&] { return stored().followerPort() == follower(); }));

    // The follower's board comes back on another terminal: the binding follows it.
    ServoBusSimulator moved;
    // Ends a listing that may still be running before the boards move. Otherwise the check below
    // could be handed the old listing, with the follower on its former terminal.
    awaitTask(state->loadPorts());
    plug({ScriptedUsbBoards::board(leader(), "LEAD0001"), ScriptedUsbBoards::board(moved.port(), "FOLL0002")});
    // The arguments are follower first, then leader. The check itself moves the binding to the new
    // terminal by the serial number, so no new identification is needed.
    EXPECT_TRUE(awaitTask(state->ensurePortsConnected(true, true)));
    EXPECT_EQ(state->profile().followerPort(), moved.port());
    ASSERT_TRUE(spinUntil([&] { return stored().followerPort() == moved.port(); }));
}

TEST_F(LeRobotPortsStepTest, AFinderThatNamesNoPortIsAnErrorAndChangesNoBinding)
{
    plug({ScriptedUsbBoards::board(leader(), "LEAD0001")});
    auto state = start(LeRobotProfile().copyWith({.devicePairingConfirmed = true, .lastStepId = QStringLiteral("ports")}));
    struct Case {
        const char *name;
        nlohmann::ordered_json scenario;
        const char *status;
        bool logged; // the task's own end is not logged again
    };
    // In the first row the process succeeds but names no port, so the step reports that itself and
    // logs it. In the second the empty scenario makes the finder fail, and the status is the
    // task's own.
    const Case cases[] = {
        {"exits 0 without the port line", {{"portLineMissing", true}},
         "未能从官方串口识别输出中读取端口，请查看详细信息后重试。", true},
        {"finds no difference and exits 1", nlohmann::ordered_json::object(), "识别主臂串口 未完成，请查看详细信息。",
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        runtime_->setScenario(c.scenario);
        state->identifyPort(true);
        ASSERT_TRUE(spinUntil([&] { return state->task()->canAnswerPrompt(); }, 30000));
        state->task()->answerPrompt();
        // Both conditions are awaited together, since the end of the task and the final status
        // need not come in the same moment. The two rows expect different texts, so the first
        // row's status cannot end the second row's wait.
        ASSERT_TRUE(spinUntil([&] { return !state->taskActive() && state->statusMessage() == c.status; }, 30000))
            << state->statusMessage().toStdString();
        EXPECT_TRUE(state->statusIsError());
        EXPECT_EQ(state->logLines().contains(QString::fromUtf8(c.status)), c.logged);
        EXPECT_TRUE(state->profile().leaderPort().isEmpty());
    }
}

TEST_F(LeRobotPortsStepTest, ThePreflightCheckNamesTheArmsItMissesOrDoubtsInItsOwnOrder)
{
    plug({ScriptedUsbBoards::board(leader(), "LEAD0001"), ScriptedUsbBoards::board(follower(), "FOLL0002")});
    auto state = start(boundProfile(leader(), follower()));
    // With both boards in place the check passes, so the refusals below come from the boards of
    // their row.
    EXPECT_TRUE(awaitTask(state->ensurePortsConnected(true, true)));

    struct Case {
        const char *name;
        QList<ScriptedUsbSerialPort> boards;
        bool failing;
        bool follower;
        bool leader;
        bool ready;
        const char *status; // empty: no status
        bool logged;
    };
    // Two more terminals for boards that turn up elsewhere. They stay alive through the loop
    // because the rows hold their paths.
    ServoBusSimulator third;
    ServoBusSimulator fourth;
    // An arm that was not asked for does not matter: with the leader gone, a check for the
    // follower alone is ready and silent. A serial number found on two boards cannot say which is
    // the follower, so it counts as a doubtful identity and not as a missing port, and neither
    // board is followed. Where both arms are named the follower comes first, unlike in the view's
    // texts.
    const Case cases[] = {
        {"the leader missing, only the follower asked", {ScriptedUsbBoards::board(follower(), "FOLL0002")}, false,
         true, false, true, "", false},
        {"the leader missing", {ScriptedUsbBoards::board(follower(), "FOLL0002")}, false, true, true, false,
         "未检测到主臂串口。请重新连接 USB 线并刷新端口后再试。", true},
        {"both missing", {}, false, true, true, false, "未检测到从臂和主臂串口。请重新连接 USB 线并刷新端口后再试。", true},
        {"other boards where both arms were",
         {ScriptedUsbBoards::board(leader(), "NEW00003"), ScriptedUsbBoards::board(follower(), "NEW00004")}, false,
         true, true, false,
         "检测到从臂和主臂的 USB 身份与已保存绑定不一致。为避免主从臂认反，请返回“绑定串口”并重新识别。", true},
        {"two boards with the follower's serial number elsewhere",
         {ScriptedUsbBoards::board(leader(), "LEAD0001"), ScriptedUsbBoards::board(third.port(), "FOLL0002"),
          ScriptedUsbBoards::board(fourth.port(), "FOLL0002")},
         false, true, false, false,
         "检测到从臂的 USB 身份与已保存绑定不一致。为避免主从臂认反，请返回“绑定串口”并重新识别。", true},
        {"the listing fails", {}, true, true, true, false, "无法读取串口列表。请检查系统权限后刷新端口。", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Puts back the binding and clears the status, so a row cannot pass on what the row before
        // it left behind.
        state->saveProfile(boundProfile(leader(), follower()));
        state->task()->clearFeedback();
        plug(c.boards);
        boards_.setServiceFailing(c.failing);
        EXPECT_EQ(awaitTask(state->ensurePortsConnected(c.follower, c.leader)), c.ready);
        EXPECT_EQ(state->statusMessage(), QString::fromUtf8(c.status));
        EXPECT_EQ(state->statusIsError(), !c.ready);
        // The status must match a whole log line. For the ready row the text is empty, so this
        // says that no blank line was logged.
        EXPECT_EQ(state->logLines().contains(QString::fromUtf8(c.status)), c.logged);
        EXPECT_EQ(state->profile().leaderPort(), leader()) << "an offline or doubtful binding is kept";
        // Lets the listing work again before the next row or the check after the loop.
        boards_.setServiceFailing(false);
    }
    EXPECT_EQ(state->selectedPortsUnavailableMessage(),
              "已保存的主臂或从臂串口当前未连接。请重新连接 USB 线并刷新端口。");
}
