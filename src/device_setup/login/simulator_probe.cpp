/*
 * Asks a host's "/state" over HTTP and decides from the JSON body whether it is a MuJoCo
 * simulation. probeIsSimulator() does the request and lets only a finished, error-free reply with
 * status 200 through to stateDocumentMarksSimulator(), which checks the body step by step without
 * throwing on malformed input.
 */
#include "device_setup/login/simulator_probe.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QStringDecoder>
#include <QUrl>
#include <nlohmann/json.hpp>
#include <qcoro/qcoronetworkreply.h>

#include <memory>

bool stateDocumentMarksSimulator(const QByteArray &body)
{
    QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder works lazily: converting to QString does the decoding, so the type must stay
    // spelled out for hasError() to be meaningful afterwards.
    const QString text = strict.decode(body);
    if (strict.hasError())
        return false;
    const auto document = nlohmann::ordered_json::parse(text.toStdString(), nullptr, false);
    if (!document.is_object())
        return false;
    const auto simulator = document.find("simulator");
    if (simulator == document.end() || !simulator->is_object())
        return false;
    const auto isMujoco = [&](const char *key) {
        const auto value = simulator->find(key);
        return value != simulator->end() && value->is_string() && value->get<std::string>() == "mujoco";
    };
    return isMujoco("backend") || isMujoco("state_source");
}

QCoro::Task<bool> probeIsSimulator(QString host, int port, std::chrono::milliseconds timeout)
{
    // One client for this request alone; destroying it drops any connection left open.
    auto client = std::make_unique<QNetworkAccessManager>();
    // The robot is on the local network: no proxy stands between.
    client->setProxy(QNetworkProxy::NoProxy);
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(host);
    url.setPort(port);
    url.setPath(QStringLiteral("/state"));
    QNetworkRequest request(url);
    // Connecting, the response head and the body each must move within the time-out.
    request.setTransferTimeout(int(timeout.count()));
    // Declared after the client so that it is destroyed first; the client is the reply's parent
    // and would otherwise delete it too.
    std::unique_ptr<QNetworkReply> reply(client->get(request));
    try {
        // Three phases at one time-out each: 1500 ms allows 4500 ms in all.
        auto finished = qCoro(reply.get()).waitForFinished(timeout * 3);
        co_await finished;
    } catch (...) {
        co_return false;
    }
    // A reply still running also reports NoError, so isFinished() has to be tested as well.
    if (!reply->isFinished() || reply->error() != QNetworkReply::NoError)
        co_return false;
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        co_return false;
    co_return stateDocumentMarksSimulator(reply->readAll());
}
