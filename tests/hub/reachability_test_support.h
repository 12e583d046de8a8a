/*
 * Plays discovery results to the code under test without a network. Each call for a scan records
 * its targets, hands back a stream at once and leaves a coroutine to fill and close it as the fake
 * clock advances.
 */
#pragma once

#include "device_setup/discovery/device_discoverer.h"
#include "fake_hub_clock.h"

#include <functional>
#include <memory>
#include <vector>

// A discoverer whose scans play scripted snapshots on the fake clock.
class ScriptedDiscoverer : public TargetedStreamingDeviceDiscoverer {
public:
    struct Scan {
        // Pauses add up: snapshots after 100 and 200 ms with the default tail arrive at 100 and
        // 300 ms, and the stream closes at 700 ms.
        std::vector<std::pair<qint64, QList<DiscoveredDevice>>> snapshots; // pause before, snapshot
        qint64 tailMs = 400;
    };

    explicit ScriptedDiscoverer(std::shared_ptr<FakeHubClock> clock) : clock_(std::move(clock)) {}

    std::function<Scan(int scanIndex)> script;
    std::vector<QList<QHostAddress>> scans;
    std::vector<std::shared_ptr<DiscoveredDeviceStream>> streams;

    std::shared_ptr<DiscoveredDeviceStream> discoverTargetsStream(QList<QHostAddress> targets) override
    {
        // Taken before the push, so the first scan has index 0. With no script set, a scan finds
        // nothing and closes after its tail.
        const int index = int(scans.size());
        scans.push_back(targets);
        auto stream = std::make_shared<DiscoveredDeviceStream>();
        streams.push_back(stream);
        play(stream, script ? script(index) : Scan{}, clock_);
        return stream;
    }

private:
    // The parameters are taken by value because the coroutine outlives the call; its own shared
    // pointers keep stream and clock alive between pauses.
    static QCoro::Task<> play(std::shared_ptr<DiscoveredDeviceStream> stream, Scan scan,
                              std::shared_ptr<FakeHubClock> clock)
    {
        for (const auto &[pause, snapshot] : scan.snapshots) {
            auto pausing = clock->sleep(std::chrono::milliseconds(pause));
            co_await pausing;
            stream->add(snapshot);
        }
        auto tail = clock->sleep(std::chrono::milliseconds(scan.tailMs));
        co_await tail;
        stream->close();
    }

    std::shared_ptr<FakeHubClock> clock_;
};

inline DiscoveredDevice foundDevice(QString type, QString serial, QString address, bool local = false)
{
    return DiscoveredDevice{type, serial, QHostAddress(address), 9027, QDateTime(), local};
}
