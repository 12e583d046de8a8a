#pragma once

#include "fixtures/rfb_server/scripted_rfb_server.h"
#include "support/task_outcome.h"
#include "workbench/remote_desktop/rfb_client.h"

#include <gtest/gtest.h>

#include <memory>

// One client against one hand-played server, with the steps most scripts share.
struct RfbTestSession {
    explicit RfbTestSession(const QString &password = QStringLiteral("secret12"))
        : client(std::make_unique<RfbClient>(password, server.port()))
    {
    }

    // Starts the client's connect and waits for it to reach the server.
    void start()
    {
        outcome = startTask(client->connect());
        ASSERT_TRUE(server.waitForClient());
    }

    // Greeting and version answer.
    QByteArray greet(const char *version = "RFB 003.008\n")
    {
        server.send(RfbServerBytes::greeting(version));
        return server.receive(12);
    }

    // From ClientInit to the client's first update request, with a screen of the
    // given size; checks the three set-up messages on the way.
    void finishInit(int width, int height)
    {
        EXPECT_EQ(server.receive(1), RfbServerBytes::u8(1)) << "ClientInit asks to share the session";
        server.send(RfbServerBytes::serverInit(width, height));
        EXPECT_EQ(server.receive(20).toHex(), QByteArray("000000002018000100ff00ff00ff100800000000"));
        EXPECT_EQ(server.receive(16).toHex(), QByteArray("020000030000000100000000ffffff21"));
        EXPECT_EQ(server.receive(10), RfbServerBytes::u8(3) + RfbServerBytes::u8(0) + RfbServerBytes::u16(0)
                                          + RfbServerBytes::u16(0) + RfbServerBytes::u16(width)
                                          + RfbServerBytes::u16(height));
        waitForEnd();
    }

    // A 3.8 handshake with security None up to the connected client.
    void connectWithNone(int width, int height)
    {
        start();
        greet();
        server.send(RfbServerBytes::u8(1) + RfbServerBytes::u8(1));
        EXPECT_EQ(server.receive(1), RfbServerBytes::u8(1));
        server.send(RfbServerBytes::u32(0));
        finishInit(width, height);
        ASSERT_EQ(client->state(), RfbConnectionState::Connected);
    }

    // Waits until connect() has completed.
    bool waitForEnd() { return spinUntil([this] { return outcome && outcome->finished; }); }
    // Waits until the client has failed and returns its message.
    QString failure()
    {
        spinUntil([this] { return client->state() == RfbConnectionState::Failed; });
        return client->errorMessage();
    }
    QString connectionFailedMessage() const
    {
        return QStringLiteral("无法连接到远程桌面，请确认设备已开启 VNC 服务（端口 %1）。").arg(server.port());
    }

    ScriptedRfbServer server;
    std::unique_ptr<RfbClient> client;
    std::shared_ptr<TaskOutcome> outcome;
};
