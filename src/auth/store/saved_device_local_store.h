#pragma once

#include "auth/client/auth_records.h"
#include "common/save_chain.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

// One list without duplicates (a device is its series and serial): the newest row of
// each device is kept, a later row winning on equal times; newest first, then by
// serial.
std::vector<SavedDevice> mergeSavedDevices(const std::vector<SavedDevice> &existing,
                                           const std::vector<SavedDevice> &incoming);

// The devices of "saved_devices.json" (the object form or a bare list), valid rows
// only, merged and ordered; empty when missing or unreadable. A lone ".tmp" left by a
// write that was cut short is recovered.
std::vector<SavedDevice> readSavedDevicesFile(const QString &path);

// Writes {"version": 1, "devices": [...]} by atomic replace; false on failure (the
// previous file then stays as it was).
bool writeSavedDevicesFile(const QString &path, const std::vector<SavedDevice> &devices);

// The phones' own copy of the devices the user connected. Writes are chained one
// behind the other and each merges into the file as the previous write left it; no
// operation reports a failure.
class SavedDeviceLocalStore {
public:
    explicit SavedDeviceLocalStore(QString filePath);
    ~SavedDeviceLocalStore();

    // The stored devices of the series "jetson-raspberry-pi", after the writes
    // already queued. Rows of boards ("embedded") are dropped from the file.
    QCoro::Task<std::vector<SavedDevice>> load();
    QCoro::Task<> upsertAll(std::vector<SavedDevice> devices);
    QCoro::Task<> upsert(SavedDevice device);

private:
    QString filePath_;
    std::unique_ptr<SaveChain> chain_;
};
