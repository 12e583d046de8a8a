#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class MethodChannelRegistry;

// One tab as the native tab bar shows it: its title and the system symbol images of
// its normal and selected state.
struct MobileNativeShellTab {
    QString title;
    QString symbol;
    QString activeSymbol;
};

// The four tabs in the home's tab order (explore, products, community, resources).
const QList<MobileNativeShellTab> &mobileNativeShellTabs();

// The application's side of the native tab bar on "orvexdeck/native_shell". While its
// tab bar is handed over, the application answers the native side's calls: "selectTab"
// with an integer from 0 to 3 reports a tap; every call is answered null, never "not
// implemented". Every failure of the native side leaves the in-app tab bar in use.
class MobileNativeShellHost {
public:
    using TabSelection = std::function<void(int index)>;

    // The accent colour 0xFFF89232 as the unsigned 32-bit number the native side reads.
    static constexpr qint64 kAccent = 0xFFF89232;

    explicit MobileNativeShellHost(MethodChannelRegistry *channels);
    virtual ~MobileNativeShellHost();

    MobileNativeShellHost(const MobileNativeShellHost &) = delete;
    MobileNativeShellHost &operator=(const MobileNativeShellHost &) = delete;

    // Installs the call handler (so a tap can arrive before the answer), then asks the
    // native side to show its tab bar with `selectedIndex` selected. True only when it
    // answers exactly true; otherwise the handler is removed again.
    virtual QCoro::Task<bool> configureTabs(TabSelection onSelect, int selectedIndex);
    // Asks the native side to hide its tab bar; its failures are swallowed.
    virtual QCoro::Task<> setTabBarVisible();
    // Removes the call handler; nothing is sent.
    virtual void dispose();

    // The argument of "configureTabs".
    static QVariantMap configureTabsArguments(int selectedIndex);

private:
    struct Installation;

    MethodChannelRegistry *channels_;
    std::shared_ptr<Installation> installation_;
};
