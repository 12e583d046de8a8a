// The board workbench's shared state: the section it opens on and the port monitor, the
// lock while a flash runs, and the three ways other sections hand firmware to the flash
// controller (code agent build, availability question, workshop firmware).
#include "embedded/experience/workbench/embedded_agent_flash_exception.h"
#include "embedded/experience/workbench/embedded_workbench_session.h"

#include "embedded/controller/embedded_flash_controller_test_support.h"
#include "embedded/experience/embedded_boards_test_catalog.h"
#include "support/await_task.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Differs from kWithoutOverview only in the "overview" entry, which decides the section a session
// opens on.
const QByteArray kWithOverview = R"({"id": "devkit", "title": "DevKit", "overview": {"summary": "s"}, "targets": [
  {"id": "main", "title": "Main", "chip": "esp32s3", "firmwares": [{"id": "fw", "name": "FW", "segments": [{"offset": 0, "path": "a.bin"}]}]}]})";
const QByteArray kWithoutOverview = R"({"id": "devkit", "title": "DevKit", "targets": [
  {"id": "main", "title": "Main", "chip": "esp32s3", "firmwares": [{"id": "fw", "name": "FW", "segments": [{"offset": 0, "path": "a.bin"}]}]}]})";
// The product itself parses, but its only target names a chip the session reports as unsupported,
// so flashing must be refused even with a port plugged in.
const QByteArray kUnknownChip = R"({"id": "odd", "title": "Odd", "targets": [
  {"id": "main", "title": "Main", "chip": "rp2040", "firmwares": [{"id": "fw", "name": "FW", "segments": [{"offset": 0, "path": "a.bin"}]}]}]})";

const QString kNoPortText = QStringLiteral("没有找到可用的串口。请插好数据线，或先在「固件烧录」里连接开发板。");

// A workbench over the fake serial service and one scripted engine for every chip.
struct Rig {
    // Builds a started session with one port by default; pass an empty list for an unplugged
    // board. Product, catalog source and flash setup are all in place before start(), which picks
    // the opening section.
    explicit Rig(const QByteArray &productJson, QList<SerialPortInfo> ports = {port("/dev/ttyUSB0", 0x1A86)})
    {
        serial->setPorts(std::move(ports));
        // The default script runs a whole flash to completion. A test that needs another course
        // replaces events before it starts the flash.
        engines->engine->events = {flashEvent(FirmwareFlashStage::connecting, "连接…"),
                                   flashEvent(FirmwareFlashStage::writing, "写入 50%", 1),
                                   flashEvent(FirmwareFlashStage::completed, "完成")};
        setup = new EmbeddedFlashSetup(serial, nullptr, engines);
        // The key matches the segment path in the product JSON above, so a flash of the catalog
        // firmware finds its 64 bytes.
        source->bytesByPath.insert(QStringLiteral("a.bin"), QByteArray(64, 'x'));
        sourceHandle = new EmbeddedCatalogSourceHandle(source);
        session.setProduct(EmbeddedProductValue(boardsProduct(productJson)));
        session.setCatalogSource(sourceHandle);
        session.setFlashSetup(setup);
        session.start();
    }
    ~Rig()
    {
        // Both were created with new in the constructor and belong to the rig, even when a test
        // lends them to a second session.
        delete setup;
        delete sourceHandle;
    }

    EmbeddedFlashController &controller() { return *session.controller(); }

    // Holds the engine's stream open, so the flash stays running until released.
    void startHeldFlash()
    {
        engines->engine->holdOpen = true;
        // The script stops at the connect step, so no completed event can end the run while the
        // stream is held open.
        engines->engine->events = {flashEvent(FirmwareFlashStage::connecting, "连接…")};
        // The ports have to be known first; with none the controller refuses to flash and the run
        // would never begin.
        awaitTask(controller().refreshPorts());
        // Not awaited, because the task cannot finish while the engine holds its stream open. The
        // spin below returns once the session itself reports the flash.
        controller().startFlash();
        spinUntil([&] { return session.flashing(); });
    }

