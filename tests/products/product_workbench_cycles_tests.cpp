/*
 * Opens and drops a workbench state two hundred times in one process and compares what the
 * recording factory made with what was disposed. Each cycle has a fresh recorder, while the hub
 * login and its device session are shared by the whole run.
 */
#include "products/recording_product_sessions.h"

#include "device_setup/login/device_ssh_session.h"
#include "products/workbench/product_workbench_state.h"
#include "workbench/session/workbench_session_scope.h"
#include "workbench/terminal/ssh_terminal_session.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

// Opening and leaving device workbenches many times: every session is disposed exactly
// once and nothing outlives its workbench (run under the address and leak sanitizers by
// products_sanitized_tests).
TEST(ProductWorkbenchCycles, TwoHundredOpenCloseCyclesDisposeEverySessionOnce)
{
    auto hubLogin = std::make_shared<HubLoginConnection>();
    auto device = std::make_shared<DeviceSshSession>(DiscoveredDevice{}, DeviceSshCredentials{}, hubLogin);
    const QStringList types{QStringLiteral("DOVREL"), QStringLiteral("ESP32_CAM"), QStringLiteral("HALVEK_R2"),
                            QStringLiteral("BREVIAN")};
    int liveTerminals = 0;
    for (int cycle = 0; cycle < 200; ++cycle) {
        auto sessions = std::make_shared<RecordingProductSessions>();
        ProductConnection connection;
        connection.host = QStringLiteral("192.0.2.41");
        connection.username = QStringLiteral("pi");
        // Cycle 5 gives 5 % 4 = 1, so ESP32_CAM, and being odd it has no shared login. DOVREL and
        // HALVEK_R2 fall on even cycles and run over the shared one.
        connection.productType = types.at(cycle % types.size());
        connection.sshSession = cycle % 2 == 0 ? device : nullptr;
        {
            ProductWorkbenchState state;
            // Declared after the state, so it is destroyed first, while the state still exists.
            WorkbenchSessionScope scope;
            state.setScope(&scope);
            state.open(connection, sessions);
            QObject::connect(state.sessions().terminal, &QObject::destroyed, [&] { --liveTerminals; });
            ++liveTerminals;
            state.selectPanel(cycle % 4);
        }
        // No event loop runs here, so objects released with deleteLater() would stay alive without
        // this call.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(liveTerminals, 0) << "cycle " << cycle;
        for (auto it = sessions->made.cbegin(); it != sessions->made.cend(); ++it)
            ASSERT_EQ(sessions->disposals.value(it.key()), 1) << it.key().toStdString() << " in cycle " << cycle;
        // Also catches a disposal under a name that was never made.
        ASSERT_EQ(sessions->totalDisposals(), sessions->made.size());
    }
    EXPECT_EQ(hubLogin->closes, 0);
}
