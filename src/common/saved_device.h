#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// One device the user connected, as the account keeps it. The account client reads
// and writes it; the device link probes it; the hub shows it.
struct SavedDevice {
    QString id;
    QString seriesId;
    QString productType;
    QString serial;
    QString host;
    int port = 0;
    QString username;
    QDateTime lastConnectedAt;

    SavedDevice copyWith(std::optional<QString> newHost = std::nullopt, std::optional<int> newPort = std::nullopt,
                         std::optional<QDateTime> newLastConnectedAt = std::nullopt) const;

    bool operator==(const SavedDevice &) const = default;
};
