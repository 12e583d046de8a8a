#pragma once

#include "hub/setup_wizard/setup_notices.h"
#include "hub/setup_wizard/setup_wizard_services.h"

#include "device_setup/login/device_ssh_session_handle.h"

#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QRectF>
#include <QSet>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

// The connect wizard's state: power on (step 0), join the host to a Wi-Fi network
// (step 1), find the device and log in to it (step 2), then hand the open login to the
// hub. Every decision of the flow lives here; the step panels only show it and call the
// operations below. Runs on the UI thread; every continuation after a wait checks that
// the wizard is still open, and a login that is no longer wanted is closed, never kept.
class JetsonSetupController : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(int stepIndex READ stepIndex NOTIFY changed)
    Q_PROPERTY(QVariant selectedNetwork READ selectedNetworkValue NOTIFY changed)
    Q_PROPERTY(QVariant wifiNotice READ wifiNoticeValue NOTIFY changed)
    Q_PROPERTY(QVariant deviceNotice READ deviceNoticeValue NOTIFY changed)
    Q_PROPERTY(QVariant selectedDevice READ selectedDeviceValue NOTIFY changed)
    // The device of the open login, or null.
    Q_PROPERTY(QVariant sessionDevice READ sessionDeviceValue NOTIFY changed)
    Q_PROPERTY(bool joining READ joining NOTIFY changed)
    Q_PROPERTY(bool wifiReady READ wifiReady NOTIFY changed)
    Q_PROPERTY(bool connecting READ connecting NOTIFY changed)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY changed)
    Q_PROPERTY(bool canGoNext READ canGoNext NOTIFY changed)
    Q_PROPERTY(bool isLastStep READ isLastStep NOTIFY changed)
    // The card key: the scan step attaches the selected device's card here, and the
    // hand-over measures it in window coordinates.
    Q_PROPERTY(QQuickItem *selectedCard READ selectedCard WRITE setSelectedCard NOTIFY selectedCardChanged)
    // The dialogs the wizard shows (views hand them in).
    Q_PROPERTY(QQmlComponent *wifiPasswordDialog MEMBER wifiPasswordDialog_ NOTIFY dialogsChanged)
    Q_PROPERTY(QQmlComponent *manualLoginDialog MEMBER manualLoginDialog_ NOTIFY dialogsChanged)
    Q_PROPERTY(QQmlComponent *nonDeviceWifiDialog MEMBER nonDeviceWifiDialog_ NOTIFY dialogsChanged)

