// The episode preview dialog in a real window (under Xvfb) over the generated runtime's
// Python: its counter, time, joint rows and camera choice as the program plays a
// recorded episode, a seek at the end of a drag, a one-frame episode, and the dialog's
// screenshot in light and dark.
#include "lerobot/experience/lerobot_episode_preview_process.h"

#include "fixtures/lerobot_runtime/lerobot_recorded_dataset.h"
#include "fixtures/lerobot_runtime/lerobot_test_runtime.h"
#include "support/coro_test_support.h"
#include "support/quick_item_search.h"
#include "support/screenshot_support.h"
#include "ui/theme/orvex_theme.h"
#include "ui/theme/orvex_theme_controller.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace {

// The dialog as the modal host shows it: over the whole window, its inputs given at once.
QString dialogScene(const QString &python, const QString &folder, int episode)
{
    // The two paths go in through one arg call, so a %2 inside the interpreter path is not taken
    // for the second placeholder; the episode then fills %3. The view alias is how the fixture's
    // view() reaches the dialog from the root rectangle.
    return QStringLiteral("import QtQuick\nimport OrvexDeck\nRectangle {\n"
                          "    color: OrvexTheme.palette.canvas\n    property alias view: shown\n"
                          "    LeRobotEpisodePreviewDialog { id: shown; anchors.fill: parent; interpreter: \"%1\"; "
                          "repoId: \"local/demo\"; datasetFolder: \"%2\"; episode: %3; taskName: \"抓取方块并放入指定区域\" }\n}\n")
        .arg(python, folder)
        .arg(episode);
}

// The suite shares one generated runtime, while the engine, window and dialog belong to a single
// test. open() builds the scene and waits for the program's first frame; after that text() and
// shown() read what the user would see, and the returned process is used to drive or query
// playback.
class LeRobotEpisodePreviewDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The folder comes first because the runtime is generated inside it.
        folder_ = new QTemporaryDir;
        runtime_ = new LeRobotTestRuntime(folder_->path() + QStringLiteral("/runtime"));
    }
    static void TearDownTestSuite()
    {
        // The reverse of the set-up order: the runtime goes while the folder that holds it still
        // exists.
        delete runtime_;
        delete folder_;
    }

    // The dialog in a window of this size over the dataset; its process once it shows a frame.
    LeRobotEpisodePreviewProcess *open(const QString &folder, QSize size = QSize(1200, 780))
    {
        // A later call in the same test replaces the window, so the caller first resets root_ and
        // then window_, as the screenshot test does between its two themes.
        window_ = std::make_unique<QQuickWindow>();
        window_->resize(size);
        component_ = std::make_unique<QQmlComponent>(&engine_);
        // The episode passed is index 0, which the dialog's title shows as 示范 1.
        component_->setData(dialogScene(runtime_->paths().pythonExecutable(), folder, 0).toUtf8(),
                            QUrl(QStringLiteral("qrc:/tests/LeRobotEpisodePreviewShot.qml")));
        // The cast gives null both when the QML does not compile and when its root is not an item.
        // A fatal gtest assertion cannot be used in a function that returns a value, so the
        // failure is recorded with EXPECT and null is returned for the caller's ASSERT_TRUE to
        // stop on.
        root_.reset(qobject_cast<QQuickItem *>(component_->create()));
        EXPECT_TRUE(root_) << component_->errorString().toStdString();
        if (!root_)
            return nullptr;
        // setParentItem puts the item in the window's scene without handing over ownership; root_
        // still deletes it. The dialog fills the rectangle, so the rectangle needs the window's
        // size to give it any room.
        root_->setParentItem(window_->contentItem());
        root_->setSize(window_->size());
        window_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        auto *process = view()->property("process").value<LeRobotEpisodePreviewProcess *>();
        // Frame and metadata are both awaited, since the tests read totals and camera names as
        // well as the picture. The limit is 30 seconds because a Python program has to start
        // first. A timeout is recorded with the program's error message, but the process is still
        // returned.
        EXPECT_TRUE(spinUntil([&] { return process->hasFrame() && process->hasMetadata(); }, 30000))
            << process->errorMessage().toStdString();
        return process;
    }
    QQuickItem *view() const { return root_->property("view").value<QQuickItem *>(); }
    QString text(const QString &name) const
    {
        QQuickItem *item = findItem(root_.get(), name);
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    }
    QQuickItem *shown(const QString &name) const
    {
        // Several items may carry the same name, and the first visible one is taken. isVisible
        // also takes the parents into account, so an item inside a hidden parent is passed over
        // and null can mean hidden as well as absent.
        for (QQuickItem *item : itemsNamed(root_.get(), name)) {
            if (item->isVisible())
                return item;
        }
        return nullptr;
    }

    static inline QTemporaryDir *folder_ = nullptr;
    static inline LeRobotTestRuntime *runtime_ = nullptr;
    // Members are destroyed from the last to the first: the root item goes before the component,
    // the window it is shown in, and the engine its bindings run on.
    QQmlEngine engine_;
    std::unique_ptr<QQuickWindow> window_;
    std::unique_ptr<QQmlComponent> component_;
    std::unique_ptr<QQuickItem> root_;
};

