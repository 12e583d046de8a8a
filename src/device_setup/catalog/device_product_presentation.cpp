#include "device_setup/catalog/device_product_presentation.h"

#include "device_setup/login/device_identity.h"

#include <QHash>

namespace {

// The base word's place in the Jetson/Raspberry-Pi family.
enum class FamilyRule {
    Always, // of the family whatever follows the word
    Alone,  // of the family as the word itself; longer keys by the general rules
    Rules,  // by the general rules
};

struct BaseWordEntry {
    QString displayName;
    QString pictureFile; // empty: no picture of its own
    FamilyRule family;
};

const QString kProductPictureFolder = QStringLiteral("assets/images/device_setup/products/");

const QHash<QString, QString> &fullTypeNames()
{
    static const QHash<QString, QString> names{
        {QStringLiteral("BREVIAN_ADVANCED"), QStringLiteral("Brevian Advanced")},
        {QStringLiteral("JETSON_RASPBERRY_PI"), QStringLiteral("Jetson&树莓派")},
        {QStringLiteral("RASPBERRY_PI"), QStringLiteral("树莓派")},
        {QStringLiteral("RASPBERRYPI"), QStringLiteral("树莓派")},
    };
    return names;
}

const QHash<QString, QString> &fullTypePictures()
{
    static const QString jetsonSeries = QStringLiteral("assets/images/product_series/jetson.webp");
    static const QHash<QString, QString> pictures{
        {QStringLiteral("BREVIAN_ADVANCED"), QStringLiteral("assets/images/device_setup/products/brevian.png")},
        {QStringLiteral("JETSON_RASPBERRY_PI"), jetsonSeries},
        {QStringLiteral("RASPBERRY_PI"), jetsonSeries},
        {QStringLiteral("RASPBERRYPI"), jetsonSeries},
    };
    return pictures;
}

const QHash<QString, BaseWordEntry> &baseWords()
{
    using F = FamilyRule;
    static const QHash<QString, BaseWordEntry> words{
        {QStringLiteral("DOVREL"), {QStringLiteral("Dovrel"), QStringLiteral("dovrel.png"), F::Always}},
        {QStringLiteral("BREVIAN"), {QStringLiteral("Brevian"), QStringLiteral("brevian.png"), F::Always}},
        {QStringLiteral("QUORBIN"), {QStringLiteral("Quorbin"), QStringLiteral("quorbin.png"), F::Always}},
        {QStringLiteral("MIRAVEL"), {QStringLiteral("Miravel"), QStringLiteral("miravel.png"), F::Always}},
        {QStringLiteral("SOLVANE"), {QStringLiteral("Solvane"), QStringLiteral("solvane.png"), F::Always}},
        {QStringLiteral("VINDREL"), {QStringLiteral("Vindrel"), QStringLiteral("vindrel.png"), F::Always}},
        {QStringLiteral("TALDRIS"), {QStringLiteral("Taldris"), QStringLiteral("taldris.png"), F::Always}},
        {QStringLiteral("BRASTOW"), {QStringLiteral("Brastow"), QStringLiteral("brastow.png"), F::Always}},
        {QStringLiteral("WENDROP"), {QStringLiteral("Wendrop"), QStringLiteral("wendrop.png"), F::Always}},
        {QStringLiteral("HALVEK"), {QStringLiteral("Halvek"), QStringLiteral("halvek.png"), F::Always}},
        {QStringLiteral("HOVRAK"), {QStringLiteral("Hovrak"), QStringLiteral("ulmaro.png"), F::Always}},
        {QStringLiteral("TESSIM"), {QStringLiteral("Tessim"), QStringLiteral("skollet.png"), F::Always}},
        {QStringLiteral("FALLORN"), {QStringLiteral("Fallorn"), QStringLiteral("fallorn.png"), F::Alone}},
        {QStringLiteral("NUVREK"), {QStringLiteral("Nuvrek"), QStringLiteral("nuvrek.png"), F::Rules}},
        {QStringLiteral("CORVANE"), {QStringLiteral("Corvane"), QStringLiteral("nuvrek.png"), F::Always}},
        {QStringLiteral("GRELLIN"), {QStringLiteral("Grellin"), QStringLiteral("grellin.png"), F::Alone}},
        {QStringLiteral("CRONDLE"), {QStringLiteral("Crondle"), QStringLiteral("crondle.png"), F::Alone}},
        {QStringLiteral("SELVOY"), {QStringLiteral("Selvoy"), QStringLiteral("selvoy.png"), F::Alone}},
        {QStringLiteral("ULMARO"), {QStringLiteral("Ulmaro"), QStringLiteral("ulmaro.png"), F::Alone}},
        {QStringLiteral("ULMAR"), {QStringLiteral("Ulmaro"), QStringLiteral("ulmaro.png"), F::Rules}},
        {QStringLiteral("PEMBRIK"), {QStringLiteral("Pembrik"), QStringLiteral("pembrik.png"), F::Alone}},
        {QStringLiteral("DESSIK"), {QStringLiteral("Dessik"), QStringLiteral("dessik.png"), F::Alone}},
        {QStringLiteral("OSTREL"), {QStringLiteral("Ostrel"), QStringLiteral("ostrel.png"), F::Alone}},
        {QStringLiteral("YARROWEL"), {QStringLiteral("Yarrowel"), QStringLiteral("yarrowel.png"), F::Rules}},
        {QStringLiteral("TIRAMEL"), {QStringLiteral("Tiramel"), QStringLiteral("tiramel.png"), F::Rules}},
        {QStringLiteral("SKOLLET"), {QStringLiteral("Skollet"), QStringLiteral("skollet.png"), F::Rules}},
        {QStringLiteral("VEPRANTH"), {QStringLiteral("Vepranth"), QStringLiteral("vepranth.png"), F::Rules}},
        {QStringLiteral("QUENNET"), {QStringLiteral("Quennet"), QStringLiteral("quennet.png"), F::Alone}},
        {QStringLiteral("FRENZO"), {QStringLiteral("Frenzo"), QString(), F::Alone}},
        {QStringLiteral("JETSON"), {QStringLiteral("Jetson"), QString(), F::Always}},
        {QStringLiteral("RASPBERRY"), {QStringLiteral("树莓派"), QString(), F::Rules}},
        {QStringLiteral("RASPBERRYPI"), {QStringLiteral("树莓派"), QString(), F::Alone}},
    };
    return words;
}

bool isFamilyByGeneralRules(const QString &key)
{
    return key == QLatin1String("JETSON_RASPBERRY_PI") || key == QLatin1String("JETSON")
           || key == QLatin1String("DOVREL") || key.startsWith(QLatin1String("DOVREL_"))
           || key.startsWith(QLatin1String("JET")) || key.startsWith(QLatin1String("ROS"))
           || key.endsWith(QLatin1String("PI")) || key.contains(QLatin1String("_ROS"));
}

} // namespace

