#pragma once

#include "host/host_window_backend.h"

#include <QPointer>

class QQuickWindow;

// The host window on Linux: a frameless QQuickWindow, so it has no standard buttons and
// every action is the window's own call. Created as the window's child, it goes with
// the window.
class QuickWindowBackend : public HostWindowBackend {
    Q_OBJECT
public:
    explicit QuickWindowBackend(QQuickWindow *window);

    void addStyleMask(quint32 bits) override;
    bool hasStandardButton(HostWindowButton button) const override;
    void makeStandardButtonLive(HostWindowButton button) override;
    void clickStandardButton(HostWindowButton button) override;
    bool isZoomed() const override;
    bool isMiniaturized() const override;
    void close() override;
    void miniaturize() override;
    void zoom() override;

private:
    QPointer<QQuickWindow> window_;
};
