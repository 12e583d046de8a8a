/*
 * Puts the settings panel's QML scene on a real controller whose RPC calls go to a scripted HTTP
 * peer, then checks what the user would see. The fixture starts the peer, loads the scene around a
 * controller it owns, and takes both down in TearDown. A test scripts the peer's answers first,
 * taps a button through the scene driver, waits until the four buttons are enabled again, and then
 * reads the grids, section titles and status line from the item tree. Requests recorded by the
 * peer show what was sent.
 */
#include "dovrel_rpc_peer.h"

#include "support/quick_scene_driver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

// The humanoid's servo settings in a window over a controller on the scripted server:
// what each button sends, the two grids and the status line, and how every failure,
// a robot that never answers included, ends.
namespace {

using dovrel_peer::controllerFor;

// One text for every kind of failure: a malformed answer, a refusal, an HTTP error, a time-out and
// a refused connection are all expected to end in it.
const QString kServoFailed = QStringLiteral("操作失败，请确认机器人已连接。");

const char *const kSettingsPanel = R"(
import QtQuick
import OrvexDeck
DovrelSettingsPanel {}
)";

class DovrelSettingsPanel : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(peer.start()); }
    // The scene holds the controller as a plain pointer, so it is unloaded before the controller
    // is disposed. The check covers a test that ended before show() made one.
    void TearDown() override
    {
        scene.unload();
        if (controller)
            controller->dispose();
    }

    bool show(std::unique_ptr<DovrelController> made)
    {
        // The fixture takes ownership before the scene loads, because the scene gets just the raw
        // pointer and the controller has to outlive it.
        controller = std::move(made);
        return scene.loadScene(kSettingsPanel, QStringLiteral("DovrelSettingsPanelScene.qml"),
                               {{QStringLiteral("controller"), QVariant::fromValue<QObject *>(controller.get())}},
                               QSize(900, 1000));
    }
    bool show() { return show(controllerFor(peer)); }

    // The four buttons, in the panel's order.
    static QStringList buttons() { return {"power-down", "read-pulses", "read-deviations", "save-deviations"}; }
    bool enabled(const QString &button) const { return scene.isEnabled(QStringLiteral("dovrel-settings-") + button); }
    bool allEnabled() const
    {
        for (const QString &button : buttons())
            if (!enabled(button))
                return false;
        return true;
    }
    bool noneEnabled() const
    {
        for (const QString &button : buttons())
            if (enabled(button))
                return false;
        return true;
    }
    // Presses a button and waits until the operation has ended.
    void run(const QString &button)
    {
        // The count is taken before the tap. The buttons are still enabled right after it, so
        // waiting for allEnabled() alone could end before the operation had begun. A new request
        // at the peer proves that it started, which also means run() suits just those tests whose
        // controller reaches the peer.
        const int before = int(peer.requests().size());
        scene.tap(QStringLiteral("dovrel-settings-") + button);
        ASSERT_TRUE(spinUntil([&] { return peer.requests().size() > before && allEnabled(); }, 20000)) << button.toStdString();
    }
    QString message() const
    {
        QQuickItem *line = scene.shown(QStringLiteral("dovrel-settings-message"));
        // A line that is not shown and a shown line with empty text both give an empty string, so
        // tests compare with QString() for "no status".
        return line ? line->property("text").toString() : QString();
    }
    // A grid's cells as "number value", or none when the grid is not shown.
    std::optional<QStringList> grid(const char *key) const
    {
        QQuickItem *box = scene.shown(QString::fromLatin1(key));
        // Returning nullopt keeps a grid that is not shown apart from one that is shown without
        // cells, which would give an empty list.
        if (!box)
            return std::nullopt;
        QStringList cells;
        for (QQuickItem *cell : itemsNamed(box, QStringLiteral("dovrel-servo-cell"))) {
            QStringList texts;
            QuickSceneDriver::collectTexts(cell, texts);
            // The texts inside one cell are joined with a space, so servo 1 at 481 becomes "1
            // 481".
            cells << texts.join(u' ');
        }
        return cells;
    }
    QStringList sectionTitles() const
    {
        QStringList titles;
        for (QQuickItem *title : itemsNamed(scene.root(), QStringLiteral("workbench-section-title")))
            if (title->isVisible() && title->parentItem()->isVisible())
                titles << title->property("text").toString();
        return titles;
    }

    FakeDovrelRpc peer;
    std::unique_ptr<DovrelController> controller;
    // Declared last, so it is destroyed first, before the controller and the peer it depends on.
    // The lambda leaves out spinUntil's second argument, the time limit.
    QuickSceneDriver scene{[](const std::function<bool()> &condition) { return spinUntil(condition); }};
};

