#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class MethodChannelRegistry;
class QJSEngine;
class QQmlEngine;

// The phone layout's link to a native iOS shell over "orvexdeck/native_shell": the
// host's channels (handed in once by the entry point, and by tests) and the
// process-wide flag `nativeShellActive`. The flag is set when a home has handed its tab
// bar to the native shell and is never cleared by the application: from then on the
// phone dialogs ask the native side first, for the rest of the process.
class MobileNativeShell : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)

public:
    static MobileNativeShell *instance();
    static MobileNativeShell *create(QQmlEngine *, QJSEngine *);

    // The host's channels; null until the entry point (or a test) sets them.
    static MethodChannelRegistry *channels();
    static void setChannels(MethodChannelRegistry *channels);

    bool active() const { return active_; }
    // The home sets it when the native side took the tab bar; tests also reset it.
    void setActive(bool active);

Q_SIGNALS:
    void activeChanged();

private:
    explicit MobileNativeShell(QObject *parent = nullptr);

    bool active_ = false;
};

// The process-wide flag, for C++ callers.
inline bool nativeShellActive() { return MobileNativeShell::instance()->active(); }
