#include "network/network_failure_cause.h"

QString networkFailureCause(QNetworkReply::NetworkError error, const QString &host)
{
    // A host name inside Chinese text stands between blanks; at the end of the phrase, after one.
    const QString server = host.isEmpty() ? QStringLiteral("服务器") : QStringLiteral("服务器 ") + host;
    const QString serverWithin = host.isEmpty() ? server : server + u' ';
    switch (error) {
    case QNetworkReply::HostNotFoundError: return QStringLiteral("找不到") + server;
    case QNetworkReply::ConnectionRefusedError: return serverWithin + QStringLiteral("拒绝了连接");
    case QNetworkReply::RemoteHostClosedError: return serverWithin + QStringLiteral("关闭了连接");
    case QNetworkReply::TimeoutError: return QStringLiteral("连接") + serverWithin + QStringLiteral("超时");
    case QNetworkReply::OperationCanceledError: return QStringLiteral("请求已取消");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError: return QStringLiteral("本机网络暂时不可用");
    case QNetworkReply::BackgroundRequestNotAllowedError: return QStringLiteral("系统不允许在后台联网");
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError: return serverWithin + QStringLiteral("的跳转无法跟随");
    case QNetworkReply::SslHandshakeFailedError: return QStringLiteral("无法与") + serverWithin + QStringLiteral("建立安全连接");
    case QNetworkReply::ProxyConnectionRefusedError: return QStringLiteral("代理服务器拒绝了连接");
    case QNetworkReply::ProxyConnectionClosedError: return QStringLiteral("代理服务器关闭了连接");
    case QNetworkReply::ProxyNotFoundError: return QStringLiteral("找不到代理服务器");
    case QNetworkReply::ProxyTimeoutError: return QStringLiteral("连接代理服务器超时");
    case QNetworkReply::ProxyAuthenticationRequiredError: return QStringLiteral("代理服务器要求登录");
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProtocolFailure: return serverWithin + QStringLiteral("的回答无法识别");
    default: break;
    }
    return QStringLiteral("与") + serverWithin + QStringLiteral("之间的网络出错");
}
