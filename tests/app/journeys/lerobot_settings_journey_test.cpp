/*
 * Drives the app from its root through four tests, each tapping items by object name and polling
 * with spinUntil, because state and pages change asynchronously. Profile, runtime scenario and
 * environment variables are all prepared before Journey is built, so the app meets them from the
 * start. The first two tests begin from a rig with a saved arms-ready profile; the last two use a
 * bare temporary home and look only at the runtime gate. Screenshots go through one helper, which
 * switches the application-wide theme and puts it back to light.
 */
#include "lerobot_journey_rig.h"

#include "lerobot/profile/file_lerobot_profile_store.h"
#include "support/await_task.h"
#include "support/quick_scene_driver.h"
#include "support/scoped_environment.h"
#include "ui/theme/orvex_theme.h"
#include "ui/theme/orvex_theme_controller.h"

#include <QDir>
#include <QFile>
#include <qcoro/qcorotask.h>

// From the real root, offline: the dataset step reached through the dataset page's
// "数据集设置"; the training parameters reached through the train page's Hub card after
// a failed run, with that card and the run's log; and, on a machine where no runtime
// source is set, the runtime gate saying so, or, with a broken package and no manifest
// host, naming the package folder instead of online repair. Each view is shot in light
// and dark.
namespace {

using namespace root_journey;

// Returns void because ASSERT_TRUE leaves the function it stands in with a plain return.
void shootInBothThemes(Journey &app, const QString &name)
{
    for (const auto mode : {OrvexThemeController::Mode::Light, OrvexThemeController::Mode::Dark}) {
        QCoro::waitFor(OrvexThemeController::instance()->set(mode));
        // The mode being set does not mean the colours have settled; without this wait a shot
        // could catch a blend of both themes.
        ASSERT_TRUE(spinUntil([] { return !OrvexTheme::instance()->transitioning(); }));
        app.shoot(name + u'-' + OrvexThemeController::modeName(mode));
    }
    // The controller is a singleton, so the dark mode left by the loop would otherwise carry over
    // into the next steps.
    QCoro::waitFor(OrvexThemeController::instance()->set(OrvexThemeController::Mode::Light));
}

TEST(LeRobotSettingsFromRoot, TheDatasetStepOpensFromTheDatasetPage)
{
    LeRobotJourneyRig rig;
    ASSERT_TRUE(rig.ok());
    // Must be finished before the app is built: the saved profile is the only way the test hands
    // over this setting.
    awaitTask(FileLeRobotProfileStore().save(rig.armsReadyProfile().copyWith({.pushToHub = true})));

    Journey app;
    LeRobotExperienceState *state = openLeRobotExperience(app);
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(app.tap(QStringLiteral("lerobot-nav-dataset")));
    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-dataset-settings")));
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("lerobot-dataset-step")) != nullptr; }, 15000));
    EXPECT_EQ(state->activeStepId(), "dataset");
    // With the upload on, the Hub's status stands below the switches and asks for a login.
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("lerobot-dataset-step-hub-status")) != nullptr; }));
    shootInBothThemes(app, QStringLiteral("lerobot-dataset-step"));

    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-detail-back")));
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("lerobot-dataset-page")) != nullptr; }, 15000));
}

TEST(LeRobotSettingsFromRoot, TheTrainingParametersShowTheHubCardAndTheLogOfAFailedRun)
{
    LeRobotJourneyRig rig;
    ASSERT_TRUE(rig.ok());
    // A dataset already marked ready, with 12 episodes, lets the test go straight to training
    // without recording anything.
    awaitTask(FileLeRobotProfileStore().save(rig.armsReadyProfile().copyWith({
        .datasetRepoId = QStringLiteral("owner/so101-demo"),
        .datasetReady = true,
        .recordedEpisodes = 12,
        .trainingSteps = 1000,
        .saveFrequency = 500,
    })));
    // Makes the trainer fail with a complaint about the missing policy.repo_id, the failure that
    // the Hub recovery card below answers.
    rig.runtime().setScenario(
        {{"failures", {{"lerobot-train", "ValueError: 'policy.repo_id' argument missing. Please specify it."}}}});

    Journey app;
    LeRobotExperienceState *state = openLeRobotExperience(app);
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(app.tap(QStringLiteral("lerobot-nav-train")));
    // Readiness arrives some time after the page opens, so the start button is tapped only once
    // canTrain holds; on a timeout the training issue is printed.
    ASSERT_TRUE(spinUntil([&] { return state->trainStep()->canTrain(); }, 60000))
        << state->trainStep()->trainingIssue().value_or("").toStdString();
    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-train-start")));
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("lerobot-train-hub-recovery-card")) != nullptr; }, 60000))
        << state->logLines().join('\n').toStdString();

    // "填写策略仓库 ID": the training parameters with the card and the run's log.
    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-hub-recovery-primary")));
    // This card has another object name than the train page's, so finding it proves the parameters
    // view opened and not that the old card is still showing.
    ASSERT_TRUE(spinUntil([&] {
        return app.shown(QStringLiteral("lerobot-training-parameters-hub-recovery-card")) != nullptr;
    }, 15000));
    EXPECT_EQ(state->activeStepId(), "train");
    shootInBothThemes(app, QStringLiteral("lerobot-training-parameters-hub-card"));
    ASSERT_TRUE(app.reveal(QStringLiteral("lerobot-train-step-log")));
    QQuickItem *log = app.shown(QStringLiteral("lerobot-train-step-log"));
    ASSERT_NE(log, nullptr);
    // The header is looked up inside this log, so a log panel elsewhere in the scene cannot be
    // clicked by mistake.
    app.click(findItem(log, QStringLiteral("product-log-header")));
    ASSERT_TRUE(spinUntil([&] { return log->property("expanded").toBool(); }));
    QTest::qWait(400); // the panel has grown to its lines
    // Expanding changes the panel's height, so it is brought into view again before the shots.
    ASSERT_TRUE(app.reveal(QStringLiteral("lerobot-train-step-log")));
    shootInBothThemes(app, QStringLiteral("lerobot-training-parameters-log"));
}