TEST_F(DovrelSettingsPanel, ReadsBothGridsApartAndPowerDownAndSaveKeepThem)
{
    ASSERT_TRUE(show());
    EXPECT_EQ(sectionTitles(), QStringList{"舵机标定"});
    QStringList rows;
    for (QQuickItem *row : itemsNamed(scene.root(), QStringLiteral("workbench-list-row-title")))
        rows << row->property("text").toString();
    EXPECT_EQ(rows, (QStringList{"舵机掉电", "回读姿态", "读取偏差", "保存偏差"}));

    QJsonArray sixteen;
    QStringList expected;
    for (int servo = 1; servo <= 16; ++servo) {
        // Servo n gets 480 + n, from "1 481" to "16 496". With sixteen different values, a swapped
        // cell or a numbering that starts at 0 shows up in the comparison.
        sixteen << 480 + servo;
        expected << QString::number(servo) + u' ' + QString::number(480 + servo);
    }
    ASSERT_TRUE(peer.answer(QStringLiteral("GetBusServosPulse"),
                            QStringLiteral("result ") + QJsonDocument(QJsonArray{true, sixteen}).toJson(QJsonDocument::Compact)));
    run(QStringLiteral("read-pulses"));
    EXPECT_EQ(grid("dovrel-servo-pulses"), expected) << "16 cells numbered 1 to 16";
    // A grid appears with its first successful read; until then both the grid and its section
    // title are absent.
    EXPECT_FALSE(grid("dovrel-servo-deviations"));
    EXPECT_EQ(message(), QString()) << "a read sets no status text";
    EXPECT_EQ(sectionTitles(), (QStringList{"舵机标定", "舵机当前位置"}));

    // Another length is shown in full, signs as the robot gave them; the positions stay.
    ASSERT_TRUE(peer.answer(QStringLiteral("GetBusServosDeviation"), QStringLiteral("result [true, [-12, 0, 7]]")));
    run(QStringLiteral("read-deviations"));
    EXPECT_EQ(grid("dovrel-servo-deviations"), (QStringList{"1 -12", "2 0", "3 7"}));
    EXPECT_EQ(grid("dovrel-servo-pulses"), expected);
    EXPECT_EQ(sectionTitles(), (QStringList{"舵机标定", "舵机当前位置", "舵机偏差"}));

    run(QStringLiteral("power-down"));
    EXPECT_EQ(message(), QStringLiteral("已掉电，可手动摆位。"));
    EXPECT_EQ(grid("dovrel-servo-pulses"), expected) << "执行 keeps the grids";
    EXPECT_EQ(grid("dovrel-servo-deviations"), (QStringList{"1 -12", "2 0", "3 7"}));

    // A new read replaces its grid only, and clears the status line.
    ASSERT_TRUE(peer.answer(QStringLiteral("GetBusServosPulse"), QStringLiteral("result [true, [500, 501]]")));
    run(QStringLiteral("read-pulses"));
    EXPECT_EQ(grid("dovrel-servo-pulses"), (QStringList{"1 500", "2 501"}));
    EXPECT_EQ(grid("dovrel-servo-deviations"), (QStringList{"1 -12", "2 0", "3 7"}));
    EXPECT_EQ(message(), QString());

    run(QStringLiteral("save-deviations"));
    EXPECT_EQ(message(), QStringLiteral("偏差已保存到机器人。"));

    QStringList sent;
    for (const QString &body : peer.bodies()) {
        const QJsonObject request = QJsonDocument::fromJson(body.toLatin1()).object();
        // The parameters are parsed and written out again in compact form, so spacing in the
        // request body does not affect the comparison.
        sent << request.value(QStringLiteral("method")).toString() + u' '
                    + QString::fromUtf8(QJsonDocument(request.value(QStringLiteral("params")).toArray()).toJson(QJsonDocument::Compact));
    }
    // Comparing the whole list fixes the order and shows that five presses sent five requests,
    // each with one string as its parameter.
    EXPECT_EQ(sent, (QStringList{R"(GetBusServosPulse ["angularReadback"])", R"(GetBusServosDeviation ["readDeviation"])",
                                 R"(UnloadBusServo ["servoPowerDown"])", R"(GetBusServosPulse ["angularReadback"])",
                                 R"(SaveBusServosDeviation ["downloadDeviation"])"}));
}