TEST_F(LeRobotEpisodePreviewDialogTest, ShowsTheFramesValuesAndCamerasAndSeeksWhenADragEnds)
{
    ASSERT_TRUE(runtime_->ok());
    RecordedDataset dataset;
    ASSERT_TRUE(dataset.make({kRecordedFrontCamera, kRecordedWristCamera}, 150));
    // The scene's "import OrvexDeck" is looked up along this path, so it has to be added before
    // open() compiles the scene.
    engine_.addImportPath(QStringLiteral("qrc:/"));
    LeRobotEpisodePreviewProcess *preview = open(dataset.root());
    ASSERT_TRUE(preview);
    EXPECT_EQ(text(QStringLiteral("lerobot-episode-preview-title")), "示范 1 预览");
    EXPECT_EQ(text(QStringLiteral("lerobot-episode-preview-task")), "抓取方块并放入指定区域");
    // A frame held by the process has not necessarily been drawn, so this waits for the visible
    // frame item's own paint count.
    ASSERT_TRUE(spinUntil([&] {
        QQuickItem *frame = shown(QStringLiteral("lerobot-episode-frame"));
        return frame && frame->property("framesPainted").toInt() > 0;
    }, 10000));

    // Two cameras: one segment each, by their labels; the first is chosen.
    QQuickItem *cameras = shown(QStringLiteral("lerobot-episode-preview-cameras"));
    ASSERT_NE(cameras, nullptr);
    const QVariantList segments = cameras->property("segments").toList();
    ASSERT_EQ(segments.size(), 2);
    EXPECT_EQ(segments.at(0).toMap()["label"], "环境相机");
    EXPECT_EQ(segments.at(1).toMap()["label"], "从臂相机");
    EXPECT_EQ(cameras->property("value"), kRecordedFrontCamera);

    // Paused, a drag ends at 119.6: counter, time and slider move at once, the values follow.
    QMetaObject::invokeMethod(preview, "togglePlayback");
    QQuickItem *slider = shown(QStringLiteral("lerobot-episode-preview-slider"));
    ASSERT_NE(slider, nullptr);
    EXPECT_TRUE(slider->isEnabled());
    // The slider works in zero-based frame indexes, so 150 frames end at 149.
    EXPECT_EQ(slider->property("max").toDouble(), 149);
    // The handler is taken from the slider's property and called directly, which stands for the
    // end of a drag without any mouse events.
    QJSValue changeEnd = slider->property("onChangeEnd").value<QJSValue>();
    ASSERT_TRUE(changeEnd.isCallable());
    changeEnd.call({QJSValue(119.6)});
    // 119.6 rounds to frame index 120. The counter is one-based and shows 121, the slider keeps
    // 120, and the time is 120 / 30 = 4 seconds out of 150 / 30 = 5. None of the three checks
    // waits, so they must hold before the program has answered.
    EXPECT_EQ(text(QStringLiteral("lerobot-episode-preview-counter")), "121 / 150");
    EXPECT_EQ(slider->property("value").toDouble(), 120);
    EXPECT_EQ(text(QStringLiteral("lerobot-episode-preview-time")), "0:04 / 0:05");
    // The joint values come from the program, so this line has to wait. From 100 upwards a value
    // is shown with one decimal.
    ASSERT_TRUE(spinUntil([&] { return text(QStringLiteral("lerobot-episode-joint-0")) == "120.1 / 120.5"; }, 10000))
        << text(QStringLiteral("lerobot-episode-joint-0")).toStdString();
    // Three values a row: six rows, the ones past the list shown as "-".
    EXPECT_EQ(text(QStringLiteral("lerobot-episode-joint-5")), "- / -");
    // Rows are numbered from 0, so joint-5 is the sixth and last, and joint-6 must not exist.
    EXPECT_EQ(findItem(root_.get(), QStringLiteral("lerobot-episode-joint-6")), nullptr);
    const QString toggle = QStringLiteral("lerobot-episode-preview-toggle");
    EXPECT_EQ(findItem(root_.get(), toggle)->property("tooltip"), "继续播放");

    // The wrist camera restarts the program at frame 120.
    const qint64 first = preview->processId();
    QJSValue choose = cameras->property("onChanged").value<QJSValue>();
    choose.call({QJSValue(kRecordedWristCamera)});
    // The old process already has a positive id and a frame, so the condition also asks for a
    // different id; without that it could be met before the restart.
    ASSERT_TRUE(spinUntil([&] { return preview->processId() > 0 && preview->processId() != first && preview->hasFrame(); }, 30000));
    EXPECT_EQ(cameras->property("value"), kRecordedWristCamera);
    // The new program starts out playing, so it may have moved past 120 by the time it is looked
    // at. The pause made before the camera change is not kept, which is why the button offers 暂停
    // again.
    EXPECT_GE(preview->frameIndex(), 120);
    EXPECT_EQ(findItem(root_.get(), toggle)->property("tooltip"), "暂停");
}

