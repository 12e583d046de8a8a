// The bridge to a native iOS shell: the method channels in both directions, the tab bar
// hand-over against a scripted native side (every kind of answer, and none), the native
// side's taps, hiding the bar and giving the channel back.
#include "mobile/native_shell/mobile_native_shell_host.h"

#include "support/await_task.h"
#include "support/scripted_native_shell_peer.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using Answer = ScriptedNativeShellPeer::Answer;

// The value is taken by copy because a coroutine keeps its own parameters in its frame, so the
// answer does not depend on how long the calling handler's arguments live.
QCoro::Task<MethodCallResult> answering(QVariant value)
{
    co_return MethodCallResult::success(std::move(value));
}

TEST(MobileNativeShell, TheRegistryCarriesCallsBothWaysAndAnOwnerRemovesOnlyItsOwnHandler)
{
    MethodChannelRegistry registry;
    const QString channel = OrvexChannels::nativeShell;
    // Application to host: the host's handler answers.
    registry.setHandler(channel, [](const QString &method, const QVariant &) { return answering(method); });
    // The handler echoes the method name, so the value proves that the name reached it and that
    // its answer came back.
    EXPECT_EQ(awaitTask(registry.invoke(channel, QStringLiteral("configureTabs"))).value, QStringLiteral("configureTabs"));
    // Host to application: nothing installed yet, then the application's handler answers.
    EXPECT_EQ(awaitTask(registry.invokeApplication(channel, QStringLiteral("selectTab"), 1)).kind,
              MethodCallResult::Kind::MissingHandler);
    // The returned number identifies this installation and is needed to remove the handler later.
    const quint64 first = registry.setApplicationHandler(channel, [](const QString &, const QVariant &arguments) {
        return answering(arguments);
    });
    EXPECT_EQ(awaitTask(registry.invokeApplication(channel, QStringLiteral("selectTab"), 2)).value, 2);
    // The two directions are apart: the host's handler still serves the application.
    EXPECT_EQ(awaitTask(registry.invoke(channel, QStringLiteral("x"))).value, QStringLiteral("x"));

    // A later owner's handler outlives the earlier owner's removal.
    const quint64 second = registry.setApplicationHandler(channel, [](const QString &, const QVariant &) {
        return answering(QStringLiteral("second"));
    });
    // Removing with the outdated number must change nothing. If removal went by channel alone, the
    // next call would end in MissingHandler instead of "second".
    registry.removeApplicationHandler(channel, first);
    EXPECT_EQ(awaitTask(registry.invokeApplication(channel, QStringLiteral("selectTab"), 0)).value, QStringLiteral("second"));
    registry.removeApplicationHandler(channel, second);
    EXPECT_FALSE(registry.hasApplicationHandler(channel));
}

TEST(MobileNativeShell, TheTabBarIsHandedOverOnlyWhenTheNativeSideAnswersExactlyTrue)
{
    for (const auto &c : ScriptedNativeShellPeer::handOverAnswers()) {
        SCOPED_TRACE(c.name);
        ScriptedNativeShellPeer peer;
        // A case without an answer runs on this registry, where no host handler is installed, so
        // the question meets nobody at all rather than a refusal.
        MethodChannelRegistry bare;
        MethodChannelRegistry &registry = c.answer ? peer.registry : bare;
        if (c.answer)
            peer.answer(QStringLiteral("configureTabs"), *c.answer);
        MobileNativeShellHost host(&registry);
        QList<int> selected;
        EXPECT_EQ(awaitTask(host.configureTabs([&](int index) { selected.append(index); }, 2)), c.handedOver);
        // The handler stays exactly when the bar was handed over.
        EXPECT_EQ(registry.hasApplicationHandler(OrvexChannels::nativeShell), c.handedOver);
        // Only a completed hand-over leaves a handler to receive the tap. Index 3 differs from the
        // initial selection 2, so the recorded value can only come from the tap.
        if (c.handedOver) {
            peer.tapTab(3);
            EXPECT_EQ(selected, QList<int>{3});
        }
    }
}

