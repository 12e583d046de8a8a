/*
 * Checks the connection record in two ways: the key it derives from its own fields, and its
 * filling from a JavaScript object. The second test runs a real script engine, so callbacks, a
 * wrapped login and missing properties arrive as they would from QML. One complete object and one
 * sparse object cover both ends.
 */
#include "device_setup/login/device_ssh_session_handle.h"
#include "products/product_connection.h"
#include "products/product_connection_script.h"

#include "device_setup/login/device_ssh_session.h"

#include <QJSEngine>
#include <gtest/gtest.h>

// The connection record of a device's workbench and how a QML host hands it over.

TEST(ProductConnection, AgentConversationKeyNamesTheDeviceByTypeUserAndSerialOrHost)
{
    struct Case {
        const char *productType;
        const char *username;
        const char *serial;
        const char *host;
        const char *expected;
    };
    // The serial is trimmed before use, and one that is blank after trimming gives way to the
    // host: "  SN-1\t" yields SN-1, while three spaces yield 192.0.2.5. The product type goes in
    // unchanged, spaces and case included.
    const Case cases[] = {
        {"DOVREL", "pi", "SN-1", "192.0.2.5", "DOVREL:pi@SN-1"},
        {"DOVREL", "pi", "  SN-1\t", "192.0.2.5", "DOVREL:pi@SN-1"},
        {"DOVREL", "pi", "   ", "192.0.2.5", "DOVREL:pi@192.0.2.5"},
        {"DOVREL", "pi", "", "127.0.0.1", "DOVREL:pi@127.0.0.1"},
        {"halvek-pro x", "jetson", "A1", "h", "halvek-pro x:jetson@A1"}, // as discovered, not normalised
    };
    for (const Case &c : cases) {
        ProductConnection connection;
        connection.productType = QString::fromUtf8(c.productType);
        connection.username = QString::fromUtf8(c.username);
        connection.serial = QString::fromUtf8(c.serial);
        connection.host = QString::fromUtf8(c.host);
        EXPECT_EQ(connection.agentConversationKey(), QString::fromUtf8(c.expected)) << c.serial;
    }
}

TEST(ProductConnectionScript, TakesTheFieldsByNameAndLeavesAbsentOnesAbsent)
{
    QJSEngine engine;
    auto device = std::make_shared<DeviceSshSession>(DiscoveredDevice{}, DeviceSshCredentials{}, nullptr);
    // The handle has no parent here, so newQObject leaves it to the engine's garbage collector and
    // the test must not delete it. The session itself is shared with the test through device.
    auto *handle = new DeviceSshSessionHandle(device);
    engine.globalObject().setProperty(QStringLiteral("login"), engine.newQObject(handle));
    // The script's value is its last expression. The parentheses make the braces an object and not
    // a block, and var makes backs a global property that can be read after the callback ran.
    const QJSValue full = engine.evaluate(QStringLiteral(R"(var backs = 0; ({
        host: "192.0.2.9", username: "pi", password: "p4ss", productType: "HALVEK_R2", serial: " S9 ",
        presentation: { identifier: "HALVEK", displayName: "Halvek R2", imageAsset: "assets/x.png", cardKey: "card-9" },
        onBack: function() { backs++ },
        onProductCardTap: function() {},
        accountUsername: "ada", accountEmail: "ada@example.invalid", authToken: "t0k",
        authApi: { name: "client" }, onSignOut: function() {},
        sshSession: login, simulated: true
    }))"));
    ASSERT_FALSE(full.isError()) << full.toString().toStdString();
    const ProductConnection connection = productConnectionFromScript(full);
    EXPECT_EQ(connection.host, QStringLiteral("192.0.2.9"));
    EXPECT_EQ(connection.password, QStringLiteral("p4ss"));
    // The record keeps the serial's spaces as given; trimming happens only when the key is built.
    EXPECT_EQ(connection.serial, QStringLiteral(" S9 "));
    EXPECT_EQ(connection.presentation.displayName, QStringLiteral("Halvek R2"));
    EXPECT_EQ(connection.presentation.effectiveCardKey(), QStringLiteral("card-9"));
    EXPECT_EQ(connection.accountUsername, QStringLiteral("ada"));
    EXPECT_EQ(connection.authToken, QStringLiteral("t0k"));
    EXPECT_TRUE(connection.authApi.isObject());
    EXPECT_EQ(connection.sshSession, device);
    EXPECT_TRUE(connection.simulated);
    ASSERT_TRUE(connection.onBack.isCallable());
    // Calling the stored function from C++ runs it in the same engine, so backs goes from 0 to 1.
    connection.onBack.call();
    EXPECT_EQ(engine.globalObject().property(QStringLiteral("backs")).toInt(), 1);

    // The mobile workspace leaves the account fields out; a host without a login gives none.
    const ProductConnection bare = productConnectionFromScript(
        engine.evaluate(QStringLiteral(R"(({ host: "10.0.0.2", productType: "DOVREL", sshSession: { fake: 1 } }))")));
    // Absent fields must stay without a value, which keeps "not given" distinct from an empty
    // string.
    EXPECT_FALSE(bare.accountUsername.has_value());
    EXPECT_FALSE(bare.accountEmail.has_value());
    EXPECT_FALSE(bare.authToken.has_value());
    EXPECT_EQ(bare.sshSession, nullptr) << "only a session handle counts as a login";
    EXPECT_FALSE(bare.simulated);
    EXPECT_FALSE(bare.presentation.displayName.isEmpty()) << "the catalog's presentation of the type";
}
