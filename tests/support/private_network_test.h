#pragma once

#include "support/discovery_test_network.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <cstdio>

// Runs the current test again inside a private network namespace; true when the body
// should run here (we are inside). Outside, reports the inner run's outcome.
inline bool enterPrivateNetwork()
{
    if (DiscoveryTestNamespace::inside())
        return true;
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QStringLiteral("--gtest_filter=%1.%2").arg(QString::fromUtf8(info->test_suite_name()),
                                                                       QString::fromUtf8(info->name()));
    const DiscoveryTestNamespace::Outcome outcome = DiscoveryTestNamespace::rerunInside({filter});
    if (!outcome.available) {
        std::printf("skipped: %s\n", qPrintable(outcome.reason));
        return false;
    }
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output.toStdString();
    return false;
}

#define ENTER_PRIVATE_NETWORK()                                                                                        \
    do {                                                                                                               \
        if (!DiscoveryTestNamespace::inside()                                                                          \
            && QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-n"), QStringLiteral("true")}) != 0)    \
            GTEST_SKIP() << "network namespaces cannot be created here (needs root and unshare -n)";                   \
        if (!enterPrivateNetwork())                                                                                    \
            return;                                                                                                    \
    } while (false)
