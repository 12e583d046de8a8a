// The board agent's flash in the board workbench, end to end: the section prepares a
// session on the stand-in build service, the agent asks to flash a stored firmware, the
// answer on its card decides, and an approved flash goes through the workbench's flash
// controller and the real ESP engine into the ROM-loader simulator while the card's bar
// follows that controller. A refusal on the card writes nothing; a board that fails
// mid-write ends the agent's flash with the controller's failure and no celebration; an
// unplugged board is refused by the workbench before the card asks.
#include "embedded/experience/agent/embedded_agent_panel_controller.h"
#include "embedded/experience/embedded_catalog_source_handle.h"
#include "embedded/experience/workbench/embedded_flash_setup.h"
#include "embedded/experience/workbench/embedded_workbench_session.h"
#include "embedded/flash/esp_command.h"

#include "agent/panel/agent_firmware_rail_controller.h"
#include "agent/panel/agent_panel_controller.h"
#include "agent/panel/board_surface_test_support.h"
#include "fixtures/build_service/fake_build_service.h"
#include "fixtures/embedded_catalog/test_embedded_catalog_source.h"
#include "fixtures/esp_rom_loader/esp_rom_simulator.h"
#include "support/usb_serial_port.h"
#include "support/virtual_flash_clock.h"

#include <QDir>
#include <QTest>

namespace {

using namespace ModelAnswers;

const QString kDevkit = QStringLiteral("orvex-esp32-devkit");

// Bytes that differ from block to block, so a shifted or repeated block shows.
QByteArray image(int size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + seed + i / 4096) & 0xFF);
    bytes[0] = char(0x5A); // not an app image header, which the engine would patch
    return bytes;
}

