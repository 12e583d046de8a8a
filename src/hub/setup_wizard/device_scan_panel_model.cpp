/*
 * Runs device discovery for the scan step and marks which of the found devices are simulators. The
 * wizard supplies the discoverer, clock and simulator probe, so it must be set before start().
 * Each run takes a new number from run_, and the stream's callbacks carry that number back so that
 * onUpdate() and onScanDone() can tell whether they are still current. An empty run leads through
 * rescanAfterPause() to the next one, while found devices go on to probeSimulators().
 */
#include "hub/setup_wizard/device_scan_panel_model.h"

#include "hub/setup_wizard/jetson_setup_controller.h"
#include "hub/setup_wizard/setup_wizard_values.h"

DeviceScanPanelModel::DeviceScanPanelModel(QObject *parent) : QObject(parent) {}

DeviceScanPanelModel::~DeviceScanPanelModel()
{
    dispose();
}

void DeviceScanPanelModel::setWizard(JetsonSetupController *wizard)
{
    if (wizard_ == wizard)
        return;
    wizard_ = wizard;
    Q_EMIT wizardChanged();
}

QVariantList DeviceScanPanelModel::devicesValue() const
{
    QVariantList values;
    values.reserve(devices_.size());
    for (const DiscoveredDevice &device : devices_) {
        QVariantMap value = discoveredDeviceValue(device);
        value.insert(QStringLiteral("simulator"), isSimulator(device));
        values.append(value);
    }
    return values;
}

bool DeviceScanPanelModel::isSimulator(const DiscoveredDevice &device) const
{
    // A device whose probe is still pending, or that was not probed, reads as no simulator.
    return simulatorMarks_.value(simulatorKey(device), false);
}

void DeviceScanPanelModel::start()
{
    if (started_ || disposed_)
        return;
    started_ = true;
    resetAndScan();
}

void DeviceScanPanelModel::refresh()
{
    // Ignored during a run, but accepted in the pause between two runs, when scanning_ is already
    // false.
    if (disposed_ || scanning_)
        return;
    started_ = true;
    resetAndScan();
}

void DeviceScanPanelModel::dispose()
{
    if (disposed_)
        return;
    disposed_ = true;
    // Makes the number held by a sleeping rescanAfterPause() outdated, in addition to the
    // disposed_ flag.
    ++run_;
    if (subscription_)
        subscription_->cancel();
    subscription_.reset();
}

void DeviceScanPanelModel::resetAndScan()
{
    if (!wizard_)
        return;
    const int run = ++run_;
    // Counted apart from run_, which dispose() raises as well without starting a run.
    ++runCount_;
    if (subscription_)
        subscription_->cancel();
    devices_.clear();
    // Forgetting the marks lets the new run probe again a device that an earlier run had already
    // asked.
    simulatorMarks_.clear();
    scanning_ = true;
    Q_EMIT changed();

    subscription_ = wizard_->deviceDiscoverer()->discoverStream();
    QPointer<DeviceScanPanelModel> self(this);
    subscription_->listen(
        [self, run](const QList<DiscoveredDevice> &update) {
            if (self)
                self->onUpdate(run, update);
        },
        [self, run] {
            if (self)
                self->onScanDone(run);
        });
}

void DeviceScanPanelModel::onUpdate(int run, const QList<DiscoveredDevice> &update)
{
    if (disposed_ || run != run_)
        return;
    // An update replaces the whole list instead of adding to it, so a device missing from the
    // newest update disappears.
    devices_ = update;
    Q_EMIT changed();
    probeSimulators(update);
}

void DeviceScanPanelModel::onScanDone(int run)
{
    if (disposed_ || run != run_)
        return;
    scanning_ = false;
    subscription_.reset();
    Q_EMIT changed();
    if (devices_.isEmpty())
        rescanAfterPause(run);
}

QCoro::Task<> DeviceScanPanelModel::rescanAfterPause(int run)
{
    QPointer<DeviceScanPanelModel> self(this);
    if (!wizard_)
        co_return;
    // The frame keeps its own hold on the clock, because the wizard may go away during the pause.
    auto clock = wizard_->clock();
    auto pausing = clock->sleep(kRescanPause);
    co_await pausing;
    // self is tested first, as the members may be read only while the model exists. If run 1 ended
    // empty and refresh() started run 2 during the pause, 1 != 2 ends this wait without a third
    // run.
    if (!self || disposed_ || run != run_)
        co_return;
    resetAndScan();
}

void DeviceScanPanelModel::probeSimulators(const QList<DiscoveredDevice> &devices)
{
    for (const DiscoveredDevice &device : devices) {
        const QString key = simulatorKey(device);
        if (simulatorMarks_.contains(key))
            continue;
        // Marked before the answer is known, so that a later update does not probe the device
        // again. With updates {A} and then {A, B}, A and B are asked once each.
        simulatorMarks_.insert(key, false);
        probeSimulator(device);
    }
}

QCoro::Task<> DeviceScanPanelModel::probeSimulator(DiscoveredDevice device)
{
    QPointer<DeviceScanPanelModel> self(this);
    if (!wizard_)
        co_return;
    auto probe = wizard_->simulatorProbe();
    auto probing = probe(device.address.toString());
    const bool simulator = co_await probing;
    if (!simulator || !self || disposed_)
        co_return;
    const QString key = simulatorKey(device);
    simulatorMarks_.insert(key, true);
    // The wizard is told as well, since it has to know at hand-over whether the device is a
    // simulator, and wizard_ may have become null during the probe.
    if (wizard_)
        wizard_->markSimulator(key);
    Q_EMIT changed();
}
