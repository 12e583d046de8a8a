// Flashing a workshop firmware: the confirmations, the download's progress and
// checksum, the workbench's refusals, and the whole road from publishing a firmware to
// writing it into a simulated ESP32 through the board workbench's own flash flow.
#include "embedded/catalog/directory_embedded_catalog_source.h"
#include "embedded/experience/embedded_catalog_source_handle.h"
#include "embedded/experience/flash/embedded_flash_state.h"
#include "embedded/experience/workbench/embedded_flash_setup.h"
#include "embedded/experience/workbench/embedded_workbench_session.h"
#include "embedded/experience/workshop/workshop_firmware_detail_controller.h"
#include "embedded/experience/workshop/workshop_upload_form_controller.h"

#include "embedded/controller/embedded_flash_controller_test_support.h"
#include "embedded/experience/workshop/workshop_screens_test_support.h"
#include "fixtures/esp_rom_loader/esp_rom_simulator.h"
#include "support/usb_serial_port.h"
#include "support/virtual_flash_clock.h"

#include <QCryptographicHash>
#include <QImage>
#include <QTemporaryDir>

namespace {

// toHex() gives lowercase digits, which is why the capitals test can turn this result into a
// different spelling of the same checksum with toUpper().
QString sha256Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// The download answers from a script: these progress events, then these bytes.
class ScriptedDownloadClient : public WorkshopHttpClient {
public:
    using WorkshopHttpClient::WorkshopHttpClient;

    // Replaces just the download; the class inherits its other calls, so lists and sign-in data
    // still come from the fake service. The scripted progress is reported in full before the bytes
    // are returned, and the unnamed arguments have no effect on the answer.
    QCoro::Task<QByteArray> download(QString, qint64, DownloadProgress progress, QString) override
    {
        for (const auto &[received, total] : events)
            progress(received, total);
        // Returns a copy, so the same script can serve a second download.
        co_return QByteArray(bytes);
    }

    // Pairs of bytes received and total bytes. A total of std::nullopt stands for a download of
    // unknown length and makes the panel work out a total from the firmware's size.
    QList<std::pair<qint64, std::optional<qint64>>> events;
    // Has to match the checksum of the firmware being flashed, or the panel rejects the download
    // before the flash hook runs.
    QByteArray bytes;
};

// Stands in for the workbench with two hooks, so these tests see what the panel hands over without
// a board or a serial port. Nothing is written; the bytes are just recorded.
class WorkshopFlashFlow : public WorkshopScreensTest {
protected:
    void SetUp() override
    {
        WorkshopScreensTest::SetUp();
        // The first hook receives the checked firmware and answers std::nullopt for success or a
        // text saying why the write failed. The second is asked before the download and answers in
        // the same way. Both read the fixture's fields when they are called, so a test can change
        // the answers between two flashes.
        panel.setFlashHooks(
            [this](WorkshopFirmware firmware, QByteArray bytes) -> QCoro::Task<std::optional<QString>> {
                flashed.append({firmware.id, bytes});
                co_return std::optional<QString>(flashAnswer);
            },
            [this]() -> QCoro::Task<std::optional<QString>> { co_return std::optional<QString>(availability); });
    }

    // Adds a firmware for this product (or none: a legacy one) with its checksum text.
    QString add(const QString &id, const QByteArray &payload, std::optional<QString> sha, bool forThisProduct = true)
    {
        // An empty product list is what makes a firmware a legacy one; the chip stays esp32 in
        // both cases.
        Json entry = record(id, QStringLiteral("esp32"), forThisProduct ? QStringList{QStringLiteral("devkit")} : QStringList{});
        entry["size"] = payload.size();
        // std::nullopt stores the payload's true checksum, while a QString() counts as a given
        // value and is stored as it is, leaving nothing to compare with. Other texts go in
        // unchanged, which allows wrong or oddly written checksums.
        entry["sha256"] = sha.value_or(sha256Of(payload)).toStdString();
        return addFirmware(entry, payload, QStringLiteral("bob"));
    }

