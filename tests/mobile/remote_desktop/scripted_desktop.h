#pragma once

#include "support/coro_test_support.h"
#include "support/quick_scene_driver.h"
#include "workbench/remote_desktop/rfb_test_session.h"

#include <gtest/gtest.h>

// A real RFB client without a password and the hand-played server it talks to
// (connectWithNone: security None, a screen of the given size); and the bytes of the
// client's messages.
struct ScriptedDesktop : RfbTestSession {
    ScriptedDesktop() : RfbTestSession(QString()) {}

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
