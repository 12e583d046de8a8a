/*
 * Keeps the process-wide native shell state: a lazily created singleton with the active flag, and
 * a channel registry pointer that can be set without creating that singleton.
 */
#include "mobile/native_shell/mobile_native_shell.h"

#include "common/qml_singleton.h"

namespace {

// Returns a reference to the static pointer, so the setter assigns through it; the registry is not
// owned.
MethodChannelRegistry *&shellChannels()
{
    static MethodChannelRegistry *channels = nullptr;
    return channels;
}

} // namespace

MobileNativeShell::MobileNativeShell(QObject *parent)
    : QObject(parent)
{
}

MobileNativeShell *MobileNativeShell::instance()
{
    static MobileNativeShell *shell = new MobileNativeShell;
    return shell;
}

MobileNativeShell *MobileNativeShell::create(QQmlEngine *, QJSEngine *)
{
    return shareSingletonWithQml(instance());
}

MethodChannelRegistry *MobileNativeShell::channels() { return shellChannels(); }

void MobileNativeShell::setChannels(MethodChannelRegistry *channels) { shellChannels() = channels; }

void MobileNativeShell::setActive(bool active)
{
    if (active_ == active)
        return;
    active_ = active;
    Q_EMIT activeChanged();
}