TEST(MobileNativeShell, TheHandOverNamesTheFourTabsTheSelectionAndTheAccent)
{
    ScriptedNativeShellPeer peer;
    peer.answer(QStringLiteral("configureTabs"), Answer::with(true));
    MobileNativeShellHost host(&peer.registry);
    ASSERT_TRUE(awaitTask(host.configureTabs([](int) {}, 1)));
    ASSERT_EQ(peer.calls.size(), 1);
    const QVariantMap arguments = peer.calls.first().arguments.toMap();
    EXPECT_EQ(arguments.value(QStringLiteral("selectedIndex")), 1);
    // The number is above 2147483647, the largest signed 32-bit value, so it has to be read as a
    // 64-bit integer.
    EXPECT_EQ(arguments.value(QStringLiteral("accent")).toLongLong(), 4294480434LL);
    const QVariantList tabs = arguments.value(QStringLiteral("tabs")).toList();
    // Each row holds title, symbol and active symbol in that order, and the rows follow the tab
    // order, so moving one changes which index belongs to which tab.
    const QStringList expected[] = {
        {QStringLiteral("探索"), QStringLiteral("newspaper"), QStringLiteral("newspaper.fill")},
        {QStringLiteral("产品"), QStringLiteral("square.grid.2x2"), QStringLiteral("square.grid.2x2.fill")},
        {QStringLiteral("社区"), QStringLiteral("person.2"), QStringLiteral("person.2.fill")},
        {QStringLiteral("资料"), QStringLiteral("book"), QStringLiteral("book.fill")},
    };
    // A fatal check, because the loop below indexes four entries.
    ASSERT_EQ(tabs.size(), 4);
    for (int i = 0; i < 4; ++i) {
        const QVariantMap tab = tabs[i].toMap();
        EXPECT_EQ((QStringList{tab.value(QStringLiteral("title")).toString(), tab.value(QStringLiteral("symbol")).toString(),
                               tab.value(QStringLiteral("activeSymbol")).toString()}),
                  expected[i]);
    }
}

TEST(MobileNativeShell, TapsCountOnlyAsIntegersFromZeroToThreeAndEveryCallIsAnsweredNull)
{
    ScriptedNativeShellPeer peer;
    // The native side never answers: its taps already arrive while the question is open.
    peer.answer(QStringLiteral("configureTabs"), Answer::never());
    MobileNativeShellHost host(&peer.registry);
    QList<int> selected;
    // The call runs up to its wait for the answer and then stays pending, so the handler has to be
    // installed before the question is sent for the check below to hold.
    auto asking = host.configureTabs([&](int index) { selected.append(index); }, 0);
    Q_UNUSED(asking);
    ASSERT_TRUE(peer.registry.hasApplicationHandler(OrvexChannels::nativeShell));

    // The string "1", 1.0 and true would all convert to the integer 1, so the type has to be
    // checked before the range. 4 and -1 fall just outside the range, and the 64-bit 2 must still
    // count.
    const QVariant taps[] = {0, 1, 2, 3, 4, -1, QStringLiteral("1"), QVariant(), 1.0, true, qlonglong(2)};
    for (const QVariant &tap : taps) {
        const MethodCallResult answer = peer.tapTab(tap);
        EXPECT_EQ(answer.kind, MethodCallResult::Kind::Value);
        EXPECT_FALSE(answer.value.isValid()) << tap.toString().toStdString();
    }
    // The first four taps and the closing 64-bit 2 get through; the six between them leave no
    // trace, though each was answered.
    EXPECT_EQ(selected, (QList<int>{0, 1, 2, 3, 2}));

    const MethodCallResult unknown = peer.call(QStringLiteral("somethingNew"), QVariantMap{});
    EXPECT_EQ(unknown.kind, MethodCallResult::Kind::Value);
    EXPECT_FALSE(unknown.value.isValid());
}

TEST(MobileNativeShell, HidingSendsFalseAndSwallowsErrorsAndDisposingGivesTheChannelBack)
{
    ScriptedNativeShellPeer peer;
    peer.answer(QStringLiteral("configureTabs"), Answer::with(true));
    peer.answer(QStringLiteral("setTabBarVisible"), Answer::error());
    MobileNativeShellHost host(&peer.registry);
    ASSERT_TRUE(awaitTask(host.configureTabs([](int) {}, 0)));
    // The native side answers this call with an error, and the wait must still end normally.
    awaitTask(host.setTabBarVisible());
    ASSERT_EQ(peer.callCount(QStringLiteral("setTabBarVisible")), 1);
    const QVariant sent = peer.calls.last().arguments;
    // An empty QVariant also reads as false, so the type check is what proves that a real boolean
    // was sent.
    EXPECT_EQ(sent.typeId(), QMetaType::Bool);
    EXPECT_FALSE(sent.toBool());

    const qsizetype before = peer.calls.size();
    host.dispose();
    EXPECT_EQ(peer.calls.size(), before); // nothing is sent
    // MissingHandler, unlike the null value an installed handler gives even to ignored taps, shows
    // that the handler itself is gone.
    EXPECT_EQ(peer.tapTab(1).kind, MethodCallResult::Kind::MissingHandler);
}

} // namespace
