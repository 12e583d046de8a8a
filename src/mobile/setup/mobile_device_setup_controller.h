#pragma once

#include "device_setup/discovery/discovered_device.h"
#include "device_setup/discovery/discovered_device_stream.h"
#include "device_setup/wifi/wifi_network.h"
#include "hub/setup_wizard/jetson_setup_controller.h"
#include "mobile/devices/mobile_devices_controller.h"
#include "mobile/setup/mobile_network_access.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>



// What the phone's onboarding talks to. Left empty, the system's: the phone's Wi-Fi
// channel for the platform shown, the wizard's own UDP discovery (one 6 s run) and the
// family's default login (port 22, 10 s), and the dialogs of the look shown.
struct MobileDeviceSetupServices {
    std::shared_ptr<MobileNetworkAccess> networkAccess;
    std::shared_ptr<DeviceDiscoverer> discoverer;
    std::shared_ptr<DeviceSshConnector> sshConnector;
    std::shared_ptr<HubClock> clock;
    // The password of a secure network (titled with its name), none when cancelled.
    std::function<QCoro::Task<std::optional<QString>>(QString ssid)> askWifiPassword;
    // Whether to go on over a network that is not a robot's hotspot.
    std::function<QCoro::Task<bool>()> confirmNonDeviceWifi;
};

