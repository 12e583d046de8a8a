#pragma once

#include "mobile/mobile_theme.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The colours of the phone layout's two looks for the system's brightness (which look a
// view draws is the root's `isIOS`). Brightness always comes from the platform
// settings, never from the application's theme mode.
class MobileTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    Q_PROPERTY(MobileMaterialTheme material READ material NOTIFY changed)
    Q_PROPERTY(MobileIosColors ios READ ios NOTIFY changed)
    Q_PROPERTY(QColor glassFill READ glassFill NOTIFY changed)
    Q_PROPERTY(QColor glassBorder READ glassBorder NOTIFY changed)
    // The status line's success green.
    Q_PROPERTY(QColor successText READ successText CONSTANT)
    // The product name beside the logo.
    Q_PROPERTY(QColor brandText READ brandText NOTIFY changed)

public:
    static MobileTheme *instance();
    static MobileTheme *create(QQmlEngine *, QJSEngine *);

    bool dark() const;
    OrvexBrightness brightness() const { return dark() ? OrvexBrightness::Dark : OrvexBrightness::Light; }
    MobileMaterialTheme material() const { return orvexMobileMaterialTheme(brightness()); }
    MobileIosColors ios() const { return MobileIosColors::of(brightness()); }
    QColor glassFill() const { return MobileGlassColors::of(brightness()).fill; }
    QColor glassBorder() const { return MobileGlassColors::of(brightness()).border; }
    QColor successText() const { return QColor::fromRgba(0xFF2E9B50); }
    QColor brandText() const { return dark() ? QColor(Qt::white) : QColor::fromRgba(0xFF1B1B1F); }

Q_SIGNALS:
    void changed();

private:
    explicit MobileTheme(QObject *parent = nullptr);
};
