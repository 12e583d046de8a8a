#pragma once

#include "device_tools/serial/serial_device_service.h"
#include "embedded/flash/flash_clock.h"
#include "embedded/flash/flash_engine.h"
#include "embedded/flash/flash_failure.h"

#include <QByteArray>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// A failure of the K210 ISP conversation; the message is shown as the reason.
class K210FlashException : public EmbeddedFlashException {
public:
    using EmbeddedFlashException::EmbeddedFlashException;
    QString className() const override;
};

// Yields the ISP loader program that the boot ROM runs from RAM, or nothing. Called on
// the flash run's own thread.
using K210LoaderSource = std::function<QCoro::Task<std::optional<QByteArray>>()>;

struct K210FlashSettings {
    // The application's serial service when empty.
    std::shared_ptr<SerialDeviceService> serialService;
    std::chrono::milliseconds replyTimeout{5000};
    std::chrono::milliseconds flashWriteTimeout{15000};
    int syncAttempts = 8;
    // No loader ships with the application, so its engine has none and every K210 flash
    // ends with the missing-loader message without opening the port.
    K210LoaderSource loaderSource;
    // Real time when empty.
    std::shared_ptr<FlashClock> clock;
};

// Flashes a K210 through its boot ROM's ISP mode: reset into ISP with DTR/RTS, NOP until
// the ROM answers, the ISP loader into RAM in 1 KiB chunks, boot it, flash init, then the
// segments in 4 KiB writes. Frames are SLIP-encoded with a CRC-32 of their payload.
class K210FlashEngine : public EmbeddedFlashEngine {
public:
    explicit K210FlashEngine(K210FlashSettings settings = {});

    std::unique_ptr<FlashProgressStream> flash(EmbeddedFlashJob job) override;

    const K210FlashSettings &settings() const { return settings_; }

private:
    K210FlashSettings settings_;
};

namespace K210Messages {
inline const QString missingLoader =
    QStringLiteral("缺少 K210 烧录引导程序，无法烧录该设备。请联系技术支持更新固件目录。");
inline const QString syncFailed = QStringLiteral("未能进入 K210 烧录模式，请重新上电后重试。");
inline const QString noAnswer = QStringLiteral("设备无响应，请重新上电后重试。");
} // namespace K210Messages
