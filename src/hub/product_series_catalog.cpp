/*
 * Holds the fixed list of product series, converts entries to and from variant maps, and maps a
 * series id to a hub phase. The list and the phase mapping are tied only by the id strings, so a
 * change to an id has to be made in both.
 */
#include "hub/product_series_catalog.h"

namespace {

// One file name serves both folders, so "esp32.svg" names a photo and a logo. Titles are read as
// UTF-8 because they contain Chinese text; ids and file names must stay Latin-1.
ProductSeries series(const char *id, const char *title, const char *picture)
{
    const QString name = QString::fromLatin1(picture);
    return ProductSeries{QString::fromLatin1(id), QString::fromUtf8(title),
                         QStringLiteral("assets/images/product_series/") + name,
                         QStringLiteral("assets/images/product_series/logos/") + name};
}

} // namespace

QVariantMap ProductSeries::toVariant() const
{
    return QVariantMap{{QStringLiteral("id"), id},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("photoAsset"), photoAsset},
                       {QStringLiteral("logoAsset"), logoAsset}};
}

// Reads the same four keys that toVariant() writes; a missing key gives an empty string.
ProductSeries ProductSeries::fromVariant(const QVariantMap &map)
{
    return ProductSeries{map.value(QStringLiteral("id")).toString(), map.value(QStringLiteral("title")).toString(),
                         map.value(QStringLiteral("photoAsset")).toString(),
                         map.value(QStringLiteral("logoAsset")).toString()};
}

const QList<ProductSeries> &productSeriesCatalog()
{
    // The Jetson photo is a picture; the other series are drawn as vector art of our own.
    static const QList<ProductSeries> catalog{
        ProductSeries{QStringLiteral("jetson"), QStringLiteral("Jetson 系列产品"),
                      QStringLiteral("assets/images/product_series/jetson.webp"),
                      QStringLiteral("assets/images/product_series/logos/jetson.svg")},
        series("raspberry-pi", "树莓派系列产品", "raspberry_pi.svg"),
        series("esp32", "ESP32 系列", "esp32.svg"),
        series("arduino", "Arduino 系列", "arduino.svg"),
        series("stm32", "STM32 系列", "stm32.svg"),
        series("k12", "K12 教育套件", "k12.svg"),
        series("vision-modules", "视觉模块", "vision_modules.svg"),
        series("lerobot-vla", "LeRobot 机械臂", "lerobot.svg"),
    };
    return catalog;
}

const ProductSeries &jetsonProductSeries()
{
    // Relies on Jetson staying the first entry of the catalog.
    return productSeriesCatalog().first();
}

QString hubPhaseForSeries(const QString &seriesId)
{
    static const QStringList boardSeries{QStringLiteral("esp32"), QStringLiteral("arduino"), QStringLiteral("stm32"),
                                         QStringLiteral("k12"), QStringLiteral("vision-modules")};
    if (seriesId == QLatin1String("lerobot-vla"))
        return QStringLiteral("lerobot");
    if (boardSeries.contains(seriesId))
        return QStringLiteral("embedded");
    // Jetson and Raspberry Pi end here, and so does an id that is empty or unknown, including a
    // new series not yet added above.
    return QStringLiteral("wizard");
}
