// The camera step in a real window (under Xvfb), light and dark: before any scan, with
// the first camera's preview live (Debian's Python and OpenCV reading an ffmpeg-made
// pattern as the camera), and with the assignment confirmed.
#include "lerobot/experience/lerobot_camera_preview_process.h"
#include "lerobot/experience/lerobot_camera_step_view.h"

#include "fixtures/camera_sources/ffmpeg_camera_sources.h"
#include "support/coro_test_support.h"
#include "support/quick_item_search.h"
#include "support/screenshot_support.h"
#include "ui/theme/orvex_theme.h"
#include "ui/theme/orvex_theme_controller.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace {

// Renders the camera step in a real window for three states in each of the two themes and saves a
// picture of each. leRobotCameraStepView turns a profile and the found cameras into a map, which
// is set on the step that the scene hands out through its view alias. The theme must have finished
// changing before a window is made, and the live shot waits for preview frames before it is
// grabbed. Each shot has its own window, engine and scene, so only the theme carries over from one
// to the next.
const char *const kCameraStepScene = R"(
import QtQuick
import OrvexDeck
Rectangle {
    color: OrvexTheme.palette.canvas
    property alias view: shown
    LeRobotCameraStep { id: shown; anchors.fill: parent }
}
)";

// The name ends up in the picture's file name, and openPreview holds a camera id, which is also
// part of the object names searched for below.
struct CameraShot {
    QString name;
    QVariantMap step; // the step's view
    QString openPreview; // the camera whose preview is open, or none
};

// Nothing runs and there is no message or log, so the pictures show only what the camera step
// itself says.
QVariantMap idleTask()
{
    return {{QStringLiteral("active"), false},
            {QStringLiteral("statusMessage"), QString()},
            {QStringLiteral("statusIsError"), false},
            {QStringLiteral("shownLog"), QStringList()}};
}

TEST(LeRobotCameraStepScreenshots, EmptyLiveAndConfirmedInLightAndDark)
{
    QTemporaryDir media;
    ASSERT_TRUE(media.isValid());
    const QString desk = QDir(media.path()).filePath(QStringLiteral("desk-camera.avi"));
    const QString wrist = QDir(media.path()).filePath(QStringLiteral("wrist-camera.avi"));
    ASSERT_TRUE(makePatternVideo(desk, QSize(1280, 720), 40));
    ASSERT_TRUE(makePatternVideo(wrist, QSize(640, 480), 10));
    // The path of each video serves as the camera's id, so the preview opens the file as if it
    // were a device.
    const QList<LeRobotDiscoveredCamera> found{{desk, QStringLiteral("OpenCV"), 1280, 720, 30},
                                               {wrist, QStringLiteral("OpenCV"), 640, 480, 30}};
    // The roles are assigned but not confirmed; the confirmed shot differs from this profile only
    // by camerasConfigured.
    const LeRobotProfile assigned = LeRobotProfile().copyWith(
        {.cameras = QList<LeRobotCameraConfig>{{QStringLiteral("front"), QStringLiteral("opencv"), desk, 1280, 720, 30},
                                               {QStringLiteral("wrist"), QStringLiteral("opencv"), wrist, 640, 480, 30}},
         .devicePairingConfirmed = true});
    const QString python = QStringLiteral("/usr/bin/python3");
    const QList<CameraShot> shots{
        {QStringLiteral("empty"), leRobotCameraStepView({LeRobotProfile(), {}, python, false}), QString()},
        {QStringLiteral("live"), leRobotCameraStepView({assigned, found, python, false}), desk},
        {QStringLiteral("confirmed"),
         leRobotCameraStepView({assigned.copyWith({.camerasConfigured = true}), found, python, false}), QString()},
    };

    for (const auto mode : {OrvexThemeController::Mode::Light, OrvexThemeController::Mode::Dark}) {
        const QString suffix = OrvexThemeController::modeName(mode);
        SCOPED_TRACE(suffix.toStdString());
        QCoro::waitFor(OrvexThemeController::instance()->set(mode));
        // Setting the mode may leave a colour transition running, and a picture taken during it
        // would show colours between the two themes.
        ASSERT_TRUE(spinUntil([] { return !OrvexTheme::instance()->transitioning(); }));
        for (const CameraShot &shot : shots) {
            SCOPED_TRACE(shot.name.toStdString());
            QQuickWindow window;
            window.resize(1200, 780);
            QQmlEngine engine;
            engine.addImportPath(QStringLiteral("qrc:/"));
            QQmlComponent component(&engine);
            component.setData(kCameraStepScene, QUrl(QStringLiteral("qrc:/tests/LeRobotCameraShot.qml")));
            // Locals are destroyed in reverse order, so the root item goes before the component,
            // the engine and the window it is shown in. The pointer is also null when the scene
            // fails to load, and the error text then tells why.
            std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem *>(component.create()));
            ASSERT_TRUE(root) << component.errorString().toStdString();
            auto *step = root->property("view").value<QQuickItem *>();
            ASSERT_NE(step, nullptr);
            step->setProperty("camera", QVariantMap{{QStringLiteral("view"), shot.step},
                                                    {QStringLiteral("recovery"), QVariantMap()}});
            step->setProperty("task", idleTask());
            // An item created from a component has no visual parent, so without this and the
            // explicit size the window would stay empty.
            root->setParentItem(window.contentItem());
            root->setSize(window.size());
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            if (!shot.openPreview.isEmpty()) {
                QQuickItem *tile = findItem(root.get(), QStringLiteral("preview-") + shot.openPreview);
                ASSERT_NE(tile, nullptr);
                // Opening the tile is what brings up the preview, so the preview item is looked
                // for only afterwards.
                tile->setProperty("open", true);
                LeRobotCameraPreviewProcess *preview = nullptr;
                ASSERT_TRUE(spinUntil([&] {
                    // The item is searched for again on each turn, because it may not exist yet
                    // right after the tile is opened; until then preview stays null and the wait
                    // goes on.
                    QQuickItem *shown = findItem(root.get(), QStringLiteral("lerobot-camera-preview-") + shot.openPreview);
                    preview = shown ? shown->property("process").value<LeRobotCameraPreviewProcess *>() : nullptr;
                    // Three shown frames prove that the picture is moving on, and not only that a
                    // first frame arrived.
                    return preview && preview->framesShown() >= 3;
                }, 30000)) << (preview ? preview->errorMessage().toStdString() : "no preview");
            }
            QTest::qWait(500);
            QImage image = window.grabWindow();
            // A picture with 8 colours or fewer counts as not yet rendered. It is grabbed again up
            // to five times, 300 ms apart, which adds at most about 1.5 s of waiting.
            for (int tries = 0; tries < 5 && distinctColours(image) <= 8; ++tries) {
                QTest::qWait(300);
                image = window.grabWindow();
            }
            EXPECT_GT(distinctColours(image), 8) << "a blank rendering";
            ASSERT_TRUE(image.save(screenshotPath("lerobot-camera-" + shot.name + "-" + suffix)));
        }
    }
}

} // namespace