    std::shared_ptr<FakeSerialDeviceService> serial = std::make_shared<FakeSerialDeviceService>();
    std::shared_ptr<ScriptedEngines> engines = std::make_shared<ScriptedEngines>();
    std::shared_ptr<NullCatalogSource> source = std::make_shared<NullCatalogSource>();
    EmbeddedFlashSetup *setup = nullptr;
    EmbeddedCatalogSourceHandle *sourceHandle = nullptr;
    EmbeddedWorkbenchSession session;
};

// The QFile closes, and so flushes, as the function returns, so the bytes are on disk by the time
// the caller has the path.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

} // namespace

TEST(EmbeddedWorkbenchSession, OpensOnTheOverviewOrOnFlashWithTheMonitorRunning)
{
    Rig withOverview(kWithOverview);
    EXPECT_EQ(withOverview.session.section(), QStringLiteral("overview"));
    EXPECT_FALSE(withOverview.controller().isPortMonitorRunning());

    Rig withoutOverview(kWithoutOverview);
    EXPECT_EQ(withoutOverview.session.section(), QStringLiteral("flash"));
    EXPECT_TRUE(withoutOverview.controller().isPortMonitorRunning());

    // Flash on its connect step starts the monitor; any other section stops it.
    EXPECT_TRUE(withOverview.session.chooseSection(QStringLiteral("flash")));
    EXPECT_TRUE(withOverview.controller().isPortMonitorRunning());
    EXPECT_TRUE(withOverview.session.chooseSection(QStringLiteral("overview")));
    EXPECT_FALSE(withOverview.controller().isPortMonitorRunning());
    EXPECT_FALSE(withOverview.session.chooseSection(QStringLiteral("agent"))) << "not shown for this product";
}

TEST(EmbeddedWorkbenchSession, NothingLeavesOrSwitchesWhileAFlashRuns)
{
    Rig rig(kWithOverview);
    // This product opens on its overview, so the session has to be moved to flash before the lock
    // can be tested there.
    rig.session.chooseSection(QStringLiteral("flash"));
    rig.startHeldFlash();
    EXPECT_FALSE(rig.session.mayLeave());
    // A refused choice returns false and leaves the section as it was, which the next check
    // confirms.
    EXPECT_FALSE(rig.session.chooseSection(QStringLiteral("overview")));
    EXPECT_EQ(rig.session.section(), QStringLiteral("flash"));

    rig.controller().dispose(); // ends the run
    // The lock follows flashing(), so wait for it to drop before expecting that leaving and
    // switching work again.
    spinUntil([&] { return !rig.session.flashing(); });
    EXPECT_TRUE(rig.session.mayLeave());
    EXPECT_TRUE(rig.session.chooseSection(QStringLiteral("overview")));
}

TEST(EmbeddedWorkbenchSession, AgentFlashProgressMirrorsTheController)
{
    Rig rig(kWithoutOverview);
    QList<double> seen;
    // Records the value on every notification, so the list shows both the progress and any
    // needless signal.
    QObject::connect(&rig.session, &EmbeddedWorkbenchSession::agentFlashProgressChanged,
                     [&] { seen.append(rig.session.agentFlashProgress()); });
    awaitTask(rig.controller().refreshPorts());
    awaitTask(rig.controller().startFlash());
    ASSERT_EQ(rig.controller().stage(), FirmwareFlashStage::completed);
    EXPECT_DOUBLE_EQ(rig.session.agentFlashProgress(), 1.0);
    // Without this the loop below would pass on an empty list, that is, with no notification at
    // all.
    ASSERT_FALSE(seen.isEmpty());
    for (qsizetype i = 1; i < seen.size(); ++i)
        EXPECT_NE(seen[i], seen[i - 1]) << "notifies only on a change";
}

