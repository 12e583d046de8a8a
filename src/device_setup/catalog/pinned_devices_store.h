#pragma once

#include "common/save_chain.h"

#include <QSet>
#include <QString>
#include <qcoro/qcorotask.h>

// The ids of the saved devices the user pinned in the device hub's grid.
class PinnedDevicesStore {
public:
    virtual ~PinnedDevicesStore() = default;
    virtual QCoro::Task<QSet<QString>> load() = 0;
    virtual QCoro::Task<> save(QSet<QString> ids) = 0;
};

// Keeps the pins in "orvexdeck-pinned-devices.json" (a JSON array of strings) in the
// application-support folder. Never reports a failure: an unreadable file loads as no
// pins (and is kept aside), a failed save leaves the previous file whole.
class FilePinnedDevicesStore : public PinnedDevicesStore {
public:
    static constexpr auto kFileName = "orvexdeck-pinned-devices.json";

    // path: the file; empty for the application-support file.
    explicit FilePinnedDevicesStore(QString path = QString());

    QCoro::Task<QSet<QString>> load() override;
    QCoro::Task<> save(QSet<QString> ids) override;

    const QString &path() const { return path_; }

private:
    QString path_;
    SaveChain saves_;
};
