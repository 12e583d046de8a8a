#pragma once

#include "fixtures/rfb_server/scripted_rfb_server.h"
#include "support/coro_test_support.h"
#include "support/quick_scene_driver.h"
#include "support/task_outcome.h"
#include "workbench/remote_desktop/rfb_client.h"

#include <gtest/gtest.h>

#include <memory>

// A real RFB client and the hand-played server it talks to, connected with security
// None to a screen of the given size; and the bytes of the client's messages.
struct ScriptedDesktop {
    ScriptedRfbServer server;
    std::unique_ptr<RfbClient> client = std::make_unique<RfbClient>(QString(), server.port());
    std::shared_ptr<TaskOutcome> outcome;

    void start()
    {
        outcome = startTask(client->connect());
        ASSERT_TRUE(server.waitForClient());
    }
    void connect(int width, int height)
    {
        using namespace RfbServerBytes;
        server.send(greeting("RFB 003.008\n"));
        server.receive(12);
        server.send(u8(1) + u8(1));
        server.receive(1);
        server.send(u32(0));
        server.receive(1);
        server.send(serverInit(width, height));
        server.receive(20 + 16 + 10);
        ASSERT_TRUE(spinUntil([&] { return client->state() == RfbConnectionState::Connected; }));
    }

    static QByteArray pointer(int mask, int x, int y)
    {
        using namespace RfbServerBytes;
        return u8(5) + u8(mask) + u16(x) + u16(y);
    }
    static QByteArray key(quint32 keysym, bool down)
    {
        using namespace RfbServerBytes;
        return u8(4) + u8(down ? 1 : 0) + u16(0) + u32(keysym);
    }
};

// How the scenes of these tests wait: up to 20 s.
inline QuickSceneDriver::RunUntil remoteDesktopSceneWait()
{
    return [](const std::function<bool()> &condition) { return spinUntil(condition, 20000); };
}