// The phone's onboarding of a new robot: power on, join the phone to the robot's Wi-Fi,
// find the robot and log in, then hand the open login to the home's device state. The
// steps, the device selection by identity key, the login (its generation, a late login
// closed) and the hand-over are the connect wizard's (JetsonSetupController, with the
// phone's options); the phone's scan, join and single discovery run, with their notices,
// are kept here. Runs on the UI thread; once closed nothing changes any more.
class MobileDeviceSetupController : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool isIOS READ isIOS WRITE setIsIOS NOTIFY configurationChanged)
    // The home's device state, which receives the open login.
    Q_PROPERTY(MobileDevicesController *deviceState READ deviceState WRITE setDeviceState NOTIFY configurationChanged)
    // The page the dialogs belong to.
    Q_PROPERTY(QQuickItem *dialogContext READ dialogContext WRITE setDialogContext NOTIFY configurationChanged)

    // 0 power, 1 network, 2 devices.
    Q_PROPERTY(int step READ step NOTIFY changed)
    Q_PROPERTY(QString stepTitle READ stepTitle NOTIFY changed)
    // {ssid, signalPercent (null when unknown), secure, connected, recommended, selected}.
    Q_PROPERTY(QVariantList networks READ networksValue NOTIFY changed)
    // The selected network's name when it still has to be joined, else empty.
    Q_PROPERTY(QString joinableSsid READ joinableSsid NOTIFY changed)
    // {serial, identity, name, picture, fit, address, selected, connecting}.
    Q_PROPERTY(QVariantList foundDevices READ foundDevicesValue NOTIFY changed)
    Q_PROPERTY(bool hasSelectedDevice READ hasSelectedDevice NOTIFY changed)
    Q_PROPERTY(bool scanningWifi READ scanningWifi NOTIFY changed)
    Q_PROPERTY(bool joiningWifi READ joiningWifi NOTIFY changed)
    Q_PROPERTY(bool discovering READ discovering NOTIFY changed)
    Q_PROPERTY(bool connectingDevice READ connectingDevice NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool networkReady READ networkReady NOTIFY changed)
    Q_PROPERTY(bool footerEnabled READ footerEnabled NOTIFY changed)
    Q_PROPERTY(bool canOpenWifiSettings READ canOpenWifiSettings NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    Q_PROPERTY(bool noticeIsError READ noticeIsError NOTIFY changed)

public:
    // Where a controller made by a view gets its services: the given maker, or the
    // system's when it is empty (tests put loopback robots and a scripted phone here).
    using ServicesMaker = std::function<MobileDeviceSetupServices()>;
    static void setServicesMaker(ServicesMaker maker);

    explicit MobileDeviceSetupController(QObject *parent = nullptr);
    MobileDeviceSetupController(MobileDeviceSetupServices services, QObject *parent);
    ~MobileDeviceSetupController() override;

    bool isIOS() const { return isIOS_; }
    void setIsIOS(bool isIOS);
    MobileDevicesController *deviceState() const { return deviceState_; }
    void setDeviceState(MobileDevicesController *state);
    QQuickItem *dialogContext() const { return dialogContext_; }
    void setDialogContext(QQuickItem *context);
    // Instead of the home's device state (tests): receives the open login.
    using ConnectedReceiver = std::function<void(DiscoveredDevice, DeviceSshCredentials, std::shared_ptr<DeviceSshSession>)>;
    void setConnectedReceiver(ConnectedReceiver receiver) { receiver_ = std::move(receiver); }

    int step() const;
    QString stepTitle() const;
    const QList<WifiNetwork> &networks() const { return networks_; }
    const std::optional<WifiNetwork> &selectedNetwork() const { return selectedNetwork_; }
    const QList<DiscoveredDevice> &devices() const { return devices_; }
    std::optional<DiscoveredDevice> selectedDevice() const;
    QVariantList networksValue() const;
    QString joinableSsid() const;
    QVariantList foundDevicesValue() const;
    bool hasSelectedDevice() const { return selectedDevice().has_value(); }
    bool scanningWifi() const { return scanningWifi_; }
    bool joiningWifi() const { return joiningWifi_; }
    // A run is on as long as its stream is held.
    bool discovering() const { return discovery_ != nullptr; }
    bool connectingDevice() const;
    bool busy() const { return scanningWifi_ || joiningWifi_ || discovering() || connectingDevice(); }
    bool networkReady() const { return selectedNetwork_ && selectedNetwork_->connected; }
    bool footerEnabled() const;
    bool canOpenWifiSettings() const { return canOpenWifiSettings_; }
    QString notice() const { return notice_; }
    bool noticeIsError() const { return noticeIsError_; }
    bool isClosed() const { return closed_; }
    int discoveryRuns() const { return discoveryRuns_; }

    Q_INVOKABLE void scanWifi();
    Q_INVOKABLE void selectWifi(int index);
    Q_INVOKABLE void connectSelectedWifi();
    Q_INVOKABLE void openWifiSettings();
    // The footer's "下一步" on the power and network steps.
    Q_INVOKABLE void nextStep();
    Q_INVOKABLE void startDiscovery();
    Q_INVOKABLE void selectDevice(int index);
    Q_INVOKABLE void connectDevice();
    // A back request: true when the screen is to be left (the power step with nothing
    // running, or anything running: the screen is then closed, so a native side that
    // never answers cannot hold the user); otherwise one step back.
    Q_INVOKABLE bool goBack();
    // The screen is gone: discovery stops, a login still in flight is closed when it
    // arrives, and nothing changes any more.
    Q_INVOKABLE void close();

Q_SIGNALS:
    void configurationChanged();
    void changed();
    // The open login has been handed over: the screen leaves.
    void finished();

private:
    void makeWizard();
    std::shared_ptr<MobileNetworkAccess> networkAccess();
    void followWizard();
    void stopDiscovery();
    void setNotice(QString message, bool isError);
    void handOver(DiscoveredDevice device, DeviceSshCredentials credentials, std::shared_ptr<DeviceSshSession> session);
    QCoro::Task<> runScan();
    QCoro::Task<> runJoin();
    QCoro::Task<> runOpenSettings();
    QCoro::Task<std::optional<QString>> askWifiPassword(QString ssid);
    QCoro::Task<bool> confirmNonDeviceWifi();

    MobileDeviceSetupServices services_;
    QPointer<JetsonSetupController> wizard_;
    ConnectedReceiver receiver_;
    bool isIOS_ = false;
    QPointer<MobileDevicesController> deviceState_;
    QPointer<QQuickItem> dialogContext_;

    QList<WifiNetwork> networks_;
    std::optional<WifiNetwork> selectedNetwork_;
    QList<DiscoveredDevice> devices_;
    std::shared_ptr<DiscoveredDeviceStream> discovery_;
    bool scanningWifi_ = false;
    bool joiningWifi_ = false;
    bool canOpenWifiSettings_ = false;
    // Empty: none.
    QString notice_;
    bool noticeIsError_ = false;
    // Bumped whenever a discovery run starts or stops: callbacks of older runs are dropped.
    int discoveryGeneration_ = 0;
    int discoveryRuns_ = 0;
    // The wizard's step and device notice as last followed.
    int followedStep_ = 0;
    std::optional<DeviceConnectionNotice> followedDeviceNotice_;
    bool closed_ = false;
};