class BoardAgentFlashEndToEnd : public ::testing::Test, public AgentSessionTestBase {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch.isValid());
        home_.emplace(QDir(scratch.path()).canonicalPath());

        // The board: an ESP32 behind a USB bridge, on the virtual clock.
        serial_->setPeer(simulator_);
        serial_->setClock([clock = clock_] { return clock->now(); });
        serial_->setPorts({usbPort("/dev/ttyUSB0", 0x10C4)});
        EmbeddedProductPtr devkit;
        for (const EmbeddedProductPtr &product : awaitTask(catalog_->loadCatalog())->allProducts()) {
            if (product->id == kDevkit)
                devkit = product;
        }
        ASSERT_NE(devkit, nullptr);
        EmbeddedSourcePackage package;
        package.id = QStringLiteral("devkit-blink");
        package.name = QStringLiteral("闪灯例程");
        package.url = QStringLiteral("https://packages.orvexdeck.example/devkit-blink.zip");
        package.sha256 = QString(64, u'b');
        package.toolchain = QStringLiteral("arduino");
        package.board = QStringLiteral("esp32:esp32:esp32");
        sourceHandle_ = new EmbeddedCatalogSourceHandle(catalog_, &owner_);
        setup_ = new EmbeddedFlashSetup(serial_, clock_, nullptr, &owner_);
        workbench_.setProduct(EmbeddedProductValue(devkit->withSourcePackages({package})));
        workbench_.setCatalogSource(sourceHandle_);
        workbench_.setFlashSetup(setup_);
        workbench_.start();
        awaitTask(workbench_.controller()->refreshPorts());
        ASSERT_TRUE(workbench_.controller()->selectedPort());

        // The section over that workbench, with one session whose build service keeps one
        // firmware of two images.
        section_.setSessionOptions(options());
        section_.setWorkbench(&workbench_);
        session_ = awaitTask(section_.store().create(package.id, QStringLiteral("闪灯")));
        service_.emplace(session_.id);
        service_->server().route(QStringLiteral("/v1/sessions"), FakeBuildService::json(Json::object()), "POST");
        service_->setFirmwares({{QStringLiteral("fw_blink"), QStringLiteral("闪灯 v1"), 1'700'000'000'000,
                                 {{0x1000, boot_}, {0x10000, app_}}}});
        section_.setBuildServerUrl(service_->baseUrl().toString());
        section_.setToken(QStringLiteral("tok-ada"));
        ASSERT_TRUE(spinUntil([&] { return section_.view() == EmbeddedAgentPanelController::ChoosingSessionView; }));
        section_.openSessionById(session_.id);
        ASSERT_TRUE(spinUntil([&] { return section_.view() == EmbeddedAgentPanelController::ReadyView; }))
            << section_.noticeMessage().toStdString();

        // The agent panel as the ready view shows it, under the section's flash scope.
        surface_ = section_.surfaceHolder()->surface();
        ASSERT_NE(surface_, nullptr);
        chat_ = surface_->session();
        awaitTask(chat_->initialize());
        panel_ = std::make_unique<AgentPanelController>();
        panel_->composerServices = [] { return AgentComposerServices{}; };
        panel_->setSurface(surface_);
        panel_->setFlashScope(section_.flashScope());
        panel_->setSession(chat_);
        card_ = panel_->firmware();
        ASSERT_TRUE(spinUntil([&] { return card_->count() == 1; }));
        ASSERT_EQ(card_->progress(), section_.flashScope()->progress()) << "the card reads the workbench's progress";
    }

    void TearDown() override
    {
        if (panel_)
            panel_->dispose();
        panel_.reset();
        spinUntil([] { return false; }, 50);
    }

    // The agent's last tool step.
    const AgentChatMessage *lastToolStep() const
    {
        const QList<AgentChatMessage> &messages = chat_->messages();
        for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
            if (it->role == AgentMessageRole::tool)
                return &*it;
        }
        return nullptr;
    }

    // Sends a message whose turn asks to flash the record, and waits for the card to
    // hold it for an answer.
    std::unique_ptr<RunningTask> askToFlash(const QString &message)
    {
        auto turn = std::make_unique<RunningTask>(chat_->send(message));
        EXPECT_TRUE(spinUntil([&] { return card_->pendingRecordId() == QStringLiteral("fw_blink"); }, 30000));
        return turn;
    }

    std::optional<ScopedHome> home_;
    QObject owner_;
    std::shared_ptr<VirtualFlashClock> clock_ = VirtualFlashClock::create();
    std::shared_ptr<EspRomSimulator> simulator_ = std::make_shared<EspRomSimulator>(EspRomSimulator::Options{});
    std::shared_ptr<FakeSerialDeviceService> serial_ = std::make_shared<FakeSerialDeviceService>();
    std::shared_ptr<EmbeddedCatalogSource> catalog_ = testEmbeddedCatalogSource();
    EmbeddedCatalogSourceHandle *sourceHandle_ = nullptr;
    EmbeddedFlashSetup *setup_ = nullptr;
    EmbeddedWorkbenchSession workbench_;
    EmbeddedAgentPanelController section_;
    EmbeddedAgentSession session_;
    std::optional<FakeBuildService> service_;
    AgentEmbeddedSurface *surface_ = nullptr;
    AgentChatSession *chat_ = nullptr;
    std::unique_ptr<AgentPanelController> panel_;
    AgentFirmwareRailController *card_ = nullptr;
    const QByteArray boot_ = image(6000, 1);
    const QByteArray app_ = image(70001, 2);
};

