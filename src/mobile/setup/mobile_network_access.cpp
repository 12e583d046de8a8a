/*
 * Reads and joins the phone's Wi-Fi by calling named methods on one host channel and turning the
 * untyped answers into WifiNetwork records. Scanning and joining first pass through
 * ensurePermissions; reading the current network and opening the settings do not. Each operation
 * sorts the MethodCallResult it gets into missing, error or value, and answers the first two with
 * an exception or, for the current network, with none when missing. Records go from readNetwork
 * through decodeNetworks to mergeNetworks, which leaves one per name. The object keeps only its
 * collaborators, so no operation depends on an earlier one.
 */
#include "mobile/setup/mobile_network_access.h"

#include "device_setup/wifi/wifi_network_order.h"
#include "host_channels/method_channel.h"

#include <QVariantMap>
#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <cmath>

namespace {

const QString kScanPermanentlyDenied = QStringLiteral("请在系统设置中允许 OrvexDeck 使用 Wi-Fi 和附近设备。");
const QString kScanDenied = QStringLiteral("需要 Wi-Fi 权限后才能扫描网络。");
const QString kScanUnsupported = QStringLiteral("当前系统暂不支持 Wi-Fi 扫描。");
const QString kReadFailed = QStringLiteral("无法读取当前 Wi-Fi，请检查系统网络设置。");
const QString kConnectDenied = QStringLiteral("需要 Wi-Fi 权限后才能连接网络。");
const QString kConnectUnsupported = QStringLiteral("当前系统暂不支持自动连接 Wi-Fi。");
const QString kConnectFailed = QStringLiteral("Wi-Fi 连接失败，请确认密码后重试。");
const QString kSettingsUnavailable = QStringLiteral("无法打开系统 Wi-Fi 设置。");

// Looks at the stored type rather than at convertibility: QVariant would also turn the text "72"
// into a number, and readNetwork has to reject such a signal.
bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// A channel without a native side, or one that does not know the method.
bool isMissing(const MethodCallResult &result)
{
    return result.kind == MethodCallResult::Kind::MissingHandler || result.kind == MethodCallResult::Kind::NotImplemented;
}

// Meant for results of kind Error: the native side's own sentence wins, and the fallback is used
// only when that sentence is empty.
QString errorMessageOr(const MethodCallResult &result, const QString &fallback)
{
    return result.error.message.isEmpty() ? fallback : result.error.message;
}

// Gives none for an entry to be skipped (not a map, or a blank name) but throws for a signal of a
// wrong type, which ends the decoding of the whole list.
std::optional<WifiNetwork> readNetwork(const QVariant &entry)
{
    if (entry.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = entry.toMap();
    WifiNetwork network;
    network.ssid = map.value(QStringLiteral("ssid")).toString().trimmed();
    if (network.ssid.isEmpty())
        return std::nullopt;
    // Three cases: a number is rounded (71.6 becomes 72), an absent or null value leaves the
    // strength unset, and anything else, text included, throws.
    const QVariant signal = map.value(QStringLiteral("signalPercent"));
    if (isNumber(signal))
        network.signalPercent = int(std::lround(signal.toDouble()));
    else if (signal.isValid() && !signal.isNull())
        throw MobileNetworkRecordException(QStringLiteral("Wi-Fi 信号强度的格式无法识别。"));
    // The defaults differ on purpose of the flag: without a real bool a network counts as secure,
    // but as neither connected nor wired.
    const QVariant secure = map.value(QStringLiteral("secure"));
    network.secure = secure.typeId() == QMetaType::Bool ? secure.toBool() : true;
    const QVariant connected = map.value(QStringLiteral("connected"));
    network.connected = connected.typeId() == QMetaType::Bool && connected.toBool();
    // Only a computer's host side sends it: its cable, where it has no Wi-Fi.
    const QVariant wired = map.value(QStringLiteral("wired"));
    network.wired = wired.typeId() == QMetaType::Bool && wired.toBool();
    return network;
}

// An unknown strength ranks as -1, so a record with a measured 0 still beats one without a
// measurement.
int signalRank(const WifiNetwork &network) { return network.signalPercent.value_or(-1); }

// Only granted and permanentlyDenied keep their meaning; restricted, limited and provisional all
// fall to denied, so ensurePermissions treats them like a plain refusal.
MobileNetworkPermissionState permissionState(MobilePermissionStatus status)
{
    switch (status) {
    case MobilePermissionStatus::granted:
        return MobileNetworkPermissionState::granted;
    case MobilePermissionStatus::permanentlyDenied:
        return MobileNetworkPermissionState::permanentlyDenied;
    default:
        return MobileNetworkPermissionState::denied;
    }
}

QCoro::Task<> timerDelay(std::chrono::milliseconds duration) { co_await QCoro::sleepFor(duration); }

} // namespace

MobileNetworkException::MobileNetworkException(QString message, std::optional<MobileNetworkPermissionState> permission)
    : OrvexException(std::move(message)), permission_(permission)
{
}

QString MobileNetworkException::className() const { return QStringLiteral("MobileNetworkException"); }
QString MobileNetworkPlatformException::className() const { return QStringLiteral("MobileNetworkPlatformException"); }
QString MobileNetworkRecordException::className() const { return QStringLiteral("MobileNetworkRecordException"); }

// An empty delay is replaced by the timer wait, so scanWifiNetworks can call delay_ without a
// check. The registry is held as a plain pointer: it is not owned here and must outlive the calls
// made through it.
MobileNetworkAccess::MobileNetworkAccess(OrvexTargetPlatform platform, MethodChannelRegistry *channels,
                                         std::shared_ptr<MobilePermissions> permissions, Delay delay)
    : platform_(platform)
    , channels_(channels)
    , permissions_(std::move(permissions))
    , delay_(delay ? std::move(delay) : Delay(timerDelay))
{
}

QCoro::Task<MethodCallResult> MobileNetworkAccess::call(QString method, QVariant arguments)
{
    // No registry gives the same result as a channel without a handler, so callers need only the
    // isMissing check.
    if (!channels_)
        co_return MethodCallResult::missingHandler();
    auto calling = channels_->invoke(OrvexChannels::mobileNetwork, method, arguments);
    co_return co_await std::move(calling);
}

// Accepts the level as a number or as text ("34" gives 34). A missing method, an error, null or
// unparsable text gives none, which sends ensurePermissions down its two-question path.
QCoro::Task<std::optional<int>> MobileNetworkAccess::androidSdkVersion()
{
    auto asking = call(QStringLiteral("androidSdkInt"));
    const MethodCallResult result = co_await std::move(asking);
    if (!result.isValue())
        co_return std::nullopt;
    if (isNumber(result.value))
        co_return int(std::lround(result.value.toDouble()));
    bool parsed = false;
    const int level = (result.value.isNull() ? QString() : result.value.toString()).toInt(&parsed);
    if (!parsed)
        co_return std::nullopt;
    co_return level;
}

QCoro::Task<MobileNetworkPermissionState> MobileNetworkAccess::requestPermission(MobilePermission permission)
{
    if (!permissions_)
        co_return MobileNetworkPermissionState::denied;
    auto requesting = permissions_->request(permission);
    co_return permissionState(co_await std::move(requesting));
}

// Picks the permission by platform and system level. A platform other than Android and iOS is
// denied without a question, so scanning and joining stop there before they reach the channel.
QCoro::Task<MobileNetworkPermissionState> MobileNetworkAccess::ensurePermissions()
{
    if (platform_ == OrvexTargetPlatform::Android) {
        auto asking = androidSdkVersion();
        const std::optional<int> level = co_await std::move(asking);
        // With the level unknown, the nearby-devices permission is tried first and location is
        // asked only after a plain denial. Granted and permanentlyDenied are final, so the second
        // prompt is skipped.
        if (!level) {
            auto nearby = requestPermission(MobilePermission::nearbyWifiDevices);
            const MobileNetworkPermissionState state = co_await std::move(nearby);
            if (state != MobileNetworkPermissionState::denied)
                co_return state;
            auto location = requestPermission(MobilePermission::locationWhenInUse);
            co_return co_await std::move(location);
        }
        // Android has the nearby-devices permission from level 33 on: level 32 asks for location,
        // level 33 for nearby devices.
        auto requesting = requestPermission(*level < 33 ? MobilePermission::locationWhenInUse
                                                        : MobilePermission::nearbyWifiDevices);
        co_return co_await std::move(requesting);
    }
    if (platform_ == OrvexTargetPlatform::IOS) {
        auto location = requestPermission(MobilePermission::locationWhenInUse);
        co_return co_await std::move(location);
    }
    co_return MobileNetworkPermissionState::denied;
}

QCoro::Task<QList<WifiNetwork>> MobileNetworkAccess::scanWifiNetworks()
{
    auto permitting = ensurePermissions();
    const MobileNetworkPermissionState state = co_await std::move(permitting);
    if (state != MobileNetworkPermissionState::granted)
        throw MobileNetworkException(state == MobileNetworkPermissionState::permanentlyDenied ? kScanPermanentlyDenied
                                                                                              : kScanDenied,
                                     state);

    // Android's first scans often come back short or empty: the last pass that found
    // anything counts.
    const int passes = platform_ == OrvexTargetPlatform::Android ? kAndroidScanPasses : 1;
    // Four passes on Android mean three pauses of 900 ms, so 2.7 s of waiting besides the calls.
    // If the passes find 3, 5, 0 and 2 networks, the 2 of the last one are kept; an empty pass
    // never clears an earlier find.
    QList<WifiNetwork> found;
    for (int pass = 0; pass < passes; ++pass) {
        if (pass > 0) {
            auto pausing = delay_(kScanPassPause);
            co_await std::move(pausing);
        }
        auto scanning = call(QStringLiteral("scanWifiNetworks"));
        const MethodCallResult result = co_await std::move(scanning);
        // A missing method or an error in any pass ends the scan with an exception, whatever
        // earlier passes found.
        if (isMissing(result))
            throw MobileNetworkException(kScanUnsupported);
        if (result.kind == MethodCallResult::Kind::Error)
            throw MobileNetworkException(errorMessageOr(result, kReadFailed));
        QList<WifiNetwork> networks = decodeNetworks(result.value);
        if (!networks.isEmpty())
            found = std::move(networks);
    }

    // The joined network is read separately and added to the find. Failing to read it matters only
    // when the scan found nothing; otherwise the list is returned without it. Only
    // MobileNetworkException is caught, so a malformed record still reaches the caller.
    std::optional<WifiNetwork> current;
    try {
        auto reading = currentWifiNetwork();
        current = co_await std::move(reading);
    } catch (const MobileNetworkException &) {
        if (found.isEmpty())
            throw;
    }
    // The joined network may now be listed twice; mergeNetworks settles that, and a record marked
    // connected replaces an unconnected one of the same name.
    if (current)
        found.append(*current);
    co_return mergeNetworks(found);
}

// Asks for no permission itself. Unlike the scan, a missing method is not a failure here but
// simply no known network, which lets a scan succeed without it.
QCoro::Task<std::optional<WifiNetwork>> MobileNetworkAccess::currentWifiNetwork()
{
    auto reading = call(QStringLiteral("currentWifiNetwork"));
    const MethodCallResult result = co_await std::move(reading);
    if (isMissing(result))
        co_return std::nullopt;
    if (result.kind == MethodCallResult::Kind::Error)
        throw MobileNetworkException(errorMessageOr(result, kReadFailed));
    // The answer may be one map or a list. A single value is wrapped so that decodeNetworks
    // handles both; a null answer becomes a list with one unusable entry and ends as none.
    const QVariant answer = result.value.typeId() == QMetaType::QVariantList ? result.value
                                                                             : QVariant(QVariantList{result.value});
    const QList<WifiNetwork> networks = decodeNetworks(answer);
    if (networks.isEmpty())
        co_return std::nullopt;
    co_return networks.first();
}

QCoro::Task<> MobileNetworkAccess::connect(WifiConnectionRequest request)
{
    // Validation comes first so that an invalid request never brings up a permission prompt.
    request.validate();
    auto permitting = ensurePermissions();
    const MobileNetworkPermissionState state = co_await std::move(permitting);
    if (state != MobileNetworkPermissionState::granted)
        throw MobileNetworkException(kConnectDenied, state);
    // The password key is sent even without a password, then with a null value.
    const QVariantMap arguments{{QStringLiteral("ssid"), request.ssid},
                                {QStringLiteral("secure"), request.secure},
                                {QStringLiteral("password"), request.password ? QVariant(*request.password) : QVariant()}};
    auto joining = call(QStringLiteral("connectWifi"), arguments);
    const MethodCallResult result = co_await std::move(joining);
    if (isMissing(result))
        throw MobileNetworkException(kConnectUnsupported);
    if (result.kind == MethodCallResult::Kind::Error)
        throw MobileNetworkException(errorMessageOr(result, kConnectFailed));
}

QCoro::Task<> MobileNetworkAccess::openWifiSettings()
{
    auto opening = call(QStringLiteral("openWifiSettings"));
    const MethodCallResult result = co_await std::move(opening);
    if (isMissing(result))
        throw MobileNetworkException(kSettingsUnavailable);
    // Uses the other exception type, and falls back to the error's code instead of a fixed
    // sentence when the message is empty.
    if (result.kind == MethodCallResult::Kind::Error)
        throw MobileNetworkPlatformException(errorMessageOr(result, result.error.code));
}

QList<WifiNetwork> MobileNetworkAccess::decodeNetworks(const QVariant &answer)
{
    if (answer.typeId() != QMetaType::QVariantList)
        return {};
    QList<WifiNetwork> networks;
    for (const QVariant &entry : answer.toList()) {
        if (std::optional<WifiNetwork> network = readNetwork(entry))
            networks.append(*network);
    }
    return mergeNetworks(networks);
}

// For "A" seen unconnected at 40, then at 70, the 70 is held; a connected "A" at 20 then replaces
// it, and a later unconnected "A" at 90 changes nothing, as no branch takes it. Strength decides
// only between records with equal connected flags, and a tie keeps the first.
QList<WifiNetwork> MobileNetworkAccess::mergeNetworks(const QList<WifiNetwork> &networks)
{
    QList<WifiNetwork> held;
    for (const WifiNetwork &network : networks) {
        const auto same = std::find_if(held.begin(), held.end(),
                                       [&](const WifiNetwork &other) { return other.ssid == network.ssid; });
        if (same == held.end()) {
            held.append(network);
        } else if (same->connected == network.connected) {
            if (signalRank(network) > signalRank(*same))
                *same = network;
        } else if (network.connected) {
            *same = network;
        }
    }
    // Names are unique by now: the shared order alone applies.
    return sortNetworks(held);
}
