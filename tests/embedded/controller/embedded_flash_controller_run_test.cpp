/*
 * Runs whole flashes against a scripted engine and checks the job it receives, the log, the stages
 * and the final message. A run goes from startFlash or flashProvided through reading the segments
 * and finding an engine for the chip to replaying the scripted events. The fixture shares the
 * catalog, serial service and engines with the controller, so a test arranges them first and
 * inspects the recorded jobs afterwards. Later tests hold the engine or the source open to see
 * what a second request, dispose or destruction does in the middle of a run. The exact Chinese log
 * and error texts are part of what is checked.
 */
#include "embedded/catalog/embedded_firmware_blob_cache.h"
#include "embedded/controller/embedded_flash_controller.h"

#include "embedded/controller/embedded_flash_controller_test_support.h"
#include "support/await_task.h"
#include "support/task_outcome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Stage = FirmwareFlashStage;

// The log shows the first 12 characters of the digest. Expected lines take them from the same
// digest function, so these tests check which bytes were hashed, not the hash itself.
QString shortDigest(const QByteArray &bytes) { return EmbeddedFirmwareBlobCache::digestOf(bytes).left(12); }

// Everything is public because the case table in JobFailuresEndTheRunWithTheirMessages reaches the
// members through a reference to this class, which protected access would not allow.
class FlashControllerRun : public ::testing::Test {
public:
    void SetUp() override { makeController(testProduct()); }

    // Replaces the catalog, serial service, engines and controller together, so a test that calls
    // it again starts with an empty log and no recorded jobs. Changes made to the previous engine
    // are lost.
    void makeController(EmbeddedProductPtr product)
    {
        product_ = product;
        catalog = std::make_shared<NullCatalogSource>();
        // "esp/other.bin" is present but empty, which must give a different error from a path that
        // is missing altogether.
        catalog->bytesByPath = {{"esp/boot.bin", QByteArray(3000, 'b')}, {"esp/app.bin", QByteArray(70000, 'a')},
                                {"stm/blink.bin", QByteArray(100, 's')}, {"k/kd.bin", QByteArray(10, 'k')},
                                {"esp/slow.bin", QByteArray(10, 'e')}, {"esp/other.bin", QByteArray()}};
        serial = std::make_shared<FakeSerialDeviceService>();
        engines = std::make_shared<ScriptedEngines>();
        engines->engine->events = {flashEvent(Stage::connecting, "已连接"), flashEvent(Stage::writing, "写入 50%", 5),
                                   flashEvent(Stage::completed, "烧录完成")};
        controller = std::make_unique<EmbeddedFlashController>(catalog, serial, engines, product);
        // Selected in advance, so that startFlash does not fail for want of a port.
        controller->selectPort(port("/dev/ttyUSB0", 0x10C4));
    }
    // Looks the engine up on every call, because makeController puts a new one in place.
    ScriptedFlashEngine &engine() { return *engines->engine; }

    void expectRunFailure(const QString &message)
    {
        EXPECT_EQ(controller->stage(), Stage::failed);
        EXPECT_EQ(controller->errorMessage(), message);
        // Guards last() against an empty list. A failed ASSERT leaves only this helper; the
        // calling test goes on.
        ASSERT_FALSE(controller->logs().isEmpty());
        EXPECT_EQ(controller->logs().last(), message);
        EXPECT_FALSE(controller->isFlashing());
    }

    EmbeddedProductPtr product_;
    std::shared_ptr<NullCatalogSource> catalog;
    std::shared_ptr<FakeSerialDeviceService> serial;
    std::shared_ptr<ScriptedEngines> engines;
    std::unique_ptr<EmbeddedFlashController> controller;
};

} // namespace