TEST(EmbeddedWorkbenchSession, AgentBuildRefusalsAndResult)
{
    QTemporaryDir dir;
    // The two sizes differ, so swapped segments would be noticed; together they make the 16 + 32 =
    // 48 bytes named in the result text.
    const QString boot = writeFile(dir, QStringLiteral("boot.bin"), QByteArray(16, 'b'));
    const QString app = writeFile(dir, QStringLiteral("app.bin"), QByteArray(32, 'a'));

    Rig rig(kWithoutOverview);
    // Nothing to flash is answered with a text, not an exception, and no job reaches the engine.
    EXPECT_EQ(awaitTask(rig.session.flashAgentBuild({}, QStringLiteral("main"))), QStringLiteral("没有可烧录的产物。"));
    EXPECT_TRUE(rig.engines->engine->jobs.isEmpty());

    // Built for another target: its images could be wrong for this chip.
    EXPECT_THROW(awaitTask(rig.session.flashAgentBuild({AgentBuildArtifact{0, app, "app"}}, QStringLiteral("vision"))),
                 EmbeddedAgentFlashException);
    EXPECT_TRUE(rig.engines->engine->jobs.isEmpty());

    awaitTask(rig.controller().refreshPorts());
    const QString text = awaitTask(rig.session.flashAgentBuild(
        {AgentBuildArtifact{0x0, boot, "bootloader"}, AgentBuildArtifact{0x10000, app, "app"}}, QStringLiteral("main")));
    // The text names the port, the segment count, the offsets in hex and the total size, so a
    // change of format shows up here.
    EXPECT_EQ(text, QStringLiteral("已烧录 OrvexCode AI 构建 到 /dev/ttyUSB0：2 段（0x0、0x10000），共 48 字节。"));
    ASSERT_EQ(rig.engines->engine->jobs.size(), 1);
    const EmbeddedFlashJob &job = rig.engines->engine->jobs[0];
    EXPECT_EQ(job.chip, EmbeddedChipFamily::esp32s3);
    // An agent build asks for a full erase, and its segments carry the bytes read from the files
    // in the order the artifacts were given.
    EXPECT_TRUE(job.eraseAll);
    ASSERT_EQ(job.segments.size(), 2);
    EXPECT_EQ(job.segments[1].offset, 0x10000);
    EXPECT_EQ(job.segments[1].bytes, QByteArray(32, 'a'));

    // No port and none found: the controller's text, raised.
    rig.serial->setPorts({});
    // The controller works from its last port list, so the emptied one has to be read in before
    // the next attempt.
    awaitTask(rig.controller().refreshPorts());
    try {
        awaitTask(rig.session.flashAgentBuild({AgentBuildArtifact{0, app, "app"}}, QStringLiteral("main")));
        // Reached only when the call returns a text. Failures after the early refusals must be
        // raised, so the caller cannot take them for a finished flash.
        ADD_FAILURE() << "a flash that did not run is not a result";
    } catch (const EmbeddedAgentFlashException &error) {
        EXPECT_EQ(error.message(), kNoPortText);
    }

    // A port is plugged in here, so the chip alone causes the refusal. It comes back as a text,
    // unlike the wrong target above, which throws.
    Rig unknown(kUnknownChip);
    EXPECT_EQ(awaitTask(unknown.session.flashAgentBuild({AgentBuildArtifact{0, app, "app"}}, QStringLiteral("main"))),
              QStringLiteral("当前烧录目标未选择或芯片不受支持，无法烧录。"));
}

TEST(EmbeddedWorkbenchSession, AgentBuildWithAnUnreadableFileFailsWithThatFileError)
{
    Rig rig(kWithoutOverview);
    // With port, target and chip in order, the missing file is the only thing that can fail.
    awaitTask(rig.controller().refreshPorts());
    // EXPECT_THROW also accepts types derived from OrvexException, so this fixes the family of the
    // error and not its exact type. The file is read before a job is made, hence the empty job
    // list.
    EXPECT_THROW(awaitTask(rig.session.flashAgentBuild({AgentBuildArtifact{0, QStringLiteral("/nonexistent/app.bin"), "app"}},
                                                       QStringLiteral("main"))),
                 OrvexException);
    EXPECT_TRUE(rig.engines->engine->jobs.isEmpty());
}

