#pragma once

#include "halvek/halvek_bridge.h"
#include "halvek/halvek_identity.h"

#include "products/product_controller.h"

#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class DeviceSshSession;

// The ROS car's controller in its workbench: owns the car's rosbridge client, follows
// its connection, listens to the servo states and reads the car's identity and system
// facts once over the workbench's SSH login (borrowed, never closed here). The panels
// read it and follow `changed`.
class HalvekController : public ProductController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the ROS car's plug-in")
    Q_PROPERTY(bool connected READ connected NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    // The machine's display name, or empty while it is not known.
    Q_PROPERTY(QString machineName READ machineName NOTIFY changed)
    // An unknown machine counts as able to strafe.
    Q_PROPERTY(bool canStrafe READ canStrafe NOTIFY changed)
    Q_PROPERTY(bool hasSshSession READ hasSshSession CONSTANT)

public:
    static constexpr int kVideoPort = 8080;
    static constexpr const char *kServoStatesTopic = "/controller_manager/servo_states";

    // Takes the bridge and starts it at once. homeFolder: "/home/" and the robot's user.
    HalvekController(HalvekBridge *bridge, std::shared_ptr<DeviceSshSession> sshSession, QString homeFolder,
                     QObject *parent = nullptr);
    ~HalvekController() override;

    HalvekBridge *bridge() const { return bridge_; }
    const std::shared_ptr<DeviceSshSession> &sshSession() const { return sshSession_; }
    const QString &homeFolder() const { return homeFolder_; }

    bool connected() const;
    bool loading() const { return loading_; }
    const std::optional<QString> &error() const { return error_; }
    QString errorText() const { return error_.value_or(QString()); }
    const std::optional<HalvekMachine> &machine() const { return machine_; }
    const std::optional<QString> &version() const { return version_; }
    const std::optional<QString> &lidarType() const { return lidarType_; }
    const std::optional<QString> &depthCameraType() const { return depthCameraType_; }
    const std::optional<HalvekSystemInfo> &systemInfo() const { return systemInfo_; }
    QString machineName() const;
    bool canStrafe() const;
    bool hasSshSession() const { return sshSession_ != nullptr; }
    bool isDisposed() const { return disposed_; }

    // The car's web video server stream of an image topic (the topic as it is).
    Q_INVOKABLE QString streamUrl(const QString &topic) const;
    // The overview's eleven facts [{icon, label, value}], "—" for what is missing.
    Q_INVOKABLE QVariantList overviewFeatures() const;

    // Stops the car, then closes the bridge (not awaited); nothing is told afterwards.
    void dispose() override;

private:
    QCoro::Task<> start();
    QCoro::Task<> loadIdentity();
    void notify();

    QPointer<HalvekBridge> bridge_;
    std::shared_ptr<DeviceSshSession> sshSession_;
    QString homeFolder_;
    bool disposed_ = false;
    bool loading_ = true;
    std::optional<QString> error_;
    std::optional<HalvekMachine> machine_;
    std::optional<QString> version_;
    std::optional<QString> lidarType_;
    std::optional<QString> depthCameraType_;
    std::optional<HalvekSystemInfo> systemInfo_;
};
