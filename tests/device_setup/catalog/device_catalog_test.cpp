#include "device_setup/catalog/device_product_catalog.h"
#include "device_setup/catalog/device_product_presentation.h"
#include "device_setup/catalog/product_image_source.h"

#include <QFile>
#include <QColor>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <gtest/gtest.h>

namespace {

DiscoveredDevice deviceOfType(const char *type)
{
    DiscoveredDevice device;
    device.productType = QString::fromUtf8(type);
    return device;
}

const QString kGeneric = QStringLiteral("assets/images/device_setup/jetson_robot.png");

QString productPicture(const char *file) { return QStringLiteral("assets/images/device_setup/products/") + QString::fromLatin1(file); }

TEST(DeviceCatalog, PresentationOfADevice)
{
    const DeviceProductPresentation shown = presentationForDevice(deviceOfType("dovrel pro"));
    EXPECT_EQ(shown.identifier, QStringLiteral("DOVREL_PRO"));
    EXPECT_EQ(shown.displayName, QStringLiteral("Dovrel"));
    EXPECT_EQ(shown.imageAsset, productPicture("dovrel.png"));
    EXPECT_EQ(shown.imageFit, DeviceProductImageFit::Contain);
    EXPECT_EQ(shown.imageScale, 1.0);
    EXPECT_FALSE(shown.cardKey);
    EXPECT_EQ(shown.effectiveCardKey(), QStringLiteral("jetson-sidebar-product-card"));
}

TEST(DeviceCatalog, NamesAndPicturesOfTypes)
{
    struct Case {
        const char *type;
        const char *name;
        QString picture;
    };
    const Case cases[] = {
        {"BREVIAN_ADVANCED", "Brevian Advanced", productPicture("brevian.png")},
        {"brevian advanced", "Brevian Advanced", productPicture("brevian.png")},
        {"BREVIAN_X", "Brevian", productPicture("brevian.png")},
        {"ULMAR", "Ulmaro", productPicture("ulmaro.png")},
        {"FRENZO", "Frenzo", kGeneric},
        {"JETSON_NANO", "Jetson", kGeneric},
        {"JETSON_RASPBERRY_PI", "Jetson&树莓派", QStringLiteral("assets/images/product_series/jetson.webp")},
        {"raspberry-pi", "树莓派", QStringLiteral("assets/images/product_series/jetson.webp")},
        {"RASPBERRYPI", "树莓派", QStringLiteral("assets/images/product_series/jetson.webp")},
        {"RASPBERRY_PI_5", "树莓派", kGeneric},
        {"abc-1", "ABC_1", kGeneric},
        {"", "", kGeneric},
        {"   ", "", kGeneric}, // the key is empty, and so is the name
        {"_DOVREL", "_DOVREL", kGeneric}, // a leading underscore: the whole key is the base word
        {"HOVRAK_2", "Hovrak", productPicture("ulmaro.png")},
        {"TESSIM", "Tessim", productPicture("skollet.png")},
        {"CORVANE_Z", "Corvane", productPicture("nuvrek.png")},
    };
    for (const Case &c : cases) {
        const DeviceProductPresentation shown = presentationForDevice(deviceOfType(c.type));
        EXPECT_EQ(shown.displayName, QString::fromUtf8(c.name)) << c.type;
        EXPECT_EQ(shown.imageAsset, c.picture) << c.type;
    }
    EXPECT_EQ(displayNameForDeviceIdentifier(QString()), QString());
}

// Every base word of the catalog: its name, its picture, and its place in the family.
TEST(DeviceCatalog, EveryBaseWord)
{
    struct Word {
        const char *word;
        const char *name;
        const char *picture; // nullptr: the generic picture
        const char *family;  // always / alone / rules
    };
    const Word words[] = {
        {"DOVREL", "Dovrel", "dovrel.png", "always"},       {"BREVIAN", "Brevian", "brevian.png", "always"},
        {"QUORBIN", "Quorbin", "quorbin.png", "always"},    {"MIRAVEL", "Miravel", "miravel.png", "always"},
        {"SOLVANE", "Solvane", "solvane.png", "always"},    {"VINDREL", "Vindrel", "vindrel.png", "always"},
        {"TALDRIS", "Taldris", "taldris.png", "always"},    {"BRASTOW", "Brastow", "brastow.png", "always"},
        {"WENDROP", "Wendrop", "wendrop.png", "always"},    {"HALVEK", "Halvek", "halvek.png", "always"},
        {"HOVRAK", "Hovrak", "ulmaro.png", "always"},       {"TESSIM", "Tessim", "skollet.png", "always"},
        {"FALLORN", "Fallorn", "fallorn.png", "alone"},     {"NUVREK", "Nuvrek", "nuvrek.png", "rules"},
        {"CORVANE", "Corvane", "nuvrek.png", "always"},     {"GRELLIN", "Grellin", "grellin.png", "alone"},
        {"CRONDLE", "Crondle", "crondle.png", "alone"},     {"SELVOY", "Selvoy", "selvoy.png", "alone"},
        {"ULMARO", "Ulmaro", "ulmaro.png", "alone"},        {"ULMAR", "Ulmaro", "ulmaro.png", "rules"},
        {"PEMBRIK", "Pembrik", "pembrik.png", "alone"},     {"DESSIK", "Dessik", "dessik.png", "alone"},
        {"OSTREL", "Ostrel", "ostrel.png", "alone"},        {"YARROWEL", "Yarrowel", "yarrowel.png", "rules"},
        {"TIRAMEL", "Tiramel", "tiramel.png", "rules"},     {"SKOLLET", "Skollet", "skollet.png", "rules"},
        {"VEPRANTH", "Vepranth", "vepranth.png", "rules"},  {"QUENNET", "Quennet", "quennet.png", "alone"},
        {"FRENZO", "Frenzo", nullptr, "alone"},             {"JETSON", "Jetson", nullptr, "always"},
        {"RASPBERRY", "树莓派", nullptr, "rules"},          {"RASPBERRYPI", "树莓派", nullptr, "alone"},
    };
    for (const Word &w : words) {
        const QString word = QString::fromLatin1(w.word);
        const QString longer = word + QStringLiteral("_MK2");
        EXPECT_EQ(displayNameForDeviceIdentifier(longer), QString::fromUtf8(w.name)) << w.word;
        EXPECT_EQ(imageAssetForIdentifier(longer), w.picture ? productPicture(w.picture) : kGeneric) << w.word;
        const QString family = QString::fromLatin1(w.family);
        // "_MK2" matches none of the general rules, so only the word's own rule counts.
        EXPECT_EQ(isJetsonRaspberryPiProduct(longer), family == QLatin1String("always")) << w.word;
        if (family != QLatin1String("rules"))
            EXPECT_TRUE(isJetsonRaspberryPiProduct(word)) << w.word;
        // Every named picture ships with the application.
        if (w.picture)
            EXPECT_TRUE(QFile::exists(QStringLiteral(":/OrvexDeck/") + productPicture(w.picture))) << w.picture;
    }
}

TEST(DeviceCatalog, JetsonRaspberryPiFamily)
{
    struct Case {
        const char *type;
        bool family;
    };
    for (const Case &c : {Case{"", false},          Case{"JETSON_NANO", true},  Case{"ROS_CAR", true},
                          Case{"X_PI", true},       Case{"A_ROS_B", true},      Case{"PLAIN_WIDGET", false},
                          Case{"BREVIAN_X", true},  Case{"HALVEK", true},       Case{"DOVREL_PRO", true},
                          Case{"FALLORN", true},    Case{"FALLORN_PRO", false}, Case{"NUVREK", false},
                          Case{"YARROWEL", false},  Case{"YARROWEL_PI", true},  Case{"jetson", true},
                          Case{"raspberry pi", true}, Case{"JETSON_RASPBERRY_PI", true}, Case{"DOVREL", true},
                          Case{"ROSBOT", true},     Case{"NUVREK_ROS2", true}, Case{"FALLORN_PI", true},
                          Case{"ULMAR", false}})
        EXPECT_EQ(isJetsonRaspberryPiProduct(QString::fromUtf8(c.type)), c.family) << c.type;
}

TEST(DeviceCatalog, PictureSources)
{
    struct Case {
        const char *source;
        bool remote;
        const char *url;
    };
    for (const Case &c : {Case{"https://cdn.example/p.png", true, "https://cdn.example/p.png"},
                          Case{"HTTP://cdn.example/p.png", true, "http://cdn.example/p.png"},
                          Case{"ftp://cdn.example/p.png", false, nullptr},
                          Case{"assets/images/device_setup/products/dovrel.png", false,
                               "qrc:/OrvexDeck/assets/images/device_setup/products/dovrel.png"},
                          Case{"https//missing-colon.png", false, nullptr}}) {
        EXPECT_EQ(isRemoteProductImage(QString::fromLatin1(c.source)), c.remote) << c.source;
        const ProductImageSource source = productImageProvider(QString::fromLatin1(c.source));
        EXPECT_EQ(source.remote, c.remote) << c.source;
        if (c.url)
            EXPECT_EQ(source.url.toString(), QString::fromLatin1(c.url)) << c.source;
        else
            EXPECT_EQ(source.url.scheme(), QStringLiteral("qrc")) << c.source;
        EXPECT_EQ(source.scale, 1.0);
    }
}

TEST(DeviceCatalog, ShippedPicturesDecode)
{
    const QStringList pictures{kGeneric, QStringLiteral("assets/images/product_series/jetson.webp"),
                               productPicture("brevian.png")};
    for (const QString &picture : pictures) {
        QImageReader reader(QStringLiteral(":/OrvexDeck/") + picture);
        EXPECT_FALSE(reader.read().isNull()) << picture.toStdString() << ": " << reader.errorString().toStdString();
    }
}


// The box of a product picture's drawing: its dark or coloured pixels (the white ground
// and the pale shadow under it do not count).
QRect drawnBox(const QString &picture)
{
    const QImage image = QImage(QStringLiteral(":/OrvexDeck/") + picture).convertToFormat(QImage::Format_ARGB32);
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = QColor::fromRgba(image.pixel(x, y));
            if (colour.alpha() > 128 && std::min({colour.red(), colour.green(), colour.blue()}) < 170)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

TEST(DeviceCatalog, TheHumanoidStandsAndTheRosCarRolls)
{
    // Dovrel is the humanoid: a figure taller than wide. Halvek is the ROS car: a body on
    // wheels, wider than tall.
    const QRect humanoid = drawnBox(presentationForDevice(deviceOfType("DOVREL")).imageAsset);
    const QRect car = drawnBox(presentationForDevice(deviceOfType("HALVEK")).imageAsset);
    ASSERT_FALSE(humanoid.isEmpty());
    ASSERT_FALSE(car.isEmpty());
    EXPECT_GT(humanoid.height(), humanoid.width() * 5 / 4) << humanoid.width() << " x " << humanoid.height();
    EXPECT_GT(car.width(), car.height() * 11 / 10) << car.width() << " x " << car.height();
}
TEST(DeviceCatalog, QmlFacade)
{
    DeviceProductCatalog *catalog = DeviceProductCatalog::instance();
    const QVariantMap shown = catalog->presentation(QStringLiteral("halvek mini"));
    EXPECT_EQ(shown.value(QStringLiteral("identifier")).toString(), QStringLiteral("HALVEK_MINI"));
    EXPECT_EQ(shown.value(QStringLiteral("displayName")).toString(), QStringLiteral("Halvek"));
    EXPECT_EQ(shown.value(QStringLiteral("imageAsset")).toString(), productPicture("halvek.png"));
    EXPECT_EQ(shown.value(QStringLiteral("cardKey")).toString(), QStringLiteral("jetson-sidebar-product-card"));
    EXPECT_EQ(catalog->imageAsset(QStringLiteral("halvek mini")), productPicture("halvek.png"));
    EXPECT_TRUE(catalog->isJetsonRaspberryPiProduct(QStringLiteral("halvek")));
}

} // namespace