TEST(EmbeddedWorkbenchSession, AgentFlashUnavailableReasons)
{
    Rig plugged(kWithoutOverview);
    // An empty optional means that flashing is available; otherwise the value is the reason. The
    // test does not refresh the ports first, so the question has to work without that.
    EXPECT_EQ(awaitTask(plugged.session.agentFlashUnavailable()), std::nullopt);

    Rig unplugged(kWithoutOverview, {});
    EXPECT_EQ(awaitTask(unplugged.session.agentFlashUnavailable()),
              std::optional<QString>(QStringLiteral("未检测到已连接的开发板（没有可用的串口设备）")));

    // The chip is judged before the port: with and without a board plugged in, the same reason is
    // expected.
    for (const auto &ports : {QList<SerialPortInfo>{}, QList<SerialPortInfo>{port("/dev/ttyUSB0", 0x1A86)}}) {
        Rig unknown(kUnknownChip, ports);
        EXPECT_EQ(awaitTask(unknown.session.agentFlashUnavailable()),
                  std::optional<QString>(QStringLiteral("当前烧录目标未选择或芯片不受支持")));
    }
}

TEST(EmbeddedWorkbenchSession, WorkshopFirmwareTexts)
{
    Rig rig(kWithoutOverview);
    // A request that would succeed. Each refusal below copies it and spoils a single field, so
    // that field alone explains the result.
    EmbeddedWorkshopFlashRequest request;
    request.name = QStringLiteral("社区固件");
    request.authorUsername = QStringLiteral("maker");
    request.chip = EmbeddedChipFamily::esp32s3;
    request.compatible = true;
    request.offset = 0x1000;
    request.bytes = QByteArray(8, 'w');

    EmbeddedWorkshopFlashRequest mismatch = request;
    mismatch.compatible = false;
    EXPECT_EQ(awaitTask(rig.session.flashWorkshopFirmware(mismatch)), std::optional<QString>(QStringLiteral("该固件未适配当前产品，不能烧录。")));
    EmbeddedWorkshopFlashRequest noChip = request;
    // A missing chip counts as not adapted even though compatible is still true, and gives the
    // same text.
    noChip.chip.reset();
    EXPECT_EQ(awaitTask(rig.session.flashWorkshopFirmware(noChip)), std::optional<QString>(QStringLiteral("该固件未适配当前产品，不能烧录。")));

    awaitTask(rig.controller().refreshPorts());
    // Here an empty optional is success and a text is the failure, the reverse of
    // flashAgentBuild(), which returns a text on success and throws when the flash does not run.
    EXPECT_EQ(awaitTask(rig.session.flashWorkshopFirmware(request)), std::nullopt);
    ASSERT_EQ(rig.engines->engine->jobs.size(), 1);
    EXPECT_EQ(rig.engines->engine->jobs[0].segments[0].offset, 0x1000);

    // After that success, with no port left: the controller's text is the result.
    rig.serial->setPorts({});
    awaitTask(rig.controller().refreshPorts());
    EXPECT_EQ(awaitTask(rig.session.flashWorkshopFirmware(request)), std::optional<QString>(kNoPortText));

    // A rig of its own, so the held run cannot touch the jobs and ports checked above.
    Rig busy(kWithoutOverview);
    busy.startHeldFlash();
    // The refusal has to come back at once; a call that queued behind the held flash would never
    // finish.
    EXPECT_EQ(awaitTask(busy.session.flashWorkshopFirmware(request)),
              std::optional<QString>(QStringLiteral("正在烧录中，请等待当前任务结束。")));
    // Ends the held run before the rig is torn down.
    busy.controller().dispose();
}

