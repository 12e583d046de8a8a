/*
 * Drives the application's root window through the Arduino flash wizard twice, once against a
 * simulated Uno that answers and once against a port where nothing does. Each test binds a
 * pseudo-terminal as the serial service, starts offline, opens the Uno's workbench and steps
 * through the wizard. Taps act as the user would, while the flash state read from the workbench
 * session tells the test when the next tap may come. The board has to be bound before the journey
 * is built.
 */
#include "support/root_journey.h"

#include "device_tools/serial/lib_serial_device_service.h"
#include "embedded/experience/flash/embedded_flash_state.h"
#include "embedded/experience/workbench/embedded_workbench_session.h"

#include "fixtures/avr_simavr/simavr_arduino.h"
#include "fixtures/avr_simavr/simavr_arduino_peer.h"
#include "fixtures/serial_pty/pty_serial_board.h"

#include <chrono>
#include <thread>

// From the root with the catalog the application ships: "连接新设备", "Arduino 系列", the
// Uno, its workbench, and the flash wizard writing the built-in blink into an Uno in
// simavr behind a pseudo-terminal, bound to the application's own serial service.
namespace {

using namespace root_journey;

// Both tests give their pseudo-terminal this vendor id, so changing it changes the port that
// either wizard sees.
constexpr int kArduinoVendorId = 0x2341;

TEST(BoardSeriesJourney, TheArduinoSeriesListsTheUnoWhoseWizardFlashesTheBuiltInBlink)
{
    SimavrArduino::Settings settings;
    settings.bootloaderHex = QString::fromLatin1(OPTIBOOT_ATMEGA328_HEX);
    // Shared between the serial peer and the test, which still needs it after flashing to cycle
    // the power and count LED changes.
    auto uno = std::make_shared<SimavrArduino>(settings);
    QString error;
    ASSERT_TRUE(uno->start(&error)) << error.toStdString();
    PtySerialBoard board(std::make_shared<SimavrArduinoPeer>(uno), 64);
    ASSERT_TRUE(board.isOpen());
    // Bound ahead of the Journey, so the root starts with this port in place. Locals are destroyed
    // in reverse order, so the application also goes before the board does.
    LibSerialDeviceService::bindInstance(ptyBoardAsUsbAdapter(board, kArduinoVendorId, 0x0043));

    Journey app;
    ASSERT_TRUE(app.root);
    ASSERT_TRUE(app.startOffline());
    ASSERT_TRUE(app.tap(QStringLiteral("my-devices-add-card")));
    ASSERT_TRUE(app.tap(QStringLiteral("product-series-arduino")));
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("embedded-product-orvex-uno")) != nullptr; }, 15000))
        << "the Arduino series lists the Uno";
    // Means something only after the wait above: a list that is still empty would pass it too.
    EXPECT_EQ(app.shown(QStringLiteral("embedded-product-orvex-esp32-devkit")), nullptr);
    app.shoot(QStringLiteral("journey-arduino-series"));

    ASSERT_TRUE(app.tap(QStringLiteral("embedded-product-orvex-uno")));
    QQuickItem *screen = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (screen = app.shown(QStringLiteral("embedded-experience-screen"))) != nullptr; }, 15000));
    auto *session = screen->property("session").value<EmbeddedWorkbenchSession *>();
    ASSERT_NE(session, nullptr);
    EmbeddedFlashState *flash = session->flash();
    ASSERT_NE(flash, nullptr);

    ASSERT_TRUE(app.tap(QStringLiteral("embedded-nav-flash")));
    // The test selects no port itself, so being able to advance, together with the matching port
    // name below, shows that the wizard chose it.
    ASSERT_TRUE(spinUntil([&] { return flash->canAdvance(); }, 15000)) << "the Uno's port is picked by itself";
    EXPECT_EQ(flash->selectedPortName(), board.portName());
    ASSERT_TRUE(app.tap(QStringLiteral("embedded-step-next")));
    // Waiting for the step to change keeps the second tap on the same button from landing while
    // the first page is still current.
    ASSERT_TRUE(spinUntil([&] { return flash->step() == 1; }, 15000));
    ASSERT_TRUE(app.tap(QStringLiteral("embedded-step-next")));
    ASSERT_TRUE(spinUntil([&] { return flash->step() == 2; }, 15000));
    ASSERT_TRUE(app.tap(QStringLiteral("embedded-flash-start")));
    // Ends on either outcome, so a failed flash reports its text and log at once instead of using
    // up the 180 seconds.
    ASSERT_TRUE(spinUntil([&] { return flash->stage() == EmbeddedFlashState::Completed || flash->failed(); }, 180000));
    ASSERT_EQ(flash->stage(), EmbeddedFlashState::Completed)
        << flash->failureText().toStdString() << "\n" << flash->logs().join('\n').toStdString();
    EXPECT_TRUE(spinUntil([&] { return app.inView(app.shown(QStringLiteral("embedded-flash-success"))); }, 5000))
        << "the result is brought into view";
    app.shoot(QStringLiteral("journey-arduino-flashed"));

    // The Uno powered up afresh runs the sketch: its LED pin goes on and off.
    uno->powerCycle();
    // Four changes amount to two full blinks, for instance on, off, on, off. The loop stops as
    // soon as they are counted, or after 20 seconds, and the check below then decides.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (uno->ledChanges() < 4 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(uno->ledChanges(), 4);
}