TEST_F(FlashControllerRun, CatalogFirmwareBecomesTheJob)
{
    awaitTask(controller->startFlash());
    ASSERT_EQ(engine().jobs.size(), 1);
    const EmbeddedFlashJob &job = engine().jobs[0];
    EXPECT_EQ(job.portName, "/dev/ttyUSB0");
    EXPECT_EQ(job.vendorId, 0x10C4);
    EXPECT_EQ(job.chip, EmbeddedChipFamily::esp32s3);
    EXPECT_EQ(job.baudRate, 460800);
    EXPECT_TRUE(job.eraseAll);
    EXPECT_EQ(job.label, QStringLiteral("演示固件"));
    ASSERT_EQ(job.segments.size(), 2);
    // In the log these offsets appear in hex: 4096 is 0x1000 and 65536 is 0x10000.
    EXPECT_EQ(job.segments[0].offset, 4096);
    EXPECT_EQ(job.segments[0].bytes, QByteArray(3000, 'b'));
    EXPECT_EQ(job.segments[1].offset, 65536);
    // Segments are requested in catalog order, and only those of the selected firmware.
    EXPECT_EQ(catalog->requested, (QStringList{"esp/boot.bin", "esp/app.bin"}));

    EXPECT_EQ(controller->stage(), Stage::completed);
    EXPECT_EQ(controller->lastActiveStage(), Stage::completed);
    EXPECT_DOUBLE_EQ(controller->progress(), 1.0);
    EXPECT_FALSE(controller->errorMessage().has_value());
    EXPECT_FALSE(controller->isFlashing());
    // The order is fixed: one line for reading, one for each segment, one for connecting, then the
    // engine's messages. The rate is divided as an integer, so 460800 shows as 460 kbps.
    EXPECT_EQ(controller->logs(),
              (QStringList{QStringLiteral("读取固件…"),
                           QStringLiteral("boot.bin：3000 字节 @ 0x1000（SHA-256 ") + shortDigest(QByteArray(3000, 'b')) + "…）",
                           QStringLiteral("app.bin：70000 字节 @ 0x10000（SHA-256 ") + shortDigest(QByteArray(70000, 'a')) + "…）",
                           QStringLiteral("连接 /dev/ttyUSB0（ESP32-S3，460 kbps）…"), QStringLiteral("已连接"),
                           QStringLiteral("写入 50%"), QStringLiteral("烧录完成")}));
}

TEST_F(FlashControllerRun, ConnectLineShowsTheRateInKbps)
{
    for (const int rate : {115200, 921600}) {
        controller->setTransferBaudRate(rate);
        // Runs twice on one controller, so a finished run must not block the next. The jobs pile
        // up in the engine, hence last() below.
        awaitTask(controller->startFlash());
        // Integer division again: 115200 gives 115 and 921600 gives 921, while the job keeps the
        // full rate.
        EXPECT_TRUE(controller->logs().contains(QStringLiteral("连接 /dev/ttyUSB0（ESP32-S3，%1 kbps）…").arg(rate / 1000)));
        EXPECT_EQ(engine().jobs.last().baudRate, rate);
    }
}