TEST(EmbeddedWorkbenchSession, ShareOpensTheWorkshopEvenDuringAFlashAndKeepsThePair)
{
    Rig rig(kWithoutOverview);
    // The rig only lends its source, setup and engine. This session is declared after it and so is
    // destroyed first, while the borrowed setup and handle still exist.
    EmbeddedWorkbenchSession session;
    // Set before start(), so the workshop is already among the sections when the session opens.
    session.setHostedSections({EmbeddedWorkspaceSection::flash, EmbeddedWorkspaceSection::workshop});
    session.setProduct(EmbeddedProductValue(boardsProduct(kWithoutOverview)));
    session.setCatalogSource(rig.sourceHandle);
    session.setFlashSetup(rig.setup);
    session.start();
    ASSERT_EQ(session.section(), QStringLiteral("flash"));

    rig.engines->engine->holdOpen = true;
    awaitTask(session.controller()->refreshPorts());
    // Left running on purpose, because the stream is held open until dispose() below.
    session.controller()->startFlash();
    spinUntil([&] { return session.flashing(); });
    // Switches the section itself. chooseSection() would be refused at this point because a flash
    // is running.
    session.shareToWorkshop(QStringLiteral("/tmp/build/app.bin"), QStringLiteral("app"));
    EXPECT_EQ(session.section(), QStringLiteral("workshop")) << "the share is not blocked by a running flash";
    session.controller()->dispose();
    spinUntil([&] { return !session.flashing(); });

    // Leaving the workshop and coming back must not drop the shared path and name.
    EXPECT_TRUE(session.chooseSection(QStringLiteral("flash")));
    EXPECT_TRUE(session.chooseSection(QStringLiteral("workshop")));
    EXPECT_EQ(session.pendingSharePath(), QStringLiteral("/tmp/build/app.bin"));
    EXPECT_EQ(session.pendingShareName(), QStringLiteral("app"));
}

TEST(EmbeddedWorkbenchSession, WorkshopGetsTheCurrentProductUntilTheCatalogLoads)
{
    Rig rig(kWithoutOverview);
    // The test source serves an empty catalog: the list stays the current product.
    QCoreApplication::processEvents();
    const QVariantList products = rig.session.catalogProducts();
    ASSERT_EQ(products.size(), 1);
    // The entry is a product value wrapped in a QVariant; its id shows that it is the session's
    // own product.
    EXPECT_EQ(products[0].value<EmbeddedProductValue>().id(), QStringLiteral("devkit"));
}

TEST(EmbeddedWorkbenchSession, ViewsHearAFastFlashAtMostOncePerFrame)
{
    Rig rig(kWithoutOverview);
    // A hundred progress events arriving together, as a fast engine delivers them.
    QList<FirmwareFlashProgress> events{flashEvent(FirmwareFlashStage::connecting, "连接…")};
    // Gives 100 writing events with rising numbers, so no two neighbours are equal and each one is
    // a real change for the controller.
    for (int i = 1; i <= 100; ++i)
        events.append(flashEvent(FirmwareFlashStage::writing, "写入", i));
    events.append(flashEvent(FirmwareFlashStage::completed, "完成"));
    rig.engines->engine->events = events;
    // Done before the counters are connected, so changes from the port refresh are not counted.
    awaitTask(rig.controller().refreshPorts());

    int controllerChanges = 0;
    int viewChanges = 0;
    QObject::connect(&rig.controller(), &EmbeddedFlashController::changed, [&] { ++controllerChanges; });
    QObject::connect(rig.session.flash(), &EmbeddedFlashState::changed, [&] { ++viewChanges; });
    awaitTask(rig.controller().startFlash());
    // The view state trails the controller, so the end of startFlash() does not mean it has caught
    // up; spin until it shows the completed stage.
    ASSERT_TRUE(spinUntil([&] { return rig.session.flash()->stage() == EmbeddedFlashState::Completed; }));
    // The lower bound proves that the burst really happened. Without it the limit on view changes
    // could pass for a flash that sent almost nothing.
    EXPECT_GE(controllerChanges, 100);
    EXPECT_LE(viewChanges, 5) << "the burst reaches the views as one change";
    // Merging may skip steps in between but not the last one: the labels must show the finished
    // state.
    EXPECT_EQ(rig.session.flash()->cardTitle(), QStringLiteral("烧录完成"));
    EXPECT_EQ(rig.session.flash()->primaryLabel(), QStringLiteral("再次烧录"));
}
