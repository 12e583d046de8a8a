#pragma once

#include "embedded/flash/flash_clock.h"
#include "embedded/flash/flash_engine.h"
#include "embedded/flash/flash_failure.h"
#include "embedded/flash/microbit_volume_locator.h"

#include <chrono>
#include <memory>

// A failure of a micro:bit flash; the message is shown as the reason.
class MicrobitFlashException : public EmbeddedFlashException {
public:
    using EmbeddedFlashException::EmbeddedFlashException;
    QString className() const override;
};

struct MicrobitFlashSettings {
    MicrobitVolumeLocator locator;
    // How long the board may take to go away and come back after the copy.
    std::chrono::milliseconds remountTimeout{30000};
    // Real time when empty.
    std::shared_ptr<FlashClock> clock;
};

// Flashes a micro:bit (or any board with the same USB interface firmware) by copying the
// job's single HEX image onto the board's USB drive and waiting for the drive to go away
// and come back. Uses no serial port.
class MicrobitFlashEngine : public EmbeddedFlashEngine {
public:
    explicit MicrobitFlashEngine(MicrobitFlashSettings settings = {});

    std::unique_ptr<FlashProgressStream> flash(EmbeddedFlashJob job) override;

    const MicrobitFlashSettings &settings() const { return settings_; }

private:
    MicrobitFlashSettings settings_;
};

namespace MicrobitMessages {
inline const QString driveNotFound =
    QStringLiteral("未找到 micro:bit 驱动器。请用数据线连接设备，等待电脑出现名为 MICROBIT 的磁盘后重试。");
// "micro:bit 固件应为单个文件，当前固件包含 {count} 个分段。"
QString segmentCount(qsizetype count);
} // namespace MicrobitMessages
