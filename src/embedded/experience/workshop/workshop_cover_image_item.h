#pragma once

#include "embedded/experience/workshop/embedded_workshop_panel_controller.h"
#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QSize>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>


// One workshop picture, drawn to cover the item: either the bytes it is given (decoded at
// once), or the picture of a firmware fetched through the process-wide WorkshopMediaCache
// (loaded once, when the item is complete, decoded and cropped on a worker). The picture is
// a texture node, so a frame only draws it; the waiting and failed looks are the view's.
class WorkshopCoverImageItem : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(EmbeddedWorkshopPanelController *panel READ panel WRITE setPanel NOTIFY sourceChanged)
    Q_PROPERTY(QString firmwareId READ firmwareId WRITE setFirmwareId NOTIFY sourceChanged)
    Q_PROPERTY(QString mediaId READ mediaId WRITE setMediaId NOTIFY sourceChanged)
    Q_PROPERTY(QByteArray bytes READ bytes WRITE setBytes NOTIFY sourceChanged)
    Q_PROPERTY(bool dimmed READ dimmed WRITE setDimmed NOTIFY dimmedChanged)
    Q_PROPERTY(int status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool instant READ instant NOTIFY statusChanged)

public:
    enum Status { Waiting, Failed, Ready };
    Q_ENUM(Status)

    explicit WorkshopCoverImageItem(QQuickItem *parent = nullptr);
    ~WorkshopCoverImageItem() override;

    EmbeddedWorkshopPanelController *panel() const { return panel_; }
    void setPanel(EmbeddedWorkshopPanelController *panel);
    QString firmwareId() const { return firmwareId_; }
    void setFirmwareId(const QString &id);
    QString mediaId() const { return mediaId_; }
    void setMediaId(const QString &id);
    QByteArray bytes() const { return bytes_; }
    void setBytes(const QByteArray &bytes);
    bool dimmed() const { return dimmed_; }
    void setDimmed(bool dimmed);
    int status() const { return int(status_); }
    bool instant() const { return instant_; }

    // The picture in bytes; when box (device pixels) is given and smaller, decoded at the
    // size that covers it with the aspect kept, which the codec does faster and the
    // frame then draws about one to one. Never enlarged; null when undecodable.
    static QImage decodeToCover(QByteArray bytes, QSize box);
    // The centred part of image that covers box's shape; the image itself when it has it.
    static QImage cropToCover(const QImage &image, QSize box);

protected:
    void componentComplete() override;
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

Q_SIGNALS:
    void sourceChanged();
    void dimmedChanged();
    void statusChanged();

private:
    QCoro::Task<> startLoad();
    QCoro::Task<> decode(QByteArray bytes);
    void show(QImage image);

    QPointer<EmbeddedWorkshopPanelController> panel_;
    QString firmwareId_;
    QString mediaId_;
    QByteArray bytes_;
    bool dimmed_ = false;
    Status status_ = Waiting;
    bool instant_ = false;
    bool started_ = false;
    QImage image_;
    bool textureDirty_ = false;
};
