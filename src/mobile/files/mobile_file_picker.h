#pragma once

#include "device_tools/ssh/ssh_connection.h"

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
class QWindow;

// A file the user picked on the phone for an upload.
struct MobilePickedFile {
    QString name; // as the picker reports it, possibly with a folder in front
    qint64 size = 0;
    // Opens the content as a source of chunks; fails with SftpConnectionException
    // "无法读取所选文件。" when it cannot be read.
    std::function<SshChunkSource()> open;
};

// The phone's file-open and save dialogs.
class MobileFilePicker {
public:
    virtual ~MobileFilePicker() = default;
    // One file to upload; nothing when the user cancelled.
    virtual QCoro::Task<std::optional<MobilePickedFile>> pickUpload() = 0;
    // Asks where to keep a download and writes it there: true when it was saved, false
    // when the user cancelled. A failed write leaves whatever was there before.
    virtual QCoro::Task<bool> saveDownload(QByteArray bytes, QString suggestedName) = 0;
};

// Qt's file dialogs (the platform's own where there is one), over the application's
// QML engine. The picked file is read from its path a piece at a time.
class SystemMobileFilePicker : public MobileFilePicker {
public:
    // Bytes read from a picked file per chunk.
    static constexpr qint64 kChunkBytes = 256 * 1024;

    SystemMobileFilePicker(QQmlEngine *engine, QWindow *window);

    QCoro::Task<std::optional<MobilePickedFile>> pickUpload() override;
    QCoro::Task<bool> saveDownload(QByteArray bytes, QString suggestedName) override;

    // The picked file at a local path, read a chunk at a time.
    static MobilePickedFile localFile(const QString &path);

private:
    QQmlEngine *engine_;
    QWindow *window_;
};

namespace MobileFilePickers {
// Tests hand in their own picker; none: the system's.
void setOverride(std::shared_ptr<MobileFilePicker> picker);
std::shared_ptr<MobileFilePicker> forEngine(QQmlEngine *engine, QWindow *window);
} // namespace MobileFilePickers