// At 1024 by 700, with a USB adapter on which no board answers: "开始烧录" fails, and the
// page scrolls to the failure pill and its texts, below the guided steps, so that the
// person sees what happened without scrolling. Pictures of it in light and dark.
TEST(BoardSeriesJourney, AFailedFlashOnASmallWindowScrollsItsResultIntoView)
{
    // The peer is a plain fake with no simulated Uno behind it. This test binds its own port
    // because the first test's board ended with that test.
    PtySerialBoard silent(std::make_shared<FakeSerialPeer>(), 64);
    ASSERT_TRUE(silent.isOpen());
    LibSerialDeviceService::bindInstance(ptyBoardAsUsbAdapter(silent, kArduinoVendorId, 0x0043));

    Journey app;
    ASSERT_TRUE(app.root);
    // Resized before any page opens, so the wizard is laid out at the small size from the start.
    app.window.resize(1024, 700);
    ASSERT_TRUE(app.startOffline());
    ASSERT_TRUE(app.tap(QStringLiteral("my-devices-add-card")));
    ASSERT_TRUE(app.tap(QStringLiteral("product-series-arduino")));
    ASSERT_TRUE(app.tap(QStringLiteral("embedded-product-orvex-uno"), 30000));
    QQuickItem *screen = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (screen = app.shown(QStringLiteral("embedded-experience-screen"))) != nullptr; }, 15000));
    EmbeddedFlashState *flash = screen->property("session").value<EmbeddedWorkbenchSession *>()->flash();

    ASSERT_TRUE(app.tap(QStringLiteral("embedded-nav-flash")));
    // The port alone is enough to advance; that no board answers shows only once flashing starts.
    ASSERT_TRUE(spinUntil([&] { return flash->canAdvance(); }, 15000));
    ASSERT_TRUE(app.tap(QStringLiteral("embedded-step-next")));
    ASSERT_TRUE(spinUntil([&] { return flash->step() == 1; }, 15000));
    ASSERT_TRUE(app.tap(QStringLiteral("embedded-step-next")));
    ASSERT_TRUE(spinUntil([&] { return flash->step() == 2; }, 15000));
    ASSERT_TRUE(app.tap(QStringLiteral("embedded-flash-start")));
    // Waits for failure alone, so a flash that somehow completed would time out here and print its
    // log.
    ASSERT_TRUE(spinUntil([&] { return flash->failed(); }, 60000)) << flash->logs().join('\n').toStdString();

    QQuickItem *failure = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (failure = app.shown(QStringLiteral("embedded-flash-failure"))) != nullptr; }, 5000));
    // Appearing and being scrolled to are awaited separately, since the pill can exist below the
    // visible part of the page.
    EXPECT_TRUE(spinUntil([&] { return app.inView(failure); }, 5000))
        << "the failure pill and its texts are on screen without scrolling";
    EXPECT_EQ(app.shown(QStringLiteral("embedded-flash-failure-text"))->property("text").toString(), flash->failureText());
    // Checked once without waiting, as the scroll has already happened: the pill and the button
    // must fit in the window together.
    EXPECT_TRUE(app.inView(app.shown(QStringLiteral("embedded-flash-start")))) << "and so is the button to try again";
    app.shootInBothThemes(QStringLiteral("journey-uno-failed-1024x700"));
}

} // namespace
