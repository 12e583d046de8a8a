#pragma once

#include "embedded/flash/flash_clock.h"

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

// Finds a micro:bit's USB drive among the mounted volumes and watches it while the board
// programs itself from the file copied onto it. Every file-system look runs on a worker:
// a removable drive that is going away can stall the calls that touch it.
class MicrobitVolumeLocator {
public:
    // The operating system's folders of mounted volumes: "/Volumes" on macOS, the user's
    // folders under /media and /run/media on Linux.
    MicrobitVolumeLocator();
    MicrobitVolumeLocator(QStringList searchRoots, std::chrono::milliseconds pollInterval);

    static QStringList defaultSearchRoots();
    const QStringList &searchRoots() const { return searchRoots_; }
    std::chrono::milliseconds pollInterval() const { return pollInterval_; }

    // The folder of the first board drive found, or none.
    QCoro::Task<std::optional<QString>> locate() const;

    // Whether a folder is a board drive: by its name, or else by a marker file in it.
    QCoro::Task<bool> isBoardVolume(QString folder) const;

    // Waits until the board has taken the file written to the drive: the drive goes away
    // and comes back (or the written file vanishes, which only a remount does). None
    // when programming finished; otherwise the reason it did not, as a user-facing
    // sentence: the drive never went away or never came back within the time-out, or the
    // board left FAIL.TXT on the drive.
    // Waits and time-outs run on clock.
    QCoro::Task<std::optional<QString>> awaitProgrammed(QString drive, QString writtenFile,
                                                        std::chrono::milliseconds timeout, FlashClock &clock) const;

    static bool isBoardVolumeNow(const QString &folder);

private:
    QStringList searchRoots_;
    std::chrono::milliseconds pollInterval_;
};

namespace MicrobitDrive {
inline const QStringList namePrefixes = {QStringLiteral("MICROBIT"), QStringLiteral("MBED"), QStringLiteral("DAPLINK")};
inline const QStringList markerFiles = {QStringLiteral("DETAILS.TXT"), QStringLiteral("MICROBIT.HTM"),
                                        QStringLiteral("MBED.HTM")};
inline const QString firmwareFileName = QStringLiteral("firmware.hex");
inline const QString failureMarker = QStringLiteral("FAIL.TXT");
inline constexpr std::chrono::milliseconds defaultPollInterval{250};
} // namespace MicrobitDrive

namespace MicrobitMessages {
inline const QString neverWentAway = QStringLiteral("设备未在预期时间内完成写入。请拔插数据线后重试。");
inline const QString neverCameBack =
    QStringLiteral("micro:bit 驱动器在写入后没有重新出现，无法确认烧录结果。请拔插数据线后重试。");
// The board's own reason from FAIL.TXT, or a general sentence when the file says nothing.
QString boardReportedFailure(const QString &reason);
} // namespace MicrobitMessages