    // Returns true once the firmware has been handed over, not once it has been written; a later
    // failure shows up as a toast. The id must already be in the panel's list, because the lookup
    // is dereferenced unchecked, so tests add the firmware before they sign in or refresh.
    bool flash(const QString &id, QList<double> *fractions = nullptr)
    {
        // The pointer is optional: without a list the fractions are dropped. It is used during the
        // awaited task, so a list on the caller's stack lives long enough.
        std::function<void(double)> progress = [fractions](double fraction) {
            if (fractions)
                fractions->append(fraction);
        };
        return awaitTask(panel.flash(*panel.firmwareById(id), progress));
    }

    // Id and bytes of each hand-over, in order. An empty list proves that the panel stopped before
    // the flash hook.
    QList<std::pair<QString, QByteArray>> flashed;
    // The outcome of the write: std::nullopt means success, a text becomes the toast.
    std::optional<QString> flashAnswer;
    // The reason why no flash can start, or std::nullopt when a board is ready.
    std::optional<QString> availability;
};

// The workbench's own hooks: its availability check and its flash flow, over a simulated
// ESP32 on a USB serial port.
class WorkshopFlashFlowEndToEnd : public WorkshopScreensTest {
protected:
    // The board workbench of the product, over that catalog, handed to the panel.
    void openWorkbench(const EmbeddedProductPtr &shown, std::shared_ptr<EmbeddedCatalogSource> catalog)
    {
        // Connects the parts from the bottom up: serial port, flash setup, catalog, then the
        // workbench. The workbench gets its product, catalog and setup before start(), and the
        // panel gets the workbench last, when it is already running.
        serial->setPeer(simulator);
        // The lambda holds its own shared pointer to the clock. The serial port and the flash
        // setup must read the same clock, or timeouts on one side would not match the time passing
        // on the other.
        serial->setClock([clock = clock] { return clock->now(); });
        serial->setPorts({usbPort("/dev/ttyUSB0", 0x10C4)});
        setup = std::make_unique<EmbeddedFlashSetup>(serial, clock, nullptr);
        source = std::make_unique<EmbeddedCatalogSourceHandle>(std::move(catalog));
        workbench.setProduct(EmbeddedProductValue(shown));
        workbench.setCatalogSource(source.get());
        workbench.setFlashSetup(setup.get());
        workbench.start();
        panel.setWorkbench(&workbench);
    }

    // Shared with the serial port as its peer; the tests keep this pointer to read back what was
    // written to the flash memory.
    std::shared_ptr<EspRomSimulator> simulator = std::make_shared<EspRomSimulator>(EspRomSimulator::Options{});
    std::shared_ptr<FakeSerialDeviceService> serial = std::make_shared<FakeSerialDeviceService>();
    std::shared_ptr<VirtualFlashClock> clock = VirtualFlashClock::create();
    // The workbench receives plain pointers to this setup and to the catalog handle. Both are
    // declared before it, so they are destroyed after it and stay valid for its whole life.
    std::unique_ptr<EmbeddedFlashSetup> setup;
    std::unique_ptr<EmbeddedCatalogSourceHandle> source;
    EmbeddedWorkbenchSession workbench;
};

} // namespace

// Runs three firmwares with the same payload through the panel, differing in product list and
// checksum, to show which of them need the user's consent.
TEST_F(WorkshopFlashFlow, AsksForLegacyAndUncheckableFirmware)
{
    const QByteArray payload(300, 'p');
    add(QStringLiteral("legacy"), payload, std::nullopt, false);
    add(QStringLiteral("unchecked"), payload, QString(), true);
    add(QStringLiteral("plain"), payload, std::nullopt, true);
    signIn();

    answers = {false};
    EXPECT_FALSE(flash(QStringLiteral("legacy")));
    EXPECT_EQ(asked, QStringList{QStringLiteral("固件未标注具体产品")});
    EXPECT_EQ(panel.busyId(), QString()) << "declining leaves nothing busy";
    // The question comes before the download, so a refusal costs no request for the payload.
    EXPECT_TRUE(service.requestsTo(QStringLiteral("/api/workshop/firmwares/legacy/payload")).isEmpty());

    asked.clear();
    answers = {false};
    EXPECT_FALSE(flash(QStringLiteral("unchecked")));
    EXPECT_EQ(asked, QStringList{QStringLiteral("固件无法校验")}) << "nothing checks it: the user decides";
    EXPECT_TRUE(flashed.isEmpty());

    asked.clear();
    answers = {true};
    EXPECT_TRUE(flash(QStringLiteral("unchecked")));
    // The hook may not have run yet when flash() returns, so the test spins until the hand-over is
    // recorded.
    ASSERT_TRUE(spinUntil([&] { return flashed.size() == 1; }));
    EXPECT_EQ(flashed.at(0).second, payload);
    // The firmware keeps the panel busy while it shows as done, and a busy panel refuses the next
    // flash. Without this wait the "plain" case below would fail.
    ASSERT_TRUE(spinUntil([&] { return panel.busyId().isEmpty(); }, 5000)) << "done for 1800 ms, then idle";

    asked.clear();
    EXPECT_TRUE(flash(QStringLiteral("plain")));
    EXPECT_TRUE(asked.isEmpty()) << "a firmware for this product with a checksum is not asked about";
}

