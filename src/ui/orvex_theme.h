#pragma once

#include "ui/orvex_theme_colors.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The current theme as the views see it: the brightness that follows the theme mode
// (or the system appearance in system mode) and its colour tokens.
class OrvexTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    Q_PROPERTY(OrvexThemeColors colors READ colors NOTIFY changed)

public:
    static OrvexTheme *instance();
    static OrvexTheme *create(QQmlEngine *, QJSEngine *);

    bool dark() const;
    OrvexThemeColors colors() const;

Q_SIGNALS:
    void changed();

private:
    explicit OrvexTheme(QObject *parent = nullptr);
};
