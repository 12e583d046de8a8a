/*
 * Checks that a window action goes to the host's method channel first and falls back to the window
 * facility when the host has no handler, does not implement the method or fails. A recording
 * window stands in for the facility, and its call list shows what reached it. The targets are set
 * on a shared instance, so a test sets its own before performing an action and clears them at its
 * end.
 */
#include "host_channels/method_channel.h"
#include "host_channels/orvex_window_facility.h"
#include "ui/window/orvex_window_actions.h"

#include <gtest/gtest.h>

namespace {

class RecordingWindow : public OrvexWindowFacility {
public:
    QStringList calls;
    bool maximized = false;

    void close() override { calls << QStringLiteral("close"); }
    void minimize() override { calls << QStringLiteral("minimize"); }
    void maximize() override
    {
        calls << QStringLiteral("maximize");
        maximized = true;
    }
    void unmaximize() override
    {
        calls << QStringLiteral("unmaximize");
        maximized = false;
    }
    // Not added to calls, so a query by the code under test leaves the expected lists unchanged.
    bool isMaximized() const override { return maximized; }
    void startDragging() override { calls << QStringLiteral("drag"); }
};

using Action = OrvexWindowActions::Action;

// One way the host may respond, and whether the facility then has to act; answer is not read when
// installHandler is false.
struct HostAnswer {
    const char *name;
    bool installHandler;
    MethodCallResult answer;
    bool facilityActs;
};

} // namespace

TEST(WindowActions, TheFacilityActsWheneverTheHostCannot)
{
    const HostAnswer answers[] = {
        {"no handler", false, MethodCallResult::success(), true},
        {"not implemented", true, MethodCallResult::notImplemented(), true},
        {"error", true, MethodCallResult::failure({QStringLiteral("window_unavailable"), {}, {}}), true},
        {"handled", true, MethodCallResult::success(), false},
    };
    // Zoom maps to "maximize" because a new RecordingWindow, not maximised, is made for each
    // combination.
    const std::pair<Action, const char *> actions[] = {
        {Action::Close, "close"}, {Action::Minimize, "minimize"}, {Action::Zoom, "maximize"}};

    for (const HostAnswer &host : answers) {
        for (const auto &[action, facilityCall] : actions) {
            SCOPED_TRACE(std::string(host.name) + " / " + facilityCall);
            MethodChannelRegistry channels;
            QStringList asked;
            if (host.installHandler) {
                // The handler is a coroutine that refers to asked and host; waitFor below finishes
                // it while both still exist.
                channels.setHandler(OrvexChannels::window,
                                    [&](const QString &method, const QVariant &) -> QCoro::Task<MethodCallResult> {
                                        asked << method;
                                        co_return host.answer;
                                    });
            }
            RecordingWindow window;
            OrvexWindowActions::setTargets(&channels, &window);
            QCoro::waitFor(OrvexWindowActions::instance()->perform(action));

            if (host.installHandler)
                EXPECT_EQ(asked, QStringList{OrvexWindowActions::channelMethod(action)});
            EXPECT_EQ(window.calls, host.facilityActs ? QStringList{QString::fromLatin1(facilityCall)} : QStringList{});
        }
    }
    // The channels and window of the last round are gone, so the shared instance must not keep
    // pointing to them.
    OrvexWindowActions::setTargets(nullptr, nullptr);
}

TEST(WindowActions, ZoomAndDoubleTapToggleBetweenMaximisedAndRestored)
{
    MethodChannelRegistry channels; // no handler, as on Linux
    RecordingWindow window;
    OrvexWindowActions::setTargets(&channels, &window);

    QCoro::waitFor(OrvexWindowActions::instance()->perform(Action::Zoom));
    QCoro::waitFor(OrvexWindowActions::instance()->perform(Action::Zoom));
    OrvexWindowActions::instance()->toggleMaximized();
    OrvexWindowActions::instance()->startDrag();

    // The window starts restored, so the two zooms maximise and restore it, and the toggle
    // maximises it again.
    EXPECT_EQ(window.calls, (QStringList{"maximize", "unmaximize", "maximize", "drag"}));
    OrvexWindowActions::setTargets(nullptr, nullptr);
}
