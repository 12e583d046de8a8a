// The phone's sheets, alerts and prompts in a real window: the native shell's answers
// played by a scripted peer on "orvexdeck/native_shell" (what is used, what falls back to
// the in-app view), the in-app views tapped and typed like a person would, the calling
// view going away, and the modal sheet's drag, outside tap and height cap.
#include "host_channels/method_channel.h"
#include "mobile/dialogs/mobile_dialogs.h"
#include "mobile/dialogs/mobile_native_dialogs.h"
#include "mobile/native_shell/mobile_native_shell.h"
#include "ui/modal/orvex_modal_host.h"

#include "support/coro_test_support.h"
#include "support/quick_scene_driver.h"
#include "support/scripted_native_shell_peer.h"

#include <QQmlComponent>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

// Named, so that the suite's fixture (MobileDialogs) leaves the views' singleton of that
// name reachable as ::MobileDialogs.
namespace mobile_dialogs_test {

// The root's properties hand the C++ side what it needs: the overlay for the modal host, the
// calling item, and two sheet contents. "tall" at 2000 exceeds the 844 high window and so runs
// into the height cap, while "brief" at 180 fits easily.
const char *const kDialogScene = R"(
import QtQuick
import OrvexDeck
Item {
    property Item overlay: layer
    property Item caller: caller
    property Component tall: Component { Item { objectName: "tall-content"; implicitHeight: 2000 } }
    property Component brief: Component { Item { objectName: "brief-content"; implicitHeight: 180 } }
    Rectangle {
        id: screens
        anchors.fill: parent
        color: "#dfe3ea"
        Item { id: caller; objectName: "caller"; width: 40; height: 40 }
    }
    Item { id: layer; anchors.fill: parent; z: 10 }
}
)";

// The flag is separate from the value because a cancelled dialog gives an invalid QVariant, which
// looks just like a value that has not arrived.
template <typename T>
struct Pending {
    bool done = false;
    T value{};
};

// Both parameters are held in the coroutine's frame, so an answer that comes after a test has
// returned early still writes to a living object. The value is set before the flag, so whoever
// sees done can read it.
template <typename T>
QCoro::Task<> settle(QCoro::Task<T> task, std::shared_ptr<Pending<T>> pending)
{
    pending->value = co_await std::move(task);
    pending->done = true;
}

// The task returned by settle() is dropped on purpose. A QCoro coroutine starts at once and runs
// on without its task object, and the shared Pending is the way to its result.
template <typename T>
std::shared_ptr<Pending<T>> start(QCoro::Task<T> task)
{
    auto pending = std::make_shared<Pending<T>>();
    settle(std::move(task), pending);
    return pending;
}

// The two values differ in type, a text at index 0 and a number at index 1, so a test can tell
// from the result which action was chosen. The last field is the name by which the in-app button
// is tapped.
QList<MobileSheetAction> robotActions()
{
    return {MobileSheetAction{QStringLiteral("重启"), QStringLiteral("restart"), false, true, QStringLiteral("restart-key")},
            MobileSheetAction{QStringLiteral("删除"), 42, true, false, QStringLiteral("delete-key")}};
}

// The modal host and the native shell are singletons, so what one test sets on them would reach
// the next. SetUp() fills them and TearDown() empties them while the scene and the channel
// registries they point to still exist.
class MobileDialogs : public ::testing::Test {
protected:
    QuickSceneDriver scene{[](const std::function<bool()> &met) { return spinUntil(met, 8000); }};
    using Answer = ScriptedNativeShellPeer::Answer;
    std::unique_ptr<ScriptedNativeShellPeer> shell;
    // The host side without a handler on the channel.
    MethodChannelRegistry bareHost;

