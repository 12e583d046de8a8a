// The train and run pages in a real window (under Xvfb), light and dark: the train page
// idle, running, resumable and after an out-of-memory failure, the train step's
// settings, the run page not ready, ready, running and completed, and the first
// experience's completion. The pages read plain maps shaped as their steps' views.
#include "support/coro_test_support.h"
#include "support/screenshot_support.h"
#include "support/window_frame_grab.h"
#include "ui/theme/orvex_theme.h"
#include "ui/theme/orvex_theme_controller.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace {

// One picture to take: the test puts page into a generated scene, hands it view and log, and
// writes the result under name. Names must stay distinct, because the file name is built from name
// and theme alone and a duplicate would overwrite the earlier picture.
struct PageShot {
    QString name;
    // Goes verbatim into the scene source as a QML type name, and its prefix also decides which
    // property receives the view.
    QString page;          // LeRobotTrainPage, LeRobotTrainStep or LeRobotRunPage
    // Stands in for the step object's view property, so its keys have to match what the page's
    // bindings read.
    QVariantMap view;      // the step's view
    // The lines given to the page as its task's shownLog; empty for the shots where nothing has
    // run yet.
    QStringList log;
};

// The merge is shallow: an override replaces the whole value under its top-level key, so a nested
// map such as "run" or "memory" must be given complete. A key the base lacks is added without
// complaint, which means a misspelt override leaves the default showing.
QVariantMap withOverrides(QVariantMap base, const QVariantMap &overrides)
{
    // base is the function's own copy, so writing into it leaves the caller's map as it was.
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        base[it.key()] = it.value();
    return base;
}

// The defaults describe a page that is ready to start: nothing busy, no issue, a quick preset of
// 5,000 steps and no earlier run to recover. Each shot states just what differs from that.
QVariantMap trainView(const QVariantMap &overrides)
{
    // The step count appears in several entries that nothing here ties together: the run card's
    // text, preset 0's detail and fields.trainingSteps all say 5000, so change them together. The
    // invalid QVariant under "fraction" reaches QML as undefined, meaning no progress is known,
    // which differs from a fraction of 0.
    const QVariantMap base{
        {QStringLiteral("deviceLabel"), QStringLiteral("NVIDIA 显卡")},
        {QStringLiteral("issue"), QString()},
        {QStringLiteral("warning"), QString()},
        {QStringLiteral("parameterIssue"), QString()},
        {QStringLiteral("guidance"),
         QVariantMap{{QStringLiteral("title"), QStringLiteral("约 20min")},
                     {QStringLiteral("message"), QStringLiteral("快速体验约需 20 分钟，可以先完成首轮流程。")},
                     {QStringLiteral("longRun"), false}}},
        {QStringLiteral("canTrain"), true},
        {QStringLiteral("busy"), false},
        {QStringLiteral("recovery"), QVariantMap{{QStringLiteral("status"), QStringLiteral("none")}}},
        {QStringLiteral("startLabel"), QStringLiteral("开始训练")},
        {QStringLiteral("policyReady"), false},
        {QStringLiteral("saveFrequency"), QStringLiteral("1,000")},
        {QStringLiteral("smolVla"), false},
        {QStringLiteral("presetLabel"), QStringLiteral("快速体验")},
        {QStringLiteral("datasetConfigured"), true},
        {QStringLiteral("datasetReady"), true},
        {QStringLiteral("memory"), QVariantMap()},
        {QStringLiteral("run"),
         QVariantMap{{QStringLiteral("title"), QStringLiteral("基础模仿 · SO-ARM101 首次体验")},
                     {QStringLiteral("line"), QStringLiteral("基础模仿 · SO-ARM101 首次体验 · NVIDIA 显卡")},
                     {QStringLiteral("label"), QStringLiteral("训练任务")},
                     {QStringLiteral("steps"), QStringLiteral("待启动 · 5,000 步")},
                     {QStringLiteral("fraction"), QVariant()},
                     {QStringLiteral("detail"), QString()}}},
        {QStringLiteral("status"), QString()},
        {QStringLiteral("error"), false},
        {QStringLiteral("presets"),
         QVariantList{QVariantMap{{"value", 0}, {"label", "快速体验"}, {"detail", "先跑通流程 · 5000 步"}},
                      QVariantMap{{"value", 1}, {"label", "标准"}, {"detail", "效果更稳定 · 20000 步"}},
                      QVariantMap{{"value", 2}, {"label", "充分"}, {"detail", "适合正式任务 · 50000 步"}}}},
        {QStringLiteral("preset"), 0},
        {QStringLiteral("policies"),
         QVariantList{QVariantMap{{"value", "act"}, {"label", "ACT"}}, QVariantMap{{"value", "smolVla"}, {"label", "SmolVLA"}}}},
        {QStringLiteral("devices"),
         QVariantList{QVariantMap{{"value", "auto"}, {"label", "自动（NVIDIA 显卡）"}}, QVariantMap{{"value", "cuda"}, {"label", "CUDA"}},
                      QVariantMap{{"value", "mps"}, {"label", "Apple MPS"}}, QVariantMap{{"value", "cpu"}, {"label", "CPU"}}}},
        {QStringLiteral("advancedOpen"), false},
        {QStringLiteral("fields"),
         QVariantMap{{"policyType", "act"}, {"deviceTarget", "auto"}, {"trainingSteps", 5000},
                     {"outputDirectory", "outputs/train/soarm101"}, {"batchSize", 8}, {"numWorkers", 4},
                     {"evalFrequency", 5000}, {"saveFrequency", 1000}, {"logFrequency", 100}, {"learningRate", "1e-5"},
                     {"chunkSize", 100}, {"actionSteps", 100}, {"policyRepoId", ""}, {"wandbEnabled", false},
                     {"pushPolicyToHub", false}}},
    };
    return withOverrides(base, overrides);
}

