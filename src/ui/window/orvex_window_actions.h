#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

class MethodChannelRegistry;
class OrvexWindowFacility;
class QJSEngine;
class QQmlEngine;

// What the window buttons and drag strips do. A button first asks the host program
// through "orvexdeck/window"; when the host has no handler, answers "not implemented"
// or answers with an error, the window-management facility acts instead.
class OrvexWindowActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum class Action { Close, Minimize, Zoom };
    Q_ENUM(Action)

    static OrvexWindowActions *instance();
    static OrvexWindowActions *create(QQmlEngine *, QJSEngine *);

    // Set once by the entry point (and by tests): the host's channels and the window.
    static void setTargets(MethodChannelRegistry *channels, OrvexWindowFacility *window);

    static QString channelMethod(Action action);

    QCoro::Task<> perform(Action action);
    Q_INVOKABLE void activate(Action action) { perform(action); }

    // Drag strips: move the window with the pointer; a double tap toggles maximised.
    Q_INVOKABLE void startDrag();
    Q_INVOKABLE void toggleMaximized();

private:
    explicit OrvexWindowActions(QObject *parent = nullptr);
    void fallBack(Action action);
};
