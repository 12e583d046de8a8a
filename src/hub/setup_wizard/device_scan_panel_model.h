#pragma once

#include "hub/setup_wizard/jetson_setup_controller.h"
#include "device_setup/discovery/discovered_device.h"
#include "device_setup/discovery/discovered_device_stream.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

// The scan step's own state: discovery runs until something answers (a new run 900 ms
// after every empty one), and each device found is asked once per run whether it is a
// simulator. Lives as long as the step's panel; once disposed, late answers are dropped.
class DeviceScanPanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(JetsonSetupController *wizard READ wizard WRITE setWizard NOTIFY wizardChanged)
    // Each entry: the device's value (setup_wizard_values.h) plus "simulator".
    Q_PROPERTY(QVariantList devices READ devicesValue NOTIFY changed)
    Q_PROPERTY(int deviceCount READ deviceCount NOTIFY changed)
    Q_PROPERTY(bool scanning READ scanning NOTIFY changed)

public:
    static constexpr std::chrono::milliseconds kRescanPause{900};

    explicit DeviceScanPanelModel(QObject *parent = nullptr);
    ~DeviceScanPanelModel() override;

    JetsonSetupController *wizard() const { return wizard_; }
    void setWizard(JetsonSetupController *wizard);

    const QList<DiscoveredDevice> &devices() const { return devices_; }
    QVariantList devicesValue() const;
    int deviceCount() const { return int(devices_.size()); }
    bool scanning() const { return scanning_; }
    bool isSimulator(const DiscoveredDevice &device) const;
    // How many discovery runs were started.
    int runCount() const { return runCount_; }

    // The panel was shown: the first run.
    Q_INVOKABLE void start();
    Q_INVOKABLE void refresh();
    // The panel was taken down.
    Q_INVOKABLE void dispose();

Q_SIGNALS:
    void wizardChanged();
    void changed();

private:
    void resetAndScan();
    void onUpdate(int run, const QList<DiscoveredDevice> &update);
    void onScanDone(int run);
    QCoro::Task<> rescanAfterPause(int run);
    void probeSimulators(const QList<DiscoveredDevice> &devices);
    QCoro::Task<> probeSimulator(DiscoveredDevice device);

    QPointer<JetsonSetupController> wizard_;
    QList<DiscoveredDevice> devices_;
    QHash<QString, bool> simulatorMarks_;
    bool scanning_ = false;
    std::shared_ptr<DiscoveredDeviceStream> subscription_;
    // Bumped by every run and by dispose(): callbacks of an older run are dropped, which
    // also cancels a pending re-scan.
    int run_ = 0;
    int runCount_ = 0;
    bool started_ = false;
    bool disposed_ = false;
};
