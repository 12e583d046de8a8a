/*
 * Keeps the saved robots and boards in memory, with the pins and the board products, and passes
 * changes on to the account and the pin store. The load methods fill these lists; recording,
 * removing and pinning change them at once and send changed() without waiting for a write. Only
 * remove() then waits for the account, and undoes itself when the deletion fails. Coroutines hold
 * a QPointer to the store and check it after a wait before using members again.
 */
#include "hub/saved_device_store.h"

#include "device_setup/login/local_host_resolver.h"

#include <QPointer>

#include <algorithm>
#include <array>
#include <chrono>

namespace {

// Waits before the second and the third read of the account's list.
constexpr std::array<std::chrono::milliseconds, 2> kListRetryDelays{std::chrono::milliseconds(1500),
                                                                     std::chrono::milliseconds(4000)};

// Account writes and pin writes nobody waits for; their failures change nothing here.
QCoro::Task<> runDetached(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
    }
}

// Both arguments belong to the coroutine, so the write can finish after the store is gone.
QCoro::Task<> savePinsDetached(std::shared_ptr<PinnedDevicesStore> pins, QSet<QString> ids)
{
    try {
        auto saving = pins->save(std::move(ids));
        co_await saving;
    } catch (...) {
    }
}

// Two lists in the account's order, merged most recent first; each keeps its own order
// and an id listed twice stays where it came first.
QList<SavedDevice> mergeByRecency(const std::vector<SavedDevice> &first, const std::vector<SavedDevice> &second)
{
    QList<SavedDevice> merged;
    QSet<QString> ids;
    auto take = [&](const SavedDevice &device) {
        if (!ids.contains(device.id)) {
            ids.insert(device.id);
            merged.append(device);
        }
    };
    size_t a = 0;
    size_t b = 0;
    while (a < first.size() || b < second.size()) {
        // On equal times the first list goes first, and once one list is used up the other is
        // drained. Times 10:00, 8:00 and 9:00, 7:00 merge as 10:00, 9:00, 8:00, 7:00.
        if (b >= second.size() || (a < first.size() && first[a].lastConnectedAt >= second[b].lastConnectedAt))
            take(first[a++]);
        else
            take(second[b++]);
    }
    return merged;
}

std::vector<SavedDevice> entriesWhere(const QList<SavedDevice> &devices, bool boards)
{
    std::vector<SavedDevice> kept;
    for (const SavedDevice &device : devices)
        if ((device.seriesId == QLatin1String(SavedDeviceStore::kBoardSeries)) == boards)
            kept.push_back(device);
    return kept;
}

} // namespace

SavedDeviceStore::SavedDeviceStore(SavedDeviceStoreServices services, QObject *parent)
    : QObject(parent), services_(std::move(services))
{
    if (!services_.clock)
        services_.clock = HubClock::system();
    if (!services_.pins)
        services_.pins = std::make_shared<FilePinnedDevicesStore>();
    if (!services_.ensureOwnAddressesLoaded)
        services_.ensureOwnAddressesLoaded = [] { return LocalHostResolver::instance().ensureLoaded(); };
}

std::optional<QString> SavedDeviceStore::loggedInToken() const
{
    if (services_.authClient)
        services_.authClient();
    return services_.accessToken ? services_.accessToken() : std::nullopt;
}

// Null means the series could not be read: no token, store disposed or three failed tries. An
// empty list means the account has none, and loadAll() treats the two differently. The second try
// follows 1500 ms after the first failure, the third 4000 ms after the second; token and client
// are fetched anew each time, as the login may change in between.
QCoro::Task<std::optional<std::vector<SavedDevice>>> SavedDeviceStore::listSeries(QString series)
{
    QPointer<SavedDeviceStore> self(this);
    for (size_t attempt = 0;; ++attempt) {
        if (!self || disposed_)
            co_return std::nullopt;
        const std::optional<QString> token = loggedInToken();
        if (!token)
            co_return std::nullopt;
        AuthApi *client = services_.authClient ? services_.authClient() : nullptr;
        if (client) {
            try {
                auto listing = client->listDevices(*token, series);
                std::vector<SavedDevice> devices = co_await listing;
                co_return devices;
            } catch (...) {
            }
        }
        if (!self || attempt >= kListRetryDelays.size())
            co_return std::nullopt;
        auto clock = services_.clock;
        auto pausing = clock->sleep(kListRetryDelays[attempt]);
        co_await pausing;
    }
}

