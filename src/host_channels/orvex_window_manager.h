#pragma once

#include "host_channels/orvex_window_facility.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

struct OrvexWindowOptions {
    QSize size;
    QSize minimumSize;
    bool center = true;
    QColor background;
    QString title;
    bool hiddenTitleBar = true;
};

// The window-management facility: size, position, title-bar style, opacity, show,
// focus, minimise, maximise, close and drag of the main window. The host program
// creates the window; the application drives it through this object.
class OrvexWindowManager : public QObject, public OrvexWindowFacility {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by the application entry point")
public:
    explicit OrvexWindowManager(QQuickWindow *window, QObject *parent = nullptr);

    QQuickWindow *window() const { return window_; }

    // Applies the options; a hidden title bar means a frameless window whose
    // controls and drag strips are drawn by the application.
    void applyOptions(const OrvexWindowOptions &options);

    // Asks for a frame and completes when it has been presented.
    QCoro::Task<> nextFrameEnd();

    Q_INVOKABLE void setOpacity(qreal opacity);
    Q_INVOKABLE void show();
    Q_INVOKABLE void setIgnoreMouseEvents(bool ignore);
    Q_INVOKABLE void focus();
    Q_INVOKABLE void minimize() override;
    Q_INVOKABLE void maximize() override;
    Q_INVOKABLE void unmaximize() override;
    Q_INVOKABLE bool isMaximized() const override;
    Q_INVOKABLE void close() override;
    Q_INVOKABLE void startDragging() override;

private:
    QPointer<QQuickWindow> window_;
};
