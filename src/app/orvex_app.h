#pragma once

#include "app/orvex_deck_app_state.h"

#include <functional>

class QQuickWindow;
class MethodChannelRegistry;

// What the host program hands the application: its main window (created fully
// transparent and ignoring the mouse) and its method-channel registry.
struct OrvexHostContext {
    QQuickWindow *window = nullptr;
    MethodChannelRegistry *channels = nullptr;
};

using OrvexDesktopFactory = std::function<OrvexDeckAppConfig()>;
using OrvexMobileFactory = std::function<OrvexDeckAppConfig(OrvexTargetPlatform)>;

// Restores the theme mode, configures the window on a desktop platform, runs the root
// view and reveals the window after its first frames.
QCoro::Task<> runOrvexApp(OrvexHostContext host, OrvexDesktopFactory desktop, OrvexMobileFactory mobile);

// The application's entry point, called by the host once its event loop exists.
void orvexAppMain(OrvexHostContext host);
