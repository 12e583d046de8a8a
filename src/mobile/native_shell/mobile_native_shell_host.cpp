/*
 * Hands the tab bar to the native side and routes its taps back. Configuring installs a handler,
 * sends the tab list and awaits the answer; a refusal removes the handler, and disposing does so
 * later. The registry and the handler's id link these steps.
 */
#include "mobile/native_shell/mobile_native_shell_host.h"

#include "host_channels/method_channel.h"

#include <optional>

namespace {

// An integer of the channel's codec: booleans, floating-point numbers and texts are not.
std::optional<qint64> channelInteger(const QVariant &value)
{
    // Checks the stored type because QVariant would convert too freely: true or the text "2" would
    // otherwise pass as a tab index.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toLongLong();
    default:
        return std::nullopt;
    }
}

} // namespace

// The handler installed by one configureTabs call. It outlives the host if it must: a
// call already delivered still finds its selection callback.
struct MobileNativeShellHost::Installation {
    // The registry's id for this handler, needed to remove it.
    quint64 id = 0;
    TabSelection onSelect;
};

// The list order defines the tab index in both directions, and its size bounds the indexes
// accepted from the native side.
const QList<MobileNativeShellTab> &mobileNativeShellTabs()
{
    static const QList<MobileNativeShellTab> tabs{
        {QStringLiteral("探索"), QStringLiteral("newspaper"), QStringLiteral("newspaper.fill")},
        {QStringLiteral("产品"), QStringLiteral("square.grid.2x2"), QStringLiteral("square.grid.2x2.fill")},
        {QStringLiteral("社区"), QStringLiteral("person.2"), QStringLiteral("person.2.fill")},
        {QStringLiteral("资料"), QStringLiteral("book"), QStringLiteral("book.fill")},
    };
    return tabs;
}

MobileNativeShellHost::MobileNativeShellHost(MethodChannelRegistry *channels)
    : channels_(channels)
{
}

MobileNativeShellHost::~MobileNativeShellHost() = default;

QVariantMap MobileNativeShellHost::configureTabsArguments(int selectedIndex)
{
    QVariantList tabs;
    for (const MobileNativeShellTab &tab : mobileNativeShellTabs())
        tabs.append(QVariantMap{{QStringLiteral("title"), tab.title},
                                {QStringLiteral("symbol"), tab.symbol},
                                {QStringLiteral("activeSymbol"), tab.activeSymbol}});
    // The accent travels as 4294480434; in a signed 32-bit integer it would turn into -486862.
    return {{QStringLiteral("tabs"), tabs},
            {QStringLiteral("selectedIndex"), selectedIndex},
            {QStringLiteral("accent"), kAccent}};
}

QCoro::Task<bool> MobileNativeShellHost::configureTabs(TabSelection onSelect, int selectedIndex)
{
    if (!channels_)
        co_return false;
    // The host may be destroyed during the await below, so the code after it uses only locals, not
    // members. The registry itself must still be alive then.
    MethodChannelRegistry *channels = channels_;
    auto installation = std::make_shared<Installation>();
    installation->onSelect = std::move(onSelect);
    // The handler holds only a weak reference, so a tap arriving after the installation is gone is
    // ignored but still answered.
    std::weak_ptr<Installation> weak = installation;
    MethodChannelRegistry::Handler handler = [weak](const QString &method,
                                                    const QVariant &arguments) -> QCoro::Task<MethodCallResult> {
        if (method == QLatin1String("selectTab")) {
            const std::optional<qint64> index = channelInteger(arguments);
            const std::shared_ptr<Installation> current = weak.lock();
            // With four tabs, 3 is reported, while 4 and -1 are dropped. The locked pointer keeps
            // the callback alive while it runs, even if it disposes the host.
            if (current && index && *index >= 0 && *index < mobileNativeShellTabs().size() && current->onSelect)
                current->onSelect(static_cast<int>(*index));
        }
        co_return MethodCallResult::success();
    };
    installation->id = channels->setApplicationHandler(OrvexChannels::nativeShell, std::move(handler));
    installation_ = installation;

    const QVariantMap arguments = configureTabsArguments(selectedIndex);
    QCoro::Task<MethodCallResult> asking = channels->invoke(OrvexChannels::nativeShell, QStringLiteral("configureTabs"),
                                                            QVariant(arguments));
    const MethodCallResult answer = co_await std::move(asking);
    // The type is checked before the value, so a 1 or a "true" that QVariant would convert counts
    // as a refusal.
    const bool accepted = answer.isValue() && answer.value.typeId() == QMetaType::Bool && answer.value.toBool();
    if (!accepted)
        channels->removeApplicationHandler(OrvexChannels::nativeShell, installation->id);
    co_return accepted;
}

QCoro::Task<> MobileNativeShellHost::setTabBarVisible()
{
    if (!channels_)
        co_return;
    QCoro::Task<MethodCallResult> hiding = channels_->invoke(OrvexChannels::nativeShell, QStringLiteral("setTabBarVisible"),
                                                             QVariant(false));
    co_await std::move(hiding);
}

// Resetting the installation makes a second call do nothing. If configureTabs is still waiting,
// its coroutine keeps its own reference until it finishes.
void MobileNativeShellHost::dispose()
{
    if (channels_ && installation_)
        channels_->removeApplicationHandler(OrvexChannels::nativeShell, installation_->id);
    installation_.reset();
}
