// The boards screens in a real window (under Xvfb), light and dark: the picker with a
// search, the overview, each step of the flash wizard and its result, and the flash
// status card during a handed-over flash. The pictures are for people to look at; the
// test checks that each one rendered and shows what it is named after.
#include "embedded/catalog/directory_embedded_catalog_source.h"
#include "embedded/experience/embedded_catalog_source_handle.h"
#include "embedded/experience/workbench/embedded_flash_setup.h"
#include "embedded/experience/workbench/embedded_workbench_session.h"
#include "ui/theme/orvex_theme.h"
#include "ui/theme/orvex_theme_controller.h"

#include "embedded/controller/embedded_flash_controller_test_support.h"
#include "embedded/experience/boards_view_driver.h"
#include "support/await_task.h"
#include "support/screenshot_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Blocks until set() has finished, then polls until the colour transition is over, so no later
// picture is taken in a mix of both themes. Returns false if spinUntil gives up first, which the
// test asserts on.
bool applySettledTheme(OrvexThemeController::Mode mode)
{
    QCoro::waitFor(OrvexThemeController::instance()->set(mode));
    return spinUntil([] { return !OrvexTheme::instance()->transitioning(); });
}

// Builds its fakes and loads the scene in its constructor, so a constructed object is ready to
// drive. The test makes a fresh one for each theme, which keeps the ports, the engine script and
// the chosen board of one pass out of the next.
class Screens : public BoardsViewDriver {
public:
    Screens()
    {
        // One port carries USB ids and a product name, the other only a name, so the connect
        // step's picture is taken with both kinds present.
        SerialPortInfo bridge;
        bridge.name = QStringLiteral("/dev/ttyUSB0");
        bridge.vendorId = 0x10C4;
        bridge.productId = 0xEA60;
        bridge.productName = QStringLiteral("CP2102 USB to UART");
        SerialPortInfo builtIn;
        builtIn.name = QStringLiteral("/dev/ttyS0");
        serial->setPorts({bridge, builtIn});
        // The script for the wizard's own flash. It ends in completed, which the wait for the
        // success item depends on; the status card part later swaps in a script that stops at
        // writing.
        engines->engine->events = {flashEvent(FirmwareFlashStage::connecting, "已连接 ESP32"),
                                   flashEvent(FirmwareFlashStage::erasing, "擦除中…"),
                                   flashEvent(FirmwareFlashStage::writing, "写入 100%", 5376),
                                   flashEvent(FirmwareFlashStage::verifying, "校验并重启…"),
                                   flashEvent(FirmwareFlashStage::completed, "烧录完成")};
        // Both objects get &owner as their parent, so nothing in this class deletes them and the
        // raw pointers must not be deleted by hand.
        source = new EmbeddedCatalogSourceHandle(std::make_shared<DirectoryEmbeddedCatalogSource>(), &owner);
        setup = new EmbeddedFlashSetup(serial, nullptr, engines, &owner);
        // The pointers are wrapped as QObject * because a QVariant keeps the static type it was
        // made from, and the scene receives them as plain objects.
        load(kBoardsScene, {{QStringLiteral("catalogSource"), QVariant::fromValue<QObject *>(source)},
                            {QStringLiteral("flashSetup"), QVariant::fromValue<QObject *>(setup)}});
    }

    // Looked up again on each call through the root's screen property. The result is null when
    // there is no screen or its session property holds no such object, so call it only after a
    // board has been opened.
    EmbeddedWorkbenchSession *session() const
    {
        QObject *screen = root()->property("screen").value<QObject *>();
        return screen ? screen->property("session").value<EmbeddedWorkbenchSession *>() : nullptr;
    }

    // Lets fades and the theme settle, then saves the window.
    void shoot(const QString &name, const QString &mode)
    {
        QTest::qWait(450);
        const QImage image = window().grabWindow();
        // A fatal assertion returns from shoot() alone, which is why the method must be void; the
        // test body then goes on with its next step.
        ASSERT_FALSE(image.isNull());
        // The theme is part of the name, for example boards-overview- followed by the mode, so the
        // second pass does not overwrite the pictures of the first.
        image.save(screenshotPath(QStringLiteral("boards-") + name + QStringLiteral("-") + mode));
        // A blank or evenly filled window has very few colours, so requiring more than 20 tells a
        // drawn screen from an empty one.
        EXPECT_GT(distinctColours(image, 5), 20) << name.toStdString() << " rendered";
    }

    QObject owner;
    // These initialisers run before the constructor body, which already sets ports and events on
    // both fakes.
    std::shared_ptr<FakeSerialDeviceService> serial = std::make_shared<FakeSerialDeviceService>();
    std::shared_ptr<ScriptedEngines> engines = std::make_shared<ScriptedEngines>();
    EmbeddedCatalogSourceHandle *source = nullptr;
    EmbeddedFlashSetup *setup = nullptr;
};

} // namespace