TEST_F(WorkshopFlashFlow, RefusesAChecksumMismatchAndTakesCapitalsAndBlanks)
{
    const QByteArray payload(500, 'q');
    add(QStringLiteral("broken"), payload, sha256Of("other bytes"));
    // The stored text is in capitals with two blanks before and one after. It has to pass, so the
    // comparison must ignore both case and surrounding blanks.
    add(QStringLiteral("shouting"), payload, QStringLiteral("  ") + sha256Of(payload).toUpper() + QStringLiteral(" "));
    signIn();

    // The download itself succeeds here; the digest of 500 times 'q' just differs from the stored
    // one. The bytes must not reach the hook, and the panel must be idle again at once.
    EXPECT_FALSE(flash(QStringLiteral("broken")));
    EXPECT_EQ(toasts, QStringList{QStringLiteral("固件校验失败，文件可能已损坏，请稍后重试。")});
    EXPECT_TRUE(flashed.isEmpty());
    EXPECT_EQ(panel.busyId(), QString());

    EXPECT_TRUE(flash(QStringLiteral("shouting")));
    ASSERT_TRUE(spinUntil([&] { return flashed.size() == 1; }));
}

TEST_F(WorkshopFlashFlow, ShowsTheWorkbenchsRefusalsAsToasts)
{
    add(QStringLiteral("a"), QByteArray(100, 'a'), std::nullopt);
    add(QStringLiteral("other"), QByteArray(100, 'a'), std::nullopt);
    signIn();
    panel.chooseScope(1);

    // Not for this product at all.
    Json foreign = record(QStringLiteral("foreign"), QStringLiteral("stm32"));
    addFirmware(foreign, QByteArray("x"), QStringLiteral("bob"));
    // The firmware was added after signing in, so the panel's list has to be fetched again before
    // flash() can look it up.
    awaitTask(panel.refreshList());
    EXPECT_FALSE(flash(QStringLiteral("foreign")));

    availability = QStringLiteral("未检测到已连接的开发板（没有可用的串口设备）");
    EXPECT_FALSE(flash(QStringLiteral("a")));
    // The availability check runs before the download, so a missing board costs no payload
    // request.
    EXPECT_TRUE(service.requestsTo(QStringLiteral("/api/workshop/firmwares/a/payload")).isEmpty());

    availability.reset();
    flashAnswer = QStringLiteral("正在烧录中，请等待当前任务结束。");
    EXPECT_TRUE(flash(QStringLiteral("a"))) << "handed over; the write fails afterwards";
    ASSERT_TRUE(spinUntil([&] { return panel.busyId().isEmpty(); }));
    EXPECT_EQ(toasts, QStringList({QStringLiteral("该固件未明确适配当前产品，不能进入烧录流程。"),
                                   QStringLiteral("未检测到已连接的开发板（没有可用的串口设备）"),
                                   QStringLiteral("正在烧录中，请等待当前任务结束。")}));

    // While one firmware is busy, another flash is refused silently.
    flashAnswer.reset();
    EXPECT_TRUE(flash(QStringLiteral("a")));
    // The first flash has just been handed over and its firmware still counts as busy. The second
    // returns false without a toast, so the count stays at the three collected above.
    EXPECT_FALSE(flash(QStringLiteral("other")));
    EXPECT_EQ(toasts.size(), 3);
}

