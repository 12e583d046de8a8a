#pragma once

#include "mobile/devices/mobile_connected_device.h"
#include "mobile/files/mobile_file_transfer_controller.h"
#include "products/workbench/product_session_factory.h"
#include "workbench/terminal/ssh_terminal_session.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class MobileDevicesController;
class ProductController;
struct MobileWorkspaceSection;


// What the workspace builds its tools with and whom it tells after a disconnect.
struct MobileWorkspaceServices {
    std::shared_ptr<ProductSessionFactory> factory;
    // None: the phone's own file dialogs.
    std::shared_ptr<MobileFilePicker> filePicker;
    // Called once the device's session is closed; the home forgets the device.
    std::function<QCoro::Task<>()> onDisconnected;
};

// The state of a connected device's page on the phone. It borrows the device's open
// session and builds every tool over its one SSH connection, owns those tools and
// disposes them when the page goes; the session itself is closed only by a disconnect.
// Everything runs on the UI thread; after dispose() nothing changes any more.
class MobileDeviceWorkspace : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // Set by the page before start(): the home's device state and the device's key.
    Q_PROPERTY(MobileDevicesController *devices READ devices WRITE setDevices NOTIFY configurationChanged)
    Q_PROPERTY(QString deviceKey READ deviceKey WRITE setDeviceKey NOTIFY configurationChanged)

    Q_PROPERTY(bool started READ started NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // {name, picture, identifier, serial, address, username}
    Q_PROPERTY(QVariantMap overview READ overview NOTIFY changed)
    // The offered sections in selector order: {key, label, icon, view}.
    Q_PROPERTY(QVariantList sections READ sectionsValue NOTIFY changed)
    Q_PROPERTY(QString section READ section WRITE setSection NOTIFY sectionChanged)
    Q_PROPERTY(bool disconnecting READ disconnecting NOTIFY changed)
    Q_PROPERTY(QString conversationKey READ conversationKey NOTIFY changed)

    // The tools the section views are given; none before start() and after dispose().
    Q_PROPERTY(MobileFileTransferController *fileTransfer READ fileTransfer NOTIFY changed)
    Q_PROPERTY(SshTerminalSession *terminal READ terminal NOTIFY changed)
    Q_PROPERTY(QObject *codeWorkspace READ codeWorkspace NOTIFY changed)
    Q_PROPERTY(QObject *remoteDesktop READ remoteDesktop NOTIFY changed)
    Q_PROPERTY(QObject *agent READ agent NOTIFY changed)
    Q_PROPERTY(QObject *codeCompletion READ codeCompletion NOTIFY changed)
    Q_PROPERTY(QObject *productController READ productController NOTIFY changed)

public:
    explicit MobileDeviceWorkspace(QObject *parent = nullptr);
    // A workspace for tests: the device itself, the factory and the disconnect callback.
    MobileDeviceWorkspace(MobileConnectedDevice device, MobileWorkspaceServices services, QObject *parent = nullptr);
    ~MobileDeviceWorkspace() override;

    MobileDevicesController *devices() const { return devices_; }
    void setDevices(MobileDevicesController *devices);
    QString deviceKey() const { return deviceKey_; }
    void setDeviceKey(const QString &key);

    // Builds the tools, once. Through the home's device state it finds the device by
    // its key; a key no longer connected leaves the workspace empty.
    Q_INVOKABLE void start();
    // Terminal ended, session closed, home told, then left(); runs once however often
    // it is asked, and each step runs even when the one before failed.
    Q_INVOKABLE void disconnectDevice();
    QCoro::Task<> disconnectTask();
    // The code section's hand-over to the agent: the agent moves to the code
    // workspace's folder (a failure is ignored), then the agent section is shown.
    Q_INVOKABLE void openAgentFromCode();
    QCoro::Task<> openAgentFromCodeTask();
    // Disposes the tools in order; the device's session stays open.
    Q_INVOKABLE void dispose();

    bool started() const { return started_; }
    bool disposed() const { return disposed_; }
    QString title() const;
    QVariantMap overview() const;
    QVariantList sectionsValue() const;
    QStringList sectionKeys() const;
    QString section() const { return section_; }
    void setSection(const QString &key);
    bool disconnecting() const { return disconnecting_; }
    QString conversationKey() const { return conversationKey_; }
    const MobileConnectedDevice &device() const { return device_; }

    MobileFileTransferController *fileTransfer() const { return fileTransfer_; }
    // The phone's file dialogs, for the sections that open or save files.
    const std::shared_ptr<MobileFilePicker> &filePicker() const { return filePicker_; }
    SshTerminalSession *terminal() const { return terminal_; }
    QObject *codeWorkspace() const { return codeWorkspace_.object; }
    QObject *remoteDesktop() const { return remoteDesktop_.object; }
    QObject *agent() const { return agent_.object; }
    QObject *codeCompletion() const { return codeCompletion_.object; }
    QObject *productController() const;

Q_SIGNALS:
    void configurationChanged();
    void changed();
    void sectionChanged();
    // The disconnect has finished: the page leaves.
    void left();

private:
    void buildTools();
    bool offers(const MobileWorkspaceSection &section) const;

    QPointer<MobileDevicesController> devices_;
    QString deviceKey_;
    MobileConnectedDevice device_;
    MobileWorkspaceServices services_;
    bool hasDevice_ = false;
    QString conversationKey_;
    QString section_ = QStringLiteral("overview");
    std::shared_ptr<MobileFilePicker> filePicker_;
    QPointer<MobileFileTransferController> fileTransfer_;
    QPointer<SshTerminalSession> terminal_;
    ProductCodeWorkspaceSession codeWorkspace_;
    ProductToolSession remoteDesktop_;
    ProductToolSession productController_;
    ProductAgentSession agent_;
    ProductToolSession codeCompletion_;
    bool started_ = false;
    bool disconnecting_ = false;
    bool disposed_ = false;
};