// Both reads are started before either is awaited, so they run side by side. When just one fails,
// the entries of its kind already in devices_ take its place in the merge.
QCoro::Task<> SavedDeviceStore::loadAll()
{
    QPointer<SavedDeviceStore> self(this);
    // Boards are written to the account under their own series; both are read back so a
    // board remembered in an earlier run is still listed.
    auto robotsReading = listSeries(QString::fromLatin1(kRobotSeries));
    auto boardsReading = listSeries(QString::fromLatin1(kBoardSeries));
    const auto robots = co_await robotsReading;
    const auto boards = co_await boardsReading;
    if (!self)
        co_return;

    QList<SavedDevice> next;
    if (!robots && !boards) {
        for (const SavedDevice &device : entriesWhere(devices_, false))
            next.append(device);
    } else {
        next = mergeByRecency(robots ? *robots : entriesWhere(devices_, false),
                              boards ? *boards : entriesWhere(devices_, true));
    }
    // This wait comes before devices_ is replaced, so a list with entries is published only once
    // ensureOwnAddressesLoaded has finished; an empty list skips it.
    if (!next.isEmpty()) {
        auto loading = services_.ensureOwnAddressesLoaded();
        co_await loading;
        if (!self)
            co_return;
    }
    devices_ = next;
    notify();
}

// A loader that throws or returns nothing leaves the map untouched and sends no changed(), so a
// later call tries again while the map is still empty.
QCoro::Task<> SavedDeviceStore::loadEmbeddedProducts()
{
    if (!embeddedProducts_.isEmpty() || !services_.embeddedProductLoader)
        co_return;
    QPointer<SavedDeviceStore> self(this);
    QList<EmbeddedProductPtr> products;
    try {
        auto loading = services_.embeddedProductLoader();
        products = co_await loading;
    } catch (...) {
        co_return;
    }
    if (!self || disposed_ || products.isEmpty())
        co_return;
    QHash<QString, EmbeddedProductPtr> byId;
    for (const EmbeddedProductPtr &product : products)
        if (product)
            byId.insert(product->id, product);
    embeddedProducts_ = byId;
    notify();
}

QCoro::Task<> SavedDeviceStore::loadPins()
{
    QPointer<SavedDeviceStore> self(this);
    auto pins = services_.pins;
    QSet<QString> ids;
    try {
        auto loading = pins->load();
        ids = co_await loading;
    } catch (...) {
    }
    if (!self)
        co_return;
    pinnedIds_ = ids;
    notify();
}

// Puts the device at the front and drops older entries with its serial, so reconnecting moves it
// instead of listing it twice. Of the credentials only the username is kept and sent to the
// account.
void SavedDeviceStore::recordConnectedDevice(const DiscoveredDevice &device, const DeviceSshCredentials &credentials)
{
    SavedDevice record;
    record.id = QString::fromLatin1(kRobotSeries) + u':' + device.serial;
    record.seriesId = QString::fromLatin1(kRobotSeries);
    record.productType = device.productType;
    record.serial = device.serial;
    record.host = device.address.toString();
    record.port = device.port;
    record.username = credentials.username;
    record.lastConnectedAt = services_.clock->now();

    QList<SavedDevice> next{record};
    for (const SavedDevice &existing : std::as_const(devices_))
        if (existing.serial != device.serial)
            next.append(existing);
    devices_ = next;
    notify();

    if (const auto token = loggedInToken(); token && services_.authClient) {
        if (AuthApi *client = services_.authClient())
            runDetached(client->saveDevice(*token, record.seriesId, record.productType, record.serial, record.host,
                                           record.port, record.username));
    }
}

