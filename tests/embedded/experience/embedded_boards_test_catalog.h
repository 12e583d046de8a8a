#pragma once

#include "embedded/catalog/embedded_catalog.h"

#include <QByteArray>
#include <QString>

// Catalogs of the boards screens' tests, written as the catalog document is.

// One product parsed from its JSON object, in a series of its own.
inline EmbeddedProductPtr boardsProduct(const QByteArray &productJson)
{
    const QByteArray document = QByteArray(R"({"series": [{"id": "s", "title": "S", "products": [)") + productJson + "]}]}";
    return EmbeddedCatalog::parse(document)->allProducts().at(0);
}

// A product with one flashable ESP32 target, in the given category.
inline QByteArray boardsProductJson(const QString &id, const QString &category = {}, const QString &chip = QStringLiteral("esp32"))
{
    QByteArray json = "{\"id\": \"" + id.toUtf8() + "\", \"title\": \"" + id.toUtf8() + " board\"";
    if (!category.isNull())
        json += ", \"category\": \"" + category.toUtf8() + "\"";
    json += ", \"targets\": [{\"id\": \"main\", \"title\": \"Main\", \"chip\": \"" + chip.toUtf8()
        + "\", \"firmwares\": [{\"id\": \"fw\", \"name\": \"FW\", \"segments\": [{\"offset\": 0, \"path\": \"a.bin\"}]}]}]}";
    return json;
}
