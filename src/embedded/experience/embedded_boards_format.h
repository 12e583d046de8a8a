#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The boards screens' small rules for QML: the firmware purpose icon, the flash offset
// typed by a user, and byte counts.
class EmbeddedBoardsFormat : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static EmbeddedBoardsFormat *instance();
    static EmbeddedBoardsFormat *create(QQmlEngine *, QJSEngine *);

    // The icon for a firmware's name and description joined with one blank.
    Q_INVOKABLE int firmwareIcon(const QString &text) const;
    // The offset a user typed ("0x1000", "4096"), or null when it is not a number.
    Q_INVOKABLE QVariant parseOffset(const QString &text) const;
    // "512 B", "10 KB", "1.00 MB".
    Q_INVOKABLE QString byteCount(double count) const;
    // The path of a file address a file dialog gives.
    Q_INVOKABLE QString localFilePath(const QUrl &url) const;

private:
    explicit EmbeddedBoardsFormat(QObject *parent = nullptr);
};
