#pragma once

#include "device_tools/ssh/ssh_connection.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// A file the user picked on the phone: its name as the system gives it (possibly a whole
// path), its size, and how to read it in chunks (opened once, when the upload starts).
struct MobilePickedFile {
    QString name;
    qint64 size = 0;
    std::function<SshChunkSource()> openStream;
};

// The phone's file dialogs as the code section uses them: one file to send to the
// device, and bytes from the device to keep on the phone. Both may throw; a
// cancelled dialog gives none or false.
class MobileCodeFilePicker : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QCoro::Task<std::optional<MobilePickedFile>> pickUpload() = 0;
    // True when the user saved the bytes, false when the dialog was cancelled.
    virtual QCoro::Task<bool> saveDownload(QByteArray bytes, QString suggestedName) = 0;
};
