// The Hugging Face login over the generated runtime's client: which tokens it takes,
// that the token ends up only in the client's own file, owner-only (not in the log,
// the profile, other files or the application's output), and that the runtime then
// reports the Hub as logged in.
#include "lerobot/experience/lerobot_hub_login.h"

#include "lerobot_runtime_experience_test.h"

#include <QDirIterator>

#include <gtest/gtest.h>

#include <sys/stat.h>

TEST(LeRobotHubLoginToken, StartsWithHfAndHasTwelveCharactersOnceTrimmed)
{
    const struct {
        const char *token;
        bool valid;
    } cases[] = {
        {"hf_abcdefghi", true},   {"  hf_abcdefghi  ", true}, {"hf_abcdefgh", false},
        {"HF_abcdefghij", false}, {"abcdefghijklmn", false},  {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(leRobotHubTokenValid(QString::fromUtf8(c.token)), c.valid) << c.token;
}

using LeRobotHubLoginTest = LeRobotRuntimeExperienceTest;

TEST_F(LeRobotHubLoginTest, TheTokenLivesOnlyInTheClientsOwnerOnlyFile)
{
    auto state = start(boundProfile(leader(), follower()));
    ASSERT_TRUE(state->runtimeGate()->report());
    EXPECT_FALSE(state->runtimeGate()->report()->huggingFaceAuthenticated());

    // Refused tokens run nothing.
    EXPECT_FALSE(awaitTask(loginLeRobotHub(*state, QStringLiteral("hf_short")), 60000));
    EXPECT_TRUE(state->logLines().isEmpty());

    const QString token = QStringLiteral("hf_") + QStringLiteral("Zq8TestTokenNeverStored");
    // What the application writes on its own output while logging in is captured too.
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const bool loggedIn = awaitTask(loginLeRobotHub(*state, QStringLiteral("  ") + token + QStringLiteral(" ")), 60000);
    const std::string captured = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(loggedIn);
    EXPECT_EQ(captured.find(token.toStdString()), std::string::npos);
    EXPECT_EQ(state->statusMessage(), "Hugging Face 登录成功，可以上传数据集和策略。");
    EXPECT_FALSE(state->statusIsError());
    EXPECT_TRUE(state->runtimeGate()->report()->huggingFaceAuthenticated());

    // The client's file holds it, readable by the owner alone.
    const QString hub = setup_->services().workspacePaths->huggingFaceHome();
    const QString file = QDir(hub).filePath(QStringLiteral("token"));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), token.toUtf8());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(hub).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // Nowhere else: not in the log, the output, the profile or any other file.
    EXPECT_FALSE(state->logLines().join('\n').contains(token));
    EXPECT_FALSE(stored().toJson().dump().find(token.toStdString()) != std::string::npos);
    QDirIterator files(folders_.path(QString()), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (path == file)
            continue;
        QFile other(path);
        if (other.open(QIODevice::ReadOnly))
            EXPECT_FALSE(other.readAll().contains(token.toUtf8())) << path.toStdString();
    }
}