TEST_F(DovrelSettingsPanel, EveryFailureEndsInTheOneLineAndLeavesTheGrid)
{
    ASSERT_TRUE(show());
    // A successful read comes first so that there is a grid to lose; each failing case below then
    // has to leave these two cells as they are.
    ASSERT_TRUE(peer.answer(QStringLiteral("GetBusServosPulse"), QStringLiteral("result [true, [500, 510]]")));
    run(QStringLiteral("read-pulses"));
    ASSERT_EQ(grid("dovrel-servo-pulses"), (QStringList{"1 500", "2 510"}));

    // Each row fails at another stage: the shape of the value, the type of its items, a missing
    // value, the robot's own refusal, the HTTP status, a body that is not JSON, an RPC error, and
    // a first result element that is not true.
    const struct {
        const char *method;
        const char *button;
        const char *answer;
    } cases[] = {
        {"GetBusServosPulse", "read-pulses", "result [true, \"500,510\"]"},     // not a list
        {"GetBusServosPulse", "read-pulses", "result [true, [500, \"510\"]]"},  // not whole numbers
        {"GetBusServosPulse", "read-pulses", "result [true]"},                  // no value
        {"GetBusServosPulse", "read-pulses", "result [false, \"舵机总线忙\"]"}, // the robot refuses
        {"GetBusServosPulse", "read-pulses", "status 500"},
        {"GetBusServosPulse", "read-pulses", "body - <html>"},
        {"UnloadBusServo", "power-down", "error"},
        {"SaveBusServosDeviation", "save-deviations", "result [0]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        ASSERT_TRUE(peer.once(QString::fromLatin1(c.method), QString::fromUtf8(c.answer)));
        run(QString::fromLatin1(c.button));
        EXPECT_EQ(message(), kServoFailed);
        EXPECT_EQ(grid("dovrel-servo-pulses"), (QStringList{"1 500", "2 510"})) << "a failed read keeps the grid";
        EXPECT_FALSE(grid("dovrel-servo-deviations"));
    }
    EXPECT_TRUE(controller->errorText().isEmpty()) << "the controller's error line is not this panel's";
}

TEST_F(DovrelSettingsPanel, ARobotThatNeverAnswersEndsInTheLineAfterTheTimeOut)
{
    // The plug-in's controller: the client's own 6 s limit ends the wait.
    ASSERT_TRUE(show());
    ASSERT_TRUE(peer.answer(QStringLiteral("GetBusServosDeviation"), QStringLiteral("hang")));
    scene.tap(QStringLiteral("dovrel-settings-read-deviations"));
    // The buttons are checked once the request has arrived, because right after the tap the
    // operation may not have begun. The size of exactly 1 also rules out a second request up to
    // this point.
    ASSERT_TRUE(spinUntil([&] { return peer.requests(QStringLiteral("GetBusServosDeviation")).size() == 1; }));
    EXPECT_TRUE(noneEnabled()) << "one operation at a time";
    EXPECT_EQ(message(), QString());
    ASSERT_TRUE(spinUntil([&] { return allEnabled(); }, 20000));
    EXPECT_EQ(message(), kServoFailed);
    EXPECT_FALSE(grid("dovrel-servo-deviations"));
}

TEST_F(DovrelSettingsPanel, ARobotWithNothingListeningFailsEachOperation)
{
    // A port nobody listens on: the connection is refused.
    ASSERT_TRUE(show(std::make_unique<DovrelController>(std::make_unique<DovrelRpc>(QStringLiteral("127.0.0.1"), 9))));
    for (const QString &button : buttons()) {
        SCOPED_TRACE(button.toStdString());
        scene.tap(QStringLiteral("dovrel-settings-") + button);
        // run() cannot be used here: nothing reaches the peer, so its request count would not
        // grow. The end of the operation is read from the buttons and the status line instead.
        ASSERT_TRUE(spinUntil([&] { return allEnabled() && message() == kServoFailed; }, 20000));
    }
    EXPECT_FALSE(grid("dovrel-servo-pulses"));
    EXPECT_FALSE(grid("dovrel-servo-deviations"));
}

} // namespace
