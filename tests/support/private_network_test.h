#pragma once

#include "support/discovery_test_network.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <cstdio>

enum class PrivateNetworkRun {
    here,         // inside the namespace: run the body
    ranInside,    // outside: the inner run's outcome has been reported
    unavailable,  // the machine cannot make namespaces: the test skips
};

// Runs the current test again inside a private network namespace. Outside, reports the
// inner run's outcome; reason says why namespaces are unavailable.
inline PrivateNetworkRun enterPrivateNetwork(QString *reason)
{
    if (DiscoveryTestNamespace::inside())
        return PrivateNetworkRun::here;
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QStringLiteral("--gtest_filter=%1.%2").arg(QString::fromUtf8(info->test_suite_name()),
                                                                       QString::fromUtf8(info->name()));
    const DiscoveryTestNamespace::Outcome outcome = DiscoveryTestNamespace::rerunInside({filter});
    if (!outcome.available) {
        *reason = outcome.reason;
        return PrivateNetworkRun::unavailable;
    }
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output.toStdString();
    return PrivateNetworkRun::ranInside;
}

#define ENTER_PRIVATE_NETWORK()                                                                                        \
    do {                                                                                                               \
        QString unavailableReason;                                                                                     \
        switch (enterPrivateNetwork(&unavailableReason)) {                                                             \
        case PrivateNetworkRun::here: break;                                                                           \
        case PrivateNetworkRun::ranInside: return;                                                                     \
        case PrivateNetworkRun::unavailable: GTEST_SKIP() << unavailableReason.toStdString();                         \
        }                                                                                                              \
    } while (false)

// A new network namespace starts with its loopback down.
inline bool bringUpLoopback()
{
    return QProcess::execute(QStringLiteral("ip"), {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"),
                                                    QStringLiteral("up")})
           == 0;
}
