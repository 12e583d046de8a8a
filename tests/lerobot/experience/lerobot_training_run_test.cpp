#include "lerobot/commands/lerobot_command_builder.h"
#include "lerobot/experience/lerobot_training_outputs.h"
#include "lerobot/experience/lerobot_train_step.h"
#include "lerobot/workflow/lerobot_training_validation.h"

#include "lerobot_runtime_experience_test.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtEndian>

#include <gtest/gtest.h>

QT_BEGIN_NAMESPACE
// Readable texts in failure messages.
inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

// A checkpoint's pretrained_model with or without its weights.
void writePolicy(const QString &folder, bool withWeights)
{
    writeTestFile(folder + QStringLiteral("/config.json"), R"({"type":"act"})");
    if (withWeights)
        writeTestFile(folder + QStringLiteral("/model.safetensors"), QByteArray(64, 'w'));
}

const QDateTime kNow(QDate(2026, 3, 4), QTime(5, 6, 7));

} // namespace

TEST(LeRobotTrainingRunFolders, FreshRunsGetTheirOwnOutputFolder)
{
    QTemporaryDir root;
    const LeRobotWorkspacePaths workspace(root.path());
    // Nothing there yet: the configured folder (blank: the default) as it is.
    EXPECT_EQ(leRobotNextTrainingOutputDirectory(QString(), workspace, kNow), QStringLiteral("outputs/train/soarm101"));
    EXPECT_EQ(leRobotNextTrainingOutputDirectory(QStringLiteral("  runs/a  "), workspace, kNow), QStringLiteral("runs/a"));

    // Taken: stamped with the local time, then counted when two starts share a second.
    QDir(root.path()).mkpath(QStringLiteral("outputs/train/soarm101"));
    EXPECT_EQ(leRobotNextTrainingOutputDirectory(QString(), workspace, kNow),
              QStringLiteral("outputs/train/soarm101-20260304-050607"));
    QDir(root.path()).mkpath(QStringLiteral("outputs/train/soarm101-20260304-050607"));
    QDir(root.path()).mkpath(QStringLiteral("outputs/train/soarm101-20260304-050607-2"));
    EXPECT_EQ(leRobotNextTrainingOutputDirectory(QString(), workspace, kNow),
              QStringLiteral("outputs/train/soarm101-20260304-050607-3"));

    // A single folder name, or one under ".", gets a stamped name without a parent.
    writeTestFile(root.filePath(QStringLiteral("single")), "a file counts as taken");
    EXPECT_EQ(leRobotNextTrainingOutputDirectory(QStringLiteral("single"), workspace, kNow),
              QStringLiteral("single-20260304-050607"));
    EXPECT_EQ(leRobotNextTrainingOutputDirectory(QStringLiteral("./single"), workspace, kNow),
              QStringLiteral("single-20260304-050607"));

    // A dangling link is taken too: training could not create its folder there.
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("gone")), root.filePath(QStringLiteral("dangling"))));
    EXPECT_EQ(leRobotNextTrainingOutputDirectory(QStringLiteral("dangling"), workspace, kNow),
              QStringLiteral("dangling-20260304-050607"));

    // An absolute folder stays absolute.
    const QString absolute = root.filePath(QStringLiteral("outputs/train/soarm101"));
    EXPECT_EQ(leRobotNextTrainingOutputDirectory(absolute, workspace, kNow),
              absolute + QStringLiteral("-20260304-050607-3"));
}

TEST(LeRobotTrainingRunFolders, AFolderTheDiskCannotAnswerForIsAnErrorNotAFreeFolder)
{
    // Two links pointing at each other: asking what is below them fails for every user.
    QTemporaryDir root;
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("b")), root.filePath(QStringLiteral("a"))));
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("a")), root.filePath(QStringLiteral("b"))));
    EXPECT_EQ(leRobotNextTrainingOutputDirectory(QStringLiteral("a/run"), LeRobotWorkspacePaths(root.path()), kNow),
              std::nullopt);
}

