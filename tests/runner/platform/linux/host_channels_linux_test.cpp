/*
 * Drives the Linux window channel against a real QQuickWindow and reads the outcome from Qt's own
 * window state. Requests go through the registry and are awaited one at a time, so the checks see
 * the finished action. The second test destroys the window while the registry lives on.
 */
#include "host_channels/method_channel.h"
#include "platform/host_channels.h"
#include "support/await_task.h"

#include <QQuickWindow>

#include <gtest/gtest.h>

namespace {

MethodCallResult call(MethodChannelRegistry &channels, const QString &channel, const char *method)
{
    return awaitTask(channels.invoke(channel, QString::fromLatin1(method)));
}

} // namespace

TEST(LinuxHostChannels, TheWindowChannelActsOnTheHostWindowAndTheWifiChannelIsLeftToTheApplication)
{
    MethodChannelRegistry channels;
    QQuickWindow window;
    window.resize(640, 480);
    window.show();
    registerHostChannels(channels, window);

    // The same method maximises and then restores, so the window is back in its normal state
    // before it is minimised.
    EXPECT_TRUE(call(channels, OrvexChannels::window, "toggleZoom").isValue());
    EXPECT_TRUE(window.windowStates().testFlag(Qt::WindowMaximized));
    EXPECT_TRUE(call(channels, OrvexChannels::window, "toggleZoom").isValue());
    EXPECT_FALSE(window.windowStates().testFlag(Qt::WindowMaximized));

    EXPECT_TRUE(call(channels, OrvexChannels::window, "minimize").isValue());
    EXPECT_TRUE(window.windowStates().testFlag(Qt::WindowMinimized));
    // The window-manager hints for the actions are in place.
    EXPECT_TRUE(window.flags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(window.flags().testFlag(Qt::WindowMaximizeButtonHint));

    EXPECT_TRUE(call(channels, OrvexChannels::window, "close").isValue());
    EXPECT_FALSE(window.isVisible());

    // The closed window is hidden but still exists, so an unknown method answers NotImplemented
    // and not window_unavailable.
    EXPECT_EQ(call(channels, OrvexChannels::window, "fullScreen").kind, MethodCallResult::Kind::NotImplemented);
    // NetworkManager is read by the application itself: no handler here.
    EXPECT_EQ(call(channels, OrvexChannels::wifi, "scanWifiNetworks").kind, MethodCallResult::Kind::MissingHandler);
}

TEST(LinuxHostChannels, TheWindowChannelOutlivesItsWindowSafely)
{
    // The registry outlives the window here, so the handler has to notice the destruction by
    // itself.
    MethodChannelRegistry channels;
    auto window = std::make_unique<QQuickWindow>();
    registerHostChannels(channels, *window);
    window.reset();
    const MethodCallResult result = call(channels, OrvexChannels::window, "close");
    EXPECT_EQ(result.kind, MethodCallResult::Kind::Error);
    EXPECT_EQ(result.error.code, QStringLiteral("window_unavailable"));
}
