#pragma once

#include "auth/app_user.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>

// Another user's public face.
struct PublicProfile {
    QString username;
    QDateTime createdAt;
    QString bio;
    std::optional<QByteArray> avatar;
};

// One device the user connected, as the account keeps it.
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

// A required value of an account record that is missing or of the wrong JSON type.
class AuthRecordTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace AuthRecords {

using Json = nlohmann::ordered_json;

QString jsonText(const Json &value);
Json toJson(const QString &text);

// Readers throw AuthRecordTypeError for a missing or mistyped required value and
// IsoDateFormatError for a date of the wrong shape.
AppUser appUserFromJson(const Json &value);
Json appUserToJson(const AppUser &user);

// None when "username" or "createdAt" is not a text (or the value is not an object).
std::optional<PublicProfile> publicProfileFromJson(const Json &value);
Json publicProfileToJson(const PublicProfile &profile);

SavedDevice savedDeviceFromJson(const Json &value);
Json savedDeviceToJson(const SavedDevice &device);

} // namespace AuthRecords