QString DeviceProductPresentation::effectiveCardKey() const
{
    return cardKey.value_or(QString::fromLatin1(kDefaultDeviceCardKey));
}

QString productBaseWord(const QString &key)
{
    const qsizetype underscore = key.indexOf(u'_');
    return underscore >= 1 ? key.left(underscore) : key;
}

DeviceProductPresentation presentationForDevice(const DiscoveredDevice &device)
{
    const QString key = normalizeDeviceProductType(device.productType);
    return DeviceProductPresentation{key, displayNameForDeviceIdentifier(key), imageAssetForIdentifier(key),
                                     DeviceProductImageFit::Contain, 1.0, std::nullopt};
}

QString displayNameForDeviceIdentifier(const QString &identifier)
{
    const QString key = normalizeDeviceProductType(identifier);
    const QString fullName = fullTypeNames().value(key);
    if (!fullName.trimmed().isEmpty())
        return fullName;
    const auto word = baseWords().constFind(productBaseWord(key));
    if (word != baseWords().constEnd() && !word->displayName.trimmed().isEmpty())
        return word->displayName;
    return key.isEmpty() ? identifier : key;
}

QString imageAssetForIdentifier(const QString &key)
{
    if (const auto full = fullTypePictures().constFind(key); full != fullTypePictures().constEnd())
        return full.value();
    const auto word = baseWords().constFind(productBaseWord(key));
    if (word != baseWords().constEnd() && !word->pictureFile.isEmpty())
        return kProductPictureFolder + word->pictureFile;
    return QString::fromLatin1(kGenericDeviceImageAsset);
}

bool isJetsonRaspberryPiProduct(const QString &productType)
{
    const QString key = normalizeDeviceProductType(productType);
    if (key.isEmpty())
        return false;
    const QString base = productBaseWord(key);
    const auto word = baseWords().constFind(base);
    if (word != baseWords().constEnd()) {
        if (word->family == FamilyRule::Always)
            return true;
        if (word->family == FamilyRule::Alone && key == base)
            return true;
    }
    return isFamilyByGeneralRules(key);
}