TEST_F(LeRobotEpisodePreviewDialogTest, AOneFrameEpisodeWithOneCameraHasNoSliderOrCameraChoice)
{
    ASSERT_TRUE(runtime_->ok());
    RecordedDataset dataset;
    ASSERT_TRUE(dataset.make({kRecordedFrontCamera}, 1));
    engine_.addImportPath(QStringLiteral("qrc:/"));
    LeRobotEpisodePreviewProcess *preview = open(dataset.root());
    ASSERT_TRUE(preview);
    EXPECT_EQ(text(QStringLiteral("lerobot-episode-preview-counter")), "1 / 1");
    // With one camera there is nothing to choose, and shown() gives null whether the control is
    // hidden or was not created.
    EXPECT_EQ(shown(QStringLiteral("lerobot-episode-preview-cameras")), nullptr);
    // findItem is used here because the slider still exists; what matters is that it cannot be
    // dragged when the range has a single frame.
    EXPECT_FALSE(findItem(root_.get(), QStringLiteral("lerobot-episode-preview-slider"))->isEnabled());
    // Play and pause still work.
    QQuickItem *toggle = findItem(root_.get(), QStringLiteral("lerobot-episode-preview-toggle"));
    ASSERT_TRUE(toggle->property("onPressed").value<QJSValue>().isCallable());
    toggle->property("onPressed").value<QJSValue>().call();
    EXPECT_TRUE(preview->paused());
}

TEST_F(LeRobotEpisodePreviewDialogTest, ScreenshotInLightAndDark)
{
    ASSERT_TRUE(runtime_->ok());
    RecordedDataset dataset;
    ASSERT_TRUE(dataset.make({kRecordedFrontCamera, kRecordedWristCamera}, 150, QSize(640, 480)));
    engine_.addImportPath(QStringLiteral("qrc:/"));
    for (const auto mode : {OrvexThemeController::Mode::Light, OrvexThemeController::Mode::Dark}) {
        const QString suffix = OrvexThemeController::modeName(mode);
        SCOPED_TRACE(suffix.toStdString());
        QCoro::waitFor(OrvexThemeController::instance()->set(mode));
        // The theme change is animated, and a grab during the transition would catch colours
        // between the two palettes.
        ASSERT_TRUE(spinUntil([] { return !OrvexTheme::instance()->transitioning(); }));
        LeRobotEpisodePreviewProcess *preview = open(dataset.root());
        ASSERT_TRUE(preview);
        QMetaObject::invokeMethod(preview, "togglePlayback");
        // Playback is paused first so that the picture stays on frame 42. The argument is given as
        // a double because invokeMethod matches the parameter type by name and does not convert an
        // int.
        QMetaObject::invokeMethod(preview, "seek", Q_ARG(double, 42));
        // Below 100 the values have two decimals, so frame 42 reads 42.12 / 42.50, where frame 120
        // above read 120.1 / 120.5.
        ASSERT_TRUE(spinUntil([&] { return text(QStringLiteral("lerobot-episode-joint-0")) == "42.12 / 42.50"; }, 10000));
        // The row's text can change before the window is redrawn, so the grab is held back a
        // little longer.
        QTest::qWait(400);
        const QImage image = window_->grabWindow();
        EXPECT_GT(distinctColours(image), 8) << "a blank rendering";
        ASSERT_TRUE(image.save(screenshotPath("lerobot-episode-preview-" + suffix)));
        // The item leaves before the window it is shown in, and open() then builds both afresh for
        // the next theme.
        root_.reset();
        window_.reset();
    }
}

} // namespace
