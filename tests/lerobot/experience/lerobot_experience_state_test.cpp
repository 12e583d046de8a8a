/*
 * Checks the profile logic of the LeRobot experience on two levels. The save rules, the resume
 * decision and the configuration dashboard are plain functions, so they run through tables of
 * cases against a fully configured profile. The state object is then driven over profile files on
 * disk and a serial port listing, both of which finish asynchronously, so tests wait with
 * spinUntil before they look. Two gates let a test choose whether the profile or the ports arrive
 * first, because the step that opens depends on that order. Whatever should survive a restart is
 * read back from disk rather than from the state.
 */
#include "lerobot/experience/lerobot_experience_state.h"

#include "lerobot/experience/lerobot_configuration_overview.h"
#include "lerobot/experience/lerobot_profile_save_rules.h"
#include "lerobot/experience/lerobot_workflow_steps.h"
#include "lerobot/experience/lerobot_experience_test_rig.h"

#include "support/await_task.h"

#include <QFile>
#include <QSignalSpy>
#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

namespace {

using Listing = ArmPorts::Listing;

LeRobotProfile with(const LeRobotProfile &profile, const LeRobotProfileChanges &changes)
{
    return profile.copyWith(changes);
}

// Sets only the name and the index; the other fields keep their defaults, so cameras built here
// differ in nothing else and a list of them differs only by content and order.
LeRobotCameraConfig camera(const QString &name, const QString &index)
{
    LeRobotCameraConfig config;
    config.name = name;
    config.indexOrPath = index;
    return config;
}

// Every configuration task done, both arms bound to the given ports with their identities.
LeRobotProfile configuredProfile(const QString &leader, const QString &follower, const QString &lastStep)
{
    // Both identities carry the same two numbers, so the text is the only part of an identity that
    // tells leader from follower.
    LeRobotPortIdentity leaderIdentity{QStringLiteral("LEAD0001"), 0x1a86, 0x55d3};
    LeRobotPortIdentity followerIdentity{QStringLiteral("FOLL0002"), 0x1a86, 0x55d3};
    // The function takes the leader first, while the initialisers name the follower first, since
    // designated initialisers must follow declaration order. Both ports are plain strings, so a
    // swapped call still compiles. Fields not named keep the default profile's values, and later
    // cases lean on that, for example on a batch size of 8 and a replay episode of 0.
    return LeRobotProfile().copyWith({
        .followerPort = follower,
        .leaderPort = leader,
        .followerPortIdentity = followerIdentity,
        .leaderPortIdentity = leaderIdentity,
        .cameras = QList<LeRobotCameraConfig>{camera(QStringLiteral("front"), QStringLiteral("0"))},
        .devicePairingConfirmed = true,
        .camerasConfigured = true,
        .followerMotorsConfigured = true,
        .leaderMotorsConfigured = true,
        .followerCalibrated = true,
        .leaderCalibrated = true,
        .teleopVerified = true,
        .lastStepId = lastStep,
    });
}

// ---- the save rules

struct SaveCase {
    const char *name;
    // Applied to the old profile with copyWith, so a case names only the fields it alters.
    LeRobotProfileChanges change;
    // The command id of the task running during the save; nullopt means that nothing runs and so
    // nothing can be refused on its account.
    std::optional<QString> running;
    // What must hold of the kept profile, given the old one.
    std::function<void(const LeRobotProfile &kept, const LeRobotProfileSaveOutcome &)> check;
};

// Each case saves one change over the same old profile and inspects both the profile that is kept
// and the outcome's flags. Many cases also assert what must survive, which catches a rule that
// clears too much.
TEST(LeRobotExperienceStateSaveRules, ClearWhatAChangeInvalidatesAndRefuseWhatWouldDisturbARunningTask)
{
    LeRobotProfile old = configuredProfile(QStringLiteral("/dev/ttyA"), QStringLiteral("/dev/ttyB"), "train");
    // Gives the dataset, the training run and the policy values that differ from the defaults;
    // without them, a check that they were cleared would pass even if no rule ran. The second
    // camera makes a pure reordering possible.
    old = old.copyWith({.cameras = QList<LeRobotCameraConfig>{camera("front", "0"), camera("wrist", "1")},
                        .datasetReady = true,
                        .recordedEpisodes = 12,
                        .activeTrainingDirectory = QStringLiteral("outputs/train/run1"),
                        .policyPath = QStringLiteral("outputs/train/run1/checkpoints/last/pretrained_model")});
    const QList<SaveCase> cases{
        {"follower port: the follower's flags and teleop, not the cameras or the leader",
         {.followerPort = QStringLiteral("/dev/ttyC")}, std::nullopt,
         [](const LeRobotProfile &p, const LeRobotProfileSaveOutcome &o) {
             EXPECT_FALSE(p.followerMotorsConfigured());
             EXPECT_FALSE(p.followerCalibrated());
             EXPECT_FALSE(p.teleopVerified());
             // The flag tells the state to drop its ticked checks. It goes with the loss of
             // verification: the training steps case below keeps the profile verified and expects
             // false.
             EXPECT_TRUE(o.clearsTeleoperationChecks);
             // Cameras and leader do not depend on the follower's port, so their flags must
             // outlive the change.
             EXPECT_TRUE(p.camerasConfigured());
             EXPECT_TRUE(p.leaderMotorsConfigured());
             EXPECT_TRUE(p.leaderCalibrated());
         }},
        {"added spaces around the follower port are another binding", {.followerPort = QStringLiteral(" /dev/ttyB ")},
         std::nullopt, [](const LeRobotProfile &p, const auto &) { EXPECT_FALSE(p.followerMotorsConfigured()); }},
        {"robot id: the follower's calibration and teleop only", {.robotId = QStringLiteral("other")}, std::nullopt,
         [](const LeRobotProfile &p, const auto &) {
             EXPECT_FALSE(p.followerCalibrated());
             EXPECT_FALSE(p.teleopVerified());
             // The motors stay configured because the id changes while the port binding does not;
             // compare the follower port case, which clears them too.
             EXPECT_TRUE(p.followerMotorsConfigured());
             EXPECT_TRUE(p.leaderCalibrated());
         }},
        {"reordered cameras are a camera change",
         {.cameras = QList<LeRobotCameraConfig>{camera("wrist", "1"), camera("front", "0")}}, std::nullopt,
         [](const LeRobotProfile &p, const auto &) {
             // The same two cameras in another order already count as a change, so the comparison
             // is by position and not by set.
             EXPECT_FALSE(p.camerasConfigured());
             EXPECT_FALSE(p.teleopVerified());
         }},
        {"episode count: the dataset and what was trained on it", {.numEpisodes = 20}, std::nullopt,
         [](const LeRobotProfile &p, const auto &) {
             EXPECT_FALSE(p.datasetReady());
             EXPECT_EQ(p.recordedEpisodes(), 0);
             // The policy and the active run were produced from the old dataset, so they go with
             // it.
             EXPECT_TRUE(p.policyPath().isEmpty());
             EXPECT_TRUE(p.activeTrainingDirectory().isEmpty());
         }},
        {"blank-only difference in the dataset id is no dataset change",
         {.datasetRepoId = QStringLiteral("  local/soarm101-first-experience ")}, std::nullopt,
         [](const LeRobotProfile &p, const auto &) {
             // Trimmed, this id equals the default one that the old profile inherited, so the 12
             // episodes remain. Ports are treated differently: the case with blanks around the
             // follower port counts as a new binding.
             EXPECT_TRUE(p.datasetReady());
             EXPECT_EQ(p.recordedEpisodes(), 12);
         }},
        {"training steps: the active run, not the policy", {.trainingSteps = 500}, std::nullopt,
         [](const LeRobotProfile &p, const LeRobotProfileSaveOutcome &o) {
             EXPECT_TRUE(p.activeTrainingDirectory().isEmpty());
             // A new step count makes the active run stale, but a policy that is already trained
             // stays usable. An episode count change, by contrast, removes both.
             EXPECT_FALSE(p.policyPath().isEmpty());
             EXPECT_FALSE(o.clearsTeleoperationChecks) << "still verified";
         }},
        {"a saved failed verification empties the ticked teleoperation checks", {.teleopVerified = false},
         std::nullopt, [](const LeRobotProfile &p, const LeRobotProfileSaveOutcome &o) {
             EXPECT_FALSE(p.teleopVerified());
             EXPECT_TRUE(o.clearsTeleoperationChecks);
         }},
        {"a refused change empties nothing", {.cameras = QList<LeRobotCameraConfig>{}, .resetTimeSeconds = 5},
         QStringLiteral("dataset.record"), [](const LeRobotProfile &p, const LeRobotProfileSaveOutcome &o) {
             // The change joins a camera edit with a reset time that may not change during
             // recording. Emptying the cameras would clear the verification if it were applied, so
             // a verification that is still true shows that the refusal held back that part as
             // well.
             EXPECT_TRUE(o.refusal);
             EXPECT_TRUE(p.teleopVerified());
             EXPECT_FALSE(o.clearsTeleoperationChecks);
         }},
        {"output folder: the active run and the policy", {.outputDirectory = QStringLiteral("outputs/other")},
         std::nullopt, [](const LeRobotProfile &p, const auto &) {
             EXPECT_TRUE(p.activeTrainingDirectory().isEmpty());
             EXPECT_TRUE(p.policyPath().isEmpty());
         }},
        {"batch size while training runs is refused", {.batchSize = 4}, QStringLiteral("policy.train"),
         [](const LeRobotProfile &p, const LeRobotProfileSaveOutcome &o) {
             // 8 is the old value, so a refused save hands back the profile without the requested
             // 4.
             EXPECT_EQ(p.batchSize(), 8);
             EXPECT_EQ(o.refusal, QStringLiteral("训练进行中，停止任务后才能修改数据或训练参数。"));
         }},
        {"a camera while training runs is accepted",
         {.cameras = QList<LeRobotCameraConfig>{camera("front", "2")}}, QStringLiteral("policy.train"),
         [](const LeRobotProfile &p, const LeRobotProfileSaveOutcome &o) {
             // A refusal depends on the pair of setting and running task: training blocks the
             // batch size but not the cameras.
             EXPECT_FALSE(o.refusal);
             EXPECT_EQ(p.cameras().front().indexOrPath, "2");
         }},
        {"replay episode while a replay runs is refused", {.replayEpisode = 3}, QStringLiteral("evaluate.replay"),
         [](const LeRobotProfile &p, const LeRobotProfileSaveOutcome &o) {
             EXPECT_EQ(p.replayEpisode(), 0);
             EXPECT_EQ(o.refusal, QStringLiteral("设备正在运行，安全停止后才能修改回放或运行参数。"));
         }},
        {"replay episode while recording is accepted", {.replayEpisode = 3}, QStringLiteral("dataset.record"),
         [](const LeRobotProfile &p, const LeRobotProfileSaveOutcome &o) {
             // The same edit is refused during a replay, so the running command id alone makes the
             // difference between these two cases.
             EXPECT_FALSE(o.refusal);
             EXPECT_EQ(p.replayEpisode(), 3);
         }},
        {"reset time while recording is refused", {.resetTimeSeconds = 5}, QStringLiteral("dataset.record"),
         [](const LeRobotProfile &, const LeRobotProfileSaveOutcome &o) {
             EXPECT_EQ(o.refusal, QStringLiteral("采集进行中，安全结束当前任务后才能修改采集参数。"));
         }},
        {"switching to SmolVLA is noted", {.policyType = LeRobotPolicyType::smolVla}, std::nullopt,
         [](const LeRobotProfile &p, const LeRobotProfileSaveOutcome &o) {
             EXPECT_TRUE(o.switchesToSmolVla);
             // A policy path belongs to the policy type it was trained with, so switching the type
             // clears it along with raising the notice flag.
             EXPECT_TRUE(p.policyPath().isEmpty());
         }},
        {"evaluation root with blanks only is no destination change", {.evaluationRoot = QStringLiteral("  ")},
         std::nullopt, [](const LeRobotProfile &, const LeRobotProfileSaveOutcome &o) {
             // Two blanks must count as the same destination as the root the old profile already
             // has.
             EXPECT_FALSE(o.evaluationDestinationChanged);
         }},
    };
    for (const SaveCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The rules receive the old and the wanted profile and work out the difference themselves.
        // Each case starts from the unchanged old profile, so the order of the cases does not
        // matter.
        const LeRobotProfileSaveOutcome outcome = applyLeRobotProfileSaveRules(old, old.copyWith(c.change), c.running);
        c.check(outcome.profile, outcome);
    }
}

// ---- the resume decision and the checklist

TEST(LeRobotExperienceStateResume, DecidesWhereALoadedProfileOpens)
{
    const LeRobotProfile complete = configuredProfile("/dev/ttyA", "/dev/ttyB", "train");
    // Only the flag is dropped and the front camera stays in the list, so the evaluation case
    // shows that the flag decides and not the presence of a camera.
    const LeRobotProfile noCameras = complete.copyWith({.camerasConfigured = false});
    // The notice names two steps: the one where the user stopped, then the one that has to be
    // finished first.
    const QString portsMessage = QStringLiteral("检测到上次停留在“训练”，恢复时“绑定串口”尚未完成。OrvexDeck "
                                                "已返回此步骤，按当前页面完成后即可继续后续流程。");
    struct Case {
        const char *name;
        LeRobotProfile profile;
        // Position in the workflow: 0 to 5 are the configuration tasks, 6 is recording, 8 training
        // and 9 running the policy. An id that is not known must lead to the overview even when
        // the profile is complete.
        int saved;
        // Three-valued: true and false are the result of a listing, while nullopt means that no
        // listing has arrived yet and must not send the user back.
        std::optional<bool> ports;
        // The step to open, with -1 for the overview, and the notice to show. For a saved 8 with
        // unavailable ports, task 0 is done and task 1 is not, so the result is 1 with the ports
        // notice; with available ports it stays 8 without a notice.
        LeRobotResumeDecision expected;
    } cases[] = {
        {"first start", LeRobotProfile(), leRobotStepIndexOf("product"), false, {-1, std::nullopt}},
        {"unknown step id", complete, leRobotStepIndexOf("nowhere"), true, {-1, std::nullopt}},
        {"train, all complete", complete, 8, true, {8, std::nullopt}},
        {"train, follower unplugged", complete, 8, false, {1, portsMessage}},
        {"train, ports not listed yet count as present", complete, 8, std::nullopt, {8, std::nullopt}},
        {"evaluate without cameras", noCameras, 9, true,
         {2, QStringLiteral("检测到上次停留在“运行”，恢复时“绑定摄像机”尚未完成。OrvexDeck "
                            "已返回此步骤，按当前页面完成后即可继续后续流程。")}},
        {"a configuration step itself", LeRobotProfile(), 1, false, {0, QStringLiteral(
             "检测到上次停留在“绑定串口”，恢复时“设备配对”尚未完成。OrvexDeck 已返回此步骤，按当前页面完成后即可继续后续流程。")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(leRobotProfileResumeDecision(c.profile, c.saved, c.ports), c.expected);
    }

    // Each task is judged by itself; the next one never lies past teleoperation.
    const LeRobotProfile calibratedOnly = LeRobotProfile().copyWith({.followerCalibrated = true, .leaderCalibrated = true});
    // Calibration is task 4 and counts although pairing, task 0, is still open: completion does
    // not look at the tasks before it.
    EXPECT_EQ(completedLeRobotConfigurationSteps(calibratedOnly, true), QSet<int>{4});
    EXPECT_EQ(firstIncompleteLeRobotConfigurationIndex(complete, true), std::nullopt);
    // With tasks 0 to 5 all done there is no first incomplete one, yet this helper still returns
    // an index and stays on 5, so a caller that needs a task to show gets one.
    EXPECT_EQ(nextIncompleteLeRobotConfigurationIndex(completedLeRobotConfigurationSteps(complete, true)), 5);
    // The same finished profile falls back to task 1 as soon as the ports are unavailable, so
    // completion rests on the connected hardware as well as on the saved flags.
    EXPECT_EQ(firstIncompleteLeRobotConfigurationIndex(complete, false), 1);
}

// ---- the configuration dashboard

TEST(LeRobotExperienceStateOverview, FreshCompleteAndPartialProfiles)
{
    const LeRobotConfigurationOverview fresh = leRobotConfigurationOverview(LeRobotProfile(), false, false);
    EXPECT_EQ(fresh.completedCount, 0);
    EXPECT_EQ(fresh.fraction, 0.0);
    EXPECT_EQ(fresh.nextTitle, "设备配对");
    // Pairing has no task before it, so it is the one card that a fresh profile leaves open.
    EXPECT_EQ(fresh.cards[0].statusLabel, "待确认");
    EXPECT_EQ(fresh.cards[0].detail, "确认配对");
    // Cards 1 to 5 all name pairing as the obstacle, the first open task, rather than the task
    // directly before them.
    for (int i = 1; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(fresh.cards[i].statusLabel, "未解锁");
        EXPECT_EQ(fresh.cards[i].detail, "先完成 设备配对");
        EXPECT_EQ(fresh.cards[i].glyph, kLeRobotLockGlyph);
        // Card numbers start at one and are padded to two digits, so the card at index 1 shows 02.
        EXPECT_EQ(fresh.cards[i].number, QString::number(i + 1).rightJustified(2, '0'));
    }

    const LeRobotProfile complete = configuredProfile("/dev/ttyA", "/dev/ttyB", "train");
    const LeRobotConfigurationOverview done = leRobotConfigurationOverview(complete, true, false);
    EXPECT_TRUE(done.allDone);
    EXPECT_EQ(done.fraction, 1.0);
    for (const LeRobotConfigTaskCard &card : done.cards) {
        EXPECT_EQ(card.tone, LeRobotConfigTaskTone::done) << card.key.toStdString();
        // A finished card must not name a task that blocks it.
        EXPECT_FALSE(card.blocker);
    }
    // The leader's port comes first, then the follower's.
    EXPECT_EQ(done.cards[1].detail, "/dev/ttyA · /dev/ttyB");

    struct Case {
        const char *name;
        LeRobotProfile profile;
        bool available;
        // Matters when the ports are unavailable: it turns the ports card from "not connected"
        // into "identity needs confirming", which asks the user for a different action.
        bool identityIssue;
        // Index into the cards, counted from 0 like the workflow steps, so 1 is the ports card and
        // 4 is calibration.
        int card;
        QString status;
        QString detail;
        LeRobotConfigTaskTone tone;
    } cases[] = {
        {"one motor check", complete.copyWith({.leaderMotorsConfigured = false}), true, false, 3, "进行中", "1 / 2",
         LeRobotConfigTaskTone::running},
        {"an arm unplugged", complete, false, false, 1, "设备未连接", "请重新连接 USB", LeRobotConfigTaskTone::pending},
        {"identity in doubt", complete, false, true, 1, "身份需确认", "请重新识别主从臂", LeRobotConfigTaskTone::pending},
        {"duplicate ports present", complete.copyWith({.followerPort = QStringLiteral("/dev/ttyA")}), true, false, 1,
         "端口重复", "/dev/ttyA · /dev/ttyA", LeRobotConfigTaskTone::pending},
        {"calibrated but not paired: locked", complete.copyWith({.devicePairingConfirmed = false}), true, false, 4,
         "未解锁", "先完成 设备配对", LeRobotConfigTaskTone::pending},
        {"follower camera", complete.copyWith({.cameras = QList<LeRobotCameraConfig>{camera("front", "0"),
                                                                                       camera(" Wrist ", "1")}}),
         true, false, 2, "已完成", "环境 + 从臂", LeRobotConfigTaskTone::done},
    };
    // Two rows need care. Duplicate ports leave the ports card pending although both ports are
    // available, because one port cannot serve two arms. In the last row the camera named " Wrist
    // " must still be recognised as the follower's camera despite its blanks and capital letter.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const LeRobotConfigTaskCard card =
            leRobotConfigurationOverview(c.profile, c.available, c.identityIssue).cards[c.card];
        EXPECT_EQ(card.statusLabel, c.status);
        EXPECT_EQ(card.detail, c.detail);
        EXPECT_EQ(card.tone, c.tone);
    }
    // Calibration counts although pairing is unconfirmed.
    EXPECT_EQ(leRobotConfigurationOverview(complete.copyWith({.devicePairingConfirmed = false}), true, false)
                  .completedCount,
              5);
}

// ---- the state over real stores and the production serial service

// Lets its profile load start only once released, so a test orders profile and ports.
class HeldProfileStore : public LeRobotProfileStore {
public:
    explicit HeldProfileStore(std::shared_ptr<LeRobotProfileStore> inner) : inner_(std::move(inner)) {}
    // The flag stays set, so later loads pass straight through.
    void release() { released_ = true; }
    QCoro::Task<LeRobotProfileLoad> load() override
    {
        // Polls with a timer instead of blocking, so the event loop goes on and the port listing
        // can finish while the profile is held back. The loop reads a member after each
        // suspension, so the store must outlive its load.
        while (!released_)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        auto loading = inner_->load();
        co_return co_await loading;
    }
    // Only loading is held; a save is passed on even before the release.
    QCoro::Task<> save(LeRobotProfile profile) override { return inner_->save(std::move(profile)); }

private:
    std::shared_ptr<LeRobotProfileStore> inner_;
    bool released_ = false;
};

// Runs the state over temporary folders and arm ports, with the helpers that prepare, start and
// read back. A test first writes its profile, then starts the state, then opens the gates. The
// state gets a raw pointer to the setup held by the fixture; this works because a test's local
// state is destroyed before the fixture's members.
class LeRobotExperienceStateStartup : public ::testing::Test {
protected:
    void store(const LeRobotProfile &profile)
    {
        QDir().mkpath(folders_.path("support"));
        FileLeRobotProfileStore file([this] { return folders_.profileFile(); });
        // Waits for the write to finish, so the file is complete before a state starts to load it.
        awaitTask(file.save(profile));
    }
    LeRobotProfile stored()
    {
        // Uses a store of its own for each read, so the answer comes from the file and not from
        // anything the running state holds. The state saves in the background, which is why tests
        // call this inside spinUntil.
        FileLeRobotProfileStore file([this] { return folders_.profileFile(); });
        return awaitTask(file.load()).profile;
    }

    std::unique_ptr<LeRobotExperienceState> start(LeRobotExperienceServices services)
    {
        // Assigning a new setup destroys the previous one, so a test may start a state only once
        // while the first is alive.
        setup_ = std::make_unique<LeRobotExperienceSetup>(std::move(services));
        auto state = std::make_unique<LeRobotExperienceState>();
        // The setup has to be in place before start, which begins the loading.
        state->setSetup(setup_.get());
        state->start();
        return state;
    }
    std::unique_ptr<LeRobotExperienceState> startHeld(Listing listing)
    {
        LeRobotExperienceServices services = folders_.services(ports_.service(listing, portsGate_));
        // Wraps the store that the services already carry, so a held load still reads the real
        // file once it is released.
        held_ = std::make_shared<HeldProfileStore>(services.profileStore);
        services.profileStore = held_;
        return start(std::move(services));
    }

    ExperienceFolders folders_;
    ArmPorts ports_;
    // Shared with the serial service, so releasing it from the test lets the listing of the
    // running state go on.
    std::shared_ptr<SerialListingGate> portsGate_ = std::make_shared<SerialListingGate>();
    // Keeps the concrete type so the test can call release; the services see the same object only
    // through the store interface.
    std::shared_ptr<HeldProfileStore> held_;
    std::unique_ptr<LeRobotExperienceSetup> setup_;
};

TEST_F(LeRobotExperienceStateStartup, AFirstStartOpensTheOverviewWithoutANotice)
{
    // Opened before the start because the order of ports and profile makes no difference to a
    // fresh profile.
    portsGate_->release();
    auto state = start(folders_.services(ports_.service(Listing::both, portsGate_)));
    ASSERT_TRUE(spinUntil([&] { return state->profileLoaded() && state->portsListed() && state->runtimeChecked(); }));
    EXPECT_EQ(state->activeStepIndex(), -1);
    EXPECT_EQ(state->section(), "config");
    EXPECT_TRUE(state->guidanceNotice().isEmpty());
    EXPECT_EQ(state->profile(), LeRobotProfile());
    EXPECT_EQ(state->ports().size(), 2);
}

// With the ports known first, the resume is settled in the moment the profile loads, so nothing
// may be left pending.
TEST_F(LeRobotExperienceStateStartup, PortsListedBeforeTheProfileDecideAtOnce)
{
    store(configuredProfile(ports_.leader(), ports_.follower(), "train"));
    auto state = startHeld(Listing::both);
    portsGate_->release();
    // Waiting for this before the profile is released is what fixes the order; without it, the two
    // results could arrive either way round.
    ASSERT_TRUE(spinUntil([&] { return state->portsListed(); }));
    held_->release();
    ASSERT_TRUE(spinUntil([&] { return state->profileLoaded(); }));
    EXPECT_EQ(state->section(), "train");
    EXPECT_EQ(state->activeStepIndex(), 8);
    EXPECT_TRUE(state->guidanceNotice().isEmpty());
    EXPECT_FALSE(state->pendingResumeStepIndex());
    EXPECT_TRUE(state->configurationReady());
}

TEST_F(LeRobotExperienceStateStartup, PortsListedLateMoveTheUserBackWhenAnArmIsGone)
{
    store(configuredProfile(ports_.leader(), ports_.follower(), "train"));
    auto state = startHeld(Listing::followerUnplugged);
    held_->release();
    ASSERT_TRUE(spinUntil([&] { return state->profileLoaded(); }));
    // Not listed yet: the ports count as present.
    EXPECT_EQ(state->activeStepIndex(), 8);
    // The saved step is remembered so that the decision can be made again once the listing is in.
    EXPECT_EQ(state->pendingResumeStepIndex(), 8);
    portsGate_->release();
    ASSERT_TRUE(spinUntil([&] { return state->portsListed(); }));
    EXPECT_EQ(state->section(), "config");
    // Step 8 was opened on the assumption that the ports were there. The follower is missing from
    // the listing, so the decision moves back to binding the ports and explains itself in the
    // notice.
    EXPECT_EQ(state->activeStepIndex(), 1);
    EXPECT_TRUE(state->guidanceNotice().contains("“训练”"));
    EXPECT_TRUE(state->guidanceNotice().contains("“绑定串口”"));
    EXPECT_FALSE(state->pendingResumeStepIndex());
    EXPECT_FALSE(state->canContinueFromActiveConfigurationStep());
}

TEST_F(LeRobotExperienceStateStartup, AFailedListingWhileAResumeIsPendingCountsThePortsAsUnavailable)
{
    store(configuredProfile(ports_.leader(), ports_.follower(), "record"));
    auto state = startHeld(Listing::fails);
    held_->release();
    ASSERT_TRUE(spinUntil([&] { return state->profileLoaded(); }));
    portsGate_->release();
    // A failed listing also counts as listed; otherwise the provisional step would stay open for
    // good. The result is an empty port list, which moves the user from recording, step 6, back to
    // step 1.
    ASSERT_TRUE(spinUntil([&] { return state->portsListed(); }));
    EXPECT_EQ(state->activeStepIndex(), 1);
    EXPECT_TRUE(state->ports().isEmpty());
}

TEST_F(LeRobotExperienceStateStartup, ABoardOnAnotherSocketIsFollowedAndSavedAtOnce)
{
    // The stored follower path is stale, but the stored identity is not, so the board has to be
    // found by its identity on the port it now has.
    store(configuredProfile(ports_.leader(), QStringLiteral("/dev/ttyUSB-old"), "train"));
    auto state = startHeld(Listing::both);
    portsGate_->release();
    ASSERT_TRUE(spinUntil([&] { return state->portsListed(); }));
    held_->release();
    ASSERT_TRUE(spinUntil([&] { return state->profileLoaded(); }));
    // The state corrects the path itself. Had the user edited this field, the save rules would
    // have cleared the follower's motor, calibration and teleoperation flags, and step 8 could not
    // have opened.
    EXPECT_EQ(state->profile().followerPort(), ports_.follower());
    EXPECT_EQ(state->activeStepIndex(), 8);
    ASSERT_TRUE(spinUntil([&] { return stored().followerPort() == ports_.follower(); }));
    // The remap is no new binding: the follower keeps its checks.
    EXPECT_TRUE(stored().followerMotorsConfigured());
}

// An unparsable profile must not block the start: its content is kept under another name, the
// default profile takes its place, and the user is told where the old file went.
TEST_F(LeRobotExperienceStateStartup, AProfileSetAsideIsAnnouncedOnceNamingTheKeptFile)
{
    QDir().mkpath(folders_.path("support"));
    QFile broken(folders_.profileFile());
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{ not json");
    broken.close();
    portsGate_->release();
    auto state = start(folders_.services(ports_.service(Listing::both, portsGate_)));
    ASSERT_TRUE(spinUntil([&] { return state->profileLoaded(); }));
    const QStringList kept = QDir(folders_.path("support")).entryList({"*.unreadable-*"}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(state->statusMessage().contains(kept.front())) << state->statusMessage().toStdString();
    // The start succeeded with a default profile, so the message is information and not an error.
    EXPECT_FALSE(state->statusIsError());
    // Comparing the whole list also proves that the announcement was logged a single time.
    EXPECT_EQ(state->logLines(), QStringList{state->statusMessage()});
    EXPECT_EQ(state->profile(), LeRobotProfile());
}

// ---- recovery, reset and navigation

class LeRobotExperienceStateRecovery : public LeRobotExperienceStateStartup {
protected:
    // The store's folder comes and goes: an empty path is no place to keep the profile.
    std::unique_ptr<LeRobotExperienceState> startWithMovableStore()
    {
        portsGate_->release();
        LeRobotExperienceServices services = folders_.services(ports_.service(Listing::both, portsGate_));
        // The path function gets its own copies of the flag pointer and the file name, so it does
        // not depend on the fixture. It reads the flag at each call, which lets a test move the
        // store while the state is running.
        auto reachable = reachable_;
        const QString file = folders_.profileFile();
        services.profileStore =
            std::make_shared<FileLeRobotProfileStore>([reachable, file] { return *reachable ? file : QString(); });
        return start(std::move(services));
    }
    // Starts as false, so the first load fails and opens the recovery page.
    std::shared_ptr<bool> reachable_ = std::make_shared<bool>(false);
};

// Goes through the recovery page in order: failed load, failed retry, failed rebuild, and a
// rebuild that succeeds once the folder is back. Each failure must leave the page usable for the
// next attempt.
TEST_F(LeRobotExperienceStateRecovery, RetryReadsAgainAndRebuildWritesTheDefaultProfile)
{
    auto state = startWithMovableStore();
    ASSERT_TRUE(spinUntil([&] { return !state->loadError().isEmpty(); }));
    EXPECT_EQ(state->content(), "recovery");
    EXPECT_EQ(state->contentKey(), "profile-load-recovery");
    EXPECT_EQ(state->loadError(), "OrvexDeck 无法读取本机 SO-ARM101 流程配置。数据集、模型和校准文件没有被修改。");

    // Retrying while the folder is still gone shows the start-up gate, then fails again.
    QStringList contents;
    QList<bool> rebuildFlags;
    // Loading and rebuilding are passing conditions that may be over when a wait returns, so they
    // are recorded at every change signal instead of being read afterwards.
    QObject::connect(state.get(), &LeRobotExperienceState::changed, [&] {
        contents.append(state->content());
        rebuildFlags.append(state->rebuilding());
    });
    state->retryProfileLoad();
    // The earlier error must be gone by the time the retry call returns; if it lingered, this wait
    // would end at once on the old text. The waits after both rebuild calls rely on the same kind
    // of immediate change.
    ASSERT_TRUE(spinUntil([&] { return !state->loadError().isEmpty(); }));
    EXPECT_TRUE(contents.contains("loading"));

    // A rebuild that cannot write shows the second message.
    state->rebuildProfileAfterLoadFailure();
    ASSERT_TRUE(spinUntil([&] { return !state->loadError().isEmpty(); }));
    EXPECT_TRUE(rebuildFlags.contains(true));
    EXPECT_EQ(state->loadError(), "仍然无法建立本机配置。请检查磁盘可用空间和 OrvexDeck 的文件访问权限后重试。");
    EXPECT_FALSE(state->rebuilding());

    *reachable_ = true;
    // The same store now resolves to a real path, so the attempt that has just failed can write
    // without a restart.
    state->rebuildProfileAfterLoadFailure();
    ASSERT_TRUE(spinUntil([&] { return !state->rebuilding(); }));
    const QString rebuilt = QStringLiteral("已重新建立流程配置。现有数据集、模型和校准文件保持不变。");
    EXPECT_TRUE(state->loadError().isEmpty());
    EXPECT_EQ(state->statusMessage(), rebuilt);
    EXPECT_EQ(state->guidanceNotice(), rebuilt);
    EXPECT_EQ(state->logLines(), QStringList{rebuilt});
    // The rebuilt file is read from disk and must equal the default profile in full, not just
    // exist.
    EXPECT_EQ(stored(), LeRobotProfile());
}

TEST_F(LeRobotExperienceStateRecovery, ResetReturnsToTheOverviewWithTheDefaultProfile)
{
    store(configuredProfile(ports_.leader(), ports_.follower(), "train"));
    portsGate_->release();
    auto state = start(folders_.services(ports_.service(Listing::both, portsGate_)));
    ASSERT_TRUE(spinUntil([&] { return state->profileLoaded() && state->portsListed(); }));
    EXPECT_EQ(state->activeStepIndex(), 8);
    state->resetProfile();
    // Section, step and profile are checked without waiting, since the reset takes effect at once
    // in memory; only the write to disk needs the wait below.
    EXPECT_EQ(state->section(), "config");
    EXPECT_EQ(state->activeStepIndex(), -1);
    EXPECT_FALSE(state->profile().devicePairingConfirmed());
    ASSERT_TRUE(spinUntil([&] { return !stored().devicePairingConfirmed(); }));
}

// Follows one user through blocked, confirmed and later steps, checking after each move what is
// shown, what feedback remains and which step id reaches the disk.
TEST_F(LeRobotExperienceStateRecovery, NavigationOpensBlockingTasksSavesTheStepAndClearsFeedback)
{
    store(LeRobotProfile().copyWith({.followerCalibrated = true, .leaderCalibrated = true}));
    portsGate_->release();
    auto state = start(folders_.services(ports_.service(Listing::both, portsGate_)));
    ASSERT_TRUE(spinUntil([&] { return state->profileLoaded() && state->portsListed(); }));

    // Calibration is already done in this profile, yet its task still opens pairing, because
    // selecting a task looks at what comes before it and not only at its own flag.
    state->selectConfigurationTask(4);
    EXPECT_EQ(state->activeStepIndex(), 0);
    EXPECT_EQ(state->guidanceNotice(), "“校准验证”需要先完成“设备配对”。OrvexDeck "
                                       "已为你打开当前必须完成的步骤，完成后会自动解锁后续配置。");
    // A machine without the runtime shows the download page in place of the task, so the
    // expectation follows the gate and the test holds on both kinds of machine.
    EXPECT_EQ(state->content(), state->runtimeGate()->needsDownload() ? "runtime" : "detail");

    state->confirmDevicePairing();
    EXPECT_EQ(state->statusMessage(), "设备配对已确认。");
    EXPECT_EQ(state->logLines(), QStringList{"设备配对已确认。"});
    EXPECT_EQ(state->continueLabel(), "下一步：绑定串口");
    ASSERT_TRUE(spinUntil([&] { return stored().devicePairingConfirmed() && stored().lastStepId() == "product"; }));

    // Opening the next step drops the last task's feedback and stores where the user is.
    state->continueFromConfigurationStep();
    EXPECT_EQ(state->activeStepIndex(), 1);
    EXPECT_TRUE(state->statusMessage().isEmpty());
    EXPECT_TRUE(state->logLines().isEmpty());
    EXPECT_EQ(state->continueLabel(), ""); // the ports are not bound
    ASSERT_TRUE(spinUntil([&] { return stored().lastStepId() == "ports"; }));

    state->showConfigOverview();
    EXPECT_EQ(state->activeStepIndex(), -1);
    // The training section opens although the ports are still unbound; the detour to a blocking
    // task applies to selecting configuration tasks, not to switching sections.
    state->selectSection(int(LeRobotWorkspaceSection::train));
    EXPECT_EQ(state->activeStepIndex(), 8);
    ASSERT_TRUE(spinUntil([&] { return stored().lastStepId() == "train"; }));
    state->selectSection(int(LeRobotWorkspaceSection::config));
    // The configuration section shows the overview but is stored under the id of the first step,
    // the same id that the resume table's first case turns into the overview.
    ASSERT_TRUE(spinUntil([&] { return stored().lastStepId() == "product"; }));

    // Leaving asks the hub, unless a task is running; then navigation elsewhere is ignored.
    QSignalSpy exits(state.get(), &LeRobotExperienceState::exitRequested);
    state->returnToSelection();
    EXPECT_EQ(exits.size(), 1);
    // Any later request to leave or to switch section has to be ignored while this id is set, so
    // the exit count stays at 1 and the section stays on the configuration.
    state->setRunningCommandId(QStringLiteral("dataset.record"));
    state->returnToSelection();
    state->selectSection(int(LeRobotWorkspaceSection::run));
    EXPECT_EQ(exits.size(), 1);
    EXPECT_EQ(state->section(), "config");
}

TEST_F(LeRobotExperienceStateRecovery, TheTeleoperationStepContinuesToRecordingOnceEverythingIsConfigured)
{
    store(configuredProfile(ports_.leader(), ports_.follower(), "teleop"));
    portsGate_->release();
    auto state = start(folders_.services(ports_.service(Listing::both, portsGate_)));
    ASSERT_TRUE(spinUntil([&] { return state->profileLoaded() && state->portsListed(); }));
    EXPECT_EQ(state->activeStepIndex(), 5);
    EXPECT_EQ(state->continueLabel(), "进入采集");
    // From step 5 the flow goes on to recording because no configuration task is left open.
    state->continueFromConfigurationStep();
    EXPECT_EQ(state->section(), "record");
    EXPECT_EQ(state->activeStepIndex(), 6);
    ASSERT_TRUE(spinUntil([&] { return stored().lastStepId() == "record"; }));
    state->selectSection(int(LeRobotWorkspaceSection::config));
    // With everything configured, the dashboard's main button leads to the same place as the
    // continue button of the last task.
    state->dashboardPrimaryAction();
    EXPECT_EQ(state->section(), "record");
}

TEST_F(LeRobotExperienceStateRecovery, TicksCountOnlyDuringTeleoperationAndASaveThatUnverifiesEmptiesThem)
{
    store(configuredProfile(ports_.leader(), ports_.follower(), "teleop"));
    portsGate_->release();
    auto state = start(folders_.services(ports_.service(Listing::both, portsGate_)));
    ASSERT_TRUE(spinUntil([&] { return state->profileLoaded() && state->portsListed(); }));
    using Check = LeRobotTeleoperationCheck;

    // Without a running teleoperation there is nothing to observe, so the tick is dropped and not
    // kept for later.
    state->setTeleoperationCheck(Check::base, true);
    EXPECT_TRUE(state->teleopChecks().empty()) << "no teleoperation runs";

    state->setRunningCommandId(QStringLiteral("teleoperate.start"));
    for (const Check check : {Check::base, Check::shoulderAndElbow, Check::wrist, Check::gripper, Check::stability})
        state->setTeleoperationCheck(check, true);
    // The closing message appears once all five checks are ticked; removing one brings back the
    // progress text, 4 of 5.
    EXPECT_EQ(state->statusMessage(), "全部联动检查已完成，可以结束遥操作验证。");
    state->setTeleoperationCheck(Check::wrist, false);
    EXPECT_EQ(state->teleopChecks().size(), 4u);
    EXPECT_EQ(state->statusMessage(), "已完成 4/5 项联动检查。");
    EXPECT_FALSE(state->statusIsError());
    EXPECT_TRUE(state->logLines().isEmpty()) << "ticks are not logged";

    // A change that keeps the profile verified keeps the ticks; one that unverifies it empties them.
    state->saveProfile(state->profile().copyWith({.numEpisodes = 30}));
    EXPECT_EQ(state->teleopChecks().size(), 4u);
    // Another leader id invalidates the verification, and the ticks were its evidence, so both go
    // in the same save.
    state->saveProfile(state->profile().copyWith({.teleopId = QStringLiteral("another_leader")}));
    EXPECT_FALSE(state->profile().teleopVerified());
    EXPECT_TRUE(state->teleopChecks().empty());
}

// Builds an evaluation dataset on disk after the start to show when the state counts it.
TEST_F(LeRobotExperienceStateRecovery, TheRunSectionCountsTheRecordedEvaluationRuns)
{
    portsGate_->release();
    auto state = start(folders_.services(ports_.service(Listing::both, portsGate_)));
    ASSERT_TRUE(spinUntil([&] { return state->profileLoaded(); }));
    EXPECT_EQ(state->inspectEvaluationRunCount(state->profile()), 0);
    // The folder is the default profile's dataset id with "-evaluation" appended, so this path has
    // to follow if that default changes.
    const QString runs =
        folders_.path("home/.orvexdeck/lerobot/workspace/lerobot/local/soarm101-first-experience-evaluation");
    QDir().mkpath(runs + "/meta/episodes");
    QFile tasks(runs + "/meta/tasks.parquet");
    ASSERT_TRUE(tasks.open(QIODevice::WriteOnly));
    tasks.close();
    QFile info(runs + "/meta/info.json");
    ASSERT_TRUE(info.open(QIODevice::WriteOnly));
    // The tasks file is left empty and the episodes folder holds nothing, so the 3 can only come
    // from this total.
    info.write(R"({"features": {}, "total_episodes": 3})");
    info.close();
    // The count is kept from an earlier look and the folder is not watched, so new files go
    // unnoticed until the run section is opened.
    EXPECT_EQ(state->evaluationRunCount(), 0);
    state->selectSection(int(LeRobotWorkspaceSection::run));
    EXPECT_EQ(state->evaluationRunCount(), 3);
}

} // namespace
