#pragma once

#include "common/save_chain.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

class QJSEngine;
class QQmlEngine;

// The process-wide theme mode (system, light, dark), restored from
// "theme_prefs.json" before the first frame and saved on every change.
class OrvexThemeController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(Mode mode READ mode NOTIFY modeChanged)

public:
    enum class Mode { System, Light, Dark };
    Q_ENUM(Mode)

    static OrvexThemeController *instance();
    static OrvexThemeController *create(QQmlEngine *, QJSEngine *);

    Mode mode() const { return mode_; }

    // Restores the mode from the preferences file; any failure leaves the mode as it is.
    QCoro::Task<> load();

    // Sets the mode at once and then persists it; a failed write is swallowed and the
    // mode stays in force for the run.
    QCoro::Task<> set(Mode mode);
    Q_INVOKABLE void setMode(Mode mode) { set(mode); }

    // Completes when every write started so far has finished.
    QCoro::Task<> flushed() { return saves_.drain(); }

    static QString preferencesPath();
    static QString modeName(Mode mode);
    static Mode modeFromName(const QString &name);

    // Test support: back to system mode without touching the file.
    void resetForTests() { setModeInMemory(Mode::System); }

Q_SIGNALS:
    void modeChanged();

private:
    explicit OrvexThemeController(QObject *parent = nullptr);
    void setModeInMemory(Mode mode);

    Mode mode_ = Mode::System;
    SaveChain saves_;
};
