#pragma once

#include "lerobot/experience/lerobot_experience_state.h"

#include "fixtures/lerobot_runtime/lerobot_test_runtime.h"
#include "lerobot_experience_test_rig.h"
#include "support/await_task.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

// A shell task with the given command id, for the task rules that go by the id.
inline LeRobotCommandSpec shellTask(const QString &id, const QString &title, const QString &script)
{
    return {id, title, QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, std::nullopt, {}};
}

// A file with these bytes, its folders made first.
inline void writeTestFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Every configuration task done, both arms bound to these ports with their identities.
inline LeRobotProfile boundProfile(const QString &leader, const QString &follower)
{
    return LeRobotProfile().copyWith({
        .followerPort = follower,
        .leaderPort = leader,
        .followerPortIdentity = LeRobotPortIdentity{QStringLiteral("FOLL0002"), 0x1a86, 0x55d3},
        .leaderPortIdentity = LeRobotPortIdentity{QStringLiteral("LEAD0001"), 0x1a86, 0x55d3},
        .cameras = QList<LeRobotCameraConfig>{{QStringLiteral("front"), QStringLiteral("opencv"), QStringLiteral("0"),
                                               640, 480, 30}},
        .devicePairingConfirmed = true,
        .camerasConfigured = true,
        .followerMotorsConfigured = true,
        .leaderMotorsConfigured = true,
        .followerCalibrated = true,
        .leaderCalibrated = true,
        .teleopVerified = true,
        .lastStepId = QStringLiteral("ports"),
    });
}

// Every configuration task done and a verified dataset of 12 demonstrations on the Hub,
// with a short training (2,000 steps, saved every 500).
inline LeRobotProfile verifiedDatasetProfile(const QString &leader, const QString &follower)
{
    return boundProfile(leader, follower)
        .copyWith({.datasetRepoId = QStringLiteral("owner/demo"),
                   .taskDescription = QStringLiteral("Pick up the cube"),
                   .datasetReady = true,
                   .recordedEpisodes = 12,
                   .lastStepId = QStringLiteral("train")})
        .copyWith({.trainingSteps = 2000, .saveFrequency = 500, .logFrequency = 250});
}

// The scenario with the runtime's camera finder seeing these cameras (video files or
// paths it opens), each listed by its path.
inline nlohmann::ordered_json withCameras(nlohmann::ordered_json scenario, const QStringList &cameras)
{
    nlohmann::ordered_json found = nlohmann::ordered_json::array();
    for (const QString &camera : cameras)
        found.push_back({{"id", camera.toStdString()}, {"source", camera.toStdString()}});
    scenario["cameras"] = found;
    return scenario;
}

// The state over a generated runtime (made once for the suite) and two arm boards: servo
// bus simulators on pseudo-terminals, listed with their USB identities.
class LeRobotRuntimeExperienceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        home_ = new QTemporaryDir;
        runtime_ = new LeRobotTestRuntime(QDir(home_->path()).filePath(QStringLiteral("runtime")));
    }
    static void TearDownTestSuite()
    {
        delete runtime_;
        delete home_;
    }

    void SetUp() override
    {
        ASSERT_TRUE(runtime_->ok());
        ASSERT_FALSE(leaderBoard_.port().isEmpty());
        ASSERT_FALSE(followerBoard_.port().isEmpty());
        runtime_->setScenario(nlohmann::ordered_json::object());
        boards_.set({ScriptedUsbBoards::board(leader(), QStringLiteral("LEAD0001")),
                     ScriptedUsbBoards::board(follower(), QStringLiteral("FOLL0002"))});
    }

    QString leader() const { return leaderBoard_.port(); }
    QString follower() const { return followerBoard_.port(); }

    std::unique_ptr<LeRobotExperienceState> start(const LeRobotProfile &profile)
    {
        QDir().mkpath(folders_.path(QStringLiteral("support")));
        FileLeRobotProfileStore file([this] { return folders_.profileFile(); });
        awaitTask(file.save(profile));
        setup_ = std::make_unique<LeRobotExperienceSetup>(folders_.services(boards_.service(), runtime_->root()));
        auto state = std::make_unique<LeRobotExperienceState>();
        state->setSetup(setup_.get());
        state->start();
        const bool ready = spinUntil(
            [&] { return state->profileLoaded() && state->portsListed() && state->runtimeChecked(); }, 120000);
        EXPECT_TRUE(ready);
        EXPECT_FALSE(state->runtimeGate()->needsDownload()) << state->runtimeGate()->message().value_or("").toStdString();
        return state;
    }
    // Every motion-safety question the state asks is kept in dialogs_ and answered with confirm_.
    void answerSafetyQuestions(LeRobotExperienceState &state)
    {
        QObject::connect(state.safety(), &LeRobotSafetyConfirmation::requested, &state,
                         [this, raw = &state](const QVariantMap &dialog) {
                             dialogs_.append(dialog);
                             raw->safety()->answer(confirm_);
                         });
    }
    QString lerobotHome() const { return setup_->services().workspacePaths->lerobotHome(); }
    QString datasetFolder(const QString &repoId) const { return QDir(lerobotHome()).filePath(repoId); }
    // The episode count the dataset's information file holds; -1 without one.
    static qint64 writtenEpisodes(const QString &folder)
    {
        QFile file(QDir(folder).filePath(QStringLiteral("meta/info.json")));
        return file.open(QIODevice::ReadOnly)
            ? QJsonDocument::fromJson(file.readAll()).object()[QStringLiteral("total_episodes")].toInteger(-1)
            : -1;
    }
    LeRobotProfile stored()
    {
        FileLeRobotProfileStore file([this] { return folders_.profileFile(); });
        return awaitTask(file.load()).profile;
    }

    static inline QTemporaryDir *home_ = nullptr;
    static inline LeRobotTestRuntime *runtime_ = nullptr;
    ServoBusSimulator leaderBoard_;
    ServoBusSimulator followerBoard_;
    ScriptedUsbBoards boards_;
    ExperienceFolders folders_;
    std::unique_ptr<LeRobotExperienceSetup> setup_;
    QList<QVariantMap> dialogs_;
    bool confirm_ = true;
};

