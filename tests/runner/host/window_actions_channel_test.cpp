/*
 * Checks how the window channel turns method calls into operations on a window backend, using a
 * fake that records what it was asked to do. A call goes from startCall through the registry and
 * stays pending until finish spins, which leaves a gap where tests inspect the window or destroy
 * it. The NativeWindowButton tests cover performNativeWindowButton, where a click on a standard
 * button comes first and the direct operation is the fallback. Recorded calls are compared in
 * order, since the sequence matters as much as the end state.
 */
#include "host/window_actions_channel.h"
#include "host_channels/method_channel.h"
#include "runner/host/fake_window_backend.h"
#include "support/await_task.h"

#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

namespace {

using CallState = await_detail::State<MethodCallResult>;

// Starts a call as the application makes it; the state fills in when it is answered.
std::shared_ptr<CallState> startCall(MethodChannelRegistry &channels, const QString &method,
                                     const QVariant &arguments = {})
{
    auto state = std::make_shared<CallState>();
    // The shared state goes to both the driver and the caller, and nothing here waits for the
    // answer, so a test can act while the call is still pending.
    await_detail::drive(channels.invoke(OrvexChannels::window, method, arguments), state);
    return state;
}

// Waits for the answer. A call that never completes fails the expectation without aborting the
// test; value_or then supplies a missing-handler result, a kind no test here expects, so the later
// checks fail too instead of reading an empty optional.
MethodCallResult finish(const std::shared_ptr<CallState> &state)
{
    EXPECT_TRUE(spinUntil([&] { return state->done; }));
    return state->value.value_or(MethodCallResult::missingHandler());
}

struct ActionCase {
    const char *method;
    quint32 styleBit;
    // The name the fake records for the direct operation, which can differ from the channel's
    // method name: minimize is recorded as miniaturize, toggleZoom as zoom.
    const char *directCall;
};

const ActionCase actions[] = {
    {"close", HostWindowStyle::closable, "close"},
    {"minimize", HostWindowStyle::miniaturizable, "miniaturize"},
    {"toggleZoom", HostWindowStyle::resizable, "zoom"},
};

} // namespace

TEST(WindowActionsChannel, EachActionAddsItsStyleBitActsDirectlyWithoutButtonsAndAnswersNullAfterwards)
{
    // No arguments, a map and a list must all give the same outcome, so the actions do not depend
    // on what is sent along.
    const QVariant argumentSets[] = {QVariant(), QVariantMap{{QStringLiteral("animate"), false}},
                                     QVariantList{1, QStringLiteral("x")}};
    for (const ActionCase &action : actions) {
        for (const QVariant &arguments : argumentSets) {
            SCOPED_TRACE(testing::Message() << action.method << " with " << (arguments.isValid() ? arguments.typeName() : "no arguments"));
            // Registry and window are new for each pair, so the recorded calls start empty and
            // hold one action's trace.
            MethodChannelRegistry channels;
            FakeWindowBackend window;
            registerWindowActionsChannel(channels, &window);

            const auto call = startCall(channels, QString::fromLatin1(action.method), arguments);
            // Nothing acts inside the delivering call.
            EXPECT_FALSE(call->done);
            EXPECT_TRUE(window.calls.isEmpty());

            const MethodCallResult result = finish(call);
            EXPECT_EQ(result.kind, MethodCallResult::Kind::Value);
            EXPECT_FALSE(result.value.isValid()); // null
            // The comparison is exact and ordered: the style bit goes in before the window is
            // acted on. For minimize that means a style entry with the miniaturizable bit, then
            // miniaturize.
            EXPECT_EQ(window.calls, (QStringList{QStringLiteral("style %1").arg(action.styleBit),
                                                 QString::fromLatin1(action.directCall)}));
        }
    }
}

TEST(WindowActionsChannel, OtherMethodsAreNotImplementedAndLeaveTheWindowAlone)
{
    // Names match exactly: a capital letter or an underscore is enough to miss an action.
    for (const char *method : {"maximize", "Close", "", "toggle_zoom", "startDragging"}) {
        SCOPED_TRACE(method);
        MethodChannelRegistry channels;
        FakeWindowBackend window;
        registerWindowActionsChannel(channels, &window);
        const MethodCallResult result = finish(startCall(channels, QString::fromLatin1(method)));
        EXPECT_EQ(result.kind, MethodCallResult::Kind::NotImplemented);
        EXPECT_TRUE(window.calls.isEmpty());
    }
}

