#pragma once

#include "hub/setup_wizard/jetson_setup_controller.h"
#include "device_setup/wifi/wifi_network.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The Wi-Fi step's own state: its scan. Scans once when shown and again on refresh; a
// finished scan picks a network for the user while the wizard has none selected. While a
// new scan runs the previous result (its list or its failure) stays on show.
class WifiConnectPanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(JetsonSetupController *wizard READ wizard WRITE setWizard NOTIFY wizardChanged)
    Q_PROPERTY(bool scanning READ scanning NOTIFY changed)
    // The last finished scan ended with an error.
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    // A scan has finished (with or without networks).
    Q_PROPERTY(bool finished READ finished NOTIFY changed)
    // Each entry: wifiNetworkValue (setup_wizard_values.h).
    Q_PROPERTY(QVariantList networks READ networksValue NOTIFY changed)
    // The list holds the computer's wired connections (it found no Wi-Fi).
    Q_PROPERTY(bool wired READ wired NOTIFY changed)

public:
    explicit WifiConnectPanelModel(QObject *parent = nullptr);
    ~WifiConnectPanelModel() override;

    JetsonSetupController *wizard() const { return wizard_; }
    void setWizard(JetsonSetupController *wizard);

    bool scanning() const { return pendingScans_ > 0; }
    bool failed() const { return failed_; }
    bool finished() const { return finished_; }
    const QList<WifiNetwork> &networks() const { return networks_; }
    QVariantList networksValue() const;
    bool wired() const;

    Q_INVOKABLE void start();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void dispose();

Q_SIGNALS:
    void wizardChanged();
    void changed();

private:
    QCoro::Task<> runScan(int scan);

    QPointer<JetsonSetupController> wizard_;
    QList<WifiNetwork> networks_;
    int pendingScans_ = 0;
    int latestScan_ = 0;
    bool failed_ = false;
    bool finished_ = false;
    bool started_ = false;
    bool disposed_ = false;
};
