#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The accessibility rules every control consults, read afresh from the platform
// settings so that they follow changes of the system settings:
// - reduceNonEssentialMotion: animations disabled, or accessible navigation on;
// - prefersOpaqueMaterials: high contrast, or accessible navigation on;
// - glassBlurEnabled: not prefersOpaqueMaterials.
// Durations follow a separate rule (OrvexPageMotion::durationOf).
class OrvexAccessibility : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool reduceNonEssentialMotion READ reduceNonEssentialMotion NOTIFY changed)
    Q_PROPERTY(bool prefersOpaqueMaterials READ prefersOpaqueMaterials NOTIFY changed)
    Q_PROPERTY(bool glassBlurEnabled READ glassBlurEnabled NOTIFY changed)

public:
    static OrvexAccessibility *instance();
    static OrvexAccessibility *create(QQmlEngine *, QJSEngine *);

    static bool reduceNonEssentialMotion();
    static bool prefersOpaqueMaterials();
    static bool glassBlurEnabled();

Q_SIGNALS:
    // Emitted when any of the three answers changes.
    void changed();

private:
    explicit OrvexAccessibility(QObject *parent = nullptr);
    void refresh();

    bool reduceMotion_ = false;
    bool opaque_ = false;
};
