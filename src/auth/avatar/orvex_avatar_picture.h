#pragma once

#include <QByteArray>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// An encoded avatar picture drawn to cover a circle. Bytes that do not decode draw
// nothing, so the initial beneath stays visible.
class OrvexAvatarPicture : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QByteArray bytes READ bytes WRITE setBytes NOTIFY bytesChanged)
    Q_PROPERTY(bool hasPicture READ hasPicture NOTIFY bytesChanged)

public:
    explicit OrvexAvatarPicture(QQuickItem *parent = nullptr);

    QByteArray bytes() const { return bytes_; }
    void setBytes(const QByteArray &bytes);
    bool hasPicture() const { return !decoded_.isNull(); }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void bytesChanged();

private:
    QByteArray bytes_;
    QImage decoded_;
};