// Builds the complete "run" map, because withOverrides would otherwise drop the title, line and
// label along with the old steps. The fraction is passed in, not computed from the text, so
// callers keep the two in step: 1,500 of 5,000 is 0.3 and 250 of 5,000 is 0.05.
QVariantMap runCard(const QString &steps, const QVariant &fraction, const QString &detail = QString())
{
    return {{QStringLiteral("title"), QStringLiteral("基础模仿 · SO-ARM101 首次体验")},
            {QStringLiteral("line"), QStringLiteral("基础模仿 · SO-ARM101 首次体验 · NVIDIA 显卡")},
            {QStringLiteral("label"), QStringLiteral("训练任务")},
            {QStringLiteral("steps"), steps},
            {QStringLiteral("fraction"), fraction},
            {QStringLiteral("detail"), detail}};
}

// The defaults are the ready state: a policy is selected, both evaluation and replay are allowed,
// and no run has been recorded. With no overrides this is the "run-page-ready" shot as it stands.
QVariantMap runView(const QVariantMap &overrides)
{
    const QVariantMap base{
        {QStringLiteral("busy"), false},
        {QStringLiteral("issue"), QString()},
        {QStringLiteral("parameterIssue"), QString()},
        {QStringLiteral("issueAction"), QString()},
        {QStringLiteral("replayRangeIssue"), QString()},
        {QStringLiteral("canEvaluate"), true},
        {QStringLiteral("canReplay"), true},
        {QStringLiteral("runCount"), 0},
        {QStringLiteral("complete"), false},
        {QStringLiteral("policyRunning"), false},
        {QStringLiteral("stopLabel"), QStringLiteral("立即停止")},
        {QStringLiteral("runStopLabel"), QStringLiteral("停止运行")},
        {QStringLiteral("policyName"), QStringLiteral("pretrained_model")},
        {QStringLiteral("destinationName"), QStringLiteral("SO-ARM101 运行结果")},
        {QStringLiteral("strategy"), QStringLiteral("基础模仿")},
        {QStringLiteral("policySet"), true},
        {QStringLiteral("fps"), QStringLiteral("30 fps")},
        {QStringLiteral("datasetText"), QStringLiteral("SO-ARM101 首次体验；任务：“抓取方块并放入指定区域”；30 fps。")},
        {QStringLiteral("camerasText"), QStringLiteral("已配置 2 路相机：环境相机、从臂相机。")},
        {QStringLiteral("taskName"), QStringLiteral("抓取方块并放入指定区域")},
        {QStringLiteral("detail"), QString()},
        {QStringLiteral("fields"),
         QVariantMap{{"replayEpisode", 1}, {"policyPath", "outputs/train/soarm101/checkpoints/last/pretrained_model"},
                     {"evaluationRepoId", "local/soarm101-first-experience-evaluation"}, {"evaluationRoot", ""}}},
        {QStringLiteral("status"), QString()},
        {QStringLiteral("error"), false},
    };
    return withOverrides(base, overrides);
}

