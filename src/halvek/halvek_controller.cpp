/*
 * Collects what the car's panels show and tells them through one changed signal. Construction
 * starts a coroutine that first waits for the bridge's connection attempt, then registers the
 * servo topic, then reads the identity over SSH. Both waits can outlast the controller, so each is
 * followed by a check that it still exists. Results are kept in optional members, and the getters
 * turn an empty one into a placeholder, an empty text or a default. dispose() silences notify()
 * before it stops the car and closes the bridge.
 */
#include "halvek/halvek_controller.h"

#include "halvek/halvek_bridge.h"

#include "device_setup/login/device_ssh_session.h"

#include <QJsonArray>

namespace {

const QString kMissing = QStringLiteral("—");

QString orMissing(const std::optional<QString> &value)
{
    return value ? *value : kMissing;
}

QVariantMap feature(int icon, const QString &label, const QString &value)
{
    return {{QStringLiteral("icon"), icon}, {QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}

} // namespace

HalvekController::HalvekController(HalvekBridge *bridge, std::shared_ptr<DeviceSshSession> sshSession,
                                   QString homeFolder, QObject *parent)
    : ProductController(parent), bridge_(bridge), sshSession_(std::move(sshSession)), homeFolder_(std::move(homeFolder))
{
    // The bridge must not be null. As a child it is deleted together with this controller.
    bridge_->setParent(this);
    QObject::connect(bridge_, &HalvekBridge::connectionChanged, this, [this](bool) { notify(); });
    start(); // not awaited: the panels follow `changed`
}

HalvekController::~HalvekController() = default;

QCoro::Task<> HalvekController::start()
{
    QPointer<HalvekController> self(this);
    QPointer<HalvekBridge> bridge = bridge_;
    auto connecting = bridge->connect();
    co_await connecting;
    // The attempt may take seconds, during which the controller can be deleted or disposed. A
    // failed attempt still continues: the bridge keeps the subscription for its next connect, and
    // the identity does not depend on the bridge.
    if (!self || !bridge || disposed_)
        co_return;
    // The message itself is not stored; it only makes the panels read again. The handler lives in
    // the bridge, hence the guarded pointer instead of this.
    bridge->subscribe(QString::fromLatin1(kServoStatesTopic), [self](const QJsonObject &message) {
        if (self && message.value(QStringLiteral("servo_state")).isArray())
            self->notify();
    });
    auto loading = loadIdentity();
    co_await loading;
}

QCoro::Task<> HalvekController::loadIdentity()
{
    QPointer<HalvekController> self(this);
    // Without a login the facts stay empty and no error is set, but loading still ends below.
    if (sshSession_ && sshSession_->connection()) {
        const std::shared_ptr<SshConnection> connection = sshSession_->connection();
        try {
            const QString command = halvekIdentityCommand(homeFolder_);
            auto running = connection->runCommand(command);
            const SshCommandResult result = co_await running;
            if (!self)
                co_return;
            const QString output = result.stdoutText;
            // The output holds the type file, the marker, then the system facts. "A@@SYSB" splits
            // into "A" and "B", the 5 being the marker's length. Without a marker everything is
            // read as the type file and systemInfo_ stays empty.
            const qsizetype marker = output.indexOf(QStringLiteral("@@SYS"));
            const QMap<QString, QString> typeFile = parseHalvekTypeRc(marker < 0 ? output : output.left(marker));
            if (marker >= 0)
                systemInfo_ = HalvekSystemInfo::parse(output.mid(marker + 5));
            const QString machineType = typeFile.value(QStringLiteral("MACHINE_TYPE"));
            if (!machineType.isEmpty())
                machine_ = HalvekMachine::parse(machineType);
            if (typeFile.contains(QStringLiteral("VERSION")))
                version_ = readableHalvekVersion(typeFile.value(QStringLiteral("VERSION")));
            if (typeFile.contains(QStringLiteral("LIDAR_TYPE")))
                lidarType_ = typeFile.value(QStringLiteral("LIDAR_TYPE"));
            if (typeFile.contains(QStringLiteral("DEPTH_CAMERA_TYPE")))
                depthCameraType_ = typeFile.value(QStringLiteral("DEPTH_CAMERA_TYPE"));
            // Only the machine type decides about the error; a version or sensor type that was
            // read is kept and shown either way.
            error_ = machine_ ? std::nullopt : std::optional<QString>(QStringLiteral("未能在设备上读到机型信息。"));
        } catch (...) {
            // The failure may also arrive after the controller is gone, so error_ must not be
            // written before this check.
            if (!self)
                co_return;
            error_ = QStringLiteral("读取机型信息失败，请确认设备连接正常。");
        }
    }
    loading_ = false;
    notify();
}

void HalvekController::notify()
{
    // Every change report passes through here, so this one test keeps a disposed controller
    // silent.
    if (!disposed_)
        Q_EMIT changed();
}

bool HalvekController::connected() const
{
    return bridge_ && bridge_->isConnected();
}

QString HalvekController::machineName() const
{
    return machine_ ? machine_->displayName() : QString();
}

bool HalvekController::canStrafe() const
{
    return !machine_ || halvekChassisCanStrafe(machine_->chassis);
}

QString HalvekController::streamUrl(const QString &topic) const
{
    return QStringLiteral("http://%1:%2/stream?topic=").arg(bridge_ ? bridge_->host() : QString()).arg(kVideoPort)
           + topic;
}

QVariantList HalvekController::overviewFeatures() const
{
    // Before the facts are read, a default object stands in, so its empty fields show as missing.
    const HalvekSystemInfo info = systemInfo_.value_or(HalvekSystemInfo{});
    QString memory = kMissing;
    // Dividing by 1024.0 keeps the fraction: 3906 MB becomes "3.8 GB".
    if (info.memoryMb)
        memory = QString::number(*info.memoryMb / 1024.0, 'f', 1) + QStringLiteral(" GB");
    // The host the bridge connects to serves as the address when the car reported none.
    const QString addresses = info.addresses.isEmpty() ? (bridge_ ? bridge_->host() : QString())
                                                       : info.addresses.join(QStringLiteral("  "));
    return {
        feature(0xE53E, QStringLiteral("底盘"), machine_ ? halvekChassisLabel(machine_->chassis) : kMissing),
        feature(0xE497, QStringLiteral("雷达"), orMissing(lidarType_)),
        feature(0xE1A5, QStringLiteral("深度相机"), orMissing(depthCameraType_)),
        feature(0xE0EF, QStringLiteral("系统版本"), orMissing(version_)),
        feature(0xE153, QStringLiteral("主机名"), orMissing(info.hostname)),
        feature(0xE11D, QStringLiteral("系统"), orMissing(info.os)),
        feature(0xE0A9, QStringLiteral("内核"), orMissing(info.kernel)),
        feature(0xE0A9, QStringLiteral("硬件"), orMissing(info.model)),
        feature(0xE0AD, QStringLiteral("内存"), memory),
        feature(0xE087, QStringLiteral("运行时间"), orMissing(info.uptimeLabel())),
        feature(0xE620, QStringLiteral("设备地址"), addresses),
    };
}

void HalvekController::dispose()
{
    if (disposed_)
        return;
    // Set before the stop is sent: a failed send reports the lost connection at once, and notify()
    // must already be silent by then.
    disposed_ = true;
    if (!bridge_)
        return;
    bridge_->drive(); // the stop goes out ahead of the close frame
    QObject::disconnect(bridge_, nullptr, this, nullptr);
    bridge_->close(); // not awaited
}
