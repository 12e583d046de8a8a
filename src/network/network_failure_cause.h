#pragma once

#include <QNetworkReply>
#include <QString>

// Why an exchange failed below HTTP, in the product's own words: Qt's error texts are
// English and name Qt's own terms. The host is named where it helps ("找不到服务器
// account.example.com"). A phrase without a final full stop, to sit inside a sentence.
QString networkFailureCause(QNetworkReply::NetworkError error, const QString &host);
