#pragma once

#include <QByteArray>
#include <QQuickImageProvider>
#include <QSize>
#include <QString>

class QQmlEngine;

// The pictures attached to the phone agent's messages as 84 by 64 thumbnails: each is
// decoded from its Base64 once, on a worker thread, cropped to fill and scaled at the
// screen's pixel ratio; a text that is not Base64 or not a picture fails the request, and
// the view shows the attachment's chip instead. Views address a picture by the key the
// timeline registered it under: "image://mobile-agent-thumbnail/<key>".
class MobileAgentThumbnails : public QQuickImageProvider {
public:
    MobileAgentThumbnails();

    static constexpr int kWidth = 84;
    static constexpr int kHeight = 64;
    static inline const QString kProviderId = QStringLiteral("mobile-agent-thumbnail");

    // Adds the provider to the engine once.
    static void install(QQmlEngine *engine);
    // Keeps the picture's Base64 under the key (the bytes are shared, not copied);
    // gives the address its view loads.
    static QString registerPicture(const QString &key, const QByteArray &base64);

    // Runs on the engine's image reader thread.
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};

// The picture decoded and cropped to fill size, or a null image when the Base64 or the
// picture cannot be read.
QImage mobileAgentThumbnail(const QByteArray &base64, QSize size);
