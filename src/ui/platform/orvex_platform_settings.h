#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The platform's accessibility and appearance settings, as one process-wide object
// that follows changes: animations disabled, accessible navigation (a screen
// reader), high contrast, and whether the system prefers a dark appearance.
// A platform backend feeds it; tests set the flags directly.
class OrvexPlatformSettings : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool disableAnimations READ disableAnimations WRITE setDisableAnimations NOTIFY changed)
    Q_PROPERTY(bool accessibleNavigation READ accessibleNavigation WRITE setAccessibleNavigation NOTIFY changed)
    Q_PROPERTY(bool highContrast READ highContrast WRITE setHighContrast NOTIFY changed)
    Q_PROPERTY(bool systemDark READ systemDark WRITE setSystemDark NOTIFY changed)

public:
    static OrvexPlatformSettings *instance();
    static OrvexPlatformSettings *create(QQmlEngine *, QJSEngine *);

    bool disableAnimations() const { return disableAnimations_; }
    bool accessibleNavigation() const { return accessibleNavigation_; }
    bool highContrast() const { return highContrast_; }
    bool systemDark() const { return systemDark_; }

    void setDisableAnimations(bool value);
    void setAccessibleNavigation(bool value);
    void setHighContrast(bool value);
    void setSystemDark(bool value);

Q_SIGNALS:
    void changed();

private:
    explicit OrvexPlatformSettings(QObject *parent = nullptr);
    void assign(bool &field, bool value);

    bool disableAnimations_ = false;
    bool accessibleNavigation_ = false;
    bool highContrast_ = false;
    bool systemDark_ = false;
};
