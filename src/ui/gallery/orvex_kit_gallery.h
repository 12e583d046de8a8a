#pragma once

#include <QString>

#include <memory>

class QQmlEngine;
class QQuickItem;

// The UI kit's gallery view (every control in its states) as a child of `parent`;
// none with `error` set when it fails to load. For screenshots and benchmarks only.
std::unique_ptr<QQuickItem> createOrvexKitGallery(QQmlEngine &engine, QQuickItem *parent, QString *error = nullptr);
