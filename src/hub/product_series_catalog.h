#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

// One product series of the connect-new-device page.
struct ProductSeries {
    QString id;
    QString title;
    QString photoAsset;
    QString logoAsset;

    QVariantMap toVariant() const;
    static ProductSeries fromVariant(const QVariantMap &map);
};

// The series the connect-new-device page offers, in order: the network robots (which
// open the setup wizard), the board series (the boards chooser) and LeRobot.
const QList<ProductSeries> &productSeriesCatalog();

// The series the hub opens the setup wizard for from My Devices.
const ProductSeries &jetsonProductSeries();

// Where a picked series leads: "lerobot", "embedded" or "wizard".
QString hubPhaseForSeries(const QString &seriesId);
