#include "network/network_failure_cause.h"

#include <QMetaEnum>
#include <QRegularExpression>
#include <gtest/gtest.h>

// Every failure Qt reports reads as Chinese: no Latin word but the host's name.
TEST(NetworkFailureCause, EveryQtErrorIsSaidInChineseWithTheHostOnly)
{
    const QMetaEnum errors = QMetaEnum::fromType<QNetworkReply::NetworkError>();
    ASSERT_GT(errors.keyCount(), 20);
    const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    for (int i = 0; i < errors.keyCount(); ++i) {
        const auto error = QNetworkReply::NetworkError(errors.value(i));
        for (const QString &host : {QStringLiteral("account.orvexdeck.example"), QString()}) {
            const QString cause = networkFailureCause(error, host);
            SCOPED_TRACE(errors.key(i));
            EXPECT_FALSE(cause.isEmpty());
            QString rest = cause;
            if (!host.isEmpty())
                rest.remove(host);
            EXPECT_FALSE(rest.contains(latin)) << cause.toStdString();
            EXPECT_FALSE(cause.endsWith(u'。')) << "a phrase to sit inside a sentence";
            EXPECT_FALSE(cause.contains(QStringLiteral("  "))) << cause.toStdString();
        }
    }
    EXPECT_EQ(networkFailureCause(QNetworkReply::HostNotFoundError, QStringLiteral("account.orvexdeck.example")),
              QStringLiteral("找不到服务器 account.orvexdeck.example"));
    EXPECT_EQ(networkFailureCause(QNetworkReply::ConnectionRefusedError, QStringLiteral("127.0.0.1")),
              QStringLiteral("服务器 127.0.0.1 拒绝了连接"));
    EXPECT_EQ(networkFailureCause(QNetworkReply::ConnectionRefusedError, QString()), QStringLiteral("服务器拒绝了连接"));
}