TEST(LeRobotTrainingRunFolders, FindsTheTrainedPolicy)
{
    QTemporaryDir root;
    const QString run = root.filePath(QStringLiteral("run"));
    EXPECT_EQ(leRobotTrainingCandidatePolicyFolder(run + QStringLiteral("/\\")),
              run + QStringLiteral("/checkpoints/last/pretrained_model"));
    EXPECT_EQ(leRobotTrainingCandidatePolicyFolder(QString()), QStringLiteral("checkpoints/last/pretrained_model"));
    const QString candidate = leRobotTrainingCandidatePolicyFolder(run);

    // No checkpoints at all.
    EXPECT_EQ(leRobotFindTrainedPolicyPath(run), std::nullopt);

    // The last checkpoint lacks its weights; the highest complete step wins, and the
    // "last" link is never listed on its own.
    writePolicy(run + QStringLiteral("/checkpoints/000500/pretrained_model"), true);
    writePolicy(run + QStringLiteral("/checkpoints/001000/pretrained_model"), true);
    writePolicy(run + QStringLiteral("/checkpoints/001500/pretrained_model"), false);
    ASSERT_TRUE(QFile::link(run + QStringLiteral("/checkpoints/001500"), run + QStringLiteral("/checkpoints/last")));
    EXPECT_EQ(leRobotFindTrainedPolicyPath(run),
              run + QStringLiteral("/checkpoints/001000/pretrained_model"));

    // A linked folder that sorts higher is skipped as well.
    ASSERT_TRUE(QFile::link(run + QStringLiteral("/checkpoints/000500"), run + QStringLiteral("/checkpoints/zzz")));
    EXPECT_EQ(leRobotFindTrainedPolicyPath(run),
              run + QStringLiteral("/checkpoints/001000/pretrained_model"));

    // A complete candidate is taken as it is.
    writePolicy(run + QStringLiteral("/checkpoints/001500/pretrained_model"), true);
    EXPECT_EQ(leRobotFindTrainedPolicyPath(run), candidate);
}

// Training over the generated runtime's trainer, which writes real checkpoint trees: the
// run's own folder, the policy found and kept, the stop and the resume, the repairs.
class LeRobotTrainingRunTest : public LeRobotRuntimeExperienceTest {
protected:
    std::unique_ptr<LeRobotExperienceState> startTraining(LeRobotProfileChanges change = {})
    {
        auto state = start(verifiedDatasetProfile(leader(), follower()).copyWith(change));
        EXPECT_TRUE(spinUntil([&] { return state->runtimeGate()->trainingCapabilitiesChecked(); }, 60000));
        answerSafetyQuestions(*state);
        return state;
    }
    // Starts (or resumes) and waits for the run's end.
    void train(LeRobotExperienceState &state, bool restart = false)
    {
        EXPECT_TRUE(state.trainStep()->canTrain()) << state.trainStep()->trainingIssue().value_or("").toStdString();
        // The whole flow: the free-space check (a task of its own), a model's preparation
        // after its question, then the run; between them nothing may be busy.
        awaitTask(state.trainStep()->runTraining(restart), 120000);
        EXPECT_FALSE(state.trainStep()->busy());
    }
    QString resolved(const LeRobotExperienceState &state, const QString &path) const
    {
        return state.services().workspacePaths->resolvePath(path);
    }
    static bool logHas(const LeRobotExperienceState &state, const QString &text)
    {
        return state.logLines().join(u'\n').contains(text);
    }
};

TEST_F(LeRobotTrainingRunTest, ASuccessfulRunSelectsItsLastCheckpointAndTheNextRunGetsItsOwnFolder)
{
    auto state = startTraining();
    EXPECT_EQ(state->trainStep()->view().value(QStringLiteral("startLabel")), "开始训练");
    train(*state);
    EXPECT_EQ(state->statusMessage(), "策略训练已完成，已自动选择最后检查点。") << state->logLines().join(u'\n').toStdString();
    const QString first = resolved(*state, QStringLiteral("outputs/train/soarm101"));
    EXPECT_EQ(state->profile().policyPath(), first + QStringLiteral("/checkpoints/last/pretrained_model"));
    EXPECT_EQ(state->profile().activeTrainingDirectory(), QString());
    EXPECT_EQ(stored().policyPath(), state->profile().policyPath());
    EXPECT_EQ(state->trainStep()->policyIssue(), std::nullopt);
    EXPECT_EQ(state->trainingRecovery().status, LeRobotTrainingRecoveryStatus::none);

    // The first run's folder is never reused: the second is stamped next to it.
    train(*state);
    const QString second = state->profile().policyPath();
    EXPECT_TRUE(second.startsWith(first + u'-')) << second.toStdString();
    EXPECT_TRUE(QFileInfo::exists(first + QStringLiteral("/checkpoints/002000/pretrained_model/model.safetensors")));
}