TEST_F(BoardAgentFlashEndToEnd, RefusedWritesNothingAFailingBoardEndsTheFlashApprovedIsWrittenByteExactAndUnpluggedIsRefused)
{
    model.script(kChatPath, {toolCall("f1", "flash", Json{{"name", "闪灯 v1"}}), text("好的，不烧录。"),
                             toolCall("f2", "flash", Json{{"name", "闪灯 v1"}}), text("烧录失败了，请检查连接。"),
                             toolCall("f3", "flash", Json{{"name", "闪灯 v1"}}), text("已烧录到开发板。"),
                             toolCall("f4", "flash", Json{{"name", "闪灯 v1"}}), text("请先连接开发板。")});
    EmbeddedFlashController *controller = workbench_.controller();

    // Refused on the card: the board is not touched.
    {
        auto turn = askToFlash(QStringLiteral("把闪灯烧录到板子上"));
        EXPECT_EQ(panel_->pendingFlashRecordId(), QStringLiteral("fw_blink"));
        card_->reject();
        turn->finish(60000);
    }
    ASSERT_NE(lastToolStep(), nullptr);
    EXPECT_EQ(lastToolStep()->content, QStringLiteral("用户取消了本次烧录。"));
    EXPECT_TRUE(card_->pendingRecordId().isEmpty());
    EXPECT_FALSE(workbench_.flashing());
    EXPECT_EQ(simulator_->flash(0x10000, app_.size()), QByteArray(app_.size(), '\xff')) << "nothing written";
    EXPECT_EQ(simulator_->bootsIntoFirmware(), 0);

    // Approved, and the board refuses a block mid-write: the controller's failure ends
    // the agent's flash; the card is free again and celebrates nothing.
    simulator_->addFault({EspRomSimulator::Fault::Kind::errorStatus, EspCommand::flashData, 2});
    {
        auto turn = askToFlash(QStringLiteral("再试一次"));
        card_->approve();
        turn->finish(120000);
    }
    ASSERT_NE(lastToolStep(), nullptr);
    EXPECT_TRUE(lastToolStep()->isError);
    EXPECT_EQ(controller->stage(), FirmwareFlashStage::failed);
    const QString failure = controller->errorMessage().value_or(QString());
    EXPECT_FALSE(failure.isEmpty());
    EXPECT_TRUE(lastToolStep()->content.contains(failure))
        << lastToolStep()->content.toStdString() << " / " << failure.toStdString();
    EXPECT_TRUE(card_->agentFlashingRecordId().isEmpty());
    EXPECT_FALSE(card_->flashBusy());
    QTest::qWait(100);
    EXPECT_TRUE(card_->celebratingRecordId().isEmpty());

    // Approved on a healthy line: the card's bar moves with the controller's progress
    // while the card shows the record as the agent's flash, and ends full.
    QList<double> seen;
    bool followed = true;
    bool busyWhileWriting = true;
    QObject::connect(card_->progress(), &AgentFlashProgress::valueChanged, &owner_, [&] {
        const double value = card_->progress()->value();
        seen.append(value);
        followed = followed && value == controller->progress();
        if (value > 0 && value < 1)
            busyWhileWriting = busyWhileWriting && card_->agentFlashingRecordId() == QStringLiteral("fw_blink")
                               && card_->flashBusy();
    });
    {
        auto turn = askToFlash(QStringLiteral("线已经插好了"));
        card_->approve();
        turn->finish(120000);
    }
    ASSERT_NE(lastToolStep(), nullptr);
    EXPECT_FALSE(lastToolStep()->isError) << lastToolStep()->content.toStdString() << "\n"
                                          << controller->logs().join('\n').toStdString();
    EXPECT_EQ(controller->stage(), FirmwareFlashStage::completed);
    EXPECT_TRUE(followed) << "the card shows the controller's own progress";
    EXPECT_TRUE(busyWhileWriting);
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](double v) { return v > 0 && v < 1; })) << "the bar moved";
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_DOUBLE_EQ(seen.last(), 1.0);
    EXPECT_EQ(simulator_->flash(0x1000, boot_.size()), boot_);
    EXPECT_EQ(simulator_->flash(0x10000, app_.size()), app_);
    EXPECT_GE(simulator_->bootsIntoFirmware(), 1);
    EXPECT_TRUE(spinUntil([&] { return card_->celebratingRecordId() == QStringLiteral("fw_blink"); }));
    EXPECT_EQ(chat_->messages().last().content, QStringLiteral("已烧录到开发板。"));

    // Unplugged: the workbench's own check refuses before the card asks anything.
    serial_->setPorts({});
    bool asked = false;
    QObject::connect(card_, &AgentFirmwareRailController::stateChanged, &owner_, [&] { asked = asked || !card_->pendingRecordId().isEmpty(); });
    awaitTask(chat_->send(QStringLiteral("再烧一次")), 60000);
    EXPECT_FALSE(asked);
    ASSERT_NE(lastToolStep(), nullptr);
    EXPECT_TRUE(lastToolStep()->isError);
    EXPECT_TRUE(lastToolStep()->content.startsWith(QStringLiteral("未执行烧录：未检测到已连接的开发板（没有可用的串口设备）")))
        << lastToolStep()->content.toStdString();
}

} // namespace
