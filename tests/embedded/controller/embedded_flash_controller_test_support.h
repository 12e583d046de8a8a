#pragma once

#include "embedded/catalog/embedded_catalog.h"
#include "embedded/catalog/embedded_catalog_source.h"
#include "embedded/catalog/embedded_firmware_unavailable_exception.h"
#include "embedded/flash/flash_engine.h"

#include "support/fake_serial_device_service.h"

#include <QHash>
#include <QTimer>

// Shared pieces of the flash controller's tests.

inline SerialPortInfo port(const char *name, std::optional<int> vendorId = std::nullopt)
{
    SerialPortInfo info;
    info.name = QString::fromUtf8(name);
    info.vendorId = vendorId;
    return info;
}

// One product parsed from its JSON object, in a catalog of its own.
inline EmbeddedProductPtr productFrom(const char *productJson)
{
    const QByteArray document = QByteArray(R"({"series": [{"id": "s", "title": "S", "products": [)") + productJson + "]}]}";
    return EmbeddedCatalog::parse(document)->allProducts().at(0);
}

// Targets: 0 an unknown chip, 1 without firmware, 2 ESP32-S3 (two firmwares, the second
// listed first by display order), 3 STM32, 4 ESP32 at 115200 baud, 5 K210.
inline EmbeddedProductPtr testProduct()
{
    return productFrom(R"({"id": "board", "title": "Board", "targets": [
      {"id": "unknown", "title": "U", "chip": "rp2040", "firmwares": [{"id": "u", "name": "U", "segments": [{"offset": 0, "path": "u.bin"}]}]},
      {"id": "empty", "title": "E", "chip": "esp32", "firmwares": []},
      {"id": "s3", "title": "S3", "chip": "ESP32S3", "firmwares": [
        {"id": "demo", "name": "演示固件", "displayOrder": 5, "erase": true, "segments": [
          {"offset": 4096, "path": "esp/boot.bin"}, {"offset": 65536, "path": "esp/app.bin"}]},
        {"id": "other", "name": "其他", "displayOrder": 1, "segments": [{"offset": 0, "path": "esp/other.bin"}]}]},
      {"id": "stm", "title": "STM", "chip": "stm32", "firmwares": [{"id": "blink", "name": "Blink", "segments": [{"offset": 134217728, "path": "stm/blink.bin"}]}]},
      {"id": "esp115", "title": "ESP", "chip": "esp32", "baud": 115200, "firmwares": [{"id": "slow", "name": "Slow", "segments": [{"offset": 0, "path": "esp/slow.bin"}]}]},
      {"id": "k210", "title": "K210", "chip": "k210", "firmwares": [{"id": "kd", "name": "KD", "segments": [{"offset": 0, "path": "k/kd.bin"}]}]}
    ]})");
}

// A catalog source that serves segment bytes by path from a table; paths not in it fail.
class NullCatalogSource : public EmbeddedCatalogSource {
public:
    QCoro::Task<EmbeddedCatalogPtr> loadCatalog() override { co_return std::make_shared<EmbeddedCatalog>(); }
    QCoro::Task<QByteArray> loadFirmwareSegment(EmbeddedFirmwareSegment segment) override
    {
        requested.append(segment.path);
        if (!bytesByPath.contains(segment.path))
            throw EmbeddedFirmwareUnavailableException(QStringLiteral("未找到固件文件：") + segment.path);
        co_return bytesByPath.value(segment.path);
    }

    QHash<QString, QByteArray> bytesByPath;
    QStringList requested;
};

// A registry without any engine.
class NoEngines : public EmbeddedFlashEngineRegistry {
public:
    std::shared_ptr<EmbeddedFlashEngine> engineFor(EmbeddedChipFamily) const override { return nullptr; }
};

// An engine that plays a scripted list of events once listened to, on the event loop,
// and then ends the stream, or leaves it open (holdOpen) until it is cancelled. It
// records the jobs it got and whether its stream was cancelled.
class ScriptedFlashEngine : public EmbeddedFlashEngine {
public:
    std::unique_ptr<FlashProgressStream> flash(EmbeddedFlashJob job) override
    {
        jobs.append(job);
        auto stream = std::make_unique<FlashProgressStream>();
        FlashProgressStream *raw = stream.get();
        const QList<FirmwareFlashProgress> script = events;
        const bool close = !holdOpen;
        const qint64 total = job.totalBytes();
        FlashProgressStream::Hooks hooks;
        hooks.onListen = [raw, script, close, total] {
            QTimer::singleShot(0, raw, [raw, script, close, total] {
                for (FirmwareFlashProgress event : script) {
                    event.total = total;
                    // As every engine does: verifying and completed carry the total.
                    if (event.stage == FirmwareFlashStage::verifying || event.stage == FirmwareFlashStage::completed)
                        event.done = total;
                    raw->add(event);
                }
                if (close)
                    raw->close();
            });
        };
        hooks.onCancel = [this]() -> QCoro::Task<> {
            ++cancels;
            co_return;
        };
        stream->setHooks(hooks);
        return stream;
    }

    QList<FirmwareFlashProgress> events;
    bool holdOpen = false;
    QList<EmbeddedFlashJob> jobs;
    int cancels = 0;
};

inline FirmwareFlashProgress flashEvent(FirmwareFlashStage stage, const char *message, qint64 done = 0)
{
    return FirmwareFlashProgress{stage, QString::fromUtf8(message), done, 0};
}

// One engine for every chip family but K210.
class ScriptedEngines : public EmbeddedFlashEngineRegistry {
public:
    std::shared_ptr<EmbeddedFlashEngine> engineFor(EmbeddedChipFamily chip) const override
    {
        return chip == EmbeddedChipFamily::k210 ? nullptr : engine;
    }
    std::shared_ptr<ScriptedFlashEngine> engine = std::make_shared<ScriptedFlashEngine>();
};
