#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// Short messages at the top of the window. One slot for the whole application: a new
// toast removes the one on screen at once (without its exit motion), so at most one
// toast is ever visible. The root view hands in the overlay the toasts appear in;
// without one, nothing is shown.
class OrvexToasts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QQuickItem *overlay READ overlay WRITE setOverlay NOTIFY overlayChanged)
    Q_PROPERTY(QQuickItem *current READ current NOTIFY currentChanged)

public:
    static constexpr int kDefaultDurationMs = 2600;

    static OrvexToasts *instance();
    static OrvexToasts *create(QQmlEngine *, QJSEngine *);

    QQuickItem *overlay() const { return overlay_; }
    void setOverlay(QQuickItem *overlay);
    QQuickItem *current() const { return current_; }

    // tone: an OrvexToastTone value.
    Q_INVOKABLE void show(const QString &message, int tone = 0, int durationMs = kDefaultDurationMs);

    // Called by a toast view when it has finished by itself.
    Q_INVOKABLE void dismiss(QQuickItem *toast);

Q_SIGNALS:
    void overlayChanged();
    void currentChanged();

private:
    explicit OrvexToasts(QObject *parent = nullptr);

    QPointer<QQuickItem> overlay_;
    QPointer<QQuickItem> current_;
};

// The same, as a function for C++ callers.
void showOrvexToast(const QString &message, int tone = 0, int durationMs = OrvexToasts::kDefaultDurationMs);