    void SetUp() override
    {
        // The window's 390 by 844 is the base for the fixed numbers further down: x = 195 is the
        // middle, and the height limits are shares of 844.
        ASSERT_TRUE(scene.loadScene(kDialogScene, QStringLiteral("DialogScene.qml"), {}, QSize(390, 844)));
        OrvexModalHost::instance()->setOverlay(scene.root()->property("overlay").value<QQuickItem *>());
        OrvexModalHost::instance()->setBackdrop(scene.root());
        // The native path is on by default. Tests of the in-app views either switch it off or let
        // the peer give an answer that cannot be used.
        MobileNativeShell::instance()->setActive(true);
    }
    void TearDown() override
    {
        // Each route plays its exit before the next one is on top.
        spinUntil([] {
            // The condition acts as well as tests: each time it is polled it closes whichever
            // route is on top, until a whole stack of sheets is gone.
            if (OrvexModalRoute *route = OrvexModalHost::instance()->topRoute())
                route->close();
            return OrvexModalHost::instance()->count() == 0;
        });
        // The host lets go of the scene's items after the last route has left and before the
        // fixture's members are destroyed.
        OrvexModalHost::instance()->setOverlay(nullptr);
        OrvexModalHost::instance()->setBackdrop(nullptr);
        MobileNativeShell::setChannels(nullptr);
        MobileNativeShell::instance()->setActive(false);
    }

    // A native side that answers the three dialog methods with `answer`, or none at all.
    void useShell(std::optional<Answer> answer)
    {
        shell = std::make_unique<ScriptedNativeShellPeer>();
        for (const char *method : {"showActionSheet", "showAlert", "showTextPrompt"})
            if (answer)
                shell->answer(QString::fromLatin1(method), *answer);
        MobileNativeShell::setChannels(answer ? &shell->registry : &bareHost);
    }
    // The index has to be in range, so the tests assert the number of calls before they read the
    // arguments.
    QVariantMap sentArguments(int call) const { return shell->calls.at(call).arguments.toMap(); }

    QQuickItem *caller() const { return scene.root()->property("caller").value<QQuickItem *>(); }

    // content is the name of a property on the scene's root, "tall" or "brief", and not the
    // objectName that the tests wait for afterwards.
    OrvexModalRoute *openSheet(const char *content, bool chooser, bool isIOS = false)
    {
        auto *component = scene.root()->property(content).value<QQmlComponent *>();
        return ::MobileDialogs::instance()->showModalSheet(
            caller(), component, {{QStringLiteral("chooser"), chooser}, {QStringLiteral("isIOS"), isIOS}});
    }
    QQuickItem *panel() const { return scene.shown(QStringLiteral("mobile-modal-sheet-panel")); }

    void drag(int fromY, int toY)
    {
        const int x = 195;
        QTest::mousePress(&scene.window(), Qt::LeftButton, {}, QPoint(x, fromY));
        for (int step = 1; step <= 10; ++step) {
            QTest::qWait(30);
            // Multiplying before dividing keeps the integer steps even: from 200 to 220 the
            // pointer goes 202, 204 and so on to 220. With step / 10 first it would stay at the
            // start until the last move.
            QTest::mouseMove(&scene.window(), QPoint(x, fromY + (toY - fromY) * step / 10));
        }
        QTest::qWait(120); // a slow drag: no flick
        QTest::mouseRelease(&scene.window(), Qt::LeftButton, {}, QPoint(x, toY));
    }
};

