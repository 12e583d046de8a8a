#include "lerobot/workflow/lerobot_evaluation_validation.h"
#include "lerobot/workflow/lerobot_hub_repository_id.h"
#include "lerobot/workflow/lerobot_policy_artifacts.h"
#include "lerobot/workflow/lerobot_training_guidance.h"
#include "lerobot/workflow/lerobot_training_recovery.h"
#include "lerobot/workflow/lerobot_training_validation.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

TEST(LeRobotTrainingRules, ValidationTable)
{
    const QString steps = QStringLiteral("训练步数必须大于 0。首次体验建议选择“快速体验”。");
    const QString interval = QStringLiteral("进度保存间隔必须小于总训练步数，否则中断前不会生成可恢复进度。");
    const QString rate = QStringLiteral("学习率格式无效。ACT 推荐 1e-5，SmolVLA 推荐 1e-4。");
    const QString actionSteps = QStringLiteral("Action Steps 不能大于 Chunk Size。请减小动作步数或恢复默认参数。");
    const QString baseModel = QStringLiteral("SmolVLA 基座模型需填 Hub 仓库 ID（如 lerobot/smolvla_base），不支持本地路径。"
                                             "点击“恢复推荐参数”可回到默认模型。");
    const LeRobotProfile act;
    const LeRobotProfile smol = act.copyWithPolicyDefaults(LeRobotPolicyType::smolVla);
    struct Case {
        const char *what;
        LeRobotProfile profile;
        std::optional<QString> message;
    };
    const std::vector<Case> cases = {
        {"ACT defaults", act, std::nullopt},
        {"SmolVLA defaults", smol, std::nullopt},
        {"no output folder", act.copyWith({.outputDirectory = QStringLiteral("  ")}),
         QStringLiteral("训练结果保存位置为空。请恢复默认输出目录后重试。")},
        {"no steps", act.copyWith({.trainingSteps = 0}), steps},
        {"no batch", act.copyWith({.batchSize = 0}), QStringLiteral("Batch Size 必须大于 0。请恢复当前策略的默认参数。")},
        {"no save interval", act.copyWith({.saveFrequency = 0}),
         QStringLiteral("进度保存间隔必须大于 0。请恢复默认训练档位。")},
        {"one step saved once", act.copyWith({.trainingSteps = 1, .saveFrequency = 1}), std::nullopt},
        {"saved only at the end", act.copyWith({.trainingSteps = 2000, .saveFrequency = 2000}), interval},
        {"saved after the end", act.copyWith({.trainingSteps = 2000, .saveFrequency = 5000}), interval},
        {"evaluation off", act.copyWith({.evalFrequency = 0}), std::nullopt},
        {"negative evaluation", act.copyWith({.evalFrequency = -1}),
         QStringLiteral("评估频率不能小于 0。填 0 可以关闭训练中评估。")},
        {"no log interval", act.copyWith({.logFrequency = 0}), QStringLiteral("日志频率必须大于 0。请恢复默认训练档位。")},
        {"no loader threads is fine", act.copyWith({.numWorkers = 0}), std::nullopt},
        {"negative loader threads", act.copyWith({.numWorkers = -1}),
         QStringLiteral("数据加载线程不能小于 0。性能较低的电脑可以填 0。")},
        {"rate with blanks", act.copyWith({.learningRate = QStringLiteral(" 1e-4 ")}), std::nullopt},
        {"zero rate", act.copyWith({.learningRate = QStringLiteral("0")}), rate},
        {"negative rate", act.copyWith({.learningRate = QStringLiteral("-1e-5")}), rate},
        {"rate no number", act.copyWith({.learningRate = QStringLiteral("fast")}), rate},
        {"infinite rate", act.copyWith({.learningRate = QStringLiteral("inf")}), rate},
        {"rate beyond a double", act.copyWith({.learningRate = QStringLiteral("1e999")}), rate},
        {"NaN rate", act.copyWith({.learningRate = QStringLiteral("NaN")}), rate},
        {"blank rate", act.copyWith({.learningRate = QStringLiteral(" ")}), rate},
        {"no chunk", act.copyWith({.chunkSize = 0, .actionSteps = 0}),
         QStringLiteral("Chunk Size 必须大于 0。请恢复当前策略的默认参数。")},
        {"no action steps", act.copyWith({.actionSteps = 0}),
         QStringLiteral("Action Steps 必须大于 0。请恢复当前策略的默认参数。")},
        {"action steps equal the chunk", act.copyWith({.chunkSize = 50, .actionSteps = 50}), std::nullopt},
        {"action steps above the chunk", act.copyWith({.chunkSize = 50, .actionSteps = 51}), actionSteps},
        {"SmolVLA from a local folder", smol.copyWith({.smolVlaBaseModel = QStringLiteral("/models/smolvla")}), baseModel},
        {"SmolVLA from a bare name", smol.copyWith({.smolVlaBaseModel = QStringLiteral("smolvla_base")}), baseModel},
        {"ACT ignores the base model", act.copyWith({.smolVlaBaseModel = QStringLiteral("/models/smolvla")}),
         std::nullopt},
        {"first failing rule speaks", act.copyWith({.trainingSteps = 0, .batchSize = 0}), steps},
    };
    for (const Case &c : cases)
        EXPECT_EQ(validateLeRobotTrainingProfile(c.profile), c.message) << c.what;
}