TEST(EmbeddedBoardsScreenshots, PickerOverviewWizardAndStatusCardInLightAndDark)
{
    // Declared outside the theme loop because both passes flash the same two files; the directory
    // is removed when the test ends.
    QTemporaryDir dir;
    // Returns the file's path. The QFile is closed as the lambda returns, so the bytes are written
    // out before a flash reads them.
    const auto writeImage = [&](const QString &name, int size) {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(size, char(0x5A)));
        return file.fileName();
    };
    // 4096 + 1048576 = 1052672 bytes in two segments; the status card's summary and progress
    // further down are worked out from these sizes.
    const QList<AgentBuildArtifact> build = {{0x0, writeImage(QStringLiteral("boot.bin"), 4096), QStringLiteral("bootloader")},
                                             {0x10000, writeImage(QStringLiteral("app.bin"), 1048576), QStringLiteral("app")}};

    for (const auto mode : {OrvexThemeController::Mode::Light, OrvexThemeController::Mode::Dark}) {
        const QString suffix = OrvexThemeController::modeName(mode);
        SCOPED_TRACE(suffix.toStdString());
        // The theme is settled before the window exists, so the first picture is already in the
        // right colours.
        ASSERT_TRUE(applySettledTheme(mode));
        Screens screens;

        ASSERT_TRUE(spinUntil([&] { return screens.visibleItem(QStringLiteral("embedded-product-search-input")); }));
        screens.type(QStringLiteral("embedded-product-search-input"), QStringLiteral("esp32"));
        // Waiting for the Uno to vanish proves the search was applied. Only then does the check
        // that the S3 camera board is still listed mean anything, as it would also pass on the
        // unfiltered list.
        ASSERT_TRUE(spinUntil([&] { return !screens.visibleItem(QStringLiteral("embedded-product-orvex-uno")); }));
        EXPECT_TRUE(screens.visibleItem(QStringLiteral("embedded-product-orvex-esp32s3-cam")));
        screens.shoot(QStringLiteral("picker-search"), suffix);

        screens.tap(QStringLiteral("embedded-product-orvex-esp32-devkit"));
        ASSERT_TRUE(spinUntil([&] { return screens.visibleItem(QStringLiteral("embedded-overview")); }));
        screens.shoot(QStringLiteral("overview"), suffix);

        screens.tap(QStringLiteral("embedded-nav-flash"));
        ASSERT_TRUE(spinUntil([&] { return screens.visibleItem(QStringLiteral("embedded-port-/dev/ttyUSB0")); }));
        screens.shoot(QStringLiteral("wizard-connect"), suffix);
        // No port row is tapped before this, nor a firmware row in the next step: the wizard has
        // to move on with what it has selected by itself.
        screens.tap(QStringLiteral("embedded-step-next"));
        ASSERT_TRUE(spinUntil([&] { return screens.visibleItem(QStringLiteral("embedded-firmware-devkit-demo")); }));
        screens.shoot(QStringLiteral("wizard-firmware"), suffix);
        screens.tap(QStringLiteral("embedded-step-next"));
        ASSERT_TRUE(spinUntil([&] { return screens.visibleItem(QStringLiteral("embedded-flash-summary")); }));
        screens.shoot(QStringLiteral("wizard-flash"), suffix);
        screens.tap(QStringLiteral("embedded-flash-start"));
        ASSERT_TRUE(spinUntil([&] { return screens.visibleItem(QStringLiteral("embedded-flash-success")); }));
        screens.shoot(QStringLiteral("wizard-result"), suffix);

        // A handed-over build held mid-write, followed on the overview by the status card.
        screens.tap(QStringLiteral("embedded-nav-overview"));
        // The script and the hold are set before the flash starts. With holdOpen the engine does
        // not finish after its last event, which keeps the card on screen for the picture.
        screens.engines->engine->holdOpen = true;
        screens.engines->engine->events = {flashEvent(FirmwareFlashStage::connecting, "已连接 ESP32"),
                                           flashEvent(FirmwareFlashStage::writing, "写入 40%", 421068)};
        // The task is kept and not awaited yet, since it cannot finish while the engine is held
        // open.
        auto flashing = screens.session()->flashAgentBuild(build, QStringLiteral("main"));
        ASSERT_TRUE(spinUntil([&] { return screens.visibleItem(QStringLiteral("embedded-agent-flash-segment-1")); }));
        // The writing event reports 421068 of 1052672 bytes, about 0.40, so 0.3 is passed only
        // once that event has arrived.
        ASSERT_TRUE(spinUntil([&] { return screens.session()->flash()->progress() > 0.3; }));
        EXPECT_EQ(screens.text(QStringLiteral("embedded-agent-flash-title")), QStringLiteral("正在烧录"));
        // 1052672 / 1048576 is 1.004, shown as 1.00 MB.
        EXPECT_EQ(screens.text(QStringLiteral("embedded-agent-flash-summary")), QStringLiteral("2 段 · 共 1.00 MB · ESP32"));
        screens.shoot(QStringLiteral("status-card"), suffix);

        // Disposing the controller is what ends the held flash. The task then fails with an
        // OrvexException, and awaiting it here finishes it before screens is destroyed.
        screens.session()->controller()->dispose();
        ASSERT_TRUE(spinUntil([&] { return !screens.session()->flashing(); }));
        EXPECT_THROW(awaitTask(std::move(flashing)), OrvexException);
    }
}