TEST_F(MobileDialogs, ANativeSheetAnswerIsUsedOnlyWhenItIsAnIndexIntoTheActions)
{
    struct Case {
        const char *name;
        std::optional<Answer> answer;
        bool inApp;
        // Read for native answers alone. In the in-app cases the test taps the second action and
        // expects 42.
        QVariant chosen;
    };
    // With two actions the valid indexes are 0 and 1, so 2 is the first one outside. The text "1"
    // and true could both be converted to the number 1, yet neither is taken as an index. Null is
    // a proper answer meaning cancelled and does not open the in-app sheet.
    const std::vector<Case> cases = {
        {"index 1", Answer::with(1), false, 42},
        {"index 0 as a 64-bit integer", Answer::with(qlonglong(0)), false, QStringLiteral("restart")},
        {"null: cancelled", Answer::with(QVariant()), false, QVariant()},
        {"index outside the list", Answer::with(2), true, QVariant()},
        {"negative index", Answer::with(-1), true, QVariant()},
        {"an index as text", Answer::with(QStringLiteral("1")), true, QVariant()},
        {"a boolean", Answer::with(true), true, QVariant()},
        {"an error", Answer::error(), true, QVariant()},
        {"not implemented", Answer::notImplemented(), true, QVariant()},
        {"no handler", std::nullopt, true, QVariant()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        useShell(c.answer);
        auto sheet = start(showMobileActionSheet(caller(), QStringLiteral("机器人"), robotActions(), QStringLiteral("选择操作")));
        if (c.inApp) {
            ASSERT_TRUE(scene.waitShown(QStringLiteral("mobile-action-sheet")));
            // An unusable native answer must not end the call. It stays open until the person
            // chooses in the in-app sheet.
            EXPECT_FALSE(sheet->done);
            scene.tap(QStringLiteral("delete-key"));
            ASSERT_TRUE(spinUntil([&] { return sheet->done; }));
            EXPECT_EQ(sheet->value, QVariant(42));
        } else {
            ASSERT_TRUE(spinUntil([&] { return sheet->done; }));
            EXPECT_EQ(sheet->value, c.chosen);
            // No route is open, so the in-app sheet was not shown on top of the native answer.
            EXPECT_EQ(OrvexModalHost::instance()->count(), 0);
        }
        // The next case looks for the same object names, so the previous sheet has to be gone
        // before it begins.
        ASSERT_TRUE(spinUntil([] { return OrvexModalHost::instance()->count() == 0; }));
    }

    // What the shell is asked: the texts, "取消" and the actions' flags.
    useShell(Answer::with(QVariant()));
    auto untitled = start(showMobileActionSheet(caller(), QStringLiteral("机器人"), robotActions()));
    ASSERT_TRUE(spinUntil([&] { return untitled->done; }));
    ASSERT_EQ(shell->calls.size(), 1);
    EXPECT_EQ(shell->calls[0].method, QStringLiteral("showActionSheet"));
    const QVariantMap sent = sentArguments(0);
    EXPECT_EQ(sent.value(QStringLiteral("title")), QStringLiteral("机器人"));
    EXPECT_TRUE(sent.value(QStringLiteral("message")).isNull());
    EXPECT_EQ(sent.value(QStringLiteral("cancelLabel")), QStringLiteral("取消"));
    const QVariantList actions = sent.value(QStringLiteral("actions")).toList();
    ASSERT_EQ(actions.size(), 2);
    // Comparing the whole map also shows that nothing else is sent: an action's value and key stay
    // on this side, and the index is what links the answer back to them.
    EXPECT_EQ(actions[0].toMap(), (QVariantMap{{QStringLiteral("label"), QStringLiteral("重启")},
                                              {QStringLiteral("destructive"), false},
                                              {QStringLiteral("isDefault"), true}}));
    EXPECT_EQ(actions[1].toMap().value(QStringLiteral("destructive")), true);
}

TEST_F(MobileDialogs, WithoutTheNativeShellNothingIsAskedAndTheInAppSheetCancels)
{
    // The peer would answer with index 0 if it were asked, so an empty call list together with an
    // open in-app sheet shows that the inactive shell was passed over.
    useShell(Answer::with(0));
    MobileNativeShell::instance()->setActive(false);
    auto sheet = start(showMobileActionSheet(caller(), QStringLiteral("机器人"), robotActions()));
    ASSERT_TRUE(scene.waitShown(QStringLiteral("mobile-action-sheet")));
    EXPECT_TRUE(shell->calls.isEmpty());
    scene.tap(QStringLiteral("mobile-action-sheet-cancel"));
    ASSERT_TRUE(spinUntil([&] { return sheet->done; }));
    EXPECT_FALSE(sheet->value.isValid());

    // A tap outside the sheet is a cancel too.
    auto again = start(showMobileActionSheet(caller(), QStringLiteral("机器人"), robotActions()));
    ASSERT_TRUE(scene.waitShown(QStringLiteral("mobile-action-sheet")));
    scene.settle(300);
    // A point near the top of the 844 high window, well above a sheet that sits at the bottom.
    QTest::mouseClick(&scene.window(), Qt::LeftButton, {}, QPoint(195, 120));
    ASSERT_TRUE(spinUntil([&] { return again->done; }));
    EXPECT_FALSE(again->value.isValid());
    EXPECT_TRUE(shell->calls.isEmpty());
}

TEST_F(MobileDialogs, AlertsAskWithTheCallersCancelLabelAndWithoutActionsShowOnlyIt)
{
    useShell(Answer::with(0));
    auto native = start(showMobileAlert(caller(), QStringLiteral("断开连接"), QStringLiteral("确定断开吗？"),
                                        QStringLiteral("再想想"), robotActions()));
    ASSERT_TRUE(spinUntil([&] { return native->done; }));
    EXPECT_EQ(native->value, QStringLiteral("restart"));
    ASSERT_EQ(shell->calls.size(), 1);
    EXPECT_EQ(shell->calls[0].method, QStringLiteral("showAlert"));
    EXPECT_EQ(sentArguments(0).value(QStringLiteral("cancelLabel")), QStringLiteral("再想想"));
    EXPECT_EQ(sentArguments(0).value(QStringLiteral("message")), QStringLiteral("确定断开吗？"));

    // From here on the alerts are shown in the app, while the peer keeps its one recorded call.
    MobileNativeShell::instance()->setActive(false);
    auto bare = start(showMobileAlert(caller(), QStringLiteral("提示"), QStringLiteral("没有可做的操作"),
                                      QStringLiteral("好"), {}));
    ASSERT_TRUE(scene.waitShown(QStringLiteral("mobile-alert")));
    QStringList buttons;
    for (QQuickItem *item : itemsNamed(scene.window().contentItem(), QStringLiteral("mobile-alert-cancel")))
        buttons.append(item->property("semanticLabel").toString());
    // Every item with the cancel button's name was collected, so this equality checks both the
    // caller's label and that the button exists once.
    EXPECT_EQ(buttons, QStringList{QStringLiteral("好")});
    const QStringList texts = scene.texts(QStringLiteral("mobile-alert"));
    EXPECT_TRUE(texts.contains(QStringLiteral("没有可做的操作")));
    EXPECT_FALSE(texts.contains(QStringLiteral("重启")));
    scene.tap(QStringLiteral("mobile-alert-cancel"));
    ASSERT_TRUE(spinUntil([&] { return bare->done; }));
    EXPECT_FALSE(bare->value.isValid());

    auto chosen = start(showMobileAlert(caller(), QStringLiteral("删除"), QStringLiteral("删除后无法恢复。"),
                                        QStringLiteral("取消"), robotActions()));
    scene.tap(QStringLiteral("delete-key"));
    ASSERT_TRUE(spinUntil([&] { return chosen->done; }));
    EXPECT_EQ(chosen->value, QVariant(42));
}

TEST_F(MobileDialogs, NativePromptAnswersAreReturnedAsTheyAre)
{
    struct Case {
        const char *name;
        Answer answer;
        // No value means cancelled, and an empty text is a confirmed answer. A caller that treated
        // the two alike would take a cancel for a cleared name.
        std::optional<QString> text;
    };
    const std::vector<Case> cases = {
        {"cancelled", Answer::with(QVariant()), std::nullopt},
        {"empty", Answer::with(QString()), QString()},
        {"spaces kept", Answer::with(QStringLiteral("  ada  ")), QStringLiteral("  ada  ")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        useShell(c.answer);
        MobileTextPromptOptions options;
        options.initialText = QStringLiteral("ada");
        options.obscureText = true;
        auto prompt = start(showMobileTextPrompt(caller(), QStringLiteral("修改用户名"), QStringLiteral("用户名"),
                                                 QStringLiteral("保存"), options));
        ASSERT_TRUE(spinUntil([&] { return prompt->done; }));
        // Neither the surrounding spaces nor the empty text is altered: "  ada  " comes back with
        // both pairs of spaces.
        EXPECT_EQ(prompt->value, c.text);
        EXPECT_EQ(OrvexModalHost::instance()->count(), 0);
        ASSERT_EQ(shell->calls.size(), 1);
        const QVariantMap sent = sentArguments(0);
        EXPECT_EQ(shell->calls[0].method, QStringLiteral("showTextPrompt"));
        EXPECT_TRUE(sent.value(QStringLiteral("message")).isNull());
        EXPECT_EQ(sent.value(QStringLiteral("initialText")), QStringLiteral("ada"));
        EXPECT_EQ(sent.value(QStringLiteral("obscureText")), true);
        EXPECT_EQ(sent.value(QStringLiteral("confirmLabel")), QStringLiteral("保存"));
        // The caller passed no cancel label for the prompt, so this is the default one.
        EXPECT_EQ(sent.value(QStringLiteral("cancelLabel")), QStringLiteral("取消"));
    }
}

TEST_F(MobileDialogs, TheInAppPromptGivesTheTextAsTypedAndReturnDoesNotConfirm)
{
    // The error sends the prompt to the in-app view although the native shell is active.
    useShell(Answer::error());
    MobileTextPromptOptions options;
    options.initialText = QStringLiteral("ad");
    auto prompt = start(showMobileTextPrompt(caller(), QStringLiteral("修改用户名"), QStringLiteral("用户名"),
                                             QStringLiteral("保存"), options));
    ASSERT_TRUE(scene.waitShown(QStringLiteral("mobile-text-prompt-field")));
    QQuickItem *field = scene.shown(QStringLiteral("mobile-text-prompt-field"));
    ASSERT_TRUE(spinUntil([&] { return field->hasActiveFocus(); }));
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("ad"));
    // Typing continues after the initial "ad", so the field ends up as "ada " with a trailing
    // space, which has to survive the confirmation.
    scene.typeText(QStringLiteral("a "));
    QTest::keyClick(&scene.window(), Qt::Key_Return);
    // Leaves time for a Return that wrongly confirmed to show up in done before it is checked.
    scene.settle(200);
    EXPECT_FALSE(prompt->done);
    scene.tap(QStringLiteral("mobile-text-prompt-confirm"));
    ASSERT_TRUE(spinUntil([&] { return prompt->done; }));
    EXPECT_EQ(prompt->value, QStringLiteral("ada "));

    // Confirming an emptied field gives the empty text; "取消" gives none.
    auto emptied = start(showMobileTextPrompt(caller(), QStringLiteral("改名"), QStringLiteral("用户名"),
                                              QStringLiteral("保存"), options));
    ASSERT_TRUE(scene.waitShown(QStringLiteral("mobile-text-prompt-field")));
    // The field is looked up again because the earlier pointer belongs to the prompt that was just
    // confirmed.
    field = scene.shown(QStringLiteral("mobile-text-prompt-field"));
    ASSERT_TRUE(spinUntil([&] { return field->hasActiveFocus(); }));
    // Two Backspaces clear the two letters of the initial "ad".
    QTest::keyClick(&scene.window(), Qt::Key_Backspace);
    QTest::keyClick(&scene.window(), Qt::Key_Backspace);
    scene.tap(QStringLiteral("mobile-text-prompt-confirm"));
    ASSERT_TRUE(spinUntil([&] { return emptied->done; }));
    // The value is an optional, so this passes for a present but empty text and would fail for a
    // cancelled prompt.
    EXPECT_EQ(emptied->value, QString());

    auto cancelled = start(showMobileTextPrompt(caller(), QStringLiteral("改名"), QStringLiteral("用户名"),
                                                QStringLiteral("保存")));
    scene.tap(QStringLiteral("mobile-text-prompt-cancel"));
    ASSERT_TRUE(spinUntil([&] { return cancelled->done; }));
    EXPECT_EQ(cancelled->value, std::nullopt);
}

TEST_F(MobileDialogs, ACallerThatIsNotShownGetsNothing)
{
    // No handler answers on the channel, so both halves of this test take the in-app path.
    useShell(std::nullopt);
    // Not shown when the dialog would open (in no window): nothing is shown.
    QQuickItem unshown;
    auto before = start(showMobileActionSheet(&unshown, QStringLiteral("机器人"), robotActions()));
    ASSERT_TRUE(spinUntil([&] { return before->done; }));
    EXPECT_FALSE(before->value.isValid());
    EXPECT_EQ(OrvexModalHost::instance()->count(), 0);

    // Gone while the sheet is open: the choice is dropped.
    auto *leaving = new QQuickItem(caller());
    auto during = start(showMobileActionSheet(leaving, QStringLiteral("机器人"), robotActions()));
    ASSERT_TRUE(scene.waitShown(QStringLiteral("mobile-action-sheet")));
    delete leaving;
    // The sheet outlives its caller and can still be tapped. This button would normally give 42,
    // but the result below is invalid, and the call still finishes instead of waiting forever.
    scene.tap(QStringLiteral("delete-key"));
    ASSERT_TRUE(spinUntil([&] { return during->done; }));
    EXPECT_FALSE(during->value.isValid());
}

TEST_F(MobileDialogs, AChooserIsAtMostSeventyTwoPercentHighAndOtherSheetsUpToTheFullHeight)
{
    for (const bool isIOS : {false, true}) {
        SCOPED_TRACE(isIOS ? "iOS" : "Android");
        // A QPointer turns null when its route is deleted, so the test does not keep a dangling
        // pointer to a closed route.
        QPointer<OrvexModalRoute> chooser = openSheet("tall", true, isIOS);
        ASSERT_TRUE(scene.waitShown(QStringLiteral("tall-content")));
        scene.settle(300);
        // 72 percent of 844 is 607.68. The content wants 2000, so the panel must reach the cap,
        // and the two checks hold it between 606.68 and 608.18.
        EXPECT_LE(panel()->height(), 844 * 0.72 + 0.5);
        EXPECT_GT(panel()->height(), 844 * 0.72 - 1);
        chooser->close();
        // The next sheet shows the same content name, so waiting for it would be met by the old
        // sheet if that one were still open.
        ASSERT_TRUE(spinUntil([] { return OrvexModalHost::instance()->count() == 0; }));

        QPointer<OrvexModalRoute> full = openSheet("tall", false, isIOS);
        ASSERT_TRUE(scene.waitShown(QStringLiteral("tall-content")));
        scene.settle(300);
        // Without the chooser flag the same content has to take more than 759.6 of the 844, which
        // the 72 percent cap would not allow.
        EXPECT_GT(panel()->height(), 844 * 0.9);
        EXPECT_LE(panel()->height(), 844.0);
        full->close();
        ASSERT_TRUE(spinUntil([] { return OrvexModalHost::instance()->count() == 0; }));
    }
}

TEST_F(MobileDialogs, DraggingDownOrTappingOutsideDismissesAndAShortDragSpringsBack)
{
    QPointer<OrvexModalRoute> route = openSheet("brief", false);
    ASSERT_TRUE(scene.waitShown(QStringLiteral("brief-content")));
    scene.settle(300);
    const qreal restingY = panel()->y();
    // Forty pixels below the panel's resting top edge, so the press lands on the sheet and not on
    // the area outside it.
    const int top = int(restingY) + 40;

    drag(top, top + 20);
    scene.settle(400);
    // The route could already be deleted if the short drag had dismissed it, so the pointer is
    // checked before it is used.
    ASSERT_TRUE(route);
    EXPECT_FALSE(route->closing());
    EXPECT_NEAR(panel()->y(), restingY, 1);

    // Half the panel's height is far enough to dismiss, against the 20 pixels that sprang back.
    // The pause before the release means that distance decides and not speed.
    drag(top, top + int(panel()->height() / 2));
    // A dismissed route may be finished or already deleted by the time this looks, and both count
    // as gone.
    ASSERT_TRUE(spinUntil([&] { return !route || route->isFinished(); }));

    QPointer<OrvexModalRoute> second = openSheet("brief", true);
    ASSERT_TRUE(scene.waitShown(QStringLiteral("brief-content")));
    scene.settle(300);
    QTest::mouseClick(&scene.window(), Qt::LeftButton, {}, QPoint(195, 100));
    ASSERT_TRUE(spinUntil([&] { return !second || second->isFinished(); }));
}

} // namespace mobile_dialogs_test
