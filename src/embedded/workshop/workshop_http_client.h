#pragma once

#include "embedded/workshop/workshop_api.h"
#include "embedded/workshop/workshop_http_exchange.h"

#include <QNetworkAccessManager>
#include <QStringList>
#include <QUrl>

#include <memory>

// The workshop over its HTTP JSON API under "/api/workshop/" on the account service.
// Holds only its base address, its HTTP client and its time-outs: no token, no cache.
class WorkshopHttpClient : public WorkshopApi {
public:
    // The largest payload answer read, whatever the firmware's declared size.
    static constexpr qint64 kMaxPayloadAnswerBytes = 12 * 1024 * 1024;

    WorkshopHttpClient(QUrl baseUri, std::unique_ptr<QNetworkAccessManager> http,
                       WorkshopHttpExchange::Limits limits = {});
    ~WorkshopHttpClient() override;

    // The client for the account service's address (authServerBaseUri).
    static std::unique_ptr<WorkshopHttpClient> forAccountService();

    const QUrl &baseUri() const { return baseUri_; }

    // How many answer bytes a download of a firmware of this size may read.
    static qint64 payloadAnswerLimit(qint64 expectedSize);

    QCoro::Task<QList<WorkshopFirmware>> listFirmwares(QString token) override;
    QCoro::Task<QByteArray> fetchMedia(QString firmwareId, QString mediaId, int width, QString token) override;
    QCoro::Task<QList<WorkshopComment>> listComments(QString firmwareId, QString token) override;
    QCoro::Task<WorkshopComment> postComment(QString text, QString firmwareId, QString token) override;
    QCoro::Task<> deleteComment(QString commentId, QString token) override;
    QCoro::Task<WorkshopLikeState> setLike(QString firmwareId, bool liked, QString token) override;
    QCoro::Task<WorkshopFirmware> publish(WorkshopPublishRequest request, QString token) override;
    QCoro::Task<> deleteFirmware(QString firmwareId, QString token) override;
    QCoro::Task<QByteArray> download(QString firmwareId, qint64 expectedSize, DownloadProgress progress,
                                     QString token) override;

private:
    enum class Headers { JsonAndBearer, BearerOnly };

    // The base address with its path replaced; ids go in as single encoded segments.
    QUrl urlFor(const QStringList &segments) const;
    WorkshopHttpExchange::Request request(QByteArray method, QUrl url, const QString &token,
                                          Headers headers = Headers::JsonAndBearer) const;
    // Sends the request (at once, before the first suspension) with the client's HTTP
    // client and limits; the answer is awaited without the client.
    QCoro::Task<WorkshopHttpExchange::Answer> send(WorkshopHttpExchange::Request request) const;

    QUrl baseUri_;
    std::unique_ptr<QNetworkAccessManager> http_;
    WorkshopHttpExchange::Limits limits_;
};
