// A board agent's build flashed end to end: the stand-in toolchain compiles the sketch
// and drops its images, the build tool records them, and the flash tool hands them
// through the flash controller and the ESP engine into the ROM-loader simulator.
#include "agent/board_tools/agent_embedded_tool_exception.h"
#include "agent/board_tools/agent_embedded_tools.h"
#include "embedded/controller/embedded_flash_controller.h"
#include "embedded/flash/esp_flash_engine.h"

#include "fake_board_toolchain.h"
#include "fixtures/embedded_catalog/test_embedded_catalog_source.h"
#include "fixtures/esp_rom_loader/esp_rom_simulator.h"
#include "support/await_task.h"
#include "support/virtual_flash_clock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

// A file that cannot be opened reads as empty, so callers that need content have to check for it.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the boards experience does with a build: one segment per image, in order, written
// with a full erase for the selected target's chip.
AgentFlashBuild flashThrough(EmbeddedFlashController &controller)
{
    // The controller is captured by reference and used when a flash runs, so it must outlive the
    // tools that hold this callback. In the test it is declared before them and therefore
    // destroyed after them.
    return [&controller](QList<AgentBuildArtifact> artifacts) -> QCoro::Task<QString> {
        EmbeddedProvidedFirmware firmware;
        firmware.label = QStringLiteral("OrvexCode AI 构建");
        // Both dereferences need a selected target whose chip is known; the test supplies one
        // through the devkit product given to the controller.
        firmware.chip = *controller.selectedTarget()->chipFamily();
        firmware.erase = true;
        firmware.sourceLabel = QStringLiteral("来自 OrvexCode AI · ") + QString::number(artifacts.size()) + QStringLiteral(" 段");
        for (const AgentBuildArtifact &artifact : artifacts)
            firmware.segments.append(EmbeddedFlashJobSegment{artifact.offset, contentsOf(artifact.file)});
        auto flashing = controller.flashProvided(std::move(firmware));
        const QString text = co_await std::move(flashing);
        // The awaited text comes back for failures as well, so the stage decides the outcome.
        // Throwing hands the text to the flash tool as an error instead of a success message.
        if (controller.stage() != FirmwareFlashStage::completed)
            throw AgentEmbeddedToolException(text);
        co_return text;
    };
}

} // namespace