TEST_F(WorkshopFlashFlow, UsesTheFallbackTotalsAndMovesTheCardByHundredths)
{
    // Set before signing in and built on the fake service's address, so the list is still loaded
    // from there while payloads come from the script.
    auto client = std::make_shared<ScriptedDownloadClient>(service.baseUrl(), orvexApiHttpClient(service.baseUrl()));
    panel.setApi(client);
    const QByteArray payload(3000, 'z');
    add(QStringLiteral("big"), payload, std::nullopt);
    add(QStringLiteral("empty"), QByteArray(), QString());
    signIn();

    QList<double> cardProgress;
    QObject::connect(&panel, &EmbeddedWorkshopPanelController::flashChanged, [&] {
        // The signal also fires for changes other than download progress. The phase and busy
        // checks leave those out, and comparing with the last entry drops repeats, so the list
        // holds just the steps the card showed.
        if (panel.flashPhase() == EmbeddedWorkshopPanelController::Downloading && !panel.busyId().isEmpty()
            && (cardProgress.isEmpty() || cardProgress.last() != panel.downloadProgress()))
            cardProgress.append(panel.downloadProgress());
    });

    client->bytes = payload;
    // No totals are given, so the panel estimates one. Both estimates in this test fit size * 4/3
    // + 64: 3000 bytes give 4064. Then 1016 / 4064 is 0.25, 4064 / 4064 is 1, and 9000 / 4064 is
    // cut down to 1.
    client->events = {{1016, std::nullopt}, {4064, std::nullopt}, {9000, std::nullopt}};
    QList<double> fractions;
    ASSERT_TRUE(flash(QStringLiteral("big"), &fractions));
    EXPECT_EQ(fractions, QList<double>({0.25, 1.0, 1.0})) << "3000 bytes: 4064 in all; never above 1";
    ASSERT_TRUE(spinUntil([&] { return panel.busyId().isEmpty(); }, 5000));

    cardProgress.clear();
    fractions.clear();
    client->bytes = QByteArray();
    // The first event would divide by zero and yields no fraction. The other two use the estimate
    // for an empty payload: 32 / 64 is 0.5 and 64 / 64 is 1.
    client->events = {{0, 0}, {32, std::nullopt}, {64, std::nullopt}};
    // This firmware was added without a usable checksum, so its flash asks for consent first.
    answers = {true};
    ASSERT_TRUE(flash(QStringLiteral("empty"), &fractions));
    EXPECT_EQ(fractions, QList<double>({0.5, 1.0})) << "a total of 0 is ignored; 0 bytes: 64 in all";
    ASSERT_TRUE(spinUntil([&] { return panel.busyId().isEmpty(); }, 5000));

    cardProgress.clear();
    client->bytes = payload;
    // With a reported total the estimate is not used. From 0.0, the step to 0.005 is too small and
    // 0.01 is shown; 0.015 and 0.019 are less than a hundredth further, and 0.03 is shown next.
    client->events = {{5, 1000}, {10, 1000}, {15, 1000}, {19, 1000}, {30, 1000}};
    ASSERT_TRUE(flash(QStringLiteral("big")));
    EXPECT_EQ(cardProgress, QList<double>({0.0, 0.01, 0.03})) << "the card moves only by a hundredth or more";
}