TEST_F(LeRobotTrainingRunTest, AStopAfterACheckpointResumesThereAndAStopBeforeItStartsAfresh)
{
    runtime_->setScenario({{"train", {{"hangAfterStep", 1500}}}});
    auto state = startTraining();
    state->trainStep()->runTraining();
    ASSERT_TRUE(spinUntil([&] { return logHas(*state, QStringLiteral("Checkpoint policy after step 1500")); }, 60000));
    EXPECT_EQ(stored().activeTrainingDirectory(), QStringLiteral("outputs/train/soarm101"))
        << "written before the trainer started";
    awaitTask(state->task()->cancelRunningCommand());
    ASSERT_TRUE(spinUntil([&] { return !state->trainStep()->busy(); }, 20000));
    EXPECT_EQ(state->statusMessage(), "训练已停止，已保存到第 1,500 步。下次可以从这里继续。");
    EXPECT_FALSE(state->statusIsError());
    EXPECT_EQ(state->profile().policyPath(), QString()) << "a stop keeps the policy as it was";
    EXPECT_EQ(state->trainingRecovery().status, LeRobotTrainingRecoveryStatus::resumable);
    EXPECT_EQ(state->trainStep()->view().value(QStringLiteral("startLabel")), "继续上次训练");

    // The primary button resumes in the same folder, without a question.
    runtime_->setScenario(nlohmann::ordered_json::object());
    train(*state);
    EXPECT_TRUE(logHas(*state, QStringLiteral("Resuming training from step 1500")));
    EXPECT_EQ(state->profile().policyPath(),
              resolved(*state, QStringLiteral("outputs/train/soarm101/checkpoints/last/pretrained_model")));

    // Stopped before its first checkpoint: nothing to resume, the next start is fresh.
    runtime_->setScenario({{"train", {{"hangAfterStep", 100}}}});
    state->trainStep()->runTraining();
    ASSERT_TRUE(spinUntil([&] { return state->task()->commandRunning(); }, 20000));
    ASSERT_TRUE(spinUntil([&] { return !state->profile().activeTrainingDirectory().isEmpty(); }, 20000));
    QTest::qWait(300);
    awaitTask(state->task()->cancelRunningCommand());
    ASSERT_TRUE(spinUntil([&] { return !state->trainStep()->busy(); }, 20000));
    EXPECT_EQ(state->statusMessage(), "训练已停止，但尚未生成第一个可恢复检查点。下次需要重新开始训练。");
    EXPECT_EQ(state->trainingRecovery().status, LeRobotTrainingRecoveryStatus::incomplete);
    EXPECT_EQ(state->trainStep()->view().value(QStringLiteral("startLabel")), "重新开始训练");
}

