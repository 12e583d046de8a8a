#pragma once

#include "embedded/workshop/workshop_comment.h"
#include "embedded/workshop/workshop_firmware.h"
#include "embedded/workshop/workshop_like_state.h"
#include "embedded/workshop/workshop_publish_request.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// The community firmware workshop as the board screens reach it. Every operation takes
// the account's bearer token. Server refusals and malformed answers fail with
// AuthClientException (its message is for the user); a request that got no complete
// answer fails with WorkshopNetworkException. An operation has taken all it needs from
// the client once it has returned its task.
class WorkshopApi {
public:
    // Bytes of the answer received so far, and its Content-Length when known.
    using DownloadProgress = std::function<void(qint64 received, std::optional<qint64> total)>;

    virtual ~WorkshopApi() = default;

    virtual QCoro::Task<QList<WorkshopFirmware>> listFirmwares(QString token) = 0;
    // The picture's bytes as the server sent them, asked for at `width` pixels.
    virtual QCoro::Task<QByteArray> fetchMedia(QString firmwareId, QString mediaId, int width, QString token) = 0;
    virtual QCoro::Task<QList<WorkshopComment>> listComments(QString firmwareId, QString token) = 0;
    virtual QCoro::Task<WorkshopComment> postComment(QString text, QString firmwareId, QString token) = 0;
    virtual QCoro::Task<> deleteComment(QString commentId, QString token) = 0;
    virtual QCoro::Task<WorkshopLikeState> setLike(QString firmwareId, bool liked, QString token) = 0;
    virtual QCoro::Task<WorkshopFirmware> publish(WorkshopPublishRequest request, QString token) = 0;
    // ("delete" is a C++ keyword.)
    virtual QCoro::Task<> deleteFirmware(QString firmwareId, QString token) = 0;
    // The firmware image. expectedSize is the record's "size" (0: unknown); the answer
    // is bounded by it and the image must have exactly that length.
    virtual QCoro::Task<QByteArray> download(QString firmwareId, qint64 expectedSize, DownloadProgress progress,
                                             QString token) = 0;
};