// Builds the ten shots, five for training and five for running. They are plain data with no step
// or process behind them, so a state's flags, status text and run card agree only because they are
// written that way here.
QList<PageShot> trainAndRunShots()
{
    // The numbers fit trainView's fields: 1500 steps at batch size 8 make the 12000 samples in the
    // line, and step 1500 is also the one the running and resumable shots quote.
    const QStringList trainLog{QStringLiteral("策略训练 已提交。"),
                               QStringLiteral("INFO step:1500 smpl:12000 ep:1 epch:0.30 loss:0.042 grdn:0.100 lr:1e-05"),
                               QStringLiteral("INFO Checkpoint policy after step 1500")};
    const QStringList runLog{QStringLiteral("运行训练策略 已提交。"),
                             QStringLiteral("ORVEXDECK_RECORD_STATE phase=recording episode=0 total=0")};
    // In the running shots busy comes with the start permissions turned off, as no second command
    // may start meanwhile. The resumable card keeps its 0.3 although it reads as waiting, since
    // 1,500 of 5,000 steps are saved. The memory shot offers batch 9 reduced to 5, which is half
    // rounded up. The last two run shots share a log and differ in the run count, its mention in
    // the status, and the complete flag that marks the first experience as finished.
    return {
        {QStringLiteral("train-page-idle"), QStringLiteral("LeRobotTrainPage"), trainView({}), {}},
        {QStringLiteral("train-page-running"), QStringLiteral("LeRobotTrainPage"),
         trainView({{"busy", true},
                    {"canTrain", false},
                    {"status", QStringLiteral("策略训练 已提交。")},
                    {"run", runCard(QStringLiteral("运行中 · 1,500 / 5,000 步"), 0.3, QStringLiteral("loss 0.042 · 约 14min 后完成"))}}),
         trainLog},
        {QStringLiteral("train-page-resumable"), QStringLiteral("LeRobotTrainPage"),
         trainView({{"recovery", QVariantMap{{"status", "resumable"}, {"step", "1,500"}}},
                    {"startLabel", QStringLiteral("继续上次训练")},
                    {"policyReady", true},
                    {"status", QStringLiteral("训练已停止，已保存到第 1,500 步。下次可以从这里继续。")},
                    {"run", runCard(QStringLiteral("待启动 · 5,000 步"), 0.3)}}),
         trainLog},
        {QStringLiteral("train-page-oom"), QStringLiteral("LeRobotTrainPage"),
         trainView({{"memory", QVariantMap{{"title", QStringLiteral("降低训练内存占用")},
                                           {"message", QStringLiteral("当前 Batch Size 为 9。降低到 5 会减少显存占用，并从新的训练任务重新开始；已有数据不会改变。")},
                                           {"batch", 9}, {"reducedBatch", 5}, {"canReduce", true}, {"canSwitch", true}}},
                    {"smolVla", true},
                    {"error", true},
                    {"status", QStringLiteral("显卡内存不足：当前 Batch Size 或模型对这块显卡过大。")},
                    {"run", runCard(QStringLiteral("运行中 · 250 / 5,000 步"), 0.05)}}),
         {QStringLiteral("torch.OutOfMemoryError: CUDA out of memory.")}},
        {QStringLiteral("train-step"), QStringLiteral("LeRobotTrainStep"), trainView({{"advancedOpen", true}}), {}},
        {QStringLiteral("run-page-not-ready"), QStringLiteral("LeRobotRunPage"),
         runView({{"issue", QStringLiteral("请先完成训练，OrvexDeck 会自动选择可运行的训练结果。")},
                  {"issueAction", "train"},
                  {"canEvaluate", false},
                  {"policySet", false},
                  {"policyName", QStringLiteral("未选择训练结果")}}),
         {}},
        {QStringLiteral("run-page-ready"), QStringLiteral("LeRobotRunPage"), runView({}), {}},
        {QStringLiteral("run-page-running"), QStringLiteral("LeRobotRunPage"),
         runView({{"busy", true},
                  {"canEvaluate", false},
                  {"canReplay", false},
                  {"policyRunning", true},
                  {"status", QStringLiteral("运行训练策略 已提交。")},
                  {"detail", QStringLiteral("第 1 次运行 · 策略正在控制从臂")}}),
         runLog},
        {QStringLiteral("run-page-completed"), QStringLiteral("LeRobotRunPage"),
         runView({{"runCount", 3},
                  {"status", QStringLiteral("自主运行已完成并保存，当前共有 3 次运行记录。可以复位场景后再次体验。")}}),
         runLog},
        {QStringLiteral("first-experience-complete"), QStringLiteral("LeRobotRunPage"),
         runView({{"runCount", 1},
                  {"complete", true},
                  {"status", QStringLiteral("自主运行已完成并保存，当前共有 1 次运行记录。可以复位场景后再次体验。")}}),
         runLog},
    };
}

