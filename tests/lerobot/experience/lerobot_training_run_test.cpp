#include "lerobot/experience/lerobot_training_outputs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A checkpoint's pretrained_model with or without its weights.
void writePolicy(const QString &folder, bool withWeights)
{
    writeFile(folder + QStringLiteral("/config.json"), R"({"type":"act"})");
    if (withWeights)
        writeFile(folder + QStringLiteral("/model.safetensors"), QByteArray(64, 'w'));
}

const QDateTime kNow(QDate(2026, 3, 4), QTime(5, 6, 7));

} // namespace

TEST(LeRobotTrainingRunTest, FreshRunsGetTheirOwnOutputFolder)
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
    writeFile(root.filePath(QStringLiteral("single")), "a file counts as taken");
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

TEST(LeRobotTrainingRunTest, AFolderTheDiskCannotAnswerForIsAnErrorNotAFreeFolder)
{
    // Two links pointing at each other: asking what is below them fails for every user.
    QTemporaryDir root;
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("b")), root.filePath(QStringLiteral("a"))));
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("a")), root.filePath(QStringLiteral("b"))));
    EXPECT_EQ(leRobotNextTrainingOutputDirectory(QStringLiteral("a/run"), LeRobotWorkspacePaths(root.path()), kNow),
              std::nullopt);
}

TEST(LeRobotTrainingRunTest, FindsTheTrainedPolicy)
{
    QTemporaryDir root;
    const QString run = root.filePath(QStringLiteral("run"));
    EXPECT_EQ(leRobotTrainingCandidatePolicyFolder(run + QStringLiteral("/\\")),
              run + QStringLiteral("/checkpoints/last/pretrained_model"));
    EXPECT_EQ(leRobotTrainingCandidatePolicyFolder(QString()), QStringLiteral("checkpoints/last/pretrained_model"));
    const QString candidate = leRobotTrainingCandidatePolicyFolder(run);

    // No checkpoints at all.
    EXPECT_EQ(leRobotFindTrainedPolicyPath(run, candidate), std::nullopt);

    // The last checkpoint lacks its weights; the highest complete step wins, and the
    // "last" link is never listed on its own.
    writePolicy(run + QStringLiteral("/checkpoints/000500/pretrained_model"), true);
    writePolicy(run + QStringLiteral("/checkpoints/001000/pretrained_model"), true);
    writePolicy(run + QStringLiteral("/checkpoints/001500/pretrained_model"), false);
    ASSERT_TRUE(QFile::link(run + QStringLiteral("/checkpoints/001500"), run + QStringLiteral("/checkpoints/last")));
    EXPECT_EQ(leRobotFindTrainedPolicyPath(run, candidate),
              run + QStringLiteral("/checkpoints/001000/pretrained_model"));

    // A linked folder that sorts higher is skipped as well.
    ASSERT_TRUE(QFile::link(run + QStringLiteral("/checkpoints/000500"), run + QStringLiteral("/checkpoints/zzz")));
    EXPECT_EQ(leRobotFindTrainedPolicyPath(run, candidate),
              run + QStringLiteral("/checkpoints/001000/pretrained_model"));

    // A complete candidate is taken as it is.
    writePolicy(run + QStringLiteral("/checkpoints/001500/pretrained_model"), true);
    EXPECT_EQ(leRobotFindTrainedPolicyPath(run, candidate), candidate);
}
