/*
 * Runs Wi-Fi scans through the wizard's scanner and publishes their outcome to the view. Each
 * refresh takes a new number and starts a coroutine with it; scans may overlap, and only the one
 * with the highest number may replace the shown result. Disposal cancels nothing, it makes scans
 * still running end without touching the model.
 */
#include "hub/setup_wizard/wifi_connect_panel_model.h"

#include "hub/setup_wizard/jetson_setup_controller.h"
#include "hub/setup_wizard/setup_wizard_values.h"

#include <qcoro/qcorotask.h>

#include <algorithm>

WifiConnectPanelModel::WifiConnectPanelModel(QObject *parent) : QObject(parent) {}

WifiConnectPanelModel::~WifiConnectPanelModel()
{
    dispose();
}

void WifiConnectPanelModel::setWizard(JetsonSetupController *wizard)
{
    if (wizard_ == wizard)
        return;
    wizard_ = wizard;
    Q_EMIT wizardChanged();
}

QVariantList WifiConnectPanelModel::networksValue() const
{
    QVariantList values;
    values.reserve(networks_.size());
    for (const WifiNetwork &network : networks_)
        values.append(wifiNetworkValue(network));
    return values;
}

bool WifiConnectPanelModel::wired() const
{
    return !networks_.isEmpty() &&
           std::all_of(networks_.cbegin(), networks_.cend(), [](const WifiNetwork &network) { return network.wired; });
}

void WifiConnectPanelModel::start()
{
    if (started_ || disposed_)
        return;
    started_ = true;
    refresh();
}

void WifiConnectPanelModel::refresh()
{
    if (disposed_ || !wizard_)
        return;
    // Set here too, so a refresh that comes before start() does not lead to a second scan.
    started_ = true;
    ++pendingScans_;
    Q_EMIT changed();
    runScan(++latestScan_);
}

void WifiConnectPanelModel::dispose()
{
    disposed_ = true;
}

QCoro::Task<> WifiConnectPanelModel::runScan(int scan)
{
    // The model can be destroyed while the scan is awaited, so this guard is tested before any
    // member is read.
    QPointer<WifiConnectPanelModel> self(this);
    auto scanner = wizard_->wifiScanner();
    QList<WifiNetwork> found;
    bool failed = false;
    try {
        auto scanning = scanner->scan();
        found = co_await scanning;
    } catch (...) {
        failed = true; // shown as the failure block; the message is not the user's business
    }
    if (!self || disposed_)
        co_return;
    // Overlapping scans each lower the count, so scanning() stays true until the last one ends. If
    // scan 1 ends after scan 2 was started, it changes the count but not the list.
    --pendingScans_;
    if (scan == latestScan_) {
        failed_ = failed;
        finished_ = true;
        networks_ = failed ? QList<WifiNetwork>() : found;
    }
    Q_EMIT changed();
    // The wizard is checked again because it may have gone during the wait. A choice already made
    // is left alone.
    if (!failed && wizard_ && !wizard_->selectedNetwork()) {
        if (const auto preferred = preferredWifiNetwork(found))
            wizard_->selectWifiNetwork(*preferred);
    }
}
