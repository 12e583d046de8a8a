#pragma once

#include <QSet>
#include <QString>

// Saved devices found to be simulators while the hub lives: a recreated My Devices page
// shows their marks at once. Ids are only ever added.
class MyDevicesProbeCache {
public:
    const QSet<QString> &simulatorIds() const { return simulatorIds_; }
    void addSimulator(const QString &id) { simulatorIds_.insert(id); }

private:
    QSet<QString> simulatorIds_;
};