public:
    static constexpr int kLastStep = 2;
    static constexpr std::chrono::milliseconds kMinimumConnectingTime{500};
    static constexpr auto kWifiJoinFailedText = "连接失败，请确认密码、Wi-Fi 权限或系统网络设置后重试。";
    static constexpr auto kLoginFailedText = "SSH 连接失败，请确认设备已启动并允许 SSH 登录。";
    static constexpr auto kDeviceConnectingText = "正在连接设备…";
    static constexpr auto kDeviceConnectedText = "连接成功";
    static constexpr auto kManualLoginInitialUsername = "pi";

    using ConnectedHandler = std::function<void(DiscoveredDevice, DeviceSshCredentials,
                                                std::shared_ptr<DeviceSshSession>, std::optional<QRectF>)>;

    explicit JetsonSetupController(QObject *parent = nullptr);
    explicit JetsonSetupController(SetupWizardServices services, QObject *parent = nullptr);
    JetsonSetupController(SetupWizardServices services, SetupWizardOptions options, QObject *parent = nullptr);
    // Closes a login the wizard still holds.
    ~JetsonSetupController() override;

    // The hand-over: from this call on the receiver owns the session.
    void setOnConnected(ConnectedHandler handler) { onConnected_ = std::move(handler); }

    // The services, the wizard's own system ones made on first use.
    std::shared_ptr<DeviceDiscoverer> deviceDiscoverer();
    std::shared_ptr<DeviceSshConnector> deviceSshConnector();
    std::shared_ptr<WifiScanner> wifiScanner();
    std::shared_ptr<WifiConnector> wifiConnector();
    std::shared_ptr<HubClock> clock();
    std::function<QCoro::Task<bool>(QString)> simulatorProbe();

    int stepIndex() const { return stepIndex_; }
    const std::optional<WifiNetwork> &selectedNetwork() const { return selectedNetwork_; }
    const std::optional<WifiConnectionNotice> &wifiNotice() const { return wifiNotice_; }
    const std::optional<DeviceConnectionNotice> &deviceNotice() const { return deviceNotice_; }
    const std::optional<DiscoveredDevice> &selectedDevice() const { return selectedDevice_; }
    const std::shared_ptr<DeviceSshSession> &session() const { return session_; }
    bool joining() const { return joining_; }
    bool wifiReady() const { return wifiReady_; }
    bool connecting() const { return connecting_; }
    bool canGoBack() const;
    bool canGoNext() const;
    bool isLastStep() const { return stepIndex_ == kLastStep; }
    bool isClosed() const { return closed_; }

    QVariant selectedNetworkValue() const;
    QVariant wifiNoticeValue() const { return noticeValue(wifiNotice_); }
    QVariant deviceNoticeValue() const { return noticeValue(deviceNotice_); }
    QVariant selectedDeviceValue() const;
    QVariant sessionDeviceValue() const;
    QQuickItem *selectedCard() const { return selectedCard_; }
    void setSelectedCard(QQuickItem *card);

    Q_INVOKABLE void handlePrimaryAction();
    Q_INVOKABLE void previousStep();
    Q_INVOKABLE void goToStep(int index);
    void selectWifiNetwork(const WifiNetwork &network);
    Q_INVOKABLE void selectWifiNetwork(const QVariantMap &network);
    Q_INVOKABLE void connectSelectedWifi();
    void selectDevice(const DiscoveredDevice &device);
    // No device chosen any more (a fresh discovery run); a login still running goes on.
    void clearSelectedDevice();
    Q_INVOKABLE void selectDevice(const QVariantMap &device);
    void connectDevice(const DiscoveredDevice &device, std::optional<DeviceSshCredentials> credentials = std::nullopt);
    Q_INVOKABLE void connectDevice(const QVariantMap &device);
    void manualConnect(const DiscoveredDevice &device);
    Q_INVOKABLE void manualConnect(const QVariantMap &device);
    // Whether the open login is to this device (same identity and address).
    Q_INVOKABLE bool sessionMatches(const QVariantMap &device) const;
    // Opens the Local Network privacy pane of the macOS settings; failures are ignored.
    Q_INVOKABLE void openLocalNetworkSettings();
    // The wizard is taken down: nothing changes any more, and a held login is closed.
    Q_INVOKABLE void close();

    // The scan step reports simulators, so the hand-over can say what the device is.
    void markSimulator(const QString &simulatorKey) { simulatorKeys_.insert(simulatorKey); }

Q_SIGNALS:
    void changed();
    void selectedCardChanged();
    void dialogsChanged();
    // The hand-over for views: the session's carrier (the receiver takes the login from
    // it), whether the scan marked the device a simulator, its card's rectangle or null.
    void connected(DeviceSshSessionHandle *session, bool simulated, const QVariant &cardRect);

private:
    QCoro::Task<> runPrimaryAction();
    QCoro::Task<> runWifiJoin();
    QCoro::Task<> runLogin(DiscoveredDevice device, std::optional<DeviceSshCredentials> credentials);
    QCoro::Task<> runManualConnect(DiscoveredDevice device);
    void handOver();
    std::optional<QRectF> selectedCardRect() const;
    void setConnectedWifiNotice(const WifiNetwork &network);

    QCoro::Task<std::optional<QString>> askWifiPassword();
    QCoro::Task<std::optional<DeviceSshCredentials>> askManualLogin(QString address);
    QCoro::Task<bool> confirmNonDeviceWifi();

    SetupWizardServices services_;
    SetupWizardOptions options_;
    ConnectedHandler onConnected_;

    int stepIndex_ = 0;
    std::optional<WifiNetwork> selectedNetwork_;
    std::optional<WifiConnectionNotice> wifiNotice_;
    std::optional<DeviceConnectionNotice> deviceNotice_;
    std::optional<DiscoveredDevice> selectedDevice_;
    std::shared_ptr<DeviceSshSession> session_;
    bool joining_ = false;
    bool wifiReady_ = false;
    bool connecting_ = false;
    bool closed_ = false;
    // Bumped by every login and by close(): an older login's outcome is dropped.
    int loginGeneration_ = 0;
    QSet<QString> simulatorKeys_;
    QPointer<QQuickItem> selectedCard_;
    QQmlComponent *wifiPasswordDialog_ = nullptr;
    QQmlComponent *manualLoginDialog_ = nullptr;
    QQmlComponent *nonDeviceWifiDialog_ = nullptr;
};
