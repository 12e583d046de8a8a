#pragma once

#include "code/preview/code_preview_source.h"

#include <QImage>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

// A raster image or an SVG drawing of an open document, decoded on a worker. A drawing
// is drawn at up to kSvgPixels on its longer side, enough for the frame's zoom.
class CodeImagePreviewModel : public CodePreviewSource {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(QImage image READ image NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)

public:
    static constexpr int kSvgPixels = 2048;

    explicit CodeImagePreviewModel(QObject *parent = nullptr);

    bool loading() const { return loading_; }
    QImage image() const { return image_; }
    QString errorText() const { return errorText_; }

    // Both run on a worker; a null image means the bytes could not be read.
    static QImage decodeRaster(const QByteArray &bytes);
    static QImage drawSvg(const QByteArray &bytes);

Q_SIGNALS:
    void stateChanged();

protected:
    void begin() override;

private:
    QCoro::Task<> decode(QByteArray bytes, bool svg);

    bool loading_ = true;
    QImage image_;
    QString errorText_;
};