TEST_F(LeRobotTrainingRunTest, FailedRunsKeepACompleteLocalPolicy)
{
    // The upload fails after training finished: the local result is kept and the run is over.
    runtime_->setScenario({{"failures", {{"policy-upload", "ValueError: 'policy.repo_id' argument missing."}}}});
    auto state = startTraining({.pushPolicyToHub = true, .policyRepoId = QStringLiteral("owner/demo-act")});
    EXPECT_FALSE(state->trainStep()->canTrain()) << "not without a Hub login";
    state->trainStep()->runTraining();
    ASSERT_TRUE(spinUntil([&] { return state->task()->active(); }, 20000));
    ASSERT_TRUE(spinUntil([&] { return !state->trainStep()->busy(); }, 60000));
    ASSERT_TRUE(state->task()->failureHint());
    EXPECT_EQ(state->task()->failureHint()->kind, LeRobotFailureKind::policyRepositoryMissing);
    EXPECT_EQ(state->profile().policyPath(),
              resolved(*state, QStringLiteral("outputs/train/soarm101/checkpoints/last/pretrained_model")));
    EXPECT_EQ(state->profile().activeTrainingDirectory(), QString());
    EXPECT_TRUE(logHas(*state, QStringLiteral("云端同步未完成，但训练结果已完整保存在本机，可以直接前往“运行”继续体验。")));
    // The page's Hub card leads to the repository id; the upload row asks for a login.
    const QVariantMap view = state->trainStep()->view();
    EXPECT_EQ(view[QStringLiteral("hubRecovery")].toMap()[QStringLiteral("kind")], "policyRepositoryMissing");
    EXPECT_TRUE(view[QStringLiteral("hub")].toMap()[QStringLiteral("login")].toBool());
    state->saveProfile(state->profile().copyWith({.pushPolicyToHub = false, .policyPath = QString()}));

    // A failure after the checkpoints: the newest complete one is kept, the run stays resumable.
    runtime_->setScenario({{"train", {{"failAfterStep", 1000}, {"failure", "RuntimeError: DataLoader worker exited"}}}});
    train(*state);
    EXPECT_TRUE(state->statusIsError());
    EXPECT_EQ(state->profile().policyPath(),
              resolved(*state, state->profile().activeTrainingDirectory() + QStringLiteral("/checkpoints/last/pretrained_model")));
    EXPECT_TRUE(state->profile().activeTrainingDirectory().startsWith(QStringLiteral("outputs/train/soarm101-")));
    EXPECT_TRUE(state->statusMessage().endsWith(
        "训练未正常结束，但已保留最近的可运行检查点。可以先前往“运行”验证效果，或按上方建议恢复训练。"))
        << state->statusMessage().toStdString();

    // Starting afresh asks first; "取消" leaves the resumable run as it was.
    confirm_ = false;
    const QString resumable = state->profile().activeTrainingDirectory();
    awaitTask(state->trainStep()->runTraining(true));
    ASSERT_EQ(dialogs_.size(), 1);
    EXPECT_EQ(dialogs_[0].value(QStringLiteral("title")), "重新开始训练？");
    EXPECT_TRUE(dialogs_[0].value(QStringLiteral("message")).toString().startsWith("上次训练已保存到第 1,000 步。"));
    EXPECT_EQ(state->profile().activeTrainingDirectory(), resumable);

    // Confirmed, with the last checkpoint lacking its weights after a finished run: the
    // highest complete one is selected.
    confirm_ = true;
    runtime_->setScenario({{"train", {{"noWeightsAtLast", true}}}});
    train(*state, true);
    EXPECT_TRUE(state->profile().policyPath().endsWith(QStringLiteral("/checkpoints/001500/pretrained_model")))
        << state->profile().policyPath().toStdString();
    EXPECT_EQ(state->statusMessage(), "策略训练已完成，已自动选择最后检查点。");
}

TEST_F(LeRobotTrainingRunTest, OutOfMemoryIsRepairedByHalvingTheBatchOrSwitchingToAct)
{
    runtime_->setScenario({{"train", {{"failAfterStep", 250}, {"failure", "torch.OutOfMemoryError: CUDA out of memory."}}}});
    auto state = startTraining({.batchSize = 9});
    train(*state);
    ASSERT_TRUE(state->task()->failureHint());
    EXPECT_EQ(state->task()->failureHint()->kind, LeRobotFailureKind::acceleratorOutOfMemory);
    state->trainStep()->reduceBatchAfterMemoryFailure();
    EXPECT_EQ(state->profile().batchSize(), 5);
    EXPECT_EQ(state->statusMessage(), "已将 Batch Size 从 9 降低到 5。再次开始训练时会创建新的训练任务，已有示范数据不会改变。");
    EXPECT_FALSE(state->task()->failureHint());
    EXPECT_FALSE(state->statusIsError());
    EXPECT_EQ(stored().batchSize(), 5);

    // Batch 7 → 4, 1 stays; switching to ACT when already ACT changes nothing.
    state->saveProfile(state->profile().copyWith({.batchSize = 7}));
    state->trainStep()->reduceBatchAfterMemoryFailure();
    EXPECT_EQ(state->profile().batchSize(), 4);
    state->saveProfile(state->profile().copyWith({.batchSize = 1}));
    state->trainStep()->reduceBatchAfterMemoryFailure();
    EXPECT_EQ(state->profile().batchSize(), 1);
    const QString before = state->statusMessage();
    state->trainStep()->switchToActAfterMemoryFailure();
    EXPECT_EQ(state->statusMessage(), before);

    state->saveProfile(state->profile().copyWithPolicyDefaults(LeRobotPolicyType::smolVla));
    state->trainStep()->switchToActAfterMemoryFailure();
    EXPECT_EQ(state->profile().policyType(), LeRobotPolicyType::act);
    EXPECT_EQ(state->profile().batchSize(), LeRobotProfile().copyWithPolicyDefaults(LeRobotPolicyType::act).batchSize());
    EXPECT_EQ(state->statusMessage(), "已改用 ACT 推荐参数。ACT 占用更少训练资源，可以直接重新开始首轮训练。");
}

