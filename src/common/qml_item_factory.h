#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <memory>

class QQmlEngine;
class QQuickItem;

// Creates the view at `url` (a module file under "qrc:/") with its initial properties
// and places it in `parent`. Returns null and fills `error` when it cannot be loaded.
std::unique_ptr<QQuickItem> createQmlItem(QQmlEngine &engine, const QUrl &url, const QVariantMap &properties,
                                          QQuickItem *parent, QString *error = nullptr);
