/*
 * Keeps a JSON file of connected devices, with reading, merging and writing as free functions and
 * the store class on top. Reading filters out malformed rows and merges the rest; an upsert reads,
 * merges and writes in one queued job, so changes do not overwrite one another. Loading first
 * drains that queue, then filters by series and may queue a rewrite itself.
 */
#include "auth/store/saved_device_local_store.h"

#include "auth/client/iso_date_time.h"
#include "common/atomic_json_file.h"

#include <QHash>

#include <algorithm>

using Json = nlohmann::ordered_json;

namespace {

const QString kNetworkSeries = QStringLiteral("jetson-raspberry-pi");
const QString kBoardSeries = QStringLiteral("embedded");

// The null character separates the parts: series "ab" with serial "c" and series "a" with serial
// "bc" get different keys.
QString identityKey(const SavedDevice &device) { return device.seriesId + QChar(0) + device.serial; }

bool isValidRow(const Json &row)
{
    if (!row.is_object())
        return false;
    for (const char *key : {"id", "seriesId", "productType", "serial", "host", "username", "lastConnectedAt"}) {
        const auto found = row.find(key);
        if (found == row.end() || !found->is_string())
            return false;
    }
    const auto port = row.find("port");
    if (port == row.end() || !port->is_number())
        return false;
    const double value = port->get<double>();
    // Compared as a double, so an oversized number is rejected before any narrowing could wrap it
    // into range: 65535 passes, 65536 does not.
    if (!(value >= 1 && value <= 65535))
        return false;
    try {
        // Parsed only to learn whether the text is a date; the result is dropped.
        parseIsoDateTime(QString::fromStdString(row["lastConnectedAt"].get<std::string>()));
    } catch (const IsoDateFormatError &) {
        return false;
    }
    return true;
}

} // namespace

std::vector<SavedDevice> mergeSavedDevices(const std::vector<SavedDevice> &existing,
                                           const std::vector<SavedDevice> &incoming)
{
    // Maps a device to its position in kept. Positions, unlike pointers, survive the vector's
    // growth, but they hold only until the sort below.
    QHash<QString, qsizetype> index;
    std::vector<SavedDevice> kept;
    for (const auto *list : {&existing, &incoming}) {
        for (const SavedDevice &row : *list) {
            const QString key = identityKey(row);
            const auto found = index.constFind(key);
            if (found == index.constEnd()) {
                index.insert(key, qsizetype(kept.size()));
                kept.push_back(row);
            } else if (!(row.lastConnectedAt < kept[size_t(*found)].lastConnectedAt)) {
                // Replaced in place, so the position in index stays right. With a kept row of
                // 10:00, a row of 10:00 or 10:05 replaces it and one of 09:55 is dropped.
                kept[size_t(*found)] = row;
            }
        }
    }
    std::sort(kept.begin(), kept.end(), [](const SavedDevice &a, const SavedDevice &b) {
        if (a.lastConnectedAt != b.lastConnectedAt)
            return a.lastConnectedAt > b.lastConnectedAt;
        return a.serial < b.serial;
    });
    return kept;
}

std::vector<SavedDevice> readSavedDevicesFile(const QString &path)
{
    const AtomicJsonFile::LoadResult file = AtomicJsonFile::load(path);
    if (file.status != AtomicJsonFile::LoadStatus::Loaded)
        return {};
    // Points into file.value, so it must not outlive file. It stays null for an object whose
    // "devices" is missing or not an array.
    const Json *rows = nullptr;
    if (file.value.is_object() && file.value.contains("devices") && file.value["devices"].is_array())
        rows = &file.value["devices"];
    else if (file.value.is_array())
        rows = &file.value;
    if (!rows)
        return {};
    std::vector<SavedDevice> devices;
    for (const Json &row : *rows) {
        if (isValidRow(row))
            devices.push_back(AuthRecords::savedDeviceFromJson(row));
    }
    // Merging into an empty list removes duplicates within the file itself and sorts the rows.
    return mergeSavedDevices({}, devices);
}

bool writeSavedDevicesFile(const QString &path, const std::vector<SavedDevice> &devices)
{
    Json list = Json::array();
    for (const SavedDevice &device : devices)
        list.push_back(AuthRecords::savedDeviceToJson(device));
    // Hosts and login names of the user's devices: readable by the owner only.
    return AtomicJsonFile::save(path, Json{{"version", 1}, {"devices", std::move(list)}},
                                {AtomicJsonFile::Permissions::OwnerOnly});
}

SavedDeviceLocalStore::SavedDeviceLocalStore(QString filePath)
    : filePath_(std::move(filePath))
    , chain_(std::make_unique<SaveChain>())
{
}

SavedDeviceLocalStore::~SavedDeviceLocalStore() = default;

QCoro::Task<std::vector<SavedDevice>> SavedDeviceLocalStore::load()
{
    // The store owns the chain, so this pointer turns null if the store is destroyed during the
    // wait; the path is copied so that it stays usable then too.
    QPointer<SaveChain> chain(chain_.get());
    const QString path = filePath_;
    co_await chain->drain();
    std::vector<SavedDevice> rows;
    try {
        rows = readSavedDevicesFile(path);
    } catch (...) {
        co_return std::vector<SavedDevice>{};
    }

    std::vector<SavedDevice> remaining;
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(remaining),
                 [](const SavedDevice &row) { return row.seriesId != kBoardSeries; });
    // The sizes differ only when a board row was left out, so a file without such rows is not
    // rewritten.
    if (remaining.size() != rows.size() && chain) {
        // Not awaited: the rewrite runs behind the writes already queued.
        chain->enqueue([path, remaining]() -> QCoro::Task<> {
            writeSavedDevicesFile(path, remaining);
            co_return;
        });
    }

    // Rows of other series are held back from the caller but remain in the file.
    std::vector<SavedDevice> network;
    std::copy_if(remaining.begin(), remaining.end(), std::back_inserter(network),
                 [](const SavedDevice &row) { return row.seriesId == kNetworkSeries; });
    co_return network;
}

QCoro::Task<> SavedDeviceLocalStore::upsertAll(std::vector<SavedDevice> devices)
{
    if (devices.empty())
        co_return;
    const QString path = filePath_;
    // The job is a named local: GCC 12 destroys temporaries of a co_await expression twice.
    SaveChain::Job job = [path, devices]() -> QCoro::Task<> {
        try {
            // The file is read when the job runs, not when it is queued: two upserts starting from
            // the same old list would leave only the second one's devices.
            writeSavedDevicesFile(path, mergeSavedDevices(readSavedDevicesFile(path), devices));
        } catch (...) {
            // A failed write leaves the previous file; nothing is reported.
        }
        co_return;
    };
    co_await chain_->enqueue(std::move(job));
}

QCoro::Task<> SavedDeviceLocalStore::upsert(SavedDevice device)
{
    // (No braced list here: GCC 12 mishandles initializer lists inside coroutines.)
    std::vector<SavedDevice> one;
    one.push_back(std::move(device));
    co_await upsertAll(std::move(one));
}