TEST(LeRobotSettingsFromRoot, WithoutARuntimeSourceTheGateSaysWhatToSet)
{
    FreshProfile fresh;
    QTemporaryDir home;
    ASSERT_TRUE(fresh.isValid() && home.isValid());
    // Locals are destroyed in reverse order: the app goes first, then this environment, then the
    // temporary folder its home variable points to.
    ScopedEnvironment environment;
    environment.set("ORVEXDECK_HOME", QFile::encodeName(home.path()));
    // Cleared so that a value inherited from the developer's shell cannot give the app a runtime
    // source.
    for (const char *name : {"ORVEXDECK_LEROBOT_RUNTIME", "ORVEXDECK_RUNTIME_BUNDLE", "ORVEXDECK_RUNTIME_MANIFEST_HOST"})
        environment.set(name, std::nullopt);

    Journey app;
    LeRobotExperienceState *state = openLeRobotExperience(app);
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(spinUntil([&] { return state->runtimeGate()->sourceUnconfigured(); }, 60000))
        << state->runtimeGate()->message().value_or("").toStdString();
    QQuickItem *gate = nullptr;
    // The predicate also stores the item it found, so gate holds the result of the last poll when
    // its texts are read.
    ASSERT_TRUE(spinUntil([&] { return (gate = app.shown(QStringLiteral("lerobot-runtime-gate"))) != nullptr; }, 15000));
    const QStringList texts = QuickSceneDriver::textsUnder(gate);
    EXPECT_TRUE(texts.contains(QStringLiteral("未配置 SO-ARM101 支持文件来源"))) << texts.join(" | ").toStdString();
    // The list's contains above matches one whole text, while joining the texts first allows a
    // search for a fragment, here the variable's name within a longer sentence.
    EXPECT_TRUE(texts.join('\n').contains(QStringLiteral("ORVEXDECK_RUNTIME_BUNDLE")));
    shootInBothThemes(app, QStringLiteral("lerobot-runtime-gate-unconfigured"));
}

TEST(LeRobotSettingsFromRoot, ABrokenRuntimePackageWithoutAHostNamesItsFolderNotOnlineRepair)
{
    FreshProfile fresh;
    QTemporaryDir home;
    ASSERT_TRUE(fresh.isValid() && home.isValid());
    const QString bundle = QDir(home.path()).filePath(QStringLiteral("bundle"));
    ASSERT_TRUE(QDir().mkpath(bundle));
    QFile manifest(QDir(bundle).filePath(QStringLiteral("manifest.json")));
    ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
    // The manifest exists but does not parse as JSON, which makes the package broken rather than
    // absent.
    manifest.write("{ not json");
    manifest.close();
    ScopedEnvironment environment;
    environment.set("ORVEXDECK_HOME", QFile::encodeName(home.path()));
    environment.set("ORVEXDECK_RUNTIME_BUNDLE", QFile::encodeName(bundle));
    for (const char *name : {"ORVEXDECK_LEROBOT_RUNTIME", "ORVEXDECK_RUNTIME_MANIFEST_HOST"})
        environment.set(name, std::nullopt);

    Journey app;
    LeRobotExperienceState *state = openLeRobotExperience(app);
    ASSERT_NE(state, nullptr);
    // Waits for whatever message comes first; its wording is checked below in the texts the gate
    // shows.
    ASSERT_TRUE(spinUntil([&] { return state->runtimeGate()->message().has_value(); }, 60000));
    QQuickItem *gate = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (gate = app.shown(QStringLiteral("lerobot-runtime-gate"))) != nullptr; }, 15000));
    const QStringList texts = QuickSceneDriver::textsUnder(gate);
    const QString all = texts.join('\n');
    // The folder is a fresh temporary path, so a match shows that the configured location reached
    // the screen.
    EXPECT_TRUE(all.contains(QStringLiteral("随软件提供的 SO-ARM101 支持信息损坏：") + bundle)) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("请使用“在线修复”"))) << all.toStdString();
    // A whole-text match looks for the button's label alone; the check before it covers the same
    // words inside the message.
    EXPECT_FALSE(texts.contains(QStringLiteral("在线修复"))) << "no repair button without a host";
    EXPECT_TRUE(texts.contains(QStringLiteral("重新尝试"))) << texts.join(" | ").toStdString();
    shootInBothThemes(app, QStringLiteral("lerobot-runtime-gate-broken-package-no-host"));
}

} // namespace
