#pragma once

#include "device_setup/discovery/device_discoverer.h"
#include "device_setup/discovery/discovered_device_stream.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQuickWindow>

#include <memory>
#include <vector>

// Hands out discovery streams the benchmark feeds by hand; a run ends only when told.
class HandFedDiscoverer : public DeviceDiscoverer {
public:
    std::vector<std::shared_ptr<DiscoveredDeviceStream>> streams;
    std::shared_ptr<DiscoveredDeviceStream> discoverStream() override
    {
        streams.push_back(std::make_shared<DiscoveredDeviceStream>());
        return streams.back();
    }
    QCoro::Task<QList<DiscoveredDevice>> discoverTargets(QList<QHostAddress>) override { co_return {}; }
    std::shared_ptr<DiscoveredDeviceStream> discoverTargetsStream(QList<QHostAddress>) override
    {
        return discoverStream();
    }
};

// Keeps frames coming for a while (a step's cross-fade takes 250 ms).
inline void spinFramesFor(QQuickWindow &window, int ms)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < ms) {
        window.requestUpdate();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}
