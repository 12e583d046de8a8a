// The LeRobot screen's views over the generated runtime, as a person sees and presses
// them: the dataset step opened from the dataset page, the train page and the training
// parameters after each kind of failure (the Hub's, the accelerator's memory), what the
// last run left, the device block's way to usable parameters, the Hub status row's login
// and the log; and the free-space check holding the other start buttons and the sidebar.
#include "lerobot/experience/lerobot_dataset_step_view.h"
#include "lerobot/experience/lerobot_hub_login.h"
#include "lerobot/profile/lerobot_training_preset.h"

#include "lerobot_runtime_experience_test.h"
#include "support/quick_scene_driver.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using Kind = LeRobotFailureKind;

// openScreen() fills the required setup property before the screen is built. The plain Item comes
// after the screen, so it is stacked above it, and it registers itself as the modal overlay on
// completion. Dialogs such as the login and the restart question then have a layer inside this
// test window, where the driver can find and click them.
const char *const kScreenScene = R"(
import QtQuick
import OrvexDeck
Rectangle {
    required property var setup
    color: OrvexTheme.palette.canvas
    LeRobotExperienceScreen {
        anchors.fill: parent
        host: ({})
        setup: parent.setup
    }
    Item {
        id: modalLayer
        anchors.fill: parent
        Component.onCompleted: OrvexModalHost.overlay = modalLayer
    }
}
)";

// The first shown item named key under root, or none.
QQuickItem *shownUnder(QQuickItem *root, const QString &key)
{
    // A null root gives null, so a lookup that failed earlier can be passed straight in, and the
    // result straight on to labelOf().
    if (!root)
        return nullptr;
    // Several items may share a key, for instance on a page being left and on the one being
    // entered. isVisible() is the effective visibility, so an item inside a hidden parent is
    // skipped even if its own flag is set.
    for (QQuickItem *item : itemsNamed(root, key))
        if (item->isVisible())
            return item;
    // Null means that nothing is shown right now. There is no waiting here, so callers first wait
    // for the card or row they pass as root.
    return nullptr;
}

// A null button gives an empty string. Tables can therefore write a null label for "no button" and
// compare it with QString() without a separate branch.
QString labelOf(QQuickItem *button) { return button ? button->property("label").toString() : QString(); }

// Drives the real screen through a window. A test calls openScreen() once, then changes the state
// directly or clicks with press(), and reads the outcome from the state or from the shown items.
// Changes reach the items through the event loop, so an expected result is polled for with
// waitShown() or spinUntil().
class LeRobotScreenViewsTest : public LeRobotRuntimeExperienceTest {
protected:
    // The scene holds setup_ as a plain QObject pointer, so it is unloaded here, while the
    // fixture's members are all still alive.
    void TearDown() override { driver_.unload(); }

    // The whole screen (as the hub builds it) over the state the profile gives, once the
    // training device is known.
    LeRobotExperienceState *openScreen(const LeRobotProfile &profile)
    {
        // The profile is written before folders_.services() runs, and that call is what otherwise
        // creates this folder, so it has to be made here first.
        QDir().mkpath(folders_.path(QStringLiteral("support")));
        FileLeRobotProfileStore file([this] { return folders_.profileFile(); });
        // The save is awaited because the screen loads its profile from this same file. Starting
        // the screen earlier could make it read an absent or older profile.
        awaitTask(file.save(profile));
        // Passing the generated runtime's root replaces the default runtime folder under the
        // temporary home. The workspace still resolves inside that home.
        setup_ = std::make_unique<LeRobotExperienceSetup>(folders_.services(boards_.service(), runtime_->root()));
        // The setup crosses into QML as a QObject pointer without ownership, so setup_ keeps it
        // alive for as long as the scene is loaded.
        const QVariantMap properties{{QStringLiteral("setup"), QVariant::fromValue<QObject *>(setup_.get())}};
        if (!driver_.loadScene(kScreenScene, QStringLiteral("lerobot_views_scene.qml"), properties, QSize(1400, 1000)))
            return nullptr;
        // The state is taken from the screen's own property, so a test acts on the very object the
        // views are bound to. A screen that did not appear gives null, not a crash.
        QQuickItem *screen = driver_.shown(QStringLiteral("lerobot-experience-screen"));
        auto *state = screen ? screen->property("experienceState").value<LeRobotExperienceState *>() : nullptr;
        if (!state)
            return nullptr;
        // Four separate pieces of start-up work have to finish: the profile, the port list, the
        // runtime check and the training capabilities. Going on before the last one would let the
        // device block and the start button change under a test. The limit is 120 seconds.
        const bool ready = spinUntil([&] {
            return state->profileLoaded() && state->portsListed() && state->runtimeChecked()
                && state->runtimeGate()->trainingCapabilitiesChecked();
        }, 120000);
        // A timeout is recorded as a failure here and also returned as null, so the ASSERT_NE in
        // the test ends it before the state is used.
        EXPECT_TRUE(ready);
        return ready ? state : nullptr;
    }
    // A verified dataset, opened on the configuration overview.
    LeRobotProfile trainingProfile() const
    {
        return verifiedDatasetProfile(leader(), follower()).copyWith({.lastStepId = QStringLiteral("product")});
    }

