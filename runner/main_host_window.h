#pragma once

#include <QQuickWindow>

// The main window as the host creates it: transparent, ignoring the mouse and with
// no system title bar; the application reveals it after its first frames.
class MainHostWindow : public QQuickWindow {
    Q_OBJECT
public:
    MainHostWindow();
};