TEST_F(WorkshopFlashFlowEndToEnd, PublishesLikesCommentsDownloadsVerifiesAndFlashesThroughTheWorkbench)
{
    openWorkbench(product, std::make_shared<NullCatalogSource>());
    signIn();
    ASSERT_EQ(panel.totalCount(), 0);

    // Publish: the file, chip, products, a picture and its cover.
    QTemporaryDir folder;
    // The fill is neither 0x00 nor 0xFF, so blank memory cannot pass for a written image in the
    // comparison at the end.
    const QByteArray image(8192, '\x5a');
    const QString binPath = folder.filePath(QStringLiteral("Blink.BIN"));
    {
        // The inner scope closes the file and so flushes it before the form reads it.
        QFile file(binPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(image);
    }
    const QString picturePath = folder.filePath(QStringLiteral("board.png"));
    QImage picture(800, 500, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(picturePath));

    WorkshopUploadFormController form;
    form.setPanel(&panel);
    form.filePicked(binPath);
    EXPECT_EQ(form.nameText(), QStringLiteral("Blink"));
    // Hexadecimal text is accepted and means 65536. The same address is used below to read the
    // simulated flash, so the offset is followed from the form to the chip.
    form.setOffsetText(QStringLiteral("0x10000"));
    EXPECT_EQ(form.selectedProductIds(), QStringList{QStringLiteral("devkit")});
    awaitTask(form.addImages({picturePath}));
    // The cover is still being made when addImages() has finished. Publishing before it is there
    // could send the firmware without one.
    ASSERT_TRUE(spinUntil([&] { return !form.coverGenerating() && !form.coverBytes().isEmpty(); }));
    awaitTask(form.publishNow());
    ASSERT_EQ(form.errorText(), QString());
    ASSERT_EQ(panel.totalCount(), 1) << "the firmware heads the list";
    const WorkshopFirmware published = panel.firmwares().first();
    EXPECT_EQ(published.name, QStringLiteral("Blink"));
    EXPECT_EQ(published.offset, 0x10000);
    EXPECT_EQ(published.productIds, QStringList{QStringLiteral("devkit")});
    // A firmware awaiting approval can still be flashed: the rest of the test does so with this
    // one.
    EXPECT_EQ(published.status, QStringLiteral("pending"));
    EXPECT_TRUE(published.cover.has_value());
    EXPECT_FALSE(panel.uploadOpen());

    // Like and comment from the detail window.
    WorkshopFirmwareDetailController detail;
    detail.setPanel(&panel);
    detail.setFirmwareId(published.id);
    // Choosing the firmware starts loading its comments; the test lets that finish before it likes
    // and comments.
    ASSERT_TRUE(spinUntil([&] { return !detail.commentsLoading(); }));
    awaitTask(detail.likeNow());
    EXPECT_EQ(detail.likes(), 1);
    EXPECT_TRUE(detail.liked());
    // The blanks around the text are removed before it is sent, as the stored body shows.
    awaitTask(detail.sendCommentNow(QStringLiteral("  好用！ ")));
    ASSERT_EQ(detail.comments().size(), 1);
    EXPECT_EQ(detail.comments().at(0).toMap().value(QStringLiteral("body")).toString(), QStringLiteral("好用！"));
    EXPECT_EQ(detail.commentsTitle(), QStringLiteral("评论 1"));

    // Flash: downloaded with progress, checked, written by the workbench's controller.
    QList<QVariant> progress;
    QObject::connect(&detail, &WorkshopFirmwareDetailController::downloadChanged, [&] { progress.append(detail.downloadProgress()); });
    bool closed = false;
    QObject::connect(&detail, &WorkshopFirmwareDetailController::closeRequested, [&] { closed = true; });
    QStringList pills;
    QObject::connect(&panel, &EmbeddedWorkshopPanelController::busyPillChanged, [&] {
        // Collects the differing pill texts in order, leaving out repeats and the change to idle,
        // so the first entry shows the first stage the user saw.
        if (!panel.busyId().isEmpty() && (pills.isEmpty() || pills.last() != panel.busyPillText()))
            pills.append(panel.busyPillText());
    });
    awaitTask(detail.flashNow(), 120000);
    EXPECT_TRUE(closed) << "handed over: the window closes";
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_DOUBLE_EQ(progress.last().toDouble(), 1.0);
    // Idle is accepted as well as done, so a failed flash ends the wait early. The pill text then
    // tells the two apart, and the toasts are printed as the reason.
    ASSERT_TRUE(spinUntil([&] { return panel.flashPhase() == EmbeddedWorkshopPanelController::Done || panel.busyId().isEmpty(); }, 120000));
    ASSERT_EQ(panel.busyPillText(), QStringLiteral("烧录完成")) << toasts.join('\n').toStdString();
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join('\n').toStdString();
    EXPECT_EQ(simulator->flash(0x10000, image.size()), image);
    EXPECT_TRUE(pills.first().startsWith(QStringLiteral("取回 ")));
    EXPECT_TRUE(std::any_of(pills.begin(), pills.end(), [](const QString &pill) { return pill.startsWith(QStringLiteral("写入 ")); }));

    // The timer starts a little after the done phase began, because the checks above come first.
    // The limit is therefore 1500 ms and not the full 1800.
    QElapsedTimer shown;
    shown.start();
    ASSERT_TRUE(spinUntil([&] { return panel.busyId().isEmpty(); }, 5000));
    EXPECT_GE(shown.elapsed(), 1500) << "\"烧录完成\" stays for 1800 ms";
}

// The ESP32 boards of the built-in catalog list no firmware of their own: one published
// for such a board is this product's, and its flash goes through the workbench.
TEST_F(WorkshopFlashFlowEndToEnd, FirmwareForABoardWithoutCatalogFirmwareIsListedAndFlashed)
{
    // A local object, used just to find the board. The workbench gets its own source below,
    // because it takes shared ownership.
    DirectoryEmbeddedCatalogSource builtIn;
    const EmbeddedCatalogPtr catalog = awaitTask(builtIn.loadCatalog());
    ASSERT_TRUE(catalog);
    const QList<EmbeddedProductPtr> products = catalog->allProducts();
    const auto found = std::find_if(products.begin(), products.end(), [](const EmbeddedProductPtr &entry) {
        return entry->id == QStringLiteral("orvex-esp32-devkit");
    });
    ASSERT_NE(found, products.end());
    const EmbeddedProductPtr devkit = *found;
    // Guards the point of the test: if the catalog gained a firmware for this board, the rest
    // would no longer cover a board without one.
    ASSERT_FALSE(devkit->flashSupported()) << "the built-in catalog carries no ESP32 firmware";

    // Replaces the fixture's product before the workbench opens and the list loads, so that the
    // form, the scope filter and the workbench agree on the board.
    panel.setProduct(devkit);
    panel.setProducts(products);
    openWorkbench(devkit, std::make_shared<DirectoryEmbeddedCatalogSource>());
    signIn();

    // Published for the board by its owner, as the upload form sends it.
    QTemporaryDir folder;
    QByteArray image(6000, Qt::Uninitialized);
    // The bytes run 5, 18, 31 and so on, wrapping at 256: index 19 gives 252 and index 20 gives 9.
    // As 13 is odd, 256 neighbouring bytes all differ, so a small shift in the written data would
    // be noticed.
    for (qsizetype i = 0; i < image.size(); ++i)
        image[i] = char((i * 13 + 5) & 0xFF);
    const QString binPath = folder.filePath(QStringLiteral("Lamp.bin"));
    {
        QFile file(binPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(image);
    }
    WorkshopUploadFormController form;
    form.setPanel(&panel);
    form.filePicked(binPath);
    // The form takes chip and product from the panel's current board, with nothing typed in.
    EXPECT_EQ(form.chipId(), QStringLiteral("esp32"));
    EXPECT_EQ(form.selectedProductIds(), QStringList{devkit->id});
    const QString picturePath = folder.filePath(QStringLiteral("lamp.png"));
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(Qt::darkYellow);
    ASSERT_TRUE(picture.save(picturePath));
    awaitTask(form.addImages({picturePath}));
    ASSERT_TRUE(spinUntil([&] { return !form.coverGenerating() && !form.coverBytes().isEmpty(); }));
    awaitTask(form.publishNow());
    ASSERT_EQ(form.errorText(), QString());
    ASSERT_EQ(panel.totalCount(), 1);
    const WorkshopFirmware published = panel.firmwares().first();

    ASSERT_EQ(panel.scope(), int(WorkshopScope::thisProduct));
    EXPECT_EQ(visibleIds(), QStringList{published.id}) << "listed under 本产品";
    ASSERT_EQ(panel.cards().size(), 1);
    EXPECT_FALSE(panel.cards().at(0).toMap().value(QStringLiteral("dimmed")).toBool());

    WorkshopFirmwareDetailController detail;
    detail.setPanel(&panel);
    detail.setFirmwareId(published.id);
    EXPECT_TRUE(detail.flashable());
    awaitTask(detail.flashNow(), 120000);
    ASSERT_TRUE(spinUntil([&] { return panel.flashPhase() == EmbeddedWorkshopPanelController::Done || panel.busyId().isEmpty(); }, 120000));
    ASSERT_EQ(panel.busyPillText(), QStringLiteral("烧录完成")) << toasts.join('\n').toStdString();
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join('\n').toStdString();
    // No offset was entered, so the image has to lie at address 0, unlike in the test above.
    EXPECT_EQ(simulator->flash(0, image.size()), image);
    // Has the flash controller publish its state before the stage is read. A completed stage
    // proves that the write ran in the workbench and not in some path of the panel's own.
    workbench.flash()->publishNow();
    EXPECT_EQ(workbench.flash()->stage(), EmbeddedFlashState::Completed) << "through the workbench's own flash flow";
}