    QQuickItem *waitShown(const QString &key)
    {
        // Polls for up to 15 seconds and leaves null on a timeout, so callers check the result.
        // The pointer belongs to the scene and should be fetched again after a page change that
        // may rebuild the item.
        QQuickItem *item = nullptr;
        spinUntil([&] { return (item = driver_.shown(key)) != nullptr; }, 15000);
        return item;
    }
    // Once the page has settled: scrolls the page holding the item until it is in the
    // window, then clicks it.
    void press(const QString &key)
    {
        // An item in a moving or fading page would be measured at a passing position, and the
        // click would then land beside it.
        driver_.settle();
        QQuickItem *item = waitShown(key);
        // ASSERT_NE in a void helper returns from press() alone and the test carries on. That is
        // why callers check the effect of a press afterwards.
        ASSERT_NE(item, nullptr) << key.toStdString();
        // Walks outwards to the nearest Flickable that accepts scrolling and passes over
        // non-interactive ones, whose position a person could not change either. The item ends up
        // 80 pixels below the top edge: a top of 500 gives contentY 420, while a top of 50 is held
        // at 0. An item without such a parent is clicked where it stands.
        for (QQuickItem *up = item->parentItem(); up; up = up->parentItem()) {
            if (!up->inherits("QQuickFlickable") || !up->property("interactive").toBool())
                continue;
            QQuickItem *content = up->property("contentItem").value<QQuickItem *>();
            const qreal top = item->mapToItem(content, QPointF(0, 0)).y();
            up->setProperty("contentY", std::max<qreal>(0, top - 80));
            break;
        }
        // Lets the work queued by the scroll run before the item's position is read.
        QCoreApplication::processEvents();
        // The click goes to the window at the item's centre, not to the item itself. Normal hit
        // testing applies, so a dialog or overlay lying over the button would take the click.
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&driver_.window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        QCoreApplication::processEvents();
    }
    // The train page, or the training parameters opened from it for recovery, with the
    // given failure as the last task's.
    QQuickItem *showTraining(LeRobotExperienceState *state, bool parameters, const LeRobotFailureHint &hint)
    {
        // Section 3 is the train page. It is entered even when the parameters are wanted, so both
        // variants start from the same place whatever the previous case left open.
        state->selectSection(3);
        // The hint is set on the task directly, so no training has to fail for real. Each call
        // replaces the hint of the case before.
        state->task()->setFailureHint(hint);
        if (parameters)
            state->openParametersForRecovery(8, 3);
        driver_.settle(); // the previous page has faded out
        return waitShown(parameters ? QStringLiteral("lerobot-train-step") : QStringLiteral("lerobot-train-page"));
    }

    // Hands the driver the fixture's event-loop wait with the same 15 second limit that
    // waitShown() uses, so its own waiting keeps the application's events running.
    QuickSceneDriver driver_{[](const std::function<bool()> &done) { return spinUntil(done, 15000); }};
};

using LeRobotTrainingViewsTest = LeRobotScreenViewsTest;