// The product id serves as serial and product type, and placeholders fill host, port and username.
// Remembering a product again moves it to the front but keeps the existing entry's id, so a pin
// set on it still matches.
void SavedDeviceStore::rememberEmbeddedProduct(const EmbeddedProductPtr &product)
{
    if (!product)
        return;
    const QString board = QString::fromLatin1(kBoardSeries);
    auto isThisBoard = [&](const SavedDevice &entry) { return entry.seriesId == board && entry.serial == product->id; };
    const auto existing = std::find_if(devices_.cbegin(), devices_.cend(), isThisBoard);

    SavedDevice record;
    record.id = existing != devices_.cend() ? existing->id : board + u':' + product->id;
    record.seriesId = board;
    record.productType = product->id;
    record.serial = product->id;
    record.host = QStringLiteral("-");
    record.port = 0;
    record.username = QStringLiteral("-");
    record.lastConnectedAt = services_.clock->now();

    embeddedProducts_.insert(product->id, product);
    QList<SavedDevice> next{record};
    for (const SavedDevice &entry : std::as_const(devices_))
        if (!isThisBoard(entry))
            next.append(entry);
    devices_ = next;
    notify();

    if (const auto token = loggedInToken(); token && services_.authClient) {
        if (AuthApi *client = services_.authClient())
            runDetached(client->saveDevice(*token, board, product->id, product->id, record.host, record.port,
                                           record.username));
    }
}

// Takes the device off the list and unpins it right away, then asks the account to delete it.
// Returns true only when the account did. Without a token or client, or on an error, it returns
// false and puts back what it took, unless the store is gone or disposed.
QCoro::Task<bool> SavedDeviceStore::remove(SavedDevice device)
{
    QPointer<SavedDeviceStore> self(this);
    const auto position = std::find_if(devices_.cbegin(), devices_.cend(),
                                       [&](const SavedDevice &entry) { return entry.id == device.id; });
    const qsizetype oldIndex = position == devices_.cend() ? -1 : position - devices_.cbegin();
    const QString previousNeighbour = oldIndex > 0 ? devices_[oldIndex - 1].id : QString();
    // The store's own entry is what comes back later, not the caller's copy, which need only share
    // its id.
    const SavedDevice removed = position == devices_.cend() ? device : *position;
    const bool wasPinned = pinnedIds_.contains(device.id);

    devices_.removeIf([&](const SavedDevice &entry) { return entry.id == device.id; });
    if (wasPinned) {
        pinnedIds_.remove(device.id);
        savePins();
    }
    notify();

    bool removedFromAccount = false;
    const std::optional<QString> token = loggedInToken();
    AuthApi *client = services_.authClient ? services_.authClient() : nullptr;
    if (token && client) {
        try {
            auto deleting = client->deleteDevice(*token, device.seriesId, device.serial);
            co_await deleting;
            removedFromAccount = true;
        } catch (...) {
        }
    }
    // Nothing of the store is touched on this path, as it may have been destroyed during the wait.
    if (removedFromAccount)
        co_return true;
    if (!self || disposed_)
        co_return false;

    // Only what this removal took away comes back: changes made meanwhile stay.
    const bool listedAgain = std::any_of(devices_.cbegin(), devices_.cend(),
                                         [&](const SavedDevice &entry) { return entry.id == device.id; });
    if (!listedAgain && oldIndex >= 0) {
        // Behind the entry it followed when that is still listed, else where it stood.
        const auto neighbour = std::find_if(devices_.cbegin(), devices_.cend(), [&](const SavedDevice &entry) {
            return !previousNeighbour.isEmpty() && entry.id == previousNeighbour;
        });
        // From A, B, C, removing B notes index 1 and neighbour A. If D is added in front
        // meanwhile, A stands at 1 and B returns at 2, giving D, A, B, C. If A has gone too and
        // only C is left, min(1, 1) puts B behind C.
        const qsizetype at = neighbour != devices_.cend() ? (neighbour - devices_.cbegin()) + 1
                                                          : std::min(oldIndex, devices_.size());
        devices_.insert(at, removed);
    }
    if (wasPinned && !pinnedIds_.contains(device.id)) {
        pinnedIds_.insert(device.id);
        savePins();
    }
    notify();
    co_return false;
}

void SavedDeviceStore::togglePin(const QString &id)
{
    // QSet::remove() tells whether the id was there, so a false result means it has to be added.
    if (!pinnedIds_.remove(id))
        pinnedIds_.insert(id);
    notify();
    savePins();
}

// Stops signals, further list retries and the undo in remove(); requests already sent run on.
void SavedDeviceStore::dispose()
{
    disposed_ = true;
}

void SavedDeviceStore::savePins()
{
    savePinsDetached(services_.pins, pinnedIds_);
}

void SavedDeviceStore::notify()
{
    if (!disposed_)
        Q_EMIT changed();
}