// Runs three flashes against one simulated board: a fresh build, a larger build over it, and the
// first build again by name. The board keeps its contents between them, which lets the last check
// tell a full erase from a plain overwrite.
TEST(AgentBoardBuildFlash, BuiltImagesAreWrittenByteExactIntoTheSimulatedBoard)
{
    const std::shared_ptr<VirtualFlashClock> clock = VirtualFlashClock::create();
    auto simulator = std::make_shared<EspRomSimulator>(EspRomSimulator::Options{});
    auto serial = std::make_shared<FakeSerialDeviceService>();
    serial->setPeer(simulator);
    // The fake serial service and the flash engine read the same virtual clock, so both sides
    // agree on how much time has passed.
    serial->setClock([clock] { return clock->now(); });
    SerialPortInfo port;
    port.name = QStringLiteral("/dev/ttyUSB0");
    port.vendorId = 0x10C4;
    serial->setPorts({port});
    EspSerialFlashSettings settings;
    settings.serialService = serial;
    settings.clock = clock;
    auto registry = std::make_shared<MapEmbeddedFlashEngineRegistry>(std::map<EmbeddedChipFamily, std::shared_ptr<EmbeddedFlashEngine>>{
        {EmbeddedChipFamily::esp32, std::make_shared<EspSerialFlashEngine>(settings)}});
    auto source = testEmbeddedCatalogSource();
    EmbeddedProductPtr devkit;
    for (const EmbeddedProductPtr &product : awaitTask(source->loadCatalog())->allProducts()) {
        if (product->id == QLatin1String("orvex-esp32-devkit"))
            devkit = product;
    }
    ASSERT_NE(devkit, nullptr);
    EmbeddedFlashController controller(source, serial, registry, devkit);
    awaitTask(controller.refreshPorts());
    // The flash callback has no port argument, so a port has to be selected on the controller
    // before the tools run.
    ASSERT_TRUE(controller.selectedPort());

    QTemporaryDir scratch;
    const QString base = QDir(scratch.path()).canonicalPath();
    const FakeBoardToolchain fake(base + QStringLiteral("/toolchain"));
    // IMAGES gives file names with sizes, and PATTERN gives the offsets the build tool has to
    // recover. The images do not overlap: 18000 bytes from 0x1000 end at 0x5650, below 0x8000, and
    // 3072 bytes from 0x8000 end at 0x8C00, below 0x10000. The odd size 70001 also exercises an
    // image that is not a multiple of four bytes.
    fake.setBehaviour({QStringLiteral("IMAGES='hello.ino.bootloader.bin:18000 hello.ino.partitions.bin:3072 "
                                      "hello.ino.bin:70001'"),
                       QStringLiteral("PATTERN='--chip esp32 0x1000 \"{b}/hello.ino.bootloader.bin\" 0x8000 "
                                      "\"{b}/hello.ino.partitions.bin\" 0x10000 \"{b}/hello.ino.bin\"'")});
    const AgentEmbeddedWorkspace workspace =
        awaitTask(AgentEmbeddedWorkspace::open(QStringLiteral("orvex-esp32-devkit"), QStringLiteral("main"), base));
    QDir().mkpath(workspace.root() + QStringLiteral("/hello"));
    QFile sketch(workspace.root() + QStringLiteral("/hello/hello.ino"));
    ASSERT_TRUE(sketch.open(QIODevice::WriteOnly));
    sketch.write("void setup() {}\nvoid loop() {}\n");
    sketch.close();

    AgentEmbeddedTools tools(QStringLiteral("ESP32 DevKit"), flashThrough(controller),
                             AgentEmbeddedToolchain(fake.root(), fake.fqbn()), workspace);
    const auto run = [&tools](const char *name, Json arguments) {
        return awaitTask(tools.execute(AgentToolCall{QStringLiteral("c"), QString::fromLatin1(name), std::move(arguments)}),
                         120000);
    };
    // Reads the simulator's flash back at each recorded offset and compares it with the image file
    // kept for that record. The emptiness check matters because a missing file would otherwise
    // compare zero bytes with zero bytes and pass.
    const auto expectOnBoard = [&simulator](const AgentFirmwareRecord &record) {
        for (const AgentBuildArtifact &artifact : record.artifacts) {
            SCOPED_TRACE(artifact.file.toStdString());
            const QByteArray expected = contentsOf(artifact.file);
            ASSERT_FALSE(expected.isEmpty());
            EXPECT_EQ(simulator->flash(artifact.offset, expected.size()), expected);
        }
    };

    // Build and flash straight away: the build's own images.
    const AgentToolResult built = run("build", Json{{"name", "问候"}});
    ASSERT_TRUE(built.success) << built.output.toStdString();
    ASSERT_EQ(tools.lastBuildArtifacts().size(), 3);
    const AgentToolResult flashed = run("flash", Json::object());
    ASSERT_TRUE(flashed.success) << flashed.output.toStdString() << "\n" << controller.logs().join('\n').toStdString();
    // This is a copy, taken while the greeting build is the first record. The second build takes
    // over that position, and the copy is still needed for the final comparison.
    const AgentFirmwareRecord greeting = tools.firmwareRecords().first();
    expectOnBoard(greeting);

    // A larger second build, flashed too.
    fake.setBehaviour({QStringLiteral("IMAGES='hello.ino.bootloader.bin:18000 hello.ino.partitions.bin:3072 "
                                      "hello.ino.bin:90000'"),
                       QStringLiteral("PATTERN='0x1000 \"{b}/hello.ino.bootloader.bin\" 0x8000 "
                                      "\"{b}/hello.ino.partitions.bin\" 0x10000 \"{b}/hello.ino.bin\"'")});
    // This pattern omits the chip option, so the offsets have to be found without it. The
    // application image grows to 90000 bytes and covers everything the first one wrote at 0x10000.
    ASSERT_TRUE(run("build", Json{{"name", "避障"}}).success);
    ASSERT_TRUE(run("flash", Json::object()).success);
    expectOnBoard(tools.firmwareRecords().first());

    // After an edit, the first record by its name: erased whole, then its images.
    ASSERT_TRUE(run("write_file", Json{{"path", "hello/extra.h"}, {"content", "//"}}).success);
    // The second build is now the newest record, so the name is needed to reach the older one.
    const AgentToolResult again = run("flash", Json{{"name", "问候"}});
    ASSERT_TRUE(again.success) << again.output.toStdString();
    expectOnBoard(greeting);
    // The range covers bytes 72000 to 72999 of the application area. The second image, 90000 bytes
    // long, had filled it, while the restored one ends at 70001. Reading 0xff there shows that the
    // old data was erased and not merely overwritten where the smaller image reaches.
    EXPECT_EQ(simulator->flash(0x10000 + 72000, 1000), QByteArray(1000, '\xff'));
}