// One loaded screen serves all the cases, because showTraining() enters the page afresh with a new
// hint. The table covers what the card offers, and the steps after it follow the buttons to where
// they lead.
TEST_F(LeRobotTrainingViewsTest, EachHubFailureOffersWhatHelpsOnThePageAndInTheParameters)
{
    LeRobotExperienceState *state = openScreen(trainingProfile());
    ASSERT_NE(state, nullptr);
    // The page and the parameters have separate expected labels because the same failure can need
    // a different button in each place. For a policy repository that is not filled in, the page
    // offers "填写策略仓库 ID", while the parameters expect no second button, as that button leads to
    // those very parameters.
    struct Case {
        Kind kind;
        const char *title;
        bool login;
        const char *pagePrimary; // none: no second button
        const char *stepPrimary;
    } cases[] = {
        {Kind::repositoryAccess, "恢复 Hugging Face 访问", true, "检查数据集设置", "检查数据集设置"},
        {Kind::policyRepositoryMissing, "补充策略仓库信息", false, "填写策略仓库 ID", nullptr},
        {Kind::networkUnavailable, "恢复 Hub 网络同步", false, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        for (const bool parameters : {false, true}) {
            SCOPED_TRACE(std::string(c.title) + (parameters ? " in the parameters" : " on the page"));
            ASSERT_NE(showTraining(state, parameters, {QStringLiteral("失败"), std::nullopt, c.kind}), nullptr);
            // The two places use different keys for the card, so finding one also proves that the
            // intended view is open. The buttons inside share their keys, which is why they are
            // looked up under the card and not in the whole window.
            QQuickItem *card = waitShown(parameters ? QStringLiteral("lerobot-training-parameters-hub-recovery-card")
                                                    : QStringLiteral("lerobot-train-hub-recovery-card"));
            ASSERT_NE(card, nullptr);
            EXPECT_TRUE(QuickSceneDriver::textsUnder(card).contains(QString::fromUtf8(c.title)));
            EXPECT_EQ(shownUnder(card, QStringLiteral("lerobot-hub-recovery-login")) != nullptr, c.login);
            const char *primary = parameters ? c.stepPrimary : c.pagePrimary;
            QQuickItem *second = shownUnder(card, QStringLiteral("lerobot-hub-recovery-primary"));
            // A null expectation becomes an empty string, which equals what labelOf() gives for a
            // button that is not shown.
            EXPECT_EQ(labelOf(second), primary ? QString::fromUtf8(primary) : QString());
        }
    }

    // "填写策略仓库 ID" opens the training parameters with the failure kept beside them.
    showTraining(state, false, {QStringLiteral("失败"), std::nullopt, Kind::policyRepositoryMissing});
    press(QStringLiteral("lerobot-hub-recovery-primary"));
    // Navigation is read from the state first, since the card on the next line may appear some
    // event-loop turns later.
    ASSERT_TRUE(spinUntil([&] { return state->activeStepIndex() == 8; }));
    EXPECT_NE(waitShown(QStringLiteral("lerobot-training-parameters-hub-recovery-card")), nullptr);
    EXPECT_EQ(state->backLabel(), "返回训练");

    // A refused dataset: the page and the parameters both lead to the record step's
    // settings, and from the parameters the way back still ends on the train page.
    for (const bool parameters : {false, true}) {
        SCOPED_TRACE(parameters ? "from the parameters" : "from the page");
        showTraining(state, parameters, {QStringLiteral("失败"), std::nullopt, Kind::repositoryAccess});
        press(QStringLiteral("lerobot-hub-recovery-primary"));
        // Step 6 holds the record settings. In the second round the jump starts from step 8, and
        // the back label must still name the train page, so the return target has to survive the
        // second hop.
        ASSERT_TRUE(spinUntil([&] { return state->activeStepIndex() == 6; }));
        EXPECT_EQ(state->section(), "config");
        EXPECT_EQ(state->backLabel(), "返回训练");
        // The hint has to outlive the navigation, because the card on the record step is shown for
        // that same failure.
        ASSERT_TRUE(state->task()->failureHint());
        EXPECT_NE(waitShown(QStringLiteral("lerobot-record-parameters-hub-recovery-card")), nullptr);
    }

    // The login where it helps opens the login dialog.
    showTraining(state, false, {QStringLiteral("失败"), std::nullopt, Kind::repositoryAccess});
    press(QStringLiteral("lerobot-hub-recovery-login"));
    EXPECT_NE(waitShown(QStringLiteral("lerobot-hf-login")), nullptr);
    press(QStringLiteral("lerobot-hf-login-cancel"));
    EXPECT_TRUE(driver_.waitGone(QStringLiteral("lerobot-hf-login")));
}

// The cases run from a batch that can shrink (9 offers 5) to a batch of 1, where no smaller size
// exists. At 1, SmolVLA gets the switch to ACT and ACT gets advice to free memory. A hint that
// carries its own guidance shows that text in place of the standard advice.
TEST_F(LeRobotTrainingViewsTest, TheMemoryCardNamesBothBatchSizesAndOnThePageLeadsToTheParameters)
{
    LeRobotExperienceState *state = openScreen(trainingProfile());
    ASSERT_NE(state, nullptr);
    struct Case {
        const char *name;
        LeRobotPolicyType policy;
        qint64 batch;
        std::optional<QString> guidance;
        const char *message;
        const char *reduce; // none: no reduce button
        bool switchToAct;
    } cases[] = {
        {"ACT, batch 9", LeRobotPolicyType::act, 9, std::nullopt,
         "当前 Batch Size 为 9。降低到 5 会减少显存占用，并从新的训练任务重新开始；已有数据不会改变。", "降低到 5", false},
        {"SmolVLA, batch 1", LeRobotPolicyType::smolVla, 1, std::nullopt,
         "Batch Size 已经是 1。SmolVLA 仍然超出当前设备能力，首次体验建议改用资源占用更低的 ACT。", nullptr, true},
        {"ACT, batch 1, with guidance", LeRobotPolicyType::act, 1, QStringLiteral("请关闭其他程序。"), "请关闭其他程序。",
         nullptr, false},
        {"ACT, batch 1", LeRobotPolicyType::act, 1, std::nullopt,
         "Batch Size 已经是 1，请关闭占用显存的软件或更换显存更大的训练设备。", nullptr, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The policy's defaults are applied first and the batch size second. The other way round,
        // the defaults could replace the batch size the case is about.
        state->saveProfile(state->profile().copyWithPolicyDefaults(c.policy).copyWith({.batchSize = c.batch}));
        for (const bool parameters : {false, true}) {
            SCOPED_TRACE(parameters ? "in the parameters" : "on the page");
            showTraining(state, parameters, {QStringLiteral("训练设备显存不足。"), c.guidance, Kind::acceleratorOutOfMemory});
            QQuickItem *card = waitShown(parameters ? QStringLiteral("lerobot-training-parameters-memory-recovery-card")
                                                    : QStringLiteral("lerobot-training-memory-recovery-card"));
            ASSERT_NE(card, nullptr);
            const QStringList texts = QuickSceneDriver::textsUnder(card);
            EXPECT_TRUE(texts.contains(QStringLiteral("降低训练内存占用")));
            EXPECT_TRUE(texts.contains(QString::fromUtf8(c.message))) << texts.join(" | ").toStdString();
            // For batch 9 the label must name the new size, "降低到 5". For batch 1 the comparison is
            // between two empty strings, meaning no button.
            EXPECT_EQ(labelOf(shownUnder(card, QStringLiteral("lerobot-training-reduce-batch"))),
                      c.reduce ? QString::fromUtf8(c.reduce) : QString());
            EXPECT_EQ(shownUnder(card, QStringLiteral("lerobot-training-switch-act")) != nullptr, c.switchToAct);
            // The link leads to the parameters, so it is expected on the page and must not be
            // shown once the parameters themselves are open.
            EXPECT_EQ(shownUnder(card, QStringLiteral("lerobot-training-show-parameters")) != nullptr, !parameters)
                << "the link is the page's";
        }
    }

    // "查看训练参数", then the smaller batch there: the card goes, the status says why.
    state->saveProfile(state->profile().copyWithPolicyDefaults(LeRobotPolicyType::act).copyWith({.batchSize = 9}));
    // The profile is put back to ACT with batch 9 just before, because the table's last case left
    // it at 1, where no reduce button exists.
    showTraining(state, false, {QStringLiteral("训练设备显存不足。"), std::nullopt, Kind::acceleratorOutOfMemory});
    press(QStringLiteral("lerobot-training-show-parameters"));
    ASSERT_TRUE(spinUntil([&] { return state->activeStepIndex() == 8; }));
    press(QStringLiteral("lerobot-training-reduce-batch"));
    // The new size is checked in the profile, so the button has to change the setting itself and
    // not just hide the card.
    ASSERT_TRUE(spinUntil([&] { return state->profile().batchSize() == 5; }));
    EXPECT_TRUE(driver_.waitGone(QStringLiteral("lerobot-training-parameters-memory-recovery-card")));
    EXPECT_EQ(state->statusMessage(),
              "已将 Batch Size 从 9 降低到 5。再次开始训练时会创建新的训练任务，已有示范数据不会改变。");
}

TEST_F(LeRobotTrainingViewsTest, TheDeviceBlockRestoresBrokenParametersOrShortensALongRun)
{
    // 20000 steps make this a standard run rather than the quick preset, which is the condition
    // for the block to offer a shorter one.
    LeRobotExperienceState *state = openScreen(trainingProfile().copyWith({.trainingSteps = 20000}));
    ASSERT_NE(state, nullptr);
    state->selectSection(3);
    ASSERT_NE(waitShown(QStringLiteral("lerobot-train-page")), nullptr);

    // A standard run that could start now: "切换为快速体验" makes it the quick preset.
    ASSERT_EQ(labelOf(waitShown(QStringLiteral("lerobot-train-device-action"))), "切换为快速体验");
    press(QStringLiteral("lerobot-train-device-action"));
    // The preset is worked out from the profile's values, so this shows that the button changed
    // the actual training parameters.
    ASSERT_TRUE(spinUntil([&] {
        return leRobotTrainingPresetFromProfile(state->profile()) == LeRobotTrainingPreset::quickExperience;
    }));
    EXPECT_TRUE(driver_.waitGone(QStringLiteral("lerobot-train-device-action"))) << "a quick run is not long";

    // Broken parameters come first: "恢复推荐参数" brings the policy's defaults back.
    state->saveProfile(state->profile().copyWith({.trainingSteps = 20000, .batchSize = 0}));
    // The same button key now carries another label, so the wait is on the label and not on the
    // item. The profile has both 20000 steps and a batch size of 0, which proves the order:
    // repairing an unusable value is offered before shortening the run.
    ASSERT_TRUE(spinUntil([&] { return labelOf(driver_.shown(QStringLiteral("lerobot-train-device-action"))) == "恢复推荐参数"; }));
    press(QStringLiteral("lerobot-train-device-action"));
    ASSERT_TRUE(spinUntil([&] { return state->profile().batchSize() >= 1; }));
    // An empty issue means the restored parameters as a whole are accepted, not just the batch
    // size.
    EXPECT_EQ(state->trainStep()->view()["parameterIssue"], QString());
}

// Goes through two states of one run folder. At first the profile names a folder without any
// checkpoint, then checkpoint files are written into it and the recovery is read again.
TEST_F(LeRobotTrainingViewsTest, WhatTheLastRunLeftShowsOnThePageAndInTheParameters)
{
    // Stopped before its first checkpoint: nothing to resume.
    LeRobotExperienceState *state =
        openScreen(trainingProfile().copyWith({.activeTrainingDirectory = QStringLiteral("outputs/train/soarm101")}));
    ASSERT_NE(state, nullptr);
    ASSERT_EQ(state->trainingRecovery().status, LeRobotTrainingRecoveryStatus::incomplete);
    for (const bool parameters : {false, true}) {
        SCOPED_TRACE(parameters ? "in the parameters" : "on the page");
        parameters ? state->openParameters(8, 3) : state->selectSection(3);
        // Settling lets the previous view go first. Otherwise its notice could satisfy the wait,
        // or its buttons could upset the two checks for absence.
        driver_.settle();
        EXPECT_NE(waitShown(QStringLiteral("lerobot-training-recovery-incomplete")), nullptr);
        // These absence checks do not wait. They come after the incomplete notice has appeared,
        // when the view has already decided which notice to show.
        EXPECT_EQ(driver_.shown(QStringLiteral("lerobot-training-restart")), nullptr);
        EXPECT_EQ(driver_.shown(QStringLiteral("lerobot-training-recovery-resumable")), nullptr);
    }

    // A checkpoint at step 1,500: it resumes, or starts over after a question.
    const QString last = QDir(setup_->services().workspacePaths->resolvePath(QStringLiteral("outputs/train/soarm101")))
                             .filePath(QStringLiteral("checkpoints/last"));
    // Empty JSON objects stand in for the model, optimizer and random state, even under the
    // safetensors names. The one value the test reads back is the step number in
    // training_step.json.
    for (const char *file : {"pretrained_model/config.json", "pretrained_model/model.safetensors",
                             "training_state/optimizer_param_groups.json", "training_state/optimizer_state.safetensors",
                             "training_state/rng_state.safetensors"})
        writeTestFile(QDir(last).filePath(QString::fromLatin1(file)), "{}");
    writeTestFile(QDir(last).filePath(QStringLiteral("pretrained_model/train_config.json")), "{}");
    writeTestFile(QDir(last).filePath(QStringLiteral("training_state/training_step.json")), R"({"step": 1500})");
    // The files were written behind the state's back, so the recovery has to be refreshed before
    // it can turn from incomplete to resumable.
    state->refreshTrainingRecovery();
    ASSERT_EQ(state->trainingRecovery().status, LeRobotTrainingRecoveryStatus::resumable);
    for (const bool parameters : {false, true}) {
        SCOPED_TRACE(parameters ? "in the parameters" : "on the page");
        parameters ? state->openParameters(8, 3) : state->selectSection(3);
        driver_.settle();
        QQuickItem *notice = waitShown(QStringLiteral("lerobot-training-recovery-resumable"));
        ASSERT_NE(notice, nullptr);
        // The stored number 1500 must appear grouped as "1,500" in the sentence.
        EXPECT_EQ(notice->property("text"),
                  "上次训练已保存到第 1,500 步。 继续后会恢复模型、优化器和训练步数，不需要从头开始。");
        QQuickItem *restart = waitShown(QStringLiteral("lerobot-training-restart"));
        EXPECT_EQ(labelOf(restart), "重新开始新的训练");
    }
    // The loop ended with the parameters open, so the restart is pressed there. Cancelling must
    // leave the checkpoint resumable and start no task.
    press(QStringLiteral("lerobot-training-restart"));
    ASSERT_NE(waitShown(QStringLiteral("lerobot-training-restart-confirm")), nullptr);
    press(QStringLiteral("lerobot-safety-cancel"));
    EXPECT_TRUE(driver_.waitGone(QStringLiteral("lerobot-safety-dialog")));
    EXPECT_FALSE(state->taskActive()) << "declined: nothing starts";
    EXPECT_EQ(state->trainingRecovery().status, LeRobotTrainingRecoveryStatus::resumable);
}

TEST_F(LeRobotTrainingViewsTest, TheParametersHubRowLogsInAndTheLogFollowsTheTaskFeedback)
{
    // With the policy upload on, the parameters show a Hub row. Nobody is logged in yet, so the
    // row first asks for the login.
    LeRobotExperienceState *state = openScreen(trainingProfile().copyWith({.pushPolicyToHub = true}));
    ASSERT_NE(state, nullptr);
    state->openParameters(8, 3);
    QQuickItem *row = waitShown(QStringLiteral("lerobot-train-step-hub-status"));
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(QuickSceneDriver::textsUnder(row).contains(QStringLiteral("需要登录 Hugging Face")));
    press(QStringLiteral("lerobot-train-step-hf-login"));
    EXPECT_NE(waitShown(QStringLiteral("lerobot-hf-login")), nullptr);
    press(QStringLiteral("lerobot-hf-login-cancel"));
    EXPECT_TRUE(driver_.waitGone(QStringLiteral("lerobot-hf-login")));

    // Logged in: the row judges the policy repository id by its own name.
    ASSERT_TRUE(awaitTask(loginLeRobotHub(*state, QStringLiteral("hf_TrainViewsToken")), 60000));
    // Both ids have the owner/name shape, but "local/demo-act" is still reported as incomplete and
    // "owner/demo-act" as ready. The shape alone is therefore not enough: the owner "local" does
    // not count as a Hub repository.
    const struct {
        const char *id;
        const char *title;
    } ids[] = {{"local/demo-act", "策略仓库 ID格式不完整"}, {"owner/demo-act", "Hub 上传已准备"}};
    for (const auto &id : ids) {
        // Sets the field through the step's own edit method, so the row has to follow the change
        // without being reopened. The same row item is read throughout.
        state->trainStep()->setText(QStringLiteral("policyRepoId"), QString::fromUtf8(id.id));
        ASSERT_TRUE(spinUntil([&] { return QuickSceneDriver::textsUnder(row).contains(QString::fromUtf8(id.title)); }))
            << QuickSceneDriver::textsUnder(row).join(" | ").toStdString();
        // After the login, even an unusable id must not bring the login button back, as logging in
        // again would not help.
        EXPECT_EQ(shownUnder(row, QStringLiteral("lerobot-train-step-hf-login")), nullptr);
    }

    // The log panel stands right after the task feedback.
    state->task()->setStatus(QStringLiteral("训练进程无法启动。"), true);
    QQuickItem *feedback = waitShown(QStringLiteral("lerobot-task-feedback"));
    QQuickItem *log = waitShown(QStringLiteral("lerobot-train-step-log"));
    ASSERT_NE(feedback, nullptr);
    ASSERT_NE(log, nullptr);
    // Both items need the same parent, or their y values would be in different coordinates and the
    // next comparison would mean nothing.
    EXPECT_EQ(log->parentItem(), feedback->parentItem());
    EXPECT_GT(log->y(), feedback->y());
    // Child order is checked as well as position: an index one higher means that no item stands
    // between the two, not even a hidden one that takes no space.
    const QList<QQuickItem *> column = feedback->parentItem()->childItems();
    EXPECT_EQ(column.indexOf(log), column.indexOf(feedback) + 1);
}

// Declining has to leave no trace of a run: no active task, no submitted preparation in the log
// and no training folder in the profile.
TEST_F(LeRobotTrainingViewsTest, TheBaseModelIsPreparedOnlyAfterItsOwnQuestionWhichCanWait)
{
    // SmolVLA on a machine with CUDA, its base model not prepared yet.
    runtime_->setScenario({{"torch", "cuda"}});
    LeRobotExperienceState *state = openScreen(trainingProfile().copyWithPolicyDefaults(LeRobotPolicyType::smolVla));
    ASSERT_NE(state, nullptr);
    // No issue is reported although the base model is not prepared. The start button therefore
    // stays usable, and the question comes after it is pressed.
    ASSERT_EQ(state->trainStep()->trainingIssue(), std::nullopt);
    state->selectSection(3);
    press(QStringLiteral("lerobot-train-start"));
    QQuickItem *dialog = waitShown(QStringLiteral("lerobot-managed-asset-dialog"));
    ASSERT_NE(dialog, nullptr) << state->statusMessage().toStdString();
    const QStringList texts = QuickSceneDriver::textsUnder(dialog);
    for (const char *text : {"准备 SmolVLA 基座模型", "由 OrvexDeck 自动管理",
                             "下载支持中断后继续；准备期间请保持网络连接和至少 2 GB 可用空间。"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text << " in " << texts.join(" | ").toStdString();
    // Both answers are checked by label before one is pressed, as the press closes the dialog and
    // its buttons with it.
    EXPECT_EQ(labelOf(waitShown(QStringLiteral("lerobot-model-prepare-later"))), "暂不准备");
    EXPECT_EQ(labelOf(waitShown(QStringLiteral("lerobot-model-prepare-confirm"))), "开始准备");
    EXPECT_EQ(driver_.shown(QStringLiteral("lerobot-safety-dialog")), nullptr) << "not the arms' safety question";

    press(QStringLiteral("lerobot-model-prepare-later"));
    EXPECT_TRUE(driver_.waitGone(QStringLiteral("lerobot-managed-asset-dialog")));
    // The start was only put off by the question, so the task may end a little after the dialog
    // closes. The checks below need that end state.
    ASSERT_TRUE(spinUntil([&] { return !state->taskActive(); }));
    // The log line would be written when the preparation is submitted, so its absence shows that
    // "暂不准备" stopped the work before it began.
    EXPECT_FALSE(state->logLines().join(u'\n').contains(QStringLiteral("准备 SmolVLA 基座模型 已提交")));
    EXPECT_EQ(state->profile().activeTrainingDirectory(), QString()) << "no run folder is marked";
}

using LeRobotDatasetStepViewTest = LeRobotScreenViewsTest;

TEST_F(LeRobotDatasetStepViewTest, TheDatasetSettingsOpenFromTheDatasetPageAndSaveEveryEdit)
{
    LeRobotExperienceState *state = openScreen(boundProfile(leader(), follower()).copyWith({.lastStepId = QStringLiteral("product")}));
    ASSERT_NE(state, nullptr);
    // Keeps a copy of the profile as it was, since the checks below compare each edit with the
    // original value plus the typed text.
    const LeRobotProfile before = state->profile();
    ASSERT_TRUE(before.hasDatasetConfig());
    state->selectSection(2);
    press(QStringLiteral("lerobot-dataset-settings"));
    QQuickItem *step = waitShown(QStringLiteral("lerobot-dataset-step"));
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(state->activeStepId(), "dataset");
    EXPECT_EQ(state->section(), "config");
    EXPECT_EQ(state->backLabel(), "返回数据集");
    QQuickItem *status = waitShown(QStringLiteral("lerobot-dataset-step-status"));
    EXPECT_EQ(status->property("title"), "数据集待验证");
    // The status text has several lines and the first is the repository id. Comparing that line
    // alone keeps this test free of the wording covered by LeRobotDatasetStepStatus.
    EXPECT_EQ(status->property("text").toString().split(u'\n').value(0), before.datasetRepoId());
    EXPECT_EQ(driver_.shown(QStringLiteral("lerobot-dataset-step-hub-status")), nullptr) << "the upload is off";

    // Typing saves at once.
    press(QStringLiteral("lerobot-dataset-step-field-taskDescription"));
    driver_.typeText(QStringLiteral(" now"));
    ASSERT_TRUE(spinUntil([&] { return state->profile().taskDescription() == before.taskDescription() + " now"; }));
    press(QStringLiteral("lerobot-dataset-step-field-datasetRepoId"));
    driver_.typeText(QStringLiteral("-2"));
    ASSERT_TRUE(spinUntil([&] { return state->profile().datasetRepoId() == before.datasetRepoId() + "-2"; }));
    EXPECT_EQ(stored().datasetRepoId(), before.datasetRepoId() + "-2");

    // Private is inert until the upload is on; the upload shows the Hub's status.
    press(QStringLiteral("lerobot-dataset-step-private"));
    // Nothing is supposed to happen here, so there is no condition to wait for. The settling time
    // gives a wrong change the chance to show before the check.
    driver_.settle(200);
    EXPECT_FALSE(state->profile().datasetPrivate());
    press(QStringLiteral("lerobot-dataset-step-push-to-hub"));
    ASSERT_TRUE(spinUntil([&] { return state->profile().pushToHub(); }));
    QQuickItem *hub = waitShown(QStringLiteral("lerobot-dataset-step-hub-status"));
    ASSERT_NE(hub, nullptr);
    EXPECT_TRUE(QuickSceneDriver::textsUnder(hub).contains(QStringLiteral("需要登录 Hugging Face")));
    EXPECT_NE(shownUnder(hub, QStringLiteral("lerobot-dataset-step-hf-login")), nullptr);
    // The same press that did nothing before now works, since the upload is on. Switching the
    // upload off again must keep this choice, so it comes back when the upload does.
    press(QStringLiteral("lerobot-dataset-step-private"));
    ASSERT_TRUE(spinUntil([&] { return state->profile().datasetPrivate(); }));
    press(QStringLiteral("lerobot-dataset-step-push-to-hub"));
    ASSERT_TRUE(spinUntil([&] { return !state->profile().pushToHub(); }));
    EXPECT_TRUE(state->profile().datasetPrivate()) << "kept while the upload is off";

    press(QStringLiteral("lerobot-detail-back"));
    ASSERT_TRUE(spinUntil([&] { return state->section() == QLatin1String("dataset"); }));
}

// Needs no window or runtime: the view is built straight from a profile, so each case is one
// profile and the status expected from it.
TEST(LeRobotDatasetStepStatus, SaysWhetherTheDatasetIsSetVerifiedOrWaitingAndWhatItHolds)
{
    const LeRobotProfile base = LeRobotProfile().copyWith({.datasetRepoId = QStringLiteral("local/demo"),
                                                           .taskDescription = QStringLiteral("Pick up the cube"),
                                                           .datasetFps = 30,
                                                           .numEpisodes = 10,
                                                           .episodeTimeSeconds = 30,
                                                           .resetTimeSeconds = 5});
    // The rows pin the fallbacks. A repository id of blanks counts as not set, and the folder's
    // surrounding spaces are trimmed. Without a folder the text says "应用数据目录". A verified dataset
    // reports the 12 recorded episodes, but without a recorded count it falls back to the 10
    // planned ones.
    struct Case {
        const char *name;
        LeRobotProfile profile;
        const char *title;
        const char *tone;
        QString text;
    } cases[] = {
        {"not set", base.copyWith({.datasetRepoId = QStringLiteral("  ")}), "未设置数据集", "warning",
         QStringLiteral("请先选择体验任务。未设置前不会启动采集、训练或运行。")},
        {"waiting", base.copyWith({.datasetRoot = QStringLiteral("  /mnt/data  ")}), "数据集待验证", "warning",
         QStringLiteral("local/demo\n/mnt/data\n10 条示范，每条 30 秒，复位 5 秒，30 fps。\n采集完成后，请到“数据集”页面验证数据。")},
        {"verified", base.copyWith({.datasetReady = true, .recordedEpisodes = 12}), "数据集已验证", "success",
         QStringLiteral("local/demo\n应用数据目录\n12 条示范，每条 30 秒，复位 5 秒，30 fps。")},
        {"verified without a count", base.copyWith({.datasetReady = true}), "数据集已验证", "success",
         QStringLiteral("local/demo\n应用数据目录\n10 条示范，每条 30 秒，复位 5 秒，30 fps。")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QVariantMap view = leRobotDatasetStepView(c.profile, false);
        const QVariantMap status = view[QStringLiteral("status")].toMap();
        EXPECT_EQ(status[QStringLiteral("title")], c.title);
        EXPECT_EQ(status[QStringLiteral("tone")], c.tone);
        EXPECT_EQ(status[QStringLiteral("text")], c.text);
        EXPECT_TRUE(view[QStringLiteral("hub")].toMap().isEmpty()) << "no Hub row while the upload is off";
    }
    // With the upload on, the Hub row appears and judges the id. "local/demo" is reported as
    // incomplete, just as the policy's "local/demo-act" is in the training parameters.
    const QVariantMap uploading = leRobotDatasetStepView(base.copyWith({.pushToHub = true}), true);
    EXPECT_EQ(uploading[QStringLiteral("hub")].toMap()[QStringLiteral("title")], "Hub 项目地址格式不完整")
        << "a local project id is no Hub repository";
}

using LeRobotStorageCheckTaskTest = LeRobotRuntimeExperienceTest;

// While the free space is checked before training, the screen counts a task as running:
// the sidebar stays, every other start button waits and no command can start.
TEST_F(LeRobotStorageCheckTaskTest, TheFreeSpaceCheckHoldsTheSidebarAndTheOtherStarts)
{
    auto state = start(verifiedDatasetProfile(leader(), follower()));
    // canTrain() depends on the capability check, so the test waits for it. The next assertion
    // makes sure that a later false comes from the free-space check and not from an unready start.
    ASSERT_TRUE(spinUntil([&] { return state->runtimeGate()->trainingCapabilitiesChecked(); }, 60000));
    ASSERT_TRUE(state->trainStep()->canTrain());
    LeRobotTaskExecution *task = state->task();
    // The check is a short phase inside runTraining(), so it is observed from a signal handler and
    // not by polling. This flag keeps the first snapshot: activeChanged may fire again, and later
    // values would overwrite it.
    bool seen = false;
    QString sectionAfterNavigation;
    QVariantMap during;
    // Holds the second task beyond the handler. Waiting for it inside the handler would hold up
    // the training that is emitting the signal, so it is awaited after that has finished.
    std::optional<QCoro::Task<std::optional<LeRobotCommandResult>>> other;
    QObject::connect(task, &LeRobotTaskExecution::activeChanged, state.get(), [&] {
        if (seen || !task->storageCheckActive())
            return;
        seen = true;
        // The values are copied at this moment, because by the time the assertions run the
        // training is over and the state reads differently.
        during = {{"taskActive", state->taskActive()},
                  {"commandRunning", task->commandRunning()},
                  {"recordBusy", state->recordStep()->view()["busy"]},
                  {"datasetBusy", state->datasetStep()->view()["busy"]},
                  {"evaluateBusy", state->evaluateStep()->busy()},
                  {"canTrain", state->trainStep()->canTrain()}};
        // Tries to leave for the dataset section and reads the section back at once. An unchanged
        // "train" shows that the request was refused.
        state->selectSection(2);
        sectionAfterNavigation = state->section();
        // The command is "true", which would succeed if it ran. An empty result can therefore only
        // come from the task not being started, not from a failing command.
        other.emplace(task->run(shellTask(QStringLiteral("other.task"), QStringLiteral("另一个任务"), QStringLiteral("true"))));
    });
    // Runs the whole training, and the handler fires on the way. The seen flag is asserted next,
    // since without a snapshot the checks after it would compare empty values.
    awaitTask(state->trainStep()->runTraining(), 120000);
    ASSERT_TRUE(seen) << "the training checks the free space first";
    EXPECT_EQ(during["taskActive"], true);
    // This pair marks the phase: a task counts as active although no command is running. Code that
    // looks at commandRunning() alone would take the screen for idle here.
    EXPECT_EQ(during["commandRunning"], false);
    EXPECT_EQ(during["recordBusy"], true);
    EXPECT_EQ(during["datasetBusy"], true);
    EXPECT_EQ(during["evaluateBusy"], true);
    EXPECT_EQ(during["canTrain"], false);
    EXPECT_EQ(sectionAfterNavigation, "train") << "the sidebar waits";
    ASSERT_TRUE(other);
    EXPECT_EQ(awaitTask(std::move(*other)), std::nullopt) << "no second task starts";
    // The training ends with its own success message, so neither the refused navigation nor the
    // refused second task disturbed it.
    EXPECT_EQ(state->statusMessage(), "策略训练已完成，已自动选择最后检查点。") << state->logLines().join(u'\n').toStdString();
}

} // namespace