// Takes twenty pictures, ten per theme. The assertions catch a page that fails to load, a window
// that is not exposed, an almost uniform image or a failed save; how the pages look is left to
// whoever opens the files.
TEST(LeRobotTrainRunScreenshots, TrainAndRunPagesInLightAndDark)
{
    // The theme is the outer loop because it belongs to a shared instance and takes time to
    // change, so it is switched once for ten shots.
    for (const auto mode : {OrvexThemeController::Mode::Light, OrvexThemeController::Mode::Dark}) {
        const QString suffix = OrvexThemeController::modeName(mode);
        SCOPED_TRACE(suffix.toStdString());
        // Runs the event loop until the controller's coroutine has finished, since the test body
        // itself is not a coroutine.
        QCoro::waitFor(OrvexThemeController::instance()->set(mode));
        // The palette may still be blending after the mode is set, and a grab taken then would
        // show colours of neither theme.
        ASSERT_TRUE(spinUntil([] { return !OrvexTheme::instance()->transitioning(); }));
        for (const PageShot &shot : trainAndRunShots()) {
            SCOPED_TRACE(shot.name.toStdString());
            // Window, engine, component and root are new for each shot, so no state carries over.
            // Their order matters too: locals are destroyed in reverse, so the root item goes
            // before the engine it runs in and the window that shows it.
            QQuickWindow window;
            window.resize(1200, 860);
            QQmlEngine engine;
            // Lets "import OrvexDeck" be found among the application's compiled-in resources.
            engine.addImportPath(QStringLiteral("qrc:/"));
            QQmlComponent component(&engine);
            // The rectangle paints the theme's canvas colour behind the page, and the alias lets
            // the test reach the page without searching the item tree. For the run page, %1
            // becomes "LeRobotRunPage { id: shown; ... }".
            const QString scene = QStringLiteral("import QtQuick\nimport OrvexDeck\nRectangle {\n"
                                                 "    color: OrvexTheme.palette.canvas\n    property alias view: shown\n"
                                                 "    %1 { id: shown; anchors.fill: parent }\n}\n")
                                      .arg(shot.page);
            // The URL names the source in error messages and is the base for relative references;
            // no such file has to exist, as the text comes from memory.
            component.setData(scene.toUtf8(), QUrl(QStringLiteral("qrc:/tests/LeRobotTrainRunShot.qml")));
            // A scene that does not compile gives a null root here, and the next line then reports
            // the component's errors.
            std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem *>(component.create()));
            ASSERT_TRUE(root) << component.errorString().toStdString();
            auto *page = root->property("view").value<QQuickItem *>();
            ASSERT_NE(page, nullptr);
            // The pages read step.view, so a map with that one key is enough to replace the real
            // step object.
            const QVariantMap step{{QStringLiteral("view"), shot.view}};
            // Both training types take "train", the run page takes "evaluate". These must be
            // properties the page declares: setProperty with another name merely adds a dynamic
            // property that QML bindings do not see.
            page->setProperty(shot.page.startsWith(QLatin1String("LeRobotTrain")) ? "train" : "evaluate", step);
            page->setProperty("task", QVariantMap{{QStringLiteral("shownLog"), shot.log}});
            // This sets the visual parent alone; the QObject parent stays unset, so the unique_ptr
            // remains the owner.
            root->setParentItem(window.contentItem());
            // Nothing anchors the root to the window, so without an explicit size it and the page
            // filling it would have no area.
            root->setSize(window.size());
            window.show();
            // An unexposed window does not render, so the grab has to wait for this.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            const QImage image = grabDrawnWindow(window);
            // An expectation, not an assertion, so that a blank picture is still saved and can be
            // looked at.
            EXPECT_GT(distinctColours(image), 8) << "a blank rendering";
            ASSERT_TRUE(image.save(screenshotPath("lerobot-" + shot.name + "-" + suffix)));
        }
    }
}

} // namespace