TEST(LeRobotTrainingRules, HubRepositoryIds)
{
    const std::vector<std::pair<const char *, bool>> cases = {
        {"lerobot/smolvla_base", true}, {"  me/my.policy-v2_final  ", true}, {"0wner/9name", true},
        {"a/b", true},          {"/name", false},         {"owner/", false},          {"a/b/c", false},
        {"-owner/name", false}, {"owner/.name", false},   {"owner/na me", false},      {"", false},
        {"owner name", false},  {"owner/名字", false},   {"C:\\models\\x", false},    {"owner//name", false},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(isLeRobotHubRepositoryId(QString::fromUtf8(text)), expected) << text;
}

TEST(LeRobotTrainingRules, EvaluationTable)
{
    const LeRobotProfile base = LeRobotProfile().copyWith({.datasetRoot = QStringLiteral("/data/cups")});
    struct Case {
        const char *what;
        LeRobotProfileChanges change;
        std::optional<QString> message;
    };
    const QString sameDataset = QStringLiteral("运行结果不能写入训练数据集。请使用独立的评估项目 ID。");
    const std::vector<Case> cases = {
        {"defaults", {}, std::nullopt},
        {"blank evaluation id", {.evaluationRepoId = QStringLiteral("  ")},
         QStringLiteral("运行结果项目 ID 不能为空。请恢复推荐的本地评估项目。")},
        {"the training dataset with blanks", {.evaluationRepoId = QStringLiteral(" local/soarm101-first-experience ")},
         sameDataset},
        {"differs only in case", {.evaluationRepoId = QStringLiteral("LOCAL/soarm101-first-experience")}, std::nullopt},
        {"the training folder", {.evaluationRoot = QStringLiteral(" /data/cups ")},
         QStringLiteral("运行结果保存目录不能与训练数据目录相同。请留空使用独立默认目录。")},
        {"another spelling of the folder is left to the screen", {.evaluationRoot = QStringLiteral("/data/./cups")},
         std::nullopt},
        {"no episodes or reset planned still runs one episode", {.numEpisodes = 0, .resetTimeSeconds = -5},
         std::nullopt},
        {"recording rules apply", {.taskDescription = QStringLiteral(" ")},
         QStringLiteral("任务描述不能为空。请选择模板，或写清楚机械臂需要完成的动作。")},
        {"encoder rules apply", {.encoderThreads = 0},
         QStringLiteral("启用流式编码时，编码线程必须大于 0。首次体验建议保持 2。")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(validateLeRobotEvaluationProfile(base.copyWith(c.change)), c.message) << c.what;
    // Both folders blank: the folder rule does not apply.
    EXPECT_EQ(validateLeRobotEvaluationProfile(LeRobotProfile()), std::nullopt);
}

TEST(LeRobotTrainingRules, DurationGuidance)
{
    struct Case {
        LeRobotPolicyType policy;
        qint64 steps;
        const char *device;
        const char *title;
        bool longRun;
    };
    using P = LeRobotPolicyType;
    const std::vector<Case> cases = {
        {P::act, 10000, "cuda", "快速体验通常需要 15-60 分钟", false},
        {P::act, 10000, "mps", "快速体验通常需要 30-120 分钟", false},
        {P::act, 10000, "cpu", "快速体验在 CPU 上通常需要数小时", false},
        {P::act, 10001, "cuda", "标准训练通常需要 1-4 小时", true},
        {P::act, 199999, "mps", "标准训练通常需要 3-8 小时", true},
        {P::act, 100000, "auto", "标准训练在 CPU 上可能超过 12 小时", true},
        {P::act, 200000, "cuda", "充分训练通常需要 2-8 小时", true},
        {P::act, 200000, "mps", "充分训练通常需要 6 小时以上", true},
        {P::act, 500000, "cpu", "充分训练在 CPU 上可能超过 1 天", true},
        {P::smolVla, 2000, "cuda", "快速体验通常需要 1-4 小时", false},
        {P::smolVla, 2000, "mps", "快速体验通常需要 2-8 小时", false},
        {P::smolVla, 2000, "auto", "快速体验通常需要 2-8 小时", false},
        {P::smolVla, 2000, "cpu", "当前 CPU 不支持本机 SmolVLA 训练", false},
        {P::smolVla, 2001, "cuda", "完整训练通常需要 8 小时以上", true},
        {P::smolVla, 50000, "mps", "完整训练通常需要 12 小时以上", true},
        {P::smolVla, 50000, "cpu", "当前 CPU 不支持本机 SmolVLA 训练", true},
    };
    for (const Case &c : cases) {
        const LeRobotProfile profile = LeRobotProfile().copyWith({.policyType = c.policy, .trainingSteps = c.steps});
        const LeRobotTrainingGuidance guidance = buildLeRobotTrainingGuidance(profile, QString::fromLatin1(c.device));
        const QString title = QString::fromUtf8(c.title);
        EXPECT_EQ(guidance.title, title) << c.steps << " " << c.device;
        EXPECT_EQ(guidance.longRun, c.longRun) << c.steps << " " << c.device;
        EXPECT_EQ(guidance.message,
                  title + QStringLiteral("。实际时间会随电脑性能、相机数量和数据量变化；开始后会按真实速度显示预计剩余时间。"));
    }
}

// A training output folder with a complete last checkpoint, reached through the
// "last" link the trainer keeps; cases break one part of it.
class TrainingOutputTest : public ::testing::Test {
protected:
    QTemporaryDir workspace_;
    QString training_ = workspace_.filePath(QStringLiteral("outputs/train/soarm101_act_1"));
    QString step_ = training_ + QStringLiteral("/checkpoints/005000");
    QString model_ = step_ + QStringLiteral("/pretrained_model");
    QString state_ = step_ + QStringLiteral("/training_state");

    void SetUp() override
    {
        writeTestFile(model_ + QStringLiteral("/train_config.json"), R"({"steps": 10000, "scheduler": null})");
        writeTestFile(model_ + QStringLiteral("/config.json"), R"({"type": "act"})");
        writeTestFile(model_ + QStringLiteral("/model.safetensors"), "weights");
        writeTestFile(state_ + QStringLiteral("/training_step.json"), R"({"step": 5000})");
        for (const char *name : {"optimizer_param_groups.json", "optimizer_state.safetensors", "rng_state.safetensors"})
            writeTestFile(state_ + u'/' + QLatin1String(name));
        ASSERT_TRUE(QFile::link(QStringLiteral("005000"), training_ + QStringLiteral("/checkpoints/last")));
    }

    LeRobotTrainingRecovery inspect(const QString &active = QStringLiteral(" outputs/train/soarm101_act_1 ")) const
    {
        return inspectLeRobotTrainingRecovery(LeRobotProfile().copyWith({.activeTrainingDirectory = active}),
                                              LeRobotWorkspacePaths(workspace_.path()));
    }
};

TEST_F(TrainingOutputTest, CompleteCheckpointIsResumable)
{
    const QString last = training_ + QStringLiteral("/checkpoints/last/pretrained_model");
    const LeRobotTrainingRecovery expected{LeRobotTrainingRecoveryStatus::resumable, training_, last,
                                           last + QStringLiteral("/train_config.json"), 5000};
    EXPECT_EQ(inspect(), expected);
    EXPECT_EQ(inspect(training_), expected) << "an absolute directory";
    EXPECT_EQ(inspect(QStringLiteral("   ")), LeRobotTrainingRecovery::kNone);
}

TEST_F(TrainingOutputTest, BrokenCheckpoints)
{
    struct Case {
        const char *what;
        std::function<void()> breakIt;
        std::optional<qint64> step;
    };
    const auto put = [](const QString &path, const QByteArray &bytes) { return [=] { writeTestFile(path, bytes); }; };
    const auto remove = [](const QString &path) { return [=] { QFile::remove(path); }; };
    const QString config = model_ + QStringLiteral("/train_config.json");
    const QString stepFile = state_ + QStringLiteral("/training_step.json");
    const std::vector<Case> cases = {
        {"step as text", put(stepFile, R"({"step": "1200"})"), 1200},
        {"step with a fraction", put(stepFile, R"({"step": 1200.9})"), 1200},
        {"scheduler needs its state", put(config, R"({"scheduler": {"type": "cosine"}})"), 5000},
        {"scheduler with its state",
         [&] {
             writeTestFile(config, R"({"scheduler": {"type": "cosine"}})");
             writeTestFile(state_ + QStringLiteral("/scheduler_state.json"), "{}");
         },
         5000},
        {"negative step", put(stepFile, R"({"step": -5})"), std::nullopt},
        {"step missing", put(stepFile, R"({"epoch": 3})"), std::nullopt},
        {"step file not an object", put(stepFile, "[5000]"), std::nullopt},
        {"step file undecodable", put(stepFile, "{\"step\": 50"), std::nullopt},
        {"configuration undecodable", put(config, "{\"steps\":"), 5000},
        {"configuration not an object", put(config, "\"act\""), 5000},
        {"configuration missing", remove(config), 5000},
        {"a folder where the weights belong",
         [&] {
             QFile::remove(model_ + QStringLiteral("/model.safetensors"));
             QDir().mkpath(model_ + QStringLiteral("/model.safetensors"));
         },
         5000},
        {"optimizer state missing", remove(state_ + QStringLiteral("/optimizer_state.safetensors")), 5000},
        {"no last link", remove(training_ + QStringLiteral("/checkpoints/last")), std::nullopt},
        {"no checkpoints", [&] { QDir(training_ + QStringLiteral("/checkpoints")).removeRecursively(); }, std::nullopt},
    };
    const std::set<std::string> resumable = {"step as text", "step with a fraction", "scheduler with its state"};
    for (const Case &c : cases) {
        // A fresh complete checkpoint, then one part broken.
        QDir(workspace_.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(workspace_.path()));
        SetUp();
        c.breakIt();
        const LeRobotTrainingRecovery recovery = inspect();
        const bool expectResumable = resumable.count(c.what) > 0;
        EXPECT_EQ(recovery.status, expectResumable ? LeRobotTrainingRecoveryStatus::resumable
                                                   : LeRobotTrainingRecoveryStatus::incomplete)
            << c.what;
        EXPECT_EQ(recovery.step, c.step) << c.what;
        EXPECT_EQ(recovery.trainingDirectory, training_) << c.what;
        EXPECT_EQ(recovery.checkpointDirectory.has_value(), expectResumable) << c.what;
        EXPECT_EQ(recovery.configPath.has_value(), expectResumable) << c.what;
    }
}

TEST(LeRobotPolicyArtifacts, ReportTable)
{
    const QString pickAgain = QStringLiteral("请重新训练，或选择完整的 pretrained_model 文件夹。");
    struct Case {
        const char *what;
        std::optional<QByteArray> config, weights;
        LeRobotPolicyArtifactReport expected;
    };
    const std::vector<Case> cases = {
        {"ready", QByteArray(R"({"type": "act"})"), QByteArray("w"), {true, std::nullopt}},
        {"both missing", std::nullopt, std::nullopt,
         {false, QStringLiteral("训练结果不完整，缺少 config.json、model.safetensors。") + pickAgain}},
        {"weights missing", QByteArray("{}"), std::nullopt,
         {false, QStringLiteral("训练结果不完整，缺少 model.safetensors。") + pickAgain}},
        {"configuration damaged", QByteArray("{\"type\""), QByteArray("w"),
         {false, QStringLiteral("训练结果中的 config.json 已损坏。请重新训练或选择其它结果。")}},
        {"configuration not an object", QByteArray("[]"), QByteArray("w"),
         {false, QStringLiteral("训练结果中的 config.json 不是有效的策略配置。请重新训练或选择其它结果。")}},
        {"empty weights", QByteArray("{}"), QByteArray(),
         {false, QStringLiteral("训练结果中的 model.safetensors 为空。请重新训练或选择其它结果。")}},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        if (c.config)
            writeTestFile(dir.filePath(QStringLiteral("config.json")), *c.config);
        if (c.weights)
            writeTestFile(dir.filePath(QStringLiteral("model.safetensors")), *c.weights);
        EXPECT_EQ(inspectLeRobotPolicyArtifacts(dir.path()), c.expected) << c.what;
    }
    QTemporaryDir dir;
    EXPECT_EQ(inspectLeRobotPolicyArtifacts(dir.filePath(QStringLiteral("gone"))),
              (LeRobotPolicyArtifactReport{false, QStringLiteral("已保存的训练结果不存在。") + pickAgain}));
    // A folder named config.json counts as missing.
    QDir().mkpath(dir.filePath(QStringLiteral("config.json")));
    writeTestFile(dir.filePath(QStringLiteral("model.safetensors")), "w");
    EXPECT_EQ(inspectLeRobotPolicyArtifacts(dir.path()).message,
              QStringLiteral("训练结果不完整，缺少 config.json。") + pickAgain);
}

} // namespace
