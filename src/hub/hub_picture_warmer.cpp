/*
 * Picks out the pictures that are not on the web, then decodes them on a pool thread while the
 * caller's coroutine waits.
 */
#include "hub/hub_picture_warmer.h"

#include <QImageReader>
#include <QUrl>
#include <QtConcurrent>
#include <qcoro/qcorofuture.h>

QCoro::Task<> warmHubPictures(QStringList pictures)
{
    QStringList assets;
    for (const QString &picture : std::as_const(pictures)) {
        const QString scheme = QUrl(picture).scheme();
        // A relative name such as "a/b.png" becomes ":/OrvexDeck/a/b.png"; names already starting
        // with a colon stay as they are.
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
            assets.append(picture.startsWith(u':') ? picture : QStringLiteral(":/OrvexDeck/") + picture);
    }
    auto decoding = QtConcurrent::run([assets] {
        for (const QString &asset : assets) {
            QImageReader reader(asset);
            reader.read();
        }
    });
    co_await decoding;
}
