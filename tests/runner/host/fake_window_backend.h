#pragma once

#include "host/host_window_backend.h"

#include <QMap>
#include <QStringList>

// A window whose standard buttons, zoom and minimise state the test scripts; records
// every call the channel makes, in order.
class FakeWindowBackend : public HostWindowBackend {
    Q_OBJECT
public:
    QStringList calls;
    bool withStandardButtons = false;
    // What a click on each standard button does by itself.
    bool zoomClickToggles = true;
    bool minimizeClickWorks = true;
    quint32 styleMask = 0;
    bool zoomed = false;
    bool miniaturized = false;
    bool closed = false;
    // Per button: made live (not hidden, alpha 1, enabled, layer opacity 0).
    QMap<HostWindowButton, bool> live;

    void addStyleMask(quint32 bits) override
    {
        calls << QStringLiteral("style %1").arg(bits);
        styleMask |= bits;
    }
    bool hasStandardButton(HostWindowButton) const override { return withStandardButtons; }
    void makeStandardButtonLive(HostWindowButton button) override
    {
        calls << QStringLiteral("live");
        live[button] = true;
    }
    void clickStandardButton(HostWindowButton button) override
    {
        calls << QStringLiteral("click");
        switch (button) {
        case HostWindowButton::Close:
            closed = true;
            break;
        case HostWindowButton::Minimize:
            if (minimizeClickWorks)
                miniaturized = true;
            break;
        case HostWindowButton::Zoom:
            if (zoomClickToggles)
                zoomed = !zoomed;
            break;
        }
        // A click hides the button's layer again, as AppKit may on a state change.
        live[button] = false;
    }
    bool isZoomed() const override { return zoomed; }
    bool isMiniaturized() const override { return miniaturized; }
    void close() override
    {
        calls << QStringLiteral("close");
        closed = true;
    }
    void miniaturize() override
    {
        calls << QStringLiteral("miniaturize");
        miniaturized = true;
    }
    void zoom() override
    {
        calls << QStringLiteral("zoom");
        zoomed = !zoomed;
    }
};
