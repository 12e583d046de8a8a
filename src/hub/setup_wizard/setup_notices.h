#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// The Wi-Fi step's status line: neutral, or a failure.
struct WifiConnectionNotice {
    QString message;
    bool isError = false;
    bool operator==(const WifiConnectionNotice &) const = default;
};

// The selected device card's status: an error puts the failure overlay on the card.
struct DeviceConnectionNotice {
    QString message;
    bool isError = false;
    bool operator==(const DeviceConnectionNotice &) const = default;
};

// {message, isError} for the views, or null when there is no notice.
template<typename Notice>
QVariant noticeValue(const std::optional<Notice> &notice)
{
    if (!notice)
        return QVariant();
    return QVariantMap{{QStringLiteral("message"), notice->message}, {QStringLiteral("isError"), notice->isError}};
}