TEST(LeRobotTrainStepRules, OnlyHubRepositoriesCountAsRemotePolicies)
{
    const struct {
        const char *path;
        bool remote;
    } cases[] = {
        {"owner/act-policy", true},   {" owner/act-policy ", true},   {"", false},
        {"outputs/train/x", false},   {"outputs", false},             {"outputs\\train", false},
        {"./owner/x", false},         {"../owner/x", false},          {"/abs/owner", false},
        {"local/act-policy", false},  {"LOCAL/act-policy", false},    {"a/b/c", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isLeRobotRemotePolicyReference(QString::fromUtf8(c.path)), c.remote) << c.path;
}

TEST_F(LeRobotTrainingRunTest, TheFirstReasonTrainingCannotStartIsShown)
{
    // The runtime's torch has only the processor.
    auto state = startTraining();
    LeRobotTrainStep *step = state->trainStep();
    EXPECT_EQ(step->resolvedDevice(), "cpu");
    EXPECT_EQ(step->resolvedDeviceLabel(), "处理器（较慢）");
    EXPECT_EQ(step->trainingIssue(), std::nullopt);
    EXPECT_TRUE(step->trainingWarning().value_or("").endsWith(
        "当前电脑只能使用处理器训练，速度会明显较慢。建议先使用“快速体验”完成首轮流程。"));

    const struct {
        const char *name;
        LeRobotProfileChanges change;
        const char *issue;
    } cases[] = {
        {"a device the computer lacks", {.deviceTarget = LeRobotDeviceTarget::cuda},
         "当前电脑未检测到 CUDA。请选择“自动选择”或可用的训练设备。"},
        {"settings the trainer refuses", {.saveFrequency = 4000},
         nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        state->saveProfile(state->profile().copyWith(c.change));
        if (c.issue)
            EXPECT_EQ(step->trainingIssue(), QString::fromUtf8(c.issue));
        else
            EXPECT_EQ(step->trainingIssue(), validateLeRobotTrainingProfile(state->profile()));
        EXPECT_TRUE(step->trainingIssue().has_value());
        EXPECT_FALSE(step->canTrain());
        state->saveProfile(state->profile().copyWith({.deviceTarget = LeRobotDeviceTarget::automatic,
                                                      .saveFrequency = 500}));
    }
    EXPECT_TRUE(step->canTrain());
    // A run refused by its issue says why and starts nothing.
    state->saveProfile(state->profile().copyWith({.deviceTarget = LeRobotDeviceTarget::mps}));
    awaitTask(step->runTraining());
    EXPECT_EQ(state->statusMessage(), "当前电脑未检测到 Apple MPS。请选择“自动选择”或可用的训练设备。");
    EXPECT_TRUE(state->statusIsError());
    EXPECT_EQ(state->profile().activeTrainingDirectory(), QString());
}

// Over a runtime that has Debian's python3-torch instead of the fake: the application's
// device probe finds real torch on the processor, and the trainer's loop is a real one
// whose losses fall and whose weights are the fitted ones.
class LeRobotTrainingRunWithDebianTorch : public LeRobotTrainingRunTest {
protected:
    static void SetUpTestSuite()
    {
        home_ = new QTemporaryDir;
        runtime_ = new LeRobotTestRuntime(QDir(home_->path()).filePath(QStringLiteral("runtime")), true);
    }
    void SetUp() override
    {
        if (QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import torch")}) != 0)
            GTEST_SKIP() << "Debian's python3-torch is not installed";
        LeRobotTrainingRunTest::SetUp();
    }
};

TEST_F(LeRobotTrainingRunWithDebianTorch, TheProbeFindsTheProcessorAndTheLossFalls)
{
    auto state = startTraining({.batchSize = 8, .learningRate = QStringLiteral("0.05")});
    const LeRobotRuntimeGate *gate = state->runtimeGate();
    ASSERT_TRUE(gate->trainingCapabilities().has_value());
    EXPECT_TRUE(gate->trainingCapabilities()->probed);
    EXPECT_TRUE(gate->trainingCapabilities()->torchAvailable);
    EXPECT_EQ(gate->trainingDevice(), "cpu");
    EXPECT_EQ(state->trainStep()->resolvedDevice(), "cpu");

    train(*state);
    ASSERT_EQ(state->statusMessage(), "策略训练已完成，已自动选择最后检查点。") << state->logLines().join(u'\n').toStdString();
    // The fitted weights: a 6 × 6 map and its bias, in the safetensors layout.
    QFile log(resolved(*state, QStringLiteral("outputs/train/soarm101/checkpoints/last/pretrained_model/model.safetensors")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray weights = log.readAll();
    const qint64 headerSize = qFromLittleEndian<qint64>(weights.constData());
    const QJsonObject header = QJsonDocument::fromJson(weights.mid(8, headerSize)).object();
    EXPECT_EQ(header[QStringLiteral("weight")].toObject()[QStringLiteral("shape")].toArray(), QJsonArray({6, 6}));
    EXPECT_EQ(weights.size(), 8 + headerSize + (36 + 6) * 4);
    // The loss lines of the log, first and last.
    QList<double> losses;
    for (int i = 0; i < state->task()->shownLog()->rowCount(); ++i) {
        const QString line = state->task()->shownLog()->line(i);
        const qsizetype at = line.indexOf(QStringLiteral("loss:"));
        if (at >= 0)
            losses.append(line.mid(at + 5).section(u' ', 0, 0).toDouble());
    }
    ASSERT_GE(losses.size(), 2);
    EXPECT_LT(losses.last(), losses.first() / 2) << losses.first() << " → " << losses.last();
}

TEST_F(LeRobotTrainingRunTest, SmolVlaPreparesItsBaseModelOnceAfterAskingFirst)
{
    // A machine with CUDA: SmolVLA may train there. The download takes a second, so the
    // page's pace of updates shows it.
    runtime_->setScenario({{"torch", "cuda"}, {"delays", {{"orvexdeck-model", 1.0}}}});
    auto state = startTraining();
    state->saveProfile(state->profile().copyWithPolicyDefaults(LeRobotPolicyType::smolVla)
                           .copyWith({.trainingSteps = 1000, .saveFrequency = 500, .logFrequency = 250}));
    LeRobotTrainStep *step = state->trainStep();
    EXPECT_EQ(step->resolvedDevice(), "cuda");
    ASSERT_EQ(step->trainingIssue(), std::nullopt);

    // Declined: nothing is prepared and no run folder is marked.
    confirm_ = false;
    awaitTask(step->runTraining(), 60000);
    ASSERT_EQ(dialogs_.size(), 1);
    EXPECT_EQ(dialogs_[0].value(QStringLiteral("title")), "准备 SmolVLA 基座模型");
    EXPECT_EQ(state->profile().activeTrainingDirectory(), QString());
    EXPECT_FALSE(logHas(*state, QStringLiteral("准备 SmolVLA 基座模型 已提交")));

    // Confirmed: the free-space check, the preparation with its progress, then training
    // from the prepared folder.
    confirm_ = true;
    bool preparingShown = false;
    QObject::connect(state->task(), &LeRobotTaskExecution::feedbackChanged, state.get(), [&] {
        const QVariantMap run = step->view()[QStringLiteral("run")].toMap();
        preparingShown = preparingShown || run[QStringLiteral("label")].toString() == QStringLiteral("模型准备");
    });
    train(*state);
    EXPECT_EQ(state->statusMessage(), "策略训练已完成，已自动选择最后检查点。") << state->logLines().join(u'\n').toStdString();
    EXPECT_TRUE(preparingShown) << "the run card showed the model's preparation";
    const LeRobotCommandBuilder commands(*state->services().runtimePaths, *state->services().workspacePaths);
    EXPECT_TRUE(commands.isSmolVlaModelPrepared(state->profile()));
    EXPECT_TRUE(QFileInfo::exists(commands.resolveSmolVlaModelDirectory(state->profile()) + QStringLiteral("/vlm/config.json")));
    EXPECT_EQ(dialogs_.size(), 2);

    // Prepared once: the next run asks nothing and prepares nothing.
    train(*state);
    EXPECT_EQ(dialogs_.size(), 2);
    EXPECT_EQ(state->statusMessage(), "策略训练已完成，已自动选择最后检查点。");

    // Without an accelerator SmolVLA is refused before anything starts.
    runtime_->setScenario({{"torch", "cpu"}});
    auto plain = startTraining();
    plain->saveProfile(plain->profile().copyWithPolicyDefaults(LeRobotPolicyType::smolVla));
    EXPECT_EQ(plain->trainStep()->trainingIssue(),
              "SmolVLA 需要 CUDA 或 Apple MPS 加速设备，当前电脑只检测到 CPU。请选择 ACT 或更换训练电脑。");
    EXPECT_FALSE(plain->trainStep()->canTrain());
}

TEST_F(LeRobotTrainingRunTest, TorchThatCannotLoadBlocksTraining)
{
    runtime_->setScenario({{"torch", "importError"}});
    auto state = startTraining();
    EXPECT_EQ(state->trainStep()->trainingIssue(),
              "内置训练组件不可用，暂时无法开始训练。请重新初始化 SO-ARM101 支持文件。");
    EXPECT_FALSE(state->trainStep()->canTrain());
}

// The train step's settings as its view offers them and as they are saved.
class LeRobotTrainStepSettings : public LeRobotTrainingRunTest {};

TEST_F(LeRobotTrainStepSettings, PresetsPoliciesDevicesAndTheUploadRepository)
{
    auto state = startTraining();
    LeRobotTrainStep *step = state->trainStep();
    const auto presets = [&] {
        QStringList shown;
        for (const QVariant &preset : step->view()[QStringLiteral("presets")].toList())
            shown << preset.toMap()[QStringLiteral("detail")].toString();
        return shown;
    };
    // 2,000 steps match no preset: the custom choice is offered with them.
    EXPECT_EQ(step->view()[QStringLiteral("preset")], int(LeRobotTrainingPreset::custom));
    EXPECT_EQ(presets(), (QStringList{"先验证完整训练流程 · 10000 步", "兼顾效果与训练时间 · 100000 步",
                                      "用于追求更稳定的效果 · 200000 步", "2000 步"}));
    step->choosePreset(int(LeRobotTrainingPreset::quickExperience));
    EXPECT_EQ(state->profile().trainingSteps(), 10000);
    EXPECT_EQ(presets().size(), 3) << "no custom choice while a preset matches";

    // SmolVLA's defaults and its preset steps; a device by its stored name.
    step->choosePolicy(QStringLiteral("smolVla"));
    EXPECT_EQ(state->profile().policyType(), LeRobotPolicyType::smolVla);
    EXPECT_EQ(presets().value(0), "先验证完整训练流程 · 2000 步");
    step->chooseDevice(QStringLiteral("mps"));
    EXPECT_EQ(state->profile().deviceTarget(), LeRobotDeviceTarget::mps);
    EXPECT_FALSE(step->canTrain());
    step->chooseDevice(QStringLiteral("auto"));
    step->choosePolicy(QStringLiteral("act"));
    step->chooseDevice(QStringLiteral("nonsense"));
    EXPECT_EQ(state->profile().deviceTarget(), LeRobotDeviceTarget::automatic);

    // Fields by name; the upload fills the repository id from the dataset when blank.
    step->setNumber(QStringLiteral("batchSize"), 4);
    step->setText(QStringLiteral("learningRate"), QStringLiteral("3e-5"));
    EXPECT_EQ(state->profile().batchSize(), 4);
    EXPECT_EQ(state->profile().learningRate(), "3e-5");
    step->setFlag(QStringLiteral("pushPolicyToHub"), true);
    EXPECT_EQ(state->profile().policyRepoId(), "owner/demo-act");
    step->setText(QStringLiteral("policyRepoId"), QStringLiteral("owner/mine"));
    step->setFlag(QStringLiteral("pushPolicyToHub"), false);
    step->setFlag(QStringLiteral("pushPolicyToHub"), true);
    EXPECT_EQ(state->profile().policyRepoId(), "owner/mine") << "a chosen id stays";

    // "恢复推荐参数" puts the policy's defaults back.
    step->restoreRecommendedParameters();
    EXPECT_EQ(state->profile().batchSize(), LeRobotProfile().copyWithPolicyDefaults(LeRobotPolicyType::act).batchSize());
}