TEST_F(FlashControllerRun, LocalFileBecomesTheJob)
{
    // Must outlive the run: the folder is deleted with this object, and the file is read only in
    // startFlash.
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("my app.bin"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("0123456789");
    // Closing flushes the ten bytes to disk before the controller reads them.
    file.close();

    // The local file takes both its chip and the 115200 rate from this target; neither is set by
    // hand.
    controller->selectTarget(product_->targets[3]); // STM32
    controller->useLocalFirmware(path);
    controller->setLocalOffset(0x08004000);
    awaitTask(controller->startFlash());
    const EmbeddedFlashJob &job = engine().jobs.at(0);
    EXPECT_EQ(job.chip, EmbeddedChipFamily::stm32);
    EXPECT_EQ(job.baudRate, 115200);
    EXPECT_FALSE(job.eraseAll);
    EXPECT_EQ(job.label, QStringLiteral("my app.bin"));
    ASSERT_EQ(job.segments.size(), 1);
    EXPECT_EQ(job.segments[0].offset, 0x08004000);
    EXPECT_EQ(job.segments[0].bytes, QByteArray("0123456789"));
    EXPECT_FALSE(job.segments[0].declaredIntelHex);
    // Hex offsets are printed without padding, so 0x08004000 becomes 0x8004000.
    EXPECT_EQ(controller->logs().at(1),
              QStringLiteral("my app.bin：10 字节 @ 0x8004000（SHA-256 ") + shortDigest("0123456789") + "…）");
    EXPECT_EQ(controller->logs().at(2), QStringLiteral("连接 /dev/ttyUSB0（STM32，115 kbps）…"));
}

TEST_F(FlashControllerRun, AFileNamedAsHexMustDecodeAsHex)
{
    // Whatever the bytes look like, the engines decode a ".hex" file (and refuse it
    // when it does not decode) instead of writing its text raw.
    QTemporaryDir folder;
    // The first two names end in ".hex" once case is ignored and must be declared as hex.
    // "blink.hex.bin" has another ending and "blinkhex" lacks the dot, so neither is.
    for (const char *name : {"blink.hex", "BLINK.HEX", "blink.hex.bin", "blinkhex"}) {
        SCOPED_TRACE(name);
        const QString path = QDir(folder.path()).filePath(QString::fromLatin1(name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // This overload writes up to the NUL, so the file holds three bytes, which are not valid
        // Intel HEX text.
        file.write("\xFF\xFE:\0");
        file.close();
        makeController(testProduct());
        controller->selectTarget(product_->targets[3]); // STM32
        controller->useLocalFirmware(path);
        awaitTask(controller->startFlash());
        ASSERT_FALSE(engine().jobs.isEmpty());
        EXPECT_EQ(engine().jobs.last().segments.at(0).declaredIntelHex, QString::fromLatin1(name).endsWith(".hex", Qt::CaseInsensitive));
    }
}

TEST_F(FlashControllerRun, JobFailuresEndTheRunWithTheirMessages)
{
    QTemporaryDir folder;
    const QString emptyFile = QDir(folder.path()).filePath(QStringLiteral("empty.bin"));
    // Opening for writing creates the file, and the temporary closes it at the end of the
    // statement, leaving zero bytes.
    QFile(emptyFile).open(QIODevice::WriteOnly);
    const QString missingFile = QDir(folder.path()).filePath(QStringLiteral("missing.bin"));

    struct Case {
        const char *name;
        // Takes the fixture as an argument and runs after makeController, so it changes the
        // objects the coming run will use.
        std::function<void(FlashControllerRun &)> arrange;
        QString message;
    };
    // The rows fail at different points. The empty segment belongs to the ESP target's second
    // firmware. Removing "esp/app.bin" leaves "esp/boot.bin" readable, so that run fails on its
    // second segment. The K210 row gets furthest, since its firmware loads before the lookup of an
    // engine fails.
    const Case cases[] = {
        {"local file missing", [&](FlashControllerRun &t) { t.controller->useLocalFirmware(missingFile); },
         QStringLiteral("固件文件不存在：") + missingFile},
        {"local file empty", [&](FlashControllerRun &t) { t.controller->useLocalFirmware(emptyFile); },
         QStringLiteral("固件文件为空：") + emptyFile},
        {"unknown chip", [](FlashControllerRun &t) { t.controller->selectTarget(t.product_->targets[0]); },
         QStringLiteral("当前版本暂不支持烧录 rp2040。")},
        {"empty catalog segment",
         [](FlashControllerRun &t) { t.controller->selectFirmware(t.product_->targets[2]->firmwares[1]); },
         QStringLiteral("固件内容为空：esp/other.bin")},
        {"catalog source failure",
         [](FlashControllerRun &t) { t.catalog->bytesByPath.remove(QStringLiteral("esp/app.bin")); },
         QStringLiteral("未找到固件文件：esp/app.bin")},
        {"no engine for the chip", [](FlashControllerRun &t) { t.controller->selectTarget(t.product_->targets[5]); },
         QStringLiteral("当前版本暂不支持烧录 K210。")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        makeController(testProduct());
        c.arrange(*this);
        awaitTask(controller->startFlash());
        expectRunFailure(c.message);
        // None of these failures may reach an engine, so no job is recorded.
        EXPECT_TRUE(engine().jobs.isEmpty());
        EXPECT_EQ(controller->selectedPort()->name, "/dev/ttyUSB0") << "the port survives";
    }

    // K210: the firmware was read before the missing engine was found.
    makeController(testProduct());
    controller->selectTarget(product_->targets[5]);
    awaitTask(controller->startFlash());
    // Index 0 is the reading line, so index 1 being the segment line proves the bytes were loaded.
    EXPECT_TRUE(controller->logs().at(1).startsWith(QStringLiteral("kd.bin：10 字节 @ 0x0")));
    // The last active stage stays at preparing: it tells where the run stopped, while stage() says
    // failed.
    EXPECT_EQ(controller->lastActiveStage(), Stage::preparing);
}

TEST_F(FlashControllerRun, NoCatalogFirmwareChosen)
{
    // makeController has already selected a port, so the missing firmware is the only reason to
    // fail.
    makeController(productFrom(R"({"id": "p", "title": "P", "targets": [{"id": "t", "title": "T", "chip": "x", "firmwares": []}]})"));
    awaitTask(controller->startFlash());
    expectRunFailure(QStringLiteral("请先选择固件。"));
}

TEST_F(FlashControllerRun, OtherSourceFailuresAreShownWithTheirTextForm)
{
    class FailingSource : public NullCatalogSource {
    public:
        QCoro::Task<QByteArray> loadFirmwareSegment(EmbeddedFirmwareSegment) override
        {
            throw OrvexException(QStringLiteral("磁盘错误"));
            // Not reached, but co_return makes this function a coroutine, so the exception is
            // stored in the task and surfaces where the controller awaits it.
            co_return QByteArray();
        }
    };
    auto failing = std::make_shared<FailingSource>();
    // Only the controller is replaced, and the new one has no port yet, so one is selected again.
    controller = std::make_unique<EmbeddedFlashController>(failing, serial, engines, product_);
    controller->selectPort(port("/dev/ttyUSB0"));
    awaitTask(controller->startFlash());
    // The prefix is followed by the bare message, unlike the port listing's error, which includes
    // the type name.
    expectRunFailure(QStringLiteral("烧录失败：磁盘错误"));
}

TEST_F(FlashControllerRun, EngineOutcomes)
{
    engine().events = {flashEvent(Stage::connecting, "已连接"), flashEvent(Stage::writing, "写入 10%", 1),
                       flashEvent(Stage::failed, "设备无响应。")};
    awaitTask(controller->startFlash());
    expectRunFailure(QStringLiteral("设备无响应。"));
    EXPECT_EQ(controller->lastActiveStage(), Stage::writing) << "where the run stopped";

    // The stream ends here with neither completed nor failed. That counts as a failure, with a
    // message supplied by the controller.
    engine().events = {flashEvent(Stage::connecting, "已连接"), flashEvent(Stage::writing, "写入 10%", 1)};
    awaitTask(controller->startFlash());
    expectRunFailure(QStringLiteral("烧录意外中断，请重试。"));
}

TEST_F(FlashControllerRun, WriteProgressKeepsOneLineAndTheLogIsBounded)
{
    engine().events = {flashEvent(Stage::writing, "写入 10%", 1), flashEvent(Stage::writing, "写入 20%", 2),
                       flashEvent(Stage::writing, "写入 30%", 3), flashEvent(Stage::verifying, "校验"),
                       flashEvent(Stage::verifying, "校验"), flashEvent(Stage::verifying, "重启"),
                       flashEvent(Stage::completed, "完成")};
    awaitTask(controller->startFlash());
    const QStringList logs = controller->logs();
    // Skips the reading line, two segment lines and the connect line. Three writing events leave
    // only the newest text, and the repeated "校验" is kept once, but "重启" gets its own line
    // although its stage is the same.
    EXPECT_EQ(logs.mid(4), (QStringList{"写入 30%", "校验", "重启", "完成"}));

    engine().events.clear();
    // The run produces 4 opening lines, 600 attempts and 1 completion, 605 in all. With attempt
    // 101 as the first line left, the 4 opening lines and attempts 0 to 100 were dropped, 105
    // lines, which leaves 500.
    for (int i = 0; i < 600; ++i)
        engine().events.append(flashEvent(Stage::connecting, QStringLiteral("尝试 %1").arg(i).toUtf8().constData()));
    engine().events.append(flashEvent(Stage::completed, "完成"));
    awaitTask(controller->startFlash());
    EXPECT_EQ(controller->logs().size(), EmbeddedFlashController::kMaxLogLines);
    EXPECT_EQ(controller->logs().last(), QStringLiteral("完成"));
    EXPECT_EQ(controller->logs().first(), QStringLiteral("尝试 101"));
}

TEST_F(FlashControllerRun, LeavingTheFlashStepClearsTheOutcome)
{
    controller->nextStep();
    controller->nextStep();
    ASSERT_EQ(controller->step(), EmbeddedFlashStep::flash);
    awaitTask(controller->startFlash());
    EXPECT_EQ(controller->stage(), Stage::completed);
    // Going back drops the stage and the progress, so returning to the flash step does not show an
    // old result.
    controller->previousStep();
    EXPECT_FALSE(controller->stage().has_value());
    EXPECT_EQ(controller->progress(), 0.0);
    EXPECT_FALSE(controller->logs().isEmpty()) << "the log stays until the next run";
}

TEST_F(FlashControllerRun, FlashProvidedReportsAndRestoresTheChoice)
{
    // Gives flashProvided an earlier choice to put back. The path is never read, because the
    // provided segments are used instead.
    controller->useLocalFirmware(QStringLiteral("/tmp/earlier.bin"));
    EmbeddedProvidedFirmware build;
    build.label = QStringLiteral("OrvexCode AI 构建");
    build.chip = EmbeddedChipFamily::esp32c3;
    build.erase = true;
    // 100 and 50 bytes make the 150 in the result text, which also lists both offsets.
    build.segments = {EmbeddedFlashJobSegment{0x0, QByteArray(100, '1')}, EmbeddedFlashJobSegment{0x10000, QByteArray(50, '2')}};

    const QString result = awaitTask(controller->flashProvided(build));
    EXPECT_EQ(result, QStringLiteral("已烧录 OrvexCode AI 构建 到 /dev/ttyUSB0：2 段（0x0、0x10000），共 150 字节。"));
    EXPECT_EQ(controller->stage(), Stage::completed);
    // Chip, erase flag and label come from the build and not from the selected target, which is an
    // esp32s3.
    const EmbeddedFlashJob &job = engine().jobs.at(0);
    EXPECT_EQ(job.chip, EmbeddedChipFamily::esp32c3);
    EXPECT_TRUE(job.eraseAll);
    EXPECT_EQ(job.label, build.label);
    EXPECT_EQ(job.baudRate, 460800);
    EXPECT_EQ(controller->localFirmwarePath(), QStringLiteral("/tmp/earlier.bin"));
    EXPECT_FALSE(controller->providedFirmware().has_value());
    // Provided segments have no file name, so the log line uses the build's label.
    EXPECT_TRUE(controller->logs().at(1).startsWith(QStringLiteral("OrvexCode AI 构建：100 字节 @ 0x0（SHA-256 ")));

    engine().events = {flashEvent(Stage::failed, "设备无响应。")};
    // A failed run is reported as the returned text, not as an exception.
    EXPECT_EQ(awaitTask(controller->flashProvided(build)), QStringLiteral("设备无响应。"));

    EmbeddedProvidedFirmware empty = build;
    // One segment exists but holds no bytes, so a check for an empty segment list alone would not
    // catch it.
    empty.segments = {EmbeddedFlashJobSegment{0, QByteArray()}};
    EXPECT_EQ(awaitTask(controller->flashProvided(empty)), QStringLiteral("固件内容为空。"));
}

TEST_F(FlashControllerRun, FlashProvidedFindsAPortOrSaysThereIsNone)
{
    // The fixture's controller already has a port; a new one without a port makes flashProvided
    // look for one itself.
    controller = std::make_unique<EmbeddedFlashController>(catalog, serial, engines, product_);
    const EmbeddedProvidedFirmware build =
        EmbeddedProvidedFirmware::single("abc", EmbeddedChipFamily::esp32, false, QStringLiteral("下载"), QStringLiteral("工坊"));
    // ttyS0 is listed but does not count as a likely board, so it is not used even as the only
    // port. Adding ttyACM3 below gives a usable one.
    serial->setPorts({port("/dev/ttyS0")});
    EXPECT_EQ(awaitTask(controller->flashProvided(build)),
              QStringLiteral("没有找到可用的串口。请插好数据线，或先在「固件烧录」里连接开发板。"));
    serial->setPorts({port("/dev/ttyS0"), port("/dev/ttyACM3")});
    EXPECT_EQ(awaitTask(controller->flashProvided(build)),
              QStringLiteral("已烧录 下载 到 /dev/ttyACM3：1 段（0x0），共 3 字节。"));
}

TEST_F(FlashControllerRun, FlashProvidedDuringARunLeavesTheRunAlone)
{
    engine().holdOpen = true;
    auto run = startTask(controller->startFlash());
    // Waits until the engine holds the job, so the second request surely arrives in the middle of
    // the run.
    ASSERT_TRUE(spinUntil([&] { return engine().jobs.size() == 1; }));
    const EmbeddedProvidedFirmware build =
        EmbeddedProvidedFirmware::single("abc", EmbeddedChipFamily::esp32, false, QStringLiteral("下载"), QStringLiteral("工坊"));
    EXPECT_EQ(awaitTask(controller->flashProvided(build)), QStringLiteral("正在烧录中，请等待当前任务结束。"));
    EXPECT_TRUE(controller->isFlashing());
    // The refused build must not stay behind as the provided firmware, since the active run
    // belongs to another choice.
    EXPECT_FALSE(controller->providedFirmware().has_value());
    // Ends the run that is held open, so its task can finish before the test does.
    controller->dispose();
    ASSERT_TRUE(spinUntil([&] { return run->finished; }));
}

TEST_F(FlashControllerRun, DisposingDuringARunEndsItAsCancelled)
{
    engine().holdOpen = true;
    const EmbeddedProvidedFirmware build =
        EmbeddedProvidedFirmware::single("abc", EmbeddedChipFamily::esp32, false, QStringLiteral("下载"), QStringLiteral("工坊"));
    QString result;
    bool answered = false;
    // Kept as a named local because the coroutine reaches its captures through the lambda object,
    // which must live until the coroutine has finished.
    auto caller = [&]() -> QCoro::Task<> {
        result = co_await controller->flashProvided(build);
        answered = true;
    };
    auto waiting = startTask(caller());
    // Makes sure the engine is running before dispose; the test below covers disposal while the
    // firmware still loads.
    ASSERT_TRUE(spinUntil([&] { return engine().jobs.size() == 1; }));
    controller->dispose();
    ASSERT_TRUE(spinUntil([&] { return waiting->finished; }));
    EXPECT_TRUE(answered);
    EXPECT_EQ(result, EmbeddedFlashController::cancelledMessage());
    EXPECT_EQ(controller->stage(), Stage::failed);
    EXPECT_FALSE(controller->isFlashing());
    // The cancellation may reach the engine after the caller has resumed, so it is waited for.
    EXPECT_TRUE(spinUntil([&] { return engine().cancels == 1; })) << "the engine's stream is cancelled";

    // Destroying the controller mid-run also completes the caller.
    makeController(testProduct());
    // The engine is new after makeController, so it has to be held open again.
    engine().holdOpen = true;
    answered = false;
    auto second = startTask(caller());
    ASSERT_TRUE(spinUntil([&] { return engine().jobs.size() == 1; }));
    // The waiting caller must get its answer although the controller it called no longer exists.
    controller.reset();
    ASSERT_TRUE(spinUntil([&] { return second->finished; }));
    EXPECT_EQ(result, EmbeddedFlashController::cancelledMessage());
}

TEST_F(FlashControllerRun, DisposingWhileFirmwareLoadsEndsTheWaitAtOnce)
{
    class GatedSource : public NullCatalogSource {
    public:
        QCoro::Task<QByteArray> loadFirmwareSegment(EmbeddedFirmwareSegment) override
        {
            // Keeps the gate alive through the suspension, independently of the source that owns
            // it.
            std::shared_ptr<TestGate> held = gate;
            co_await held->wait();
            co_return QByteArray("late");
        }
        std::shared_ptr<TestGate> gate = std::make_shared<TestGate>();
    };
    auto gated = std::make_shared<GatedSource>();
    controller = std::make_unique<EmbeddedFlashController>(gated, serial, engines, product_);
    controller->selectPort(port("/dev/ttyUSB0"));
    auto run = startTask(controller->startFlash());
    // The run is suspended inside the source, before any engine is involved.
    EXPECT_FALSE(run->finished);
    controller->dispose();
    // The gate is still closed here, so the run has to end without waiting for the source.
    ASSERT_TRUE(spinUntil([&] { return run->finished; }));
    EXPECT_EQ(controller->errorMessage(), EmbeddedFlashController::cancelledMessage());
    // Now the bytes arrive late. Processing events gives the resumed load a chance to continue, so
    // the empty job list means more than that nothing has run yet.
    gated->gate->open();
    QCoreApplication::processEvents();
    EXPECT_TRUE(engine().jobs.isEmpty()) << "no engine starts after the flow closed";
}