TEST(WindowActionsChannel, AReleasedWindowAnswersWindowUnavailableForAnyMethod)
{
    // somethingElse is no known action, yet it gets window_unavailable and not NotImplemented: a
    // missing window takes precedence over the method name.
    for (const char *method : {"close", "minimize", "toggleZoom", "somethingElse"}) {
        SCOPED_TRACE(method);
        MethodChannelRegistry channels;
        auto window = std::make_unique<FakeWindowBackend>();
        registerWindowActionsChannel(channels, window.get());
        window.reset();

        const MethodCallResult result = finish(startCall(channels, QString::fromLatin1(method), QVariantMap{}));
        EXPECT_EQ(result.kind, MethodCallResult::Kind::Error);
        EXPECT_EQ(result.error.code, QStringLiteral("window_unavailable"));
        EXPECT_TRUE(result.error.message.isNull());
        EXPECT_FALSE(result.error.details.isValid());
    }
}

TEST(WindowActionsChannel, AWindowReleasedWhileTheActionWaitsForItsTurnIsNotTouched)
{
    MethodChannelRegistry channels;
    auto window = std::make_unique<FakeWindowBackend>();
    registerWindowActionsChannel(channels, window.get());
    // startCall returns with the action still queued, so the reset below falls between delivery
    // and execution. The window therefore has to be checked when the action runs, not only when
    // the call arrives.
    const auto call = startCall(channels, QStringLiteral("toggleZoom"));
    window.reset(); // would crash the queued action if it were held raw
    const MethodCallResult result = finish(call);
    EXPECT_EQ(result.kind, MethodCallResult::Kind::Error);
    EXPECT_EQ(result.error.code, QStringLiteral("window_unavailable"));
}

TEST(NativeWindowButton, ZoomTogglesExactlyOnceWhetherOrNotTheClickDid)
{
    for (const bool clickToggles : {true, false}) {
        for (const bool startZoomed : {false, true}) {
            SCOPED_TRACE(testing::Message() << "click toggles " << clickToggles << ", zoomed " << startZoomed);
            FakeWindowBackend window;
            window.withStandardButtons = true;
            window.zoomClickToggles = clickToggles;
            window.zoomed = startZoomed;
            performNativeWindowButton(window, HostWindowButton::Zoom);
            EXPECT_EQ(window.zoomed, !startZoomed);
            // Zoom is a toggle, so acting twice would undo it. Starting unzoomed, a working click
            // alone gives true and no direct zoom may follow; after a click without effect the
            // state is still false and one direct zoom flips it.
            EXPECT_EQ(window.calls.count(QStringLiteral("zoom")), clickToggles ? 0 : 1);
            EXPECT_TRUE(window.live.value(HostWindowButton::Zoom)); // live again after the click
        }
    }
}

TEST(NativeWindowButton, MinimiseWithoutTheStyleBitStillMinimisesAndLeavesTheButtonLive)
{
    // A window whose minimise button was removed from the style: the channel adds the
    // bit back, and a click that does not minimise is followed by the direct call.
    MethodChannelRegistry channels;
    FakeWindowBackend window;
    window.withStandardButtons = true;
    window.minimizeClickWorks = false;
    registerWindowActionsChannel(channels, &window);

    const MethodCallResult result = finish(startCall(channels, QStringLiteral("minimize")));
    EXPECT_TRUE(result.isValue());
    EXPECT_TRUE(window.styleMask & HostWindowStyle::miniaturizable);
    EXPECT_TRUE(window.miniaturized);
    // The first live readies the button for the click, miniaturize follows because the click
    // changed nothing, and the last live comes after the fallback.
    EXPECT_EQ(window.calls, (QStringList{QStringLiteral("style %1").arg(HostWindowStyle::miniaturizable),
                                         QStringLiteral("live"), QStringLiteral("click"),
                                         QStringLiteral("miniaturize"), QStringLiteral("live")}));
    EXPECT_TRUE(window.live.value(HostWindowButton::Minimize));
}

TEST(NativeWindowButton, ButtonsThatWorkAreOnlyClicked)
{
    const std::pair<HostWindowButton, const char *> cases[] = {
        {HostWindowButton::Close, "close"}, {HostWindowButton::Minimize, "minimize"}, {HostWindowButton::Zoom, "zoom"}};
    for (const auto &[button, name] : cases) {
        SCOPED_TRACE(name);
        FakeWindowBackend window;
        window.withStandardButtons = true;
        // Called without the channel, so no style entry is expected: adding the bit is the
        // channel's part.
        performNativeWindowButton(window, button);
        // Close relies on the click alone; the others check, then make the button live again.
        const QStringList expected = button == HostWindowButton::Close
            ? QStringList{QStringLiteral("live"), QStringLiteral("click")}
            : QStringList{QStringLiteral("live"), QStringLiteral("click"), QStringLiteral("live")};
        // No close, miniaturize or zoom entry may appear, as a direct call after a working click
        // would repeat the action.
        EXPECT_EQ(window.calls, expected);
    }
}
