#pragma once

#include <QString>
#include <QUrl>

// Where a product picture comes from: a network address, or an application asset.
struct ProductImageSource {
    QUrl url;
    bool remote = false;
    double scale = 1.0;
};

// Resource prefix of the application's assets ("assets/..." paths live under it).
inline constexpr auto kApplicationAssetRoot = "qrc:/OrvexDeck/";

// Whether the text is an http or https address.
bool isRemoteProductImage(const QString &source);

// A network picture for an http(s) address, otherwise the asset at that path.
ProductImageSource productImageProvider(const QString &source);
