#pragma once

#include "support/discovery_test_network.h"

#include <gtest/gtest.h>

// Journeys of a computer on Ethernet with no Wi-Fi: inside the private network made
// for the test, one wire ("lan0", the first of the standard subnets) is the only
// network interface besides loopback.
class WiredNetworkJourney : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!DiscoveryTestNamespace::inside())
            return;
        const auto error = network_.setUp({DiscoveryTestNetwork::standardSubnets().first()});
        ASSERT_FALSE(error) << error->toStdString();
    }
    static QString wire() { return DiscoveryTestNetwork::standardSubnets().first().interfaceName; }

    DiscoveryTestNetwork network_;
};
